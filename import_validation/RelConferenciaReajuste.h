#pragma once
// What the three conference reports of a stored communication share: the page
// header with the operator and the communication, one detail per adjustment
// row of qryReajContr with its technical justification, and under it the
// row's franchise and co-participation items. The layouts differ in the group
// band, the columns each row starts with, the item titles and formats, and the
// coverage headings of the general report.
//
// The report reads datasets of its own, which the print window opens through
// the data module: the communication (the current row of `comunicado`) and
// its plan x adjustment rows (`reajustes`, the window's qryReajContr); the
// operator is the current row of the data module's tblOper. The items of each
// row are opened in the report's own qryFatorModerador, whose statement is
// prepared once for the whole report.
#include "platform/ui/Form.h"

#include <QHash>
#include <QImage>
#include <QString>
#include <QStringList>
#include <array>

class TdmKWS;
class TDataSet;
class TQuery;
class TReport;
class TReportBand;
class TReportDBText;
class TReportImage;
class TReportLabel;
class TReportMemo;
class TReportShape;
class TReportSysData;
class TReportText;

class TRelConferenciaReajuste : public TForm {
    Q_OBJECT
public:
    enum TLeiaute { lePlano = 0, leContrato = 1, leGeral = 2 };

    ~TRelConferenciaReajuste() override;

    TReport* qrpConferencia = nullptr;

    // Page header.
    TReportBand* qrb_CabPag = nullptr;
    TReportImage* QRImage1 = nullptr;
    TReportLabel* qlb_Localidade = nullptr;
    TReportLabel* QRLabel1 = nullptr;
    TReportLabel* QRLabel2 = nullptr;
    TReportLabel* QRLabel3 = nullptr;
    TReportLabel* QRLabel10 = nullptr;
    TReportSysData* sys_DataHora = nullptr;
    TReportSysData* sys_Pagina = nullptr;
    TReportShape* qsp_LinhaDiv = nullptr;
    TReportLabel* QRLabel19 = nullptr;
    TReportLabel* qrlOperadora = nullptr;
    TReportLabel* QRLabel4 = nullptr;
    TReportLabel* qrlRegistroXOG = nullptr;
    TReportLabel* QRLabel20 = nullptr;
    TReportLabel* qrlCNPJ = nullptr;
    TReportLabel* QRLabel6 = nullptr;
    TReportLabel* qrlDataReajuste = nullptr;
    TReportLabel* QRLabel16 = nullptr;  // by plan and by contract
    TReportLabel* QRLabel17 = nullptr;  // general
    TReportLabel* qrlsequencia = nullptr;
    TReportLabel* QRLabel35 = nullptr;
    TReportLabel* QRLabel36 = nullptr;  // the version printed

    // Group band: the plan or the contract and the column titles.
    TReportBand* QRGroup1 = nullptr;
    // One adjustment row.
    TReportBand* qrbReajuste = nullptr;
    TReportLabel* QRLabelJustTec = nullptr;
    TReportMemo* qrmJustTec = nullptr;
    // The row's items.
    TReportBand* GroupHeaderBand1 = nullptr;
    TReportBand* QRSubDetail1 = nullptr;
    TReportBand* GroupFooterBand1 = nullptr;
    // The row's items, opened by the data module for each row.
    TQuery* qryFatorModerador = nullptr;

    TLeiaute Leiaute() const { return leiaute_; }

    // The element printing a field of the adjustment row (detail band) or of
    // an item (sub-detail); nullptr when the layout does not print it.
    TReportDBText* CampoReajuste(const QString& campo) const { return camposReajuste_.value(campo); }
    TReportDBText* CampoItem(const QString& campo) const { return camposItem_.value(campo); }

    // The reason names 1..4 as last read by the page header.
    const std::array<QString, 4>& NomesMotivo() const { return nomesMotivo_; }

    void Preview();
    void Print();

    // Event handlers.
    void qrb_CabPagBeforePrint(TReportBand& Sender, bool& PrintBand);
    void qrbReajusteBeforePrint(TReportBand& Sender, bool& PrintBand);
    void QRSubDetail1BeforePrint(TReportBand& Sender, bool& PrintBand);
    void DT_INIC_APLIC_REAJPrint(TReportText& sender, QString& value);
    void CD_UF_CONTRATO_MAJOPrint(TReportText& sender, QString& value);
    void CD_MOTIVO_REAJUSTEPrint(TReportText& sender, QString& value);
    void LG_REAJUSTE_LINEARPrint(TReportText& sender, QString& value);
    void NR_REG_PLANOPrint(TReportText& sender, QString& value);
    void DE_ITEM_DESP_ASSTPrint(TReportText& sender, QString& value);
    void ValorItemPrint(TReportText& sender, QString& value);

    // A CNPJ of digits in groups of 2, 3, 3, 4 and 2 separated by ".", ".",
    // "/" and "-" (leading zeros kept); any other text as it is.
    static QString FormataCNPJ(const QString& cnpj);
    // The operator code as its column shows it ("00000-0").
    static QString FormataRegistroOperadora(const QString& codigo);
    // The agency's mark at the top left of every page.
    static QImage Logotipo();

protected:
    TRelConferenciaReajuste(TLeiaute leiaute, TdmKWS& dm, const TDataSet& comunicado, TDataSet& reajustes,
                            QWidget* parent);

private:
    void MontaCabecalho();
    void MontaGrupo();
    void MontaDetalhe();
    void MontaItens();
    void LeMotivos();
    // The items print only for a row that has franchise or co-participation.
    bool TemItens() const;
    // Moves the justification under the tallest field of the row.
    void PosicionaJustificativa();

    TLeiaute leiaute_;
    TdmKWS& dm_;
    const TDataSet& comunicado_;
    TDataSet& reajustes_;
    QHash<QString, TReportDBText*> camposReajuste_;
    QHash<QString, TReportDBText*> camposItem_;
    std::array<QString, 4> nomesMotivo_;
    bool linhaEhItem_ = true;
};
