#pragma once
// The printed error list of a communication: the rows of an error grid under a
// common page header. In validation mode it prints the validation page's
// result grid (registration, plan, contract and message); in import mode the
// import window's error grid, whose messages take the whole width and whose
// header names the imported file instead of the operator.
//
// The report is fed row by row from the grid: row 0 (titles) is never printed
// and printing stops at the first row that is empty in every cell.
#include "platform/ui/Form.h"

#include "platform/ui/GridStringGrid.h"

#include <QImage>
#include <QPointer>
#include <QString>

class TReport;
class TReportBand;
class TReportImage;
class TReportLabel;
class TReportShape;
class TReportSysData;

class TfrmRelValidaReajuste : public TForm {
    Q_OBJECT
public:
    enum TModo { ModoValidacao = 0, ModoImportacao = 1 };

    explicit TfrmRelValidaReajuste(QWidget* parent = nullptr);
    ~TfrmRelValidaReajuste() override;

    TReport* qrpValidaReajuste = nullptr;
    // Page header.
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
    TReportLabel* QRLabel8 = nullptr;
    TReportLabel* QRLabel10 = nullptr;  // the communication's date
    TReportLabel* QRLabel9 = nullptr;
    TReportLabel* QRLabel11 = nullptr;  // the communication's sequence
    TReportLabel* QRLabel12 = nullptr;
    TReportLabel* QRLabel5 = nullptr;
    TReportLabel* QRLabel6 = nullptr;
    TReportLabel* QRLabel7 = nullptr;
    // Detail.
    TReportBand* QRBand1 = nullptr;
    TReportLabel* qrlRegPlano = nullptr;
    TReportLabel* qrlPlano = nullptr;
    TReportLabel* qrlContrato = nullptr;
    TReportLabel* qrlDescricao = nullptr;

    // Which grid is printed and how; set before the preview.
    int Modo() const { return modo_; }
    void SetModo(int modo) { modo_ = modo; }
    // The grid of the mode: the validation page's or the import window's.
    TStringGrid* Grade() const { return grade_; }
    void SetGrade(TStringGrid* grade) { grade_ = grade; }
    // Import mode: the imported file, printed after "Operadora:".
    const QString& NomeArquivo() const { return nomeArquivo_; }
    void SetNomeArquivo(const QString& nome) { nomeArquivo_ = nome; }
    // Set by the import window while it prints its own error list: the
    // sequence caption is then left empty.
    bool ErrosImportacao() const { return errosImportacao_; }
    void SetErrosImportacao(bool v) { errosImportacao_ = v; }

    bool MoreData() const { return moreData_; }
    // The next grid row to print.
    int ProximaLinha() const { return proximaLinha_; }

    // Prepares the report and shows it in the preview window.
    void Preview();

    void qrpValidaReajusteBeforePrint(TReport& Sender, bool& PrintReport);
    void qrpValidaReajusteNeedData(TReport& Sender, bool& MoreData);

    // The page header both error lists share, laid on band; the caller keeps
    // the pointers it needs through the out-parameters.
    struct Cabecalho {
        TReportShape* linhaDiv;
        TReportImage* logotipo;
        TReportLabel* localidade;
        TReportLabel* agencia;
        TReportLabel* titulo;
        TReportLabel* subtitulo;
        TReportSysData* dataHora;
        TReportSysData* pagina;
        TReportLabel* rotuloOperadora;
        TReportLabel* operadora;
    };
    static Cabecalho MontaCabecalho(TReportBand* band, const QString& subtitulo);
    // "NR_REGS_OPER  NM_RAZAO_SOCIAL" of the current operator; empty without one.
    static QString DescricaoOperadora();
    // The agency's mark printed at the top left of every page.
    static QImage Logotipo();

private:
    int modo_ = ModoValidacao;
    QPointer<TStringGrid> grade_;
    QString nomeArquivo_;
    bool errosImportacao_ = false;
    bool moreData_ = false;
    int proximaLinha_ = 1;
};
