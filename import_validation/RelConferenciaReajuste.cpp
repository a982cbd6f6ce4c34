/*
 * Builds and fills a landscape conference report of adjustment rows in one of three layouts: by
 * plan, by contract or general. The constructor lays out, in order and all on qrpConferencia, the
 * page header, a group band with column titles, a detail band per adjustment row, and a header,
 * sub-detail and footer for that row's items. Posiciona places the columns and is called for both
 * the titles and the detail fields, so the two line up. While printing, the page header rereads
 * the reason names that the reason column maps codes to. The detail band measures its fields to
 * place the justification and opens the row's items. The item-name handler sets a flag that the
 * value handlers then read.
 */
#include "import_validation/RelConferenciaReajuste.h"

#include "app/udmKWS.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/report/Report.h"
#include "platform/report/ReportDBText.h"
#include "platform/report/ReportEngine.h"
#include "platform/report/ReportImage.h"
#include "platform/report/ReportLabel.h"
#include "platform/report/ReportMemo.h"
#include "platform/report/ReportShape.h"
#include "platform/report/ReportSysData.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/EditMask.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Number formats handed to fields through SetMask: the value format groups thousands and the
// percentage format does not, and both keep two decimals.
const QString kFormatoValor = QStringLiteral("###,##0.00;;###,##0.00");
const QString kFormatoPercentual = QStringLiteral("##0.00;;##0.00");
// Edit masks for registration codes, applied by Mascara only when a code fills every input
// position.
const QString kMascaraRegistroOperadora = QStringLiteral("00000\\-0;0;_");
const QString kMascaraRegistroPlano = QStringLiteral("999\\.999\\/99\\-9;0;_");

// Headings among the items of the general report: printed bold, with no values.
const QStringList kCoberturas = {QStringLiteral("Cobertura Odontológica"),
                                 QStringLiteral("Cobertura Médico Hospitalar")};

// Point size for the detail fields of the plan and contract layouts, the justification and every
// element of the item bands; it is also the size the column widths were drawn for.
constexpr int kFonteDados = 7;
// The general report prints every column of a row across one landscape page:
// its columns and their titles take a smaller font, and narrower places in
// the same proportion, so that each keeps a visible gap to the next.
constexpr int kFonteDadosGeral = 6;
// Height of one text line of a field; each detail field starts at this height and grows by whole
// lines.
constexpr double kAlturaLinha = 14;
// The least gap between two columns, and the most: the room the columns of a
// layout leave across the band is shared out between them up to the most.
constexpr double kEspaco = 2;
constexpr double kEspacoFolgado = 16;
// The column titles over a row: the longest of them takes four lines.
constexpr double kAlturaTitulos = 44;

// One column of the adjustment row: the dataset field, its title, its width at size kFonteDados,
// and the alignment shared by title and value.
struct Coluna {
    const char* campo;
    const char* titulo;
    double largura;
    TAlignment alinhamento;
};

// The columns of an adjustment row, left to right, for the general report;
// the other two leave out what their group band already shows.
const std::vector<Coluna> kColunas = {
    {"NR_CONTRATO", "Contrato ou Apólice", 76, taLeftJustify},
    {"NM_PLANO", "Nome do Plano", 94, taLeftJustify},
    {"NR_REG_PLANO", "Registro do Plano", 66, taLeftJustify},
    {"DT_INIC_ANLS", "Início Período Análise", 44, taCenter},
    {"DT_FIM_ANLS", "Final Período Análise", 44, taCenter},
    {"DT_INIC_APLIC_REAJ", "Início Período Aplicação", 46, taCenter},
    {"DT_FIM_APLIC_REAJ", "Final Período Aplicação", 46, taCenter},
    {"NR_BENE", "Beneficiários", 62, taRightJustify},
    {"PC_REAJ", "% Reajuste", 44, taRightJustify},
    {"NM_PATR", "Condição Contratação", 70, taLeftJustify},
    {"SG_UF_CONTRATO_REAJ", "UF", 22, taCenter},
    {"CD_UF_CONTRATO_MAJO", "Abrangência na UF", 76, taLeftJustify},
    {"CD_MOTIVO_REAJUSTE", "Motivo do Reajuste", 100, taLeftJustify},
    {"LG_REAJUSTE_LINEAR", "Reajuste Linear", 40, taCenter},
    {"LG_INT_FRANQ_COPART", "Franquia / Co-participação", 56, taCenter},
    {"PC_REAJ_COPART_FRANQ", "% Reajuste Franquia / Co-participação", 56, taRightJustify},
    {"CD_PLANO_OPER", "Código do Plano na Operadora", 60, taLeftJustify},
};

// A column of the layout, where it starts on the band and its width.
struct ColunaPosta {
    const Coluna* coluna;
    double left;
    double largura;
};

// The general layout takes the smaller size; plan and contract keep kFonteDados.
int FonteColunas(TRelConferenciaReajuste::TLeiaute leiaute)
{
    return leiaute == TRelConferenciaReajuste::leGeral ? kFonteDadosGeral : kFonteDados;
}

