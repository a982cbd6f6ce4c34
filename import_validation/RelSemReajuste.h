#pragma once
// The conference report of a yearly no-adjustment communication: the plans and
// contracts of qrySemReajContr with their beneficiaries and modality, under a
// header naming the operator and the year.
//
// The operator is the current row of tblOper and the year that of the current
// row of `comunicado`, the print window's own.
#include "platform/ui/Form.h"

class TdmKWS;
class TDataSet;
class TReport;
class TReportBand;
class TReportDBText;
class TReportImage;
class TReportLabel;
class TReportShape;
class TReportSysData;

class TfrmRelSemReajuste : public TForm {
    Q_OBJECT
public:
    TfrmRelSemReajuste(TdmKWS& dm, const TDataSet& comunicado, QWidget* parent = nullptr);
    ~TfrmRelSemReajuste() override;

    TReport* qrpSemReajuste = nullptr;
    // Page header.
    TReportBand* qrb_CabPag = nullptr;
    TReportImage* QRImage1 = nullptr;
    TReportLabel* qlb_Localidade = nullptr;
    TReportLabel* QRLabel1 = nullptr;
    TReportLabel* QRLabel2 = nullptr;
    TReportLabel* QRLabel3 = nullptr;
    TReportSysData* sys_DataHora = nullptr;
    TReportSysData* sys_Pagina = nullptr;
    TReportShape* qsp_LinhaDiv = nullptr;
    TReportLabel* QRLabel4 = nullptr;
    TReportLabel* qrlOperadora = nullptr;
    TReportLabel* QRLabel5 = nullptr;
    TReportLabel* qrlDataReajuste = nullptr;
    // Column titles.
    TReportLabel* QRLabel6 = nullptr;
    TReportLabel* QRLabel7 = nullptr;
    TReportLabel* QRLabel8 = nullptr;
    TReportLabel* QRLabel9 = nullptr;
    // One contract.
    TReportBand* qrbDetalhe = nullptr;
    TReportDBText* qrdNR_REG_PLANO = nullptr;
    TReportDBText* qrdNM_PLANO = nullptr;
    TReportDBText* qrdNR_CONTRATO = nullptr;
    TReportDBText* qrdNR_BENE = nullptr;
    TReportDBText* qrdNM_PATR = nullptr;

    void Preview();

    void qrb_CabPagBeforePrint(TReportBand& Sender, bool& PrintBand);

private:
    TdmKWS& dm_;
    const TDataSet& comunicado_;
};
