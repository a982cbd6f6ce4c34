#pragma once
// The printed result of the no-adjustment validation: the page header of the
// error lists and one line per message of column 1 of the page's result grid,
// from row 1 up to the first empty cell.
#include "platform/ui/GridStringGrid.h"
#include "platform/ui/Form.h"

#include <QPointer>

class TReport;
class TReportBand;
class TReportImage;
class TReportLabel;
class TReportShape;
class TReportSysData;

class TfrmRelValidaSemReajuste : public TForm {
    Q_OBJECT
public:
    explicit TfrmRelValidaSemReajuste(QWidget* parent = nullptr);
    ~TfrmRelValidaSemReajuste() override;

    TReport* qrpValidaSemReajuste = nullptr;
    TReportBand* qrb_CabPag = nullptr;
    TReportShape* qsp_LinhaDiv = nullptr;
    TReportImage* QRImage1 = nullptr;
    TReportLabel* qlb_Localidade = nullptr;
    TReportLabel* QRLabel1 = nullptr;
    TReportLabel* QRLabel2 = nullptr;  // the title
    TReportLabel* QRLabel3 = nullptr;
    TReportSysData* sys_DataHora = nullptr;
    TReportSysData* sys_Pagina = nullptr;
    TReportLabel* QRLabel4 = nullptr;
    TReportLabel* qrlOperadora = nullptr;
    TReportLabel* QRLabel7 = nullptr;
    TReportBand* QRBand1 = nullptr;
    TReportLabel* qrlDescricao = nullptr;

    // The no-adjustment validation page's result grid.
    TStringGrid* Grade() const { return grade_; }
    void SetGrade(TStringGrid* grade) { grade_ = grade; }

    bool MoreData() const { return moreData_; }
    int ProximaLinha() const { return proximaLinha_; }

    // Prepares the report and shows it in the preview window.
    void Preview();

    void qrpValidaSemReajusteBeforePrint(TReport& Sender, bool& PrintReport);
    void qrpValidaSemReajusteNeedData(TReport& Sender, bool& MoreData);

private:
    QPointer<TStringGrid> grade_;
    bool moreData_ = false;
    int proximaLinha_ = 1;
};