// The columns a layout prints, left to right (the report by plan leaves out
// the plan, which its group band shows; the report by contract the
// contract), spread across the band so that no value or title sits against
// the next column's.
std::vector<ColunaPosta> Posiciona(TRelConferenciaReajuste::TLeiaute leiaute, double larguraBanda)
{
    // Keeps kColunas' order, dropping NM_PLANO and NR_REG_PLANO for the plan layout and
    // NR_CONTRATO for the contract layout.
    std::vector<const Coluna*> usadas;
    for (const Coluna& c : kColunas) {
        const QLatin1String campo(c.campo);
        if ((leiaute == TRelConferenciaReajuste::lePlano &&
             (campo == QLatin1String("NM_PLANO") || campo == QLatin1String("NR_REG_PLANO"))) ||
            (leiaute == TRelConferenciaReajuste::leContrato && campo == QLatin1String("NR_CONTRATO")))
            continue;
        usadas.push_back(&c);
    }
    // The widths were drawn for the larger font.
    const double escala = double(FonteColunas(leiaute)) / kFonteDados;
    double soma = 0;
    for (const Coluna* c : usadas)
        soma += c->largura * escala;
    // The room left is split evenly over the gaps and clamped to 2..16. With a band 1000 wide, the
    // general layout gets (1000 - 858.9) / 16, about 8.8; the plan layout (15 columns summing to
    // 842) gets 158 / 14, about 11.3; the contract layout (16 summing to 926) gets 74 / 15, about
    // 4.9. Widths already wider than the band leave the gap at 2.
    const double espaco = usadas.size() > 1
                              ? std::clamp((larguraBanda - soma) / double(usadas.size() - 1), kEspaco, kEspacoFolgado)
                              : kEspaco;
    std::vector<ColunaPosta> out;
    // Each column starts where the previous one ended plus the gap; the first sits at 0.
    double left = 0;
    for (const Coluna* c : usadas) {
        out.push_back({c, left, c->largura * escala});
        left += c->largura * escala + espaco;
    }
    return out;
}

// Creates a T on the band, passing any extra arguments to its constructor after the band, then
// gives it its object name and bounds.
template <class T, class... A>
T* Elemento(TReportBand* band, const QString& nome, double left, double top, double width, double height, A&&... a)
{
    auto* e = new T(band, std::forward<A>(a)...);
    e->setObjectName(nome);
    e->SetBounds(left, top, width, height);
    return e;
}

// A label 16 high, optionally bold, with the text passed to the label's constructor.
TReportLabel* Rotulo(TReportBand* band, const QString& nome, const QString& texto, double left, double top,
                     double width, bool negrito = false)
{
    auto* l = Elemento<TReportLabel>(band, nome, left, top, width, 16, texto);
    l->Font().setBold(negrito);
    return l;
}

// A field that breaks into as many lines as its text needs, taking its band along.
TReportDBText* Campo(TReportBand* band, const QString& nome, TDataSet* dados, const QString& campo, double left,
                     double top, double width, TAlignment alinhamento, bool negrito = false, int fonte = kFonteDados)
{
    auto* t = Elemento<TReportDBText>(band, nome, left, top, width, kAlturaLinha);
    t->SetDataSet(dados);
    t->SetDataField(campo);
    t->SetAlignment(alinhamento);
    t->SetWordWrap(true);
    t->SetAutoStretch(true);
    // Size defaults to kFonteDados; the detail band passes the layout's size instead.
    t->Font().setPointSize(fonte);
    t->Font().setBold(negrito);
    return t;
}

// Lays a value into a mask only when it fills every position of it.
QString Mascara(const QString& mascara, const QString& valor)
{
    const TEditMask mask(mascara);
    // A value whose length differs from the mask's input count comes back exactly as it was given.
    if (valor.size() != mask.InputCount())
        return valor;
    return mask.FormatValue(valor);
}

// The lines of a text broken by CR LF, CR or LF; none for an empty text. A
// pattern compiled for every row would cost more than the row's layout.
QStringList Linhas(const QString& texto)
{
    QStringList linhas;
    if (texto.isEmpty())
        return linhas;
    qsizetype inicio = 0;
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const QChar c = texto.at(i);
        if (c != u'\r' && c != u'\n')
            continue;
        // For "a\r\nb\n" the loop yields "a" at the CR, skips the LF after it, and yields "b" at
        // the next LF; the final append adds the empty tail, giving three lines.
        linhas << texto.mid(inicio, i - inicio);
        if (c == u'\r' && i + 1 < texto.size() && texto.at(i + 1) == u'\n')
            ++i;
        // The next line starts past the break, past both characters of a CR LF.
        inicio = i + 1;
    }
    linhas << texto.mid(inicio);
    return linhas;
}

