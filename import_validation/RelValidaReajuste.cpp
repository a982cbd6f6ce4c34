/*
 * Prints an error list with no bound dataset. The report asks for each detail row through
 * OnNeedData, and the form pulls it from a row source (a string grid or the import's error cursor)
 * through one virtual Linha call. BeforePrint resets the row counter to 1 and rearranges the
 * header and columns for the chosen mode before any row is asked for. MontaCabecalho,
 * DescricaoOperadora and Logotipo are static, so the no-adjustment validation report builds the
 * same header.
 */
#include "import_validation/RelValidaReajuste.h"

#include "app/udmKWS.h"
#include "platform/report/Report.h"
#include "platform/report/ReportImage.h"
#include "platform/report/ReportLabel.h"
#include "platform/report/ReportShape.h"
#include "platform/report/ReportSysData.h"

#include <QPainter>

namespace {

// Creates T on band with the extra constructor arguments, then sets its object name and bounds.
template <class T, class... A>
T* Elemento(TReportBand* band, const char* nome, double left, double top, double width, double height, A&&... args)
{
    auto* e = new T(band, std::forward<A>(args)...);
    e->setObjectName(QString::fromLatin1(nome));
    e->SetBounds(left, top, width, height);
    return e;
}

TReportLabel* Rotulo(TReportBand* band, const char* nome, const QString& texto, double left, double top,
                     double width, bool negrito = false)
{
    auto* l = Elemento<TReportLabel>(band, nome, left, top, width, 17, texto);
    l->Font().setBold(negrito);
    return l;
}

// Every cell of the row is empty.
bool LinhaVazia(const QStringList& celulas)
{
    // An empty list also counts as empty, so a source that yields a row without cells ends the
    // printing.
    for (const QString& c : celulas)
        if (!c.isEmpty())
            return false;
    return true;
}

}  // namespace

// Reads through a guarded pointer: a destroyed grid, or a row outside 0..RowCount-1, gives no row.
// Otherwise celulas is rebuilt from every column, fixed column 0 included.
bool TLinhasGrade::Linha(int linha, QStringList& celulas)
{
    const TStringGrid* grade = grade_.data();
    if (!grade || linha < 0 || linha >= grade->RowCount())
        return false;
    celulas.clear();
    for (int c = 0; c < grade->ColCount(); ++c)
        celulas << grade->Cells(c, linha);
    return true;
}

bool TLinhasErrosImportacao::Linha(int linha, QStringList& celulas)
{
    // Row 0 is the grid's title row, so only rows from 1 up exist.
    if (linha < 1)
        return false;
    // Asked in order; a row already passed is read again from the start.
    if (linha <= cursor_.Lidas())
        cursor_ = TErrosImportacao::Cursor(erros_);
    QString texto;
    while (cursor_.Lidas() < linha)
        if (!cursor_.Proximo(texto))
            return false;
    // Columns 0 to 2 stay empty and the message goes in column 3, where import mode reads the
    // description.
    celulas = QStringList{QString(), QString(), QString(), texto};
    return true;
}

