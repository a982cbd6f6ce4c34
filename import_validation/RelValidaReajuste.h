#pragma once
// The printed error list of a communication: the rows of an error grid under a
// common page header. In validation mode it prints the validation page's
// result grid (registration, plan, contract and message); in import mode the
// import window's error grid, whose messages take the whole width and whose
// header names the imported file instead of the operator.
//
// The report is fed row by row from a row source (a grid, or the import's
// compact error rows): row 0 (titles) is never printed and printing stops at
// the first row that is empty in every cell.
#include "import_validation/ErrosImportacao.h"
#include "platform/ui/Form.h"

#include "platform/ui/GridStringGrid.h"

#include <QImage>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <memory>

class TReport;
class TReportBand;
class TReportImage;
class TReportLabel;
class TReportShape;
class TReportSysData;

// The rows an error list prints, asked for in order.
class TLinhasErro {
public:
    virtual ~TLinhasErro() = default;
    // The cells of row `linha` (1 = the first row after the titles), column 0
    // first, as a grid holds them; false past the last row.
    virtual bool Linha(int linha, QStringList& celulas) = 0;
};

// The rows of a string grid.
class TLinhasGrade : public TLinhasErro {
public:
    explicit TLinhasGrade(TStringGrid* grade) : grade_(grade) {}
    bool Linha(int linha, QStringList& celulas) override;

private:
    QPointer<TStringGrid> grade_;
};

// The import's compact error rows as rows of the import window's grid (the
// message in column 3): read one at a time, so printing a list of millions
// of rows never holds their texts.
class TLinhasErrosImportacao : public TLinhasErro {
public:
    explicit TLinhasErrosImportacao(const TErrosImportacao& erros) : erros_(erros), cursor_(erros) {}
    bool Linha(int linha, QStringList& celulas) override;

private:
    const TErrosImportacao& erros_;
    TErrosImportacao::Cursor cursor_;
};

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
    void SetGrade(TStringGrid* grade);
    // Any other source of the rows (the import's compact rows).
    void SetLinhas(std::unique_ptr<TLinhasErro> linhas) { linhas_ = std::move(linhas); }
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
    std::unique_ptr<TLinhasErro> linhas_;
    QStringList celulas_;  // of the row being printed
    QString nomeArquivo_;
    bool errosImportacao_ = false;
    bool moreData_ = false;
    int proximaLinha_ = 1;
};