bool SomenteDigitos(const QString& texto)
{
    // Empty text counts as not digits, so FormataCNPJ returns an empty CNPJ as it is.
    return !texto.isEmpty() && std::all_of(texto.begin(), texto.end(), [](QChar c) { return c.isDigit(); });
}

}  // namespace

// The report and qryFatorModerador must exist before the Monta steps: every band hangs off
// qrpConferencia, and MontaItens binds the sub-detail to qryFatorModerador.
TRelConferenciaReajuste::TRelConferenciaReajuste(TLeiaute leiaute, TdmKWS& dm, const TDataSet& comunicado,
                                                 TDataSet& reajustes, QWidget* parent)
    : TForm(parent), leiaute_(leiaute), dm_(dm), comunicado_(comunicado), reajustes_(reajustes)
{
    qrpConferencia = new TReport(this);
    qrpConferencia->setObjectName(QStringLiteral("qrpConferencia"));
    qrpConferencia->SetOrientation(poLandscape);
    qrpConferencia->SetReportTitle(QStringLiteral("Relatório de Conferência"));
    // The detail band follows the rows of reajustes_, a reference member, so the dataset passed in
    // must outlive this form.
    qrpConferencia->SetDataSet(&reajustes_);
    qryFatorModerador = dm_.NovaConsulta(QStringLiteral("qryFatorModerador"), this);

    MontaCabecalho();
    MontaGrupo();
    MontaDetalhe();
    MontaItens();
}

TRelConferenciaReajuste::~TRelConferenciaReajuste()
{
    DoDestroy();
}

void TRelConferenciaReajuste::MontaCabecalho()
{
    // Right-hand elements and full-width lines are placed from the band width, so they follow the
    // landscape page.
    const double w = qrpConferencia->BandWidth();
    qrb_CabPag = new TReportBand(qrpConferencia, rbPageHeader, 146);
    qrb_CabPag->setObjectName(QStringLiteral("qrb_CabPag"));
    qrb_CabPag->BeforePrint = [this](TReportBand& b, bool& p) { qrb_CabPagBeforePrint(b, p); };

    // The 128-pixel image from Logotipo is stretched into a 64 by 64 box.
    QRImage1 = Elemento<TReportImage>(qrb_CabPag, QStringLiteral("QRImage1"), 0, 0, 64, 64);
    QRImage1->SetStretch(true);
    QRImage1->SetPicture(Logotipo());
    qlb_Localidade = Rotulo(qrb_CabPag, QStringLiteral("qlb_Localidade"), QStringLiteral("Ministério da Saúde"), 72,
                            0, 400, true);
    QRLabel1 = Rotulo(qrb_CabPag, QStringLiteral("QRLabel1"), QStringLiteral("Ordavia - XOG"), 72, 16, 400, true);
    QRLabel2 = Rotulo(qrb_CabPag, QStringLiteral("QRLabel2"), QStringLiteral("Sistema de Comunicado de Quorbel"), 72,
                      32, 400);
    QRLabel3 = Rotulo(qrb_CabPag, QStringLiteral("QRLabel3"),
                      QStringLiteral("Departamento de Acompanhamento de Produtos"), 72, 48, 400);
    QRLabel10 = Elemento<TReportLabel>(qrb_CabPag, QStringLiteral("QRLabel10"), 0, 68, w, 24,
                                       QStringLiteral("Relatório de Conferência"));
    QRLabel10->SetAlignment(taCenter);
    QRLabel10->Font().setBold(true);
    QRLabel10->Font().setPointSize(14);
    // Date and time and page number are filled by the report engine, each after its prefix text,
    // right-aligned in a 220-wide strip at the top right.
    sys_DataHora = Elemento<TReportSysData>(qrb_CabPag, QStringLiteral("sys_DataHora"), w - 220, 0, 220, 16,
                                            qrsDateTime, QStringLiteral("Emissão : "));
    sys_DataHora->SetAlignment(taRightJustify);
    sys_Pagina = Elemento<TReportSysData>(qrb_CabPag, QStringLiteral("sys_Pagina"), w - 220, 16, 220, 16,
                                          qrsPageNumber, QStringLiteral("Página   :    "));
    sys_Pagina->SetAlignment(taRightJustify);
    qsp_LinhaDiv = Elemento<TReportShape>(qrb_CabPag, QStringLiteral("qsp_LinhaDiv"), 0, 94, w, 6, qrsHorLine);
    qsp_LinhaDiv->SetPenWidth(2);

    // Two rows of captions and values at heights 104 and 122; qrb_CabPagBeforePrint fills them for
    // each page, and the band is 146 high to hold them.
    QRLabel19 = Rotulo(qrb_CabPag, QStringLiteral("QRLabel19"), QStringLiteral("Operadora:"), 0, 104, 140, true);
    qrlOperadora = Rotulo(qrb_CabPag, QStringLiteral("qrlOperadora"), QString(), 144, 104, 350);
    QRLabel4 = Rotulo(qrb_CabPag, QStringLiteral("QRLabel4"), QStringLiteral("Registro XOG:"), 500, 104, 100, true);
    qrlRegistroXOG = Rotulo(qrb_CabPag, QStringLiteral("qrlRegistroXOG"), QString(), 604, 104, 80);
    QRLabel20 = Rotulo(qrb_CabPag, QStringLiteral("QRLabel20"), QStringLiteral("CNPJ:"), 700, 104, 44, true);
    qrlCNPJ = Rotulo(qrb_CabPag, QStringLiteral("qrlCNPJ"), QString(), 748, 104, 150);

    QRLabel6 = Rotulo(qrb_CabPag, QStringLiteral("QRLabel6"), QStringLiteral("Data do Comunicado:"), 0, 122, 140,
                      true);
    qrlDataReajuste = Rotulo(qrb_CabPag, QStringLiteral("qrlDataReajuste"), QString(), 144, 122, 80);
    // Only one of QRLabel16 and QRLabel17 is created, chosen and named by layout; the other stays
    // nullptr.
    TReportLabel* sequencia = Rotulo(qrb_CabPag, leiaute_ == leGeral ? QStringLiteral("QRLabel17")
                                                                      : QStringLiteral("QRLabel16"),
                                     QStringLiteral("Seqüência: "), 240, 122, 76, true);
    (leiaute_ == leGeral ? QRLabel17 : QRLabel16) = sequencia;
    qrlsequencia = Rotulo(qrb_CabPag, QStringLiteral("qrlsequencia"), QString(), 320, 122, 40);
    QRLabel35 = Rotulo(qrb_CabPag, QStringLiteral("QRLabel35"), QStringLiteral("Versão   : "), 380, 122, 70, true);
    // QRLabel36 gets no caption here.
    QRLabel36 = Rotulo(qrb_CabPag, QStringLiteral("QRLabel36"), QString(), 454, 122, 80);
}

