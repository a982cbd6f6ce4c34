/*
 * Lays out, in code, a report over dm.qrySemReajContr: a page header with logo, agency lines,
 * title, print date and page, operator, year and column titles, then one detail band per query
 * row. Three local helpers place each element by name and bounds. The detail fields are bound to
 * the query, so the report walks its rows itself. Only the operator and the year are computed, in
 * the header band's BeforePrint, from tblOper and the communication dataset held by reference.
 */
#include "import_validation/RelSemReajuste.h"

#include "app/udmKWS.h"
#include "import_validation/RelConferenciaReajuste.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/report/Report.h"
#include "platform/report/ReportDBText.h"
#include "platform/report/ReportImage.h"
#include "platform/report/ReportLabel.h"
#include "platform/report/ReportShape.h"
#include "platform/report/ReportSysData.h"
#include "platform/rtl/SysUtils.h"

namespace {

// Creates an element of type T on band, passing any extra arguments to its constructor, then gives
// it its object name and bounds.
template <class T, class... A>
T* Elemento(TReportBand* band, const char* nome, double left, double top, double width, double height, A&&... a)
{
    auto* e = new T(band, std::forward<A>(a)...);
    e->setObjectName(QString::fromLatin1(nome));
    e->SetBounds(left, top, width, height);
    return e;
}

// A 16-high label with fixed text, optionally bold.
TReportLabel* Rotulo(TReportBand* band, const char* nome, const QString& texto, double left, double top, double width,
                     bool negrito = false)
{
    auto* l = Elemento<TReportLabel>(band, nome, left, top, width, 16, texto);
    l->Font().setBold(negrito);
    return l;
}

// A field of dados on the detail row, at top 2 and 15 high in the 19-high band. It wraps and
// stretches downwards, so a long value grows the row instead of being cut.
TReportDBText* Campo(TReportBand* band, const char* nome, TDataSet* dados, const char* campo, double left,
                     double width, TAlignment alinhamento = taLeftJustify)
{
    auto* t = Elemento<TReportDBText>(band, nome, left, 2, width, 15);
    t->SetDataSet(dados);
    t->SetDataField(QString::fromLatin1(campo));
    t->SetAlignment(alinhamento);
    t->SetWordWrap(true);
    t->SetAutoStretch(true);
    return t;
}

}  // namespace