TfrmRelValidaReajuste::TfrmRelValidaReajuste(QWidget* parent) : TForm(parent)
{
    setObjectName(QStringLiteral("frmRelValidaReajuste"));
    SetCaption(QStringLiteral("Relatório de Validação de Comunicado"));

    qrpValidaReajuste = new TReport(this);
    qrpValidaReajuste->setObjectName(QStringLiteral("qrpValidaReajuste"));
    qrpValidaReajuste->SetReportTitle(Caption());

    qrb_CabPag = new TReportBand(qrpValidaReajuste, rbPageHeader, 179);
    qrb_CabPag->setObjectName(QStringLiteral("qrb_CabPag"));
    // The header is 179 high: the shared part ends with the operator line at 106, date and
    // sequence follow at 128, and the column titles at 158.
    const Cabecalho cab = MontaCabecalho(qrb_CabPag, QStringLiteral("Comunicado de Quorbel"));
    qsp_LinhaDiv = cab.linhaDiv;
    QRImage1 = cab.logotipo;
    qlb_Localidade = cab.localidade;
    QRLabel1 = cab.agencia;
    QRLabel2 = cab.titulo;
    QRLabel3 = cab.subtitulo;
    sys_DataHora = cab.dataHora;
    sys_Pagina = cab.pagina;
    QRLabel4 = cab.rotuloOperadora;
    qrlOperadora = cab.operadora;
    QRLabel8 = Rotulo(qrb_CabPag, "QRLabel8", QStringLiteral("Data do Comunicado : "), 5, 128, 140);
    QRLabel10 = Rotulo(qrb_CabPag, "QRLabel10", QString(), 145, 128, 100, true);
    QRLabel9 = Rotulo(qrb_CabPag, "QRLabel9", QStringLiteral("Comunicado  Nº: "), 300, 128, 110);
    QRLabel11 = Rotulo(qrb_CabPag, "QRLabel11", QString(), 410, 128, 60, true);
    QRLabel12 = Rotulo(qrb_CabPag, "QRLabel12", QStringLiteral("Código Plano"), 5, 158, 100, true);
    QRLabel5 = Rotulo(qrb_CabPag, "QRLabel5", QStringLiteral("Plano"), 110, 158, 100, true);
    QRLabel6 = Rotulo(qrb_CabPag, "QRLabel6", QStringLiteral("Contrato"), 323, 158, 100, true);
    QRLabel7 = Rotulo(qrb_CabPag, "QRLabel7", QStringLiteral("Descrição"), 450, 158, 100, true);

    QRBand1 = new TReportBand(qrpValidaReajuste, rbDetail, 26);
    QRBand1->setObjectName(QStringLiteral("QRBand1"));
    qrlRegPlano = Rotulo(QRBand1, "qrlRegPlano", QString(), 5, 4, 100);
    qrlPlano = Rotulo(QRBand1, "qrlPlano", QString(), 110, 4, 208);
    qrlContrato = Rotulo(QRBand1, "qrlContrato", QString(), 323, 4, 100);
    qrlDescricao = Rotulo(QRBand1, "qrlDescricao", QString(), 445, 4, 267);
    // The columns keep their widths and grow downwards: a plan name or a
    // contract longer than its column prints whole, broken inside it.
    for (TReportLabel* l : {qrlRegPlano, qrlPlano, qrlContrato, qrlDescricao}) {
        l->SetAutoSize(false);
        l->SetWordWrap(true);
        l->SetAutoStretch(true);
    }

    qrpValidaReajuste->BeforePrint = [this](TReport& r, bool& imprime) { qrpValidaReajusteBeforePrint(r, imprime); };
    qrpValidaReajuste->OnNeedData = [this](TReport& r, bool& mais) { qrpValidaReajusteNeedData(r, mais); };
    DoCreate();
}

TfrmRelValidaReajuste::~TfrmRelValidaReajuste()
{
    DoDestroy();
}

TfrmRelValidaReajuste::Cabecalho TfrmRelValidaReajuste::MontaCabecalho(TReportBand* band, const QString& subtitulo)
{
    // The title fills the space between the 72-wide logo column and the 160-wide date and page
    // block on the right: a band 718 wide leaves it 486.
    const double largura = band->Report()->BandWidth();
    Cabecalho c{};
    c.logotipo = Elemento<TReportImage>(band, "QRImage1", 0, 0, 64, 64);
    c.logotipo->SetStretch(true);
    c.logotipo->SetPicture(Logotipo());
    c.localidade = Rotulo(band, "qlb_Localidade", QStringLiteral("Ministério da Saúde"), 72, 0, 300, true);
    c.agencia = Rotulo(band, "QRLabel1", QStringLiteral("Ordavia - XOG"), 72, 18, 300, true);
    c.titulo = Elemento<TReportLabel>(band, "QRLabel2", 72, 38, largura - 72 - 160, 28,
                                      QStringLiteral("Relatório de Validação"));
    c.titulo->Font().setPointSize(16);
    c.titulo->Font().setBold(true);
    c.subtitulo = Rotulo(band, "QRLabel3", subtitulo, 72, 70, 300, true);
    c.dataHora = Elemento<TReportSysData>(band, "sys_DataHora", largura - 160, 0, 160, 17, qrsDate,
                                          QStringLiteral("Emissão : "));
    c.dataHora->SetAlignment(taRightJustify);
    c.pagina = Elemento<TReportSysData>(band, "sys_Pagina", largura - 160, 18, 160, 17, qrsPageNumber,
                                        QStringLiteral("Página : "));
    c.pagina->SetAlignment(taRightJustify);
    c.linhaDiv = Elemento<TReportShape>(band, "qsp_LinhaDiv", 0, 92, largura, 8, qrsHorLine);
    c.linhaDiv->SetPenWidth(2);
    c.rotuloOperadora = Rotulo(band, "QRLabel4", QStringLiteral("Operadora:"), 5, 106, 75);
    c.operadora = Rotulo(band, "qrlOperadora", QString(), 80, 106, largura - 85, true);
    return c;
}