void TRelConferenciaReajuste::MontaGrupo()
{
    QRGroup1 = new TReportBand(qrpConferencia, rbGroupHeader);
    QRGroup1->setObjectName(QStringLiteral("QRGroup1"));
    TDataSet* dados = &reajustes_;
    // The general layout has no plan or contract line, so its titles start at 4; the other two
    // print that line at 6 and put the titles at 28.
    double topoTitulos = 4;
    if (leiaute_ == lePlano) {
        // The band groups on the plan's sequence; the registration shown in it goes through the
        // same mask handler as the detail column.
        QRGroup1->SetExpression(QStringLiteral("qryReajContr.SEQ_PLANO"));
        Rotulo(QRGroup1, QStringLiteral("qrlTituloRegistro"), QStringLiteral("Registro:"), 0, 6, 60, true);
        auto* registro = Campo(QRGroup1, QStringLiteral("qrgNR_REG_PLANO"), dados, QStringLiteral("NR_REG_PLANO"), 62,
                               6, 90, taLeftJustify, true);
        registro->Font().setPointSize(9);
        registro->OnPrint = [this](TReportText& s, QString& v) { NR_REG_PLANOPrint(s, v); };
        Rotulo(QRGroup1, QStringLiteral("qrlTituloPlano"), QStringLiteral("Nome do Plano:"), 170, 6, 104, true);
        auto* plano = Campo(QRGroup1, QStringLiteral("qrgNM_PLANO"), dados, QStringLiteral("NM_PLANO"), 278, 6, 600,
                            taLeftJustify, true);
        plano->Font().setPointSize(9);
        topoTitulos = 28;
    } else if (leiaute_ == leContrato) {
        QRGroup1->SetExpression(QStringLiteral("qryReajContr.NR_CONTRATO"));
        Rotulo(QRGroup1, QStringLiteral("qrlTituloContrato"), QStringLiteral("Contrato ou Apólice:"), 0, 6, 134, true);
        auto* contrato = Campo(QRGroup1, QStringLiteral("qrgNR_CONTRATO"), dados, QStringLiteral("NR_CONTRATO"), 136,
                               6, 300, taLeftJustify, true);
        contrato->Font().setPointSize(9);
        topoTitulos = 28;
    }
    // Column titles over the detail's fields.
    for (const ColunaPosta& p : Posiciona(leiaute_, qrpConferencia->BandWidth())) {
        const Coluna& c = *p.coluna;
        auto* t = Elemento<TReportLabel>(QRGroup1, QStringLiteral("qrt") + QLatin1String(c.campo), p.left,
                                         topoTitulos, p.largura, kAlturaTitulos, QString::fromUtf8(c.titulo));
        // Titles keep their fixed 44-high box and wrap inside it instead of sizing to their text.
        t->SetAutoSize(false);
        t->SetWordWrap(true);
        t->SetAlignment(c.alinhamento);
        t->Font().setPointSize(FonteColunas(leiaute_));
        t->Font().setBold(true);
    }
    auto* linha = Elemento<TReportShape>(QRGroup1, QStringLiteral("qsp_LinhaTitulos"), 0,
                                         topoTitulos + kAlturaTitulos, qrpConferencia->BandWidth(), 4, qrsHorLine);
    linha->SetPenWidth(1);
    // Height is the title block plus 6: 78 for plan and contract, 54 for general.
    QRGroup1->SetHeight(topoTitulos + kAlturaTitulos + 6);
}

