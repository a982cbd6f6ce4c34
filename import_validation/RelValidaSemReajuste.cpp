/*
 * Prints the no-adjustment validation's messages under the shared error-list header from
 * TfrmRelValidaReajuste, with a single full-width description column. Rows come from column 1 of a
 * guarded grid pointer through OnNeedData. BeforePrint restarts at row 1 and fills the operator
 * line on each pass.
 */
#include "import_validation/RelValidaSemReajuste.h"

#include "import_validation/RelValidaReajuste.h"
#include "platform/report/Report.h"
#include "platform/report/ReportLabel.h"

TfrmRelValidaSemReajuste::TfrmRelValidaSemReajuste(QWidget* parent) : TForm(parent)
{
    setObjectName(QStringLiteral("frmRelValidaSemReajuste"));
    SetCaption(QStringLiteral("Relatório de Validação de Comunicado"));

    qrpValidaSemReajuste = new TReport(this);
    qrpValidaSemReajuste->setObjectName(QStringLiteral("qrpValidaSemReajuste"));
    qrpValidaSemReajuste->SetReportTitle(Caption());

    qrb_CabPag = new TReportBand(qrpValidaSemReajuste, rbPageHeader, 179);
    qrb_CabPag->setObjectName(QStringLiteral("qrb_CabPag"));
    const auto cab = TfrmRelValidaReajuste::MontaCabecalho(qrb_CabPag, QStringLiteral("Contratos Sem Reajuste"));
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
    // The title sits at 158, the column-title row of the 179-high shared header.
    QRLabel7 = new TReportLabel(qrb_CabPag, QStringLiteral("Descrição"));
    QRLabel7->setObjectName(QStringLiteral("QRLabel7"));
    QRLabel7->SetBounds(5, 158, 100, 17);
    QRLabel7->Font().setBold(true);

    QRBand1 = new TReportBand(qrpValidaSemReajuste, rbDetail, 26);
    QRBand1->setObjectName(QStringLiteral("QRBand1"));
    qrlDescricao = new TReportLabel(QRBand1);
    qrlDescricao->setObjectName(QStringLiteral("qrlDescricao"));
    // Spans 5 to 713, the whole width the error lists use, and long messages wrap downwards.
    qrlDescricao->SetBounds(5, 4, 708, 17);
    qrlDescricao->SetAutoSize(false);
    qrlDescricao->SetWordWrap(true);
    qrlDescricao->SetAutoStretch(true);

    qrpValidaSemReajuste->BeforePrint = [this](TReport& r, bool& imprime) {
        qrpValidaSemReajusteBeforePrint(r, imprime);
    };
    qrpValidaSemReajuste->OnNeedData = [this](TReport& r, bool& mais) { qrpValidaSemReajusteNeedData(r, mais); };
    DoCreate();
}

TfrmRelValidaSemReajuste::~TfrmRelValidaSemReajuste()
{
    DoDestroy();
}

void TfrmRelValidaSemReajuste::Preview()
{
    qrpValidaSemReajuste->Preview();
}

void TfrmRelValidaSemReajuste::qrpValidaSemReajusteBeforePrint(TReport&, bool&)
{
    // Reset on each pass, so a second print starts again at row 1.
    moreData_ = true;
    proximaLinha_ = 1;
    qrlOperadora->SetCaption(TfrmRelValidaReajuste::DescricaoOperadora());
}

void TfrmRelValidaSemReajuste::qrpValidaSemReajusteNeedData(TReport&, bool& MoreData)
{
    const TStringGrid* grade = grade_.data();
    // Stops at the end of the grid, when the grid is gone, or at the first empty cell in column 1:
    // with rows 1 and 2 filled and row 3 blank, two lines print and the third call ends the
    // report.
    if (grade && proximaLinha_ < grade->RowCount() && !grade->Cells(1, proximaLinha_).isEmpty()) {
        qrlDescricao->SetCaption(grade->Cells(1, proximaLinha_));
        ++proximaLinha_;
    } else {
        moreData_ = false;
    }
    MoreData = moreData_;
}