QString TfrmRelValidaReajuste::DescricaoOperadora()
{
    // Uses the global dmKWS; a missing module, or a closed or empty table, gives an empty string.
    // Registration and name are joined by two spaces, unlike the dashed form of the no-adjustment
    // report.
    if (!dmKWS || !dmKWS->tblOper->Active() || dmKWS->tblOper->IsEmpty())
        return {};
    const TTable& oper = *dmKWS->tblOper;
    return oper.FieldByName(QStringLiteral("NR_REGS_OPER")).AsString() + QStringLiteral("  ") +
           oper.FieldByName(QStringLiteral("NM_RAZAO_SOCIAL")).AsString();
}

QImage TfrmRelValidaReajuste::Logotipo()
{
    // Draws the mark at run time on a white 128-square image: an outlined circle inset by 8, with
    // bold text centered on it.
    QImage imagem(128, 128, QImage::Format_RGB32);
    imagem.fill(Qt::white);
    QPainter p(&imagem);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0, 70, 140), 6));
    p.setBrush(QColor(225, 235, 250));
    p.drawEllipse(QRectF(8, 8, 112, 112));
    QFont fonte;
    fonte.setBold(true);
    fonte.setPixelSize(40);
    p.setFont(fonte);
    p.drawText(QRectF(0, 0, 128, 128), Qt::AlignCenter, QStringLiteral("XOG"));
    return imagem;
}

void TfrmRelValidaReajuste::SetGrade(TStringGrid* grade)
{
    // Replaces any source set before, including one from SetLinhas; the rows are read from the
    // grid itself while printing.
    linhas_ = std::make_unique<TLinhasGrade>(grade);
}

void TfrmRelValidaReajuste::Preview()
{
    qrpValidaReajuste->Preview();
}

// Runs before every print pass, so the row counter and the layout are set again each time the
// report is generated.
void TfrmRelValidaReajuste::qrpValidaReajusteBeforePrint(TReport&, bool&)
{
    QRLabel9->SetCaption(errosImportacao_ ? QString() : QStringLiteral("Comunicado  Nº: "));
    moreData_ = true;
    proximaLinha_ = 1;
    if (modo_ == ModoValidacao) {
        QRLabel12->SetCaption(QStringLiteral("Nº Reg.do Plano"));
        // The description moves to 428 with width 284, so it still ends at 712 as the
        // constructor's 445 + 267 did.
        qrlDescricao->SetLeft(428);
        qrlDescricao->SetWidth(284);
        QRLabel7->SetLeft(433);
        qrlOperadora->SetCaption(DescricaoOperadora());
    } else if (modo_ == ModoImportacao) {
        for (TReportLabel* l : {qrlRegPlano, qrlPlano, qrlContrato})
            l->SetLeft(-600);
        qrlDescricao->SetLeft(5);
        qrlDescricao->SetWidth(708);
        QRLabel7->SetLeft(5);
        for (TReportLabel* l : {QRLabel5, QRLabel6, QRLabel12})
            l->SetCaption(QString());
        qrlOperadora->SetCaption(nomeArquivo_);
    }
}

void TfrmRelValidaReajuste::qrpValidaReajusteNeedData(TReport&, bool& MoreData)
{
    // Stops when there is no source, no row, or a row that is blank in every cell; celulas_ keeps
    // the row between calls.
    if (!linhas_ || !linhas_->Linha(proximaLinha_, celulas_) || LinhaVazia(celulas_)) {
        moreData_ = false;
    } else {
        // Import rows carry plan, contract and message in columns 1 to 3; validation rows put the
        // registration first, so each value sits one column further. value() gives an empty string
        // for a missing column.
        if (modo_ == ModoImportacao) {
            qrlPlano->SetCaption(celulas_.value(1));
            qrlContrato->SetCaption(celulas_.value(2));
            qrlDescricao->SetCaption(celulas_.value(3));
        } else {
            qrlRegPlano->SetCaption(celulas_.value(1));
            qrlPlano->SetCaption(celulas_.value(2));
            qrlContrato->SetCaption(celulas_.value(3));
            qrlDescricao->SetCaption(celulas_.value(4));
        }
        // Advanced only on success, so the next call asks for the following row.
        ++proximaLinha_;
    }
    MoreData = moreData_;
}