void TRelConferenciaReajuste::MontaDetalhe()
{
    // Starting height 40; PosicionaJustificativa resets it for every row.
    qrbReajuste = new TReportBand(qrpConferencia, rbDetail, 40);
    qrbReajuste->setObjectName(QStringLiteral("qrbReajuste"));
    qrbReajuste->BeforePrint = [this](TReportBand& b, bool& p) { qrbReajusteBeforePrint(b, p); };
    TDataSet* dados = &reajustes_;
    for (const ColunaPosta& p : Posiciona(leiaute_, qrpConferencia->BandWidth())) {
        const Coluna& c = *p.coluna;
        const QString campo = QString::fromLatin1(c.campo);
        TReportDBText* t = Campo(qrbReajuste, QStringLiteral("qrd") + campo, dados, campo, p.left, 2, p.largura,
                                 c.alinhamento, false, FonteColunas(leiaute_));
        // Each field is given the height of its text row by row, so that the
        // justification can be placed under the tallest.
        t->SetAutoStretch(false);
        // Keyed by field name, so the handlers and masks below can find a field and
        // PosicionaJustificativa can measure them all.
        camposReajuste_.insert(campo, t);
    }
    using Evento = void (TRelConferenciaReajuste::*)(TReportText&, QString&);
    // Handlers that replace the raw value of some columns; each one is attached only if the layout
    // prints that column.
    const std::pair<const char*, Evento> eventos[] = {
        {"DT_INIC_APLIC_REAJ", &TRelConferenciaReajuste::DT_INIC_APLIC_REAJPrint},
        {"CD_UF_CONTRATO_MAJO", &TRelConferenciaReajuste::CD_UF_CONTRATO_MAJOPrint},
        {"CD_MOTIVO_REAJUSTE", &TRelConferenciaReajuste::CD_MOTIVO_REAJUSTEPrint},
        {"LG_REAJUSTE_LINEAR", &TRelConferenciaReajuste::LG_REAJUSTE_LINEARPrint},
        {"NR_REG_PLANO", &TRelConferenciaReajuste::NR_REG_PLANOPrint},
    };
    // NR_REG_PLANO is absent in the plan layout, where value() returns nullptr and the pair is
    // skipped; the capture copies the member pointer into each lambda.
    for (const auto& [campo, evento] : eventos)
        if (TReportDBText* t = camposReajuste_.value(QString::fromLatin1(campo)))
            t->OnPrint = [this, evento = evento](TReportText& s, QString& v) { (this->*evento)(s, v); };
    // These three columns are present in every layout, so value() finds them; DT_INIC_APLIC_REAJ
    // gets its format from its handler instead of a mask.
    for (const char* campo : {"DT_INIC_ANLS", "DT_FIM_ANLS", "DT_FIM_APLIC_REAJ"})
        camposReajuste_.value(QString::fromLatin1(campo))->SetMask(QStringLiteral("mm/yyyy"));
    camposReajuste_.value(QStringLiteral("PC_REAJ"))->SetMask(kFormatoPercentual);
    camposReajuste_.value(QStringLiteral("NR_BENE"))->SetMask(QStringLiteral("###,###,###,##0;;###,###,###,##0"));
    camposReajuste_.value(QStringLiteral("PC_REAJ_COPART_FRANQ"))->SetMask(kFormatoPercentual);

    // Placed at 20 for now; each row moves it under its tallest field.
    QRLabelJustTec = Elemento<TReportLabel>(qrbReajuste, QStringLiteral("QRLabelJustTec"), 0, 20, 110, kAlturaLinha,
                                            QStringLiteral("Justificativa Técnica:"));
    QRLabelJustTec->Font().setPointSize(kFonteDados);
    QRLabelJustTec->Font().setBold(true);
    // The memo spans from 112 to the right edge and grows with the justification's lines.
    qrmJustTec = Elemento<TReportMemo>(qrbReajuste, QStringLiteral("qrmJustTec"), 112, 20,
                                       qrpConferencia->BandWidth() - 112, kAlturaLinha);
    qrmJustTec->SetAutoStretch(true);
    qrmJustTec->Font().setPointSize(kFonteDados);
}