TfrmRelSemReajuste::TfrmRelSemReajuste(TdmKWS& dm, const TDataSet& comunicado, QWidget* parent)
    : TForm(parent), dm_(dm), comunicado_(comunicado)
{
    setObjectName(QStringLiteral("frmRelSemReajuste"));
    qrpSemReajuste = new TReport(this);
    qrpSemReajuste->setObjectName(QStringLiteral("qrpSemReajuste"));
    qrpSemReajuste->SetReportTitle(QStringLiteral("Relatório de Conferência de Contratos Sem Reajuste"));
    qrpSemReajuste->SetDataSet(dm_.qrySemReajContr);
    // Band width drives the right-hand elements: date and page take the last 200 units, and the
    // lines and title span the whole width.
    const double w = qrpSemReajuste->BandWidth();

    qrb_CabPag = new TReportBand(qrpSemReajuste, rbPageHeader, 154);
    qrb_CabPag->setObjectName(QStringLiteral("qrb_CabPag"));
    // The operator and year depend on the data, so they are filled each time the header prints
    // rather than once here.
    qrb_CabPag->BeforePrint = [this](TReportBand& b, bool& p) { qrb_CabPagBeforePrint(b, p); };
    QRImage1 = Elemento<TReportImage>(qrb_CabPag, "QRImage1", 0, 0, 64, 64);
    QRImage1->SetStretch(true);
    QRImage1->SetPicture(TRelConferenciaReajuste::Logotipo());
    qlb_Localidade = Rotulo(qrb_CabPag, "qlb_Localidade", QStringLiteral("Ministério da Saúde"), 72, 0, 360, true);
    QRLabel1 = Rotulo(qrb_CabPag, "QRLabel1", QStringLiteral("Ordavia - XOG"), 72, 16, 360, true);
    QRLabel3 = Rotulo(qrb_CabPag, "QRLabel3", QStringLiteral("Departamento de Acompanhamento de Produtos"), 72, 32, 360);
    QRLabel2 = Elemento<TReportLabel>(
        qrb_CabPag, "QRLabel2", 0, 68, w, 22,
        QStringLiteral("Relatório de Conferência de Comunicado de Contratos de Planos Coletivos Sem Reajuste"));
    QRLabel2->SetAlignment(taCenter);
    QRLabel2->SetAutoSize(false);
    QRLabel2->SetWordWrap(true);
    QRLabel2->SetAutoStretch(true);
    QRLabel2->Font().setBold(true);
    QRLabel2->Font().setPointSize(10);
    sys_DataHora = Elemento<TReportSysData>(qrb_CabPag, "sys_DataHora", w - 200, 0, 200, 16, qrsDateTime,
                                            QStringLiteral("Emissão : "));
    sys_DataHora->SetAlignment(taRightJustify);
    sys_Pagina = Elemento<TReportSysData>(qrb_CabPag, "sys_Pagina", w - 200, 16, 200, 16, qrsPageNumber,
                                          QStringLiteral("Página : "));
    sys_Pagina->SetAlignment(taRightJustify);
    qsp_LinhaDiv = Elemento<TReportShape>(qrb_CabPag, "qsp_LinhaDiv", 0, 94, w, 6, qrsHorLine);
    qsp_LinhaDiv->SetPenWidth(2);
    QRLabel4 = Rotulo(qrb_CabPag, "QRLabel4", QStringLiteral("Operadora:"), 0, 104, 76, true);
    qrlOperadora = Rotulo(qrb_CabPag, "qrlOperadora", QString(), 80, 104, 440);
    QRLabel5 = Rotulo(qrb_CabPag, "QRLabel5", QStringLiteral("Ano Comunicado:"), 540, 104, 116, true);
    qrlDataReajuste = Rotulo(qrb_CabPag, "qrlDataReajuste", QString(), 660, 104, w - 660);

    // Titles line up with the detail fields below. Nome do Plano spans 0 to 330, covering both the
    // registration field (0–70) and the name field (72–330); the other titles start at 334, 488
    // and 574, like their fields.
    QRLabel6 = Rotulo(qrb_CabPag, "QRLabel6", QStringLiteral("Nome do Plano"), 0, 130, 330, true);
    QRLabel7 = Rotulo(qrb_CabPag, "QRLabel7", QStringLiteral("Nº Contrato ou Apólice"), 334, 130, 150, true);
    QRLabel8 = Rotulo(qrb_CabPag, "QRLabel8", QStringLiteral("Beneficiários"), 488, 130, 80, true);
    QRLabel8->SetAlignment(taRightJustify);
    QRLabel9 = Rotulo(qrb_CabPag, "QRLabel9", QStringLiteral("Condição Contratação"), 574, 130, w - 574, true);
    Elemento<TReportShape>(qrb_CabPag, "qsp_LinhaTitulos", 0, 146, w, 6, qrsHorLine);

    qrbDetalhe = new TReportBand(qrpSemReajuste, rbDetail, 19);
    qrbDetalhe->setObjectName(QStringLiteral("qrbDetalhe"));
    TQuery* dados = dm_.qrySemReajContr;
    qrdNR_REG_PLANO = Campo(qrbDetalhe, "qrdNR_REG_PLANO", dados, "NR_REG_PLANO", 0, 70);
    qrdNM_PLANO = Campo(qrbDetalhe, "qrdNM_PLANO", dados, "NM_PLANO", 72, 258);
    qrdNR_CONTRATO = Campo(qrbDetalhe, "qrdNR_CONTRATO", dados, "NR_CONTRATO", 334, 150);
    qrdNR_BENE = Campo(qrbDetalhe, "qrdNR_BENE", dados, "NR_BENE", 488, 80, taRightJustify);
    // Digits are grouped with separators, and a zero prints as 0 rather than blank.
    qrdNR_BENE->SetMask(QStringLiteral("###,###,###,##0"));
    qrdNM_PATR = Campo(qrbDetalhe, "qrdNM_PATR", dados, "NM_PATR", 574, w - 574);
    DoCreate();
}

TfrmRelSemReajuste::~TfrmRelSemReajuste()
{
    DoDestroy();
}

void TfrmRelSemReajuste::Preview()
{
    qrpSemReajuste->Preview();
}

void TfrmRelSemReajuste::qrb_CabPagBeforePrint(TReportBand&, bool&)
{
    // The operator is shown as the first five characters of NR_REGS_OPER, a dash, the sixth
    // character, a space and the corporate name: code 123456 gives 12345-6 followed by the name.
    // It is left empty when tblOper is closed or has no row.
    const TTable& oper = *dm_.tblOper;
    QString operadora;
    if (oper.Active() && !oper.IsEmpty()) {
        const QString codigo = oper.FieldByName(QStringLiteral("NR_REGS_OPER")).AsString();
        operadora = Copy(codigo, 1, 5) + u'-' + Copy(codigo, 6, 1) + u' ' +
                    oper.FieldByName(QStringLiteral("NM_RAZAO_SOCIAL")).AsString();
    }
    qrlOperadora->SetCaption(operadora);

    const TDataSet& comunicado = comunicado_;
    QString ano;
    // Only the four-digit year of DT_INIC_VIGN in the current row is shown; an inactive or empty
    // dataset, or a null date, leaves the caption empty.
    if (comunicado.Active() && !comunicado.IsEmpty()) {
        const TField& data = comunicado.FieldByName(QStringLiteral("DT_INIC_VIGN"));
        if (!data.IsNull())
            ano = FormatDateTime(QStringLiteral("yyyy"), data.AsDateTime());
    }
    qrlDataReajuste->SetCaption(ano);
}