void TRelConferenciaReajuste::MontaItens()
{
    const double w = qrpConferencia->BandWidth();
    // The three item bands belong to QRSubDetail1: its dataset is qryFatorModerador, with
    // GroupHeaderBand1 above it and GroupFooterBand1 below it.
    GroupHeaderBand1 = new TReportBand(qrpConferencia, rbGroupHeader, 48);
    GroupHeaderBand1->setObjectName(QStringLiteral("GroupHeaderBand1"));
    QRSubDetail1 = new TReportBand(qrpConferencia, rbSubDetail, kAlturaLinha + 1);
    QRSubDetail1->setObjectName(QStringLiteral("QRSubDetail1"));
    GroupFooterBand1 = new TReportBand(qrpConferencia, rbGroupFooter, 8);
    GroupFooterBand1->setObjectName(QStringLiteral("GroupFooterBand1"));
    QRSubDetail1->SetDataSet(qryFatorModerador);
    QRSubDetail1->SetHeaderBand(GroupHeaderBand1);
    QRSubDetail1->SetFooterBand(GroupFooterBand1);
    // All three share one BeforePrint, so a row without items prints neither titles, items nor
    // footer.
    for (TReportBand* b : {GroupHeaderBand1, QRSubDetail1, GroupFooterBand1})
        b->BeforePrint = [this](TReportBand& s, bool& p) { QRSubDetail1BeforePrint(s, p); };

    // Item columns: the name starts at 20 and is 250 wide, with 8 between columns. The values
    // start at 278, 378, 478 and 578, each 92 wide, and Observação runs from 678 to the band's
    // right edge.
    constexpr double recuo = 20;
    constexpr double larguraItem = 250;
    constexpr double larguraValor = 92;
    Rotulo(GroupHeaderBand1, QStringLiteral("qrlFatorModerador"), QStringLiteral("Fator Moderador"), recuo, 4, 200,
           true);
    auto* itens = Elemento<TReportLabel>(GroupHeaderBand1, QStringLiteral("qrlItensCobertura"), recuo, 22,
                                         larguraItem, kAlturaLinha, QStringLiteral("Itens de Cobertura"));
    itens->Font().setPointSize(kFonteDados);
    itens->Font().setBold(true);

    struct ColunaItem {
        const char* campo;
        const char* titulo[3];  // by plan, by contract, general
    };
    const ColunaItem colunas[] = {
        {"VL_FRANQUIA_ITEM_ANTES", {"Valor Antes Alteração", "Vlr antes da alteração", "Vlr antes da alteração "}},
        {"VL_FRANQUIA_ITEM_APOS", {"Valor apos Alteração", "Vlr apos a alteração", "Vlr após a alteração "}},
        {"PC_FRANQUIA_ITEM_ANTES", {"% antes Alteração", "% antes da alteração", "% antes da alteração"}},
        {"PC_FRANQUIA_ITEM_APOS", {"% apos Alteração", "% apos a alteração", "% apos a alteração"}},
        {"TX_OBSERVACAO", {"Observação", "Observação", "Observação"}},
    };
    TDataSet* dados = qryFatorModerador;
    TReportDBText* nome = Campo(QRSubDetail1, QStringLiteral("qriDE_ITEM_DESP_ASST"), dados,
                                QStringLiteral("DE_ITEM_DESP_ASST"), recuo, 1, larguraItem, taLeftJustify);
    // The name handler runs for every item and sets linhaEhItem_, which the value handlers read.
    nome->OnPrint = [this](TReportText& s, QString& v) { DE_ITEM_DESP_ASSTPrint(s, v); };
    camposItem_.insert(QStringLiteral("DE_ITEM_DESP_ASST"), nome);
    double left = recuo + larguraItem + 8;
    for (const ColunaItem& c : colunas) {
        const QString campo = QString::fromLatin1(c.campo);
        const bool observacao = campo == QLatin1String("TX_OBSERVACAO");
        const double largura = observacao ? w - left : larguraValor;
        // Values align right and the observation left, for both title and field.
        const TAlignment alinhamento = observacao ? taLeftJustify : taRightJustify;
        auto* titulo = Elemento<TReportLabel>(GroupHeaderBand1, QStringLiteral("qrt") + campo, left, 22, largura, 24,
                                              QString::fromUtf8(c.titulo[leiaute_]));
        titulo->SetAutoSize(false);
        titulo->SetWordWrap(true);
        titulo->SetAlignment(alinhamento);
        titulo->Font().setPointSize(kFonteDados);
        titulo->Font().setBold(true);
        TReportDBText* t = Campo(QRSubDetail1, QStringLiteral("qri") + campo, dados, campo, left, 1, largura,
                                 alinhamento);
        // Observação keeps its colour; only the four value columns follow linhaEhItem_.
        if (!observacao)
            t->OnPrint = [this](TReportText& s, QString& v) { ValorItemPrint(s, v); };
        camposItem_.insert(campo, t);
        left += largura + 8;
    }
    // Values, and the percentages by plan; the contract report gives its
    // percentages the percentage format, the general report only the first.
    camposItem_.value(QStringLiteral("VL_FRANQUIA_ITEM_ANTES"))->SetMask(kFormatoValor);
    camposItem_.value(QStringLiteral("VL_FRANQUIA_ITEM_APOS"))->SetMask(kFormatoValor);
    camposItem_.value(QStringLiteral("PC_FRANQUIA_ITEM_ANTES"))
        ->SetMask(leiaute_ == lePlano ? kFormatoValor : kFormatoPercentual);
    camposItem_.value(QStringLiteral("PC_FRANQUIA_ITEM_APOS"))
        ->SetMask(leiaute_ == leContrato ? kFormatoPercentual : kFormatoValor);
}

void TRelConferenciaReajuste::Preview()
{
    qrpConferencia->Preview();
}

void TRelConferenciaReajuste::Print()
{
    qrpConferencia->Print();
}

// ---- events ---------------------------------------------------------------------

void TRelConferenciaReajuste::qrb_CabPagBeforePrint(TReportBand&, bool&)
{
    // The operator is the current row of the data module's tblOper; when that table is closed or
    // empty, each caption is empty.
    const TTable& oper = *dm_.tblOper;
    const bool temOperadora = oper.Active() && !oper.IsEmpty();
    auto operadora = [&](const char* campo) {
        return temOperadora ? oper.FieldByName(QString::fromLatin1(campo)).AsString() : QString();
    };
    qrlRegistroXOG->SetCaption(FormataRegistroOperadora(operadora("NR_REGS_OPER")));
    qrlOperadora->SetCaption(operadora("NM_RAZAO_SOCIAL"));
    qrlCNPJ->SetCaption(FormataCNPJ(operadora("CD_CNPJ_OPER")));

    // Without an open, non-empty communication, date and sequence print empty; a null start date
    // alone empties the date.
    const TDataSet& comunicado = comunicado_;
    const bool temComunicado = comunicado.Active() && !comunicado.IsEmpty();
    const TField* data = temComunicado ? &comunicado.FieldByName(QStringLiteral("DT_INIC_VIGN")) : nullptr;
    qrlDataReajuste->SetCaption(data && !data->IsNull() ? FormatDateTime(QStringLiteral("dd/mm/yyyy"), data->AsDateTime())
                                                        : QString());
    qrlsequencia->SetCaption(temComunicado ? comunicado.FieldByName(QStringLiteral("SEQ_COMUNICADO")).AsString()
                                           : QString());
    // Reason names are reread in each page header, refreshing the names CD_MOTIVO_REAJUSTEPrint
    // maps codes to.
    LeMotivos();
}

void TRelConferenciaReajuste::LeMotivos()
{
    // Cleared first so that slots the query no longer fills print empty.
    nomesMotivo_ = {};
    TQuery& q = *dm_.qryMotivoReajuste;
    // Closing before opening makes the query run again each time.
    q.Close();
    q.Open();
    int i = 0;
    // Takes at most the first four rows in the query's order; code n maps to the n-th row read.
    for (q.First(); !q.Eof() && i < int(nomesMotivo_.size()); q.Next())
        nomesMotivo_[size_t(i++)] = q.FieldByName(QStringLiteral("NM_MOTIVO_REAJUSTE")).AsString();
}

void TRelConferenciaReajuste::qrbReajusteBeforePrint(TReportBand&, bool&)
{
    // The justification goes into the memo line by line, split by Linhas on any line break.
    const QString justificativa = reajustes_.FieldByName(QStringLiteral("TX_JUST_TECN")).AsString();
    qrmJustTec->SetLines(Linhas(justificativa));
    // Done before the band prints, so its height fits this row.
    PosicionaJustificativa();
    // Opens the row's items in qryFatorModerador for the sub-detail that follows this band.
    dm_.AbreFatorModerador(*qryFatorModerador, reajustes_);
}

void TRelConferenciaReajuste::PosicionaJustificativa()
{
    // At least one line tall, even when every field is empty.
    double altura = kAlturaLinha;
    for (TReportDBText* t : camposReajuste_) {
        // Each value is run through its field's OnPrint handler before measuring, so a reason code
        // is measured as its name and a registration with its mask.
        QString valor = t->PrintValue(*qrpConferencia);
        if (t->OnPrint)
            t->OnPrint(*t, valor);
        const qsizetype linhas = TReportEngine::BreakLines(valor, t->Font(), t->Width(), true).size();
        // One line plus a line height for each extra wrapped line: a value breaking into three
        // lines takes 14 plus two line heights, and empty text counts as one line.
        t->SetHeight(kAlturaLinha + double(std::max<qsizetype>(linhas, 1) - 1) * TReportEngine::LineHeight(t->Font()));
        altura = std::max(altura, t->Height());
    }
    // The justification sits 4 below the tallest field, which starts at 2; when all fields take
    // one line it lands at 20 and the band is 38 high.
    const double topo = 2 + altura + 4;
    QRLabelJustTec->SetTop(topo);
    qrmJustTec->SetTop(topo);
    qrbReajuste->SetHeight(topo + kAlturaLinha + 4);
}

bool TRelConferenciaReajuste::TemItens() const
{
    // Only a trimmed "N" hides the items; an empty value or any other text shows them.
    return reajustes_.FieldByName(QStringLiteral("LG_INT_FRANQ_COPART")).AsString().trimmed() !=
           QLatin1String("N");
}

void TRelConferenciaReajuste::QRSubDetail1BeforePrint(TReportBand&, bool& PrintBand)
{
    PrintBand = TemItens();
}

void TRelConferenciaReajuste::DT_INIC_APLIC_REAJPrint(TReportText&, QString& value)
{
    // Formatted from the dataset field rather than from value, so the date prints as mm/yyyy; a
    // null date prints empty.
    const TField& f = reajustes_.FieldByName(QStringLiteral("DT_INIC_APLIC_REAJ"));
    value = f.IsNull() ? QString() : FormatDateTime(QStringLiteral("mm/yyyy"), f.AsDateTime());
}

void TRelConferenciaReajuste::CD_UF_CONTRATO_MAJOPrint(TReportText&, QString& value)
{
    // "M" after trimming reads Majoritariamente; any other value, empty included, reads
    // Exclusivamente.
    value = value.trimmed() == QLatin1String("M") ? QStringLiteral("Majoritariamente")
                                                  : QStringLiteral("Exclusivamente");
}

void TRelConferenciaReajuste::CD_MOTIVO_REAJUSTEPrint(TReportText&, QString& value)
{
    // Code 0 is no reason; a code outside the list (or none) prints nothing
    // rather than a name that is not its own.
    int codigo = 0;
    // For "3" the name comes from nomesMotivo_[2]; a slot the query did not fill prints empty as
    // well.
    if (!TryStrToInt(value.trimmed(), codigo) || codigo < 1 || codigo > int(nomesMotivo_.size()))
        value.clear();
    else
        value = nomesMotivo_[size_t(codigo - 1)];
}

void TRelConferenciaReajuste::LG_REAJUSTE_LINEARPrint(TReportText&, QString& value)
{
    // Only a trimmed "S" reads Sim; anything else, empty included, reads Não.
    value = value.trimmed() == QLatin1String("S") ? QStringLiteral("Sim") : QStringLiteral("Não");
}

void TRelConferenciaReajuste::NR_REG_PLANOPrint(TReportText&, QString& value)
{
    value = Mascara(kMascaraRegistroPlano, value);
}

void TRelConferenciaReajuste::DE_ITEM_DESP_ASSTPrint(TReportText& sender, QString& value)
{
    // Coverage headings exist only in the general layout; in the other layouts every row is an
    // item.
    const bool cobertura = leiaute_ == leGeral && kCoberturas.contains(value.trimmed());
    linhaEhItem_ = !cobertura;
    // Touched only when it changes: the pages already laid out share the
    // element's font, and a change gives the element a font of its own.
    if (sender.Font().bold() != cobertura)
        sender.Font().setBold(cobertura);
}

void TRelConferenciaReajuste::ValorItemPrint(TReportText& sender, QString&)
{
    // A heading's values are drawn in white, so only its bold name shows.
    sender.SetFontColor(linhaEhItem_ ? QColor(Qt::black) : QColor(Qt::white));
}

// ---- formats --------------------------------------------------------------------

QString TRelConferenciaReajuste::FormataCNPJ(const QString& cnpj)
{
    const QString texto = cnpj.trimmed();
    // Text with anything but digits, empty text, or more than 14 digits is returned trimmed but
    // unformatted.
    if (!SomenteDigitos(texto) || texto.size() > 14)
        return texto;
    // Short CNPJs are padded on the left: "123" becomes 00000000000123 and prints as
    // 00.000.000/0001-23.
    const QString d = texto.rightJustified(14, QLatin1Char('0'));
    return d.mid(0, 2) + u'.' + d.mid(2, 3) + u'.' + d.mid(5, 3) + u'/' + d.mid(8, 4) + u'-' + d.mid(12, 2);
}

QString TRelConferenciaReajuste::FormataRegistroOperadora(const QString& codigo)
{
    // Same fill rule as every Mascara call: a code of another length prints as stored.
    return Mascara(kMascaraRegistroOperadora, codigo);
}

QImage TRelConferenciaReajuste::Logotipo()
{
    // Drawn at 128 by 128 and stretched into the header's 64 by 64 image; each call draws the same
    // image anew.
    QImage imagem(128, 128, QImage::Format_RGB32);
    imagem.fill(Qt::white);
    QPainter p(&imagem);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0, 70, 140), 6));
    p.setBrush(QColor(225, 235, 250));
    p.drawRoundedRect(QRectF(8, 8, 112, 112), 18, 18);
    QFont fonte;
    fonte.setBold(true);
    fonte.setPixelSize(40);
    p.setFont(fonte);
    p.setPen(QColor(0, 70, 140));
    p.drawText(QRectF(8, 8, 112, 112), Qt::AlignCenter, QStringLiteral("XOG"));
    return imagem;
}
