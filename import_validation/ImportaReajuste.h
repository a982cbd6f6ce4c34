#pragma once
// The import window of an adjustment communication file. The reading, the
// checks and the store are TLeitorReajuste's (no window); the window asks
// before it reads, shows the first error rows in its grid, prints every row
// from the reader's compact rows, and keeps the reader's steps under their
// own names.
#include "import_validation/LeitorReajuste.h"
#include "platform/rtl/DateTime.h"
#include "platform/ui/Form.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class TExtStringGrid;
class TFilenameEdit;
class TdtmImportaReajuste;
class TfrmRelValidaReajuste;

class TfrmImportaReajuste : public TForm {
    Q_OBJECT
public:
    // The window works on the program's data module (dmKWS).
    explicit TfrmImportaReajuste(QWidget* parent = nullptr);
    ~TfrmImportaReajuste() override;

    QLabel* Label1;
    TFilenameEdit* fnArqComunicado;
    QPushButton* btnCria;
    QPushButton* btnCancela;
    TExtStringGrid* stgValida;
    // Kept hidden on the form; they do nothing.
    QPushButton* btnCria1;
    QPushButton* btnCria2;
    QPlainTextEdit* dbmmJustTec;
    QPlainTextEdit* mmJustTec;
    QTableView* DBGrid1;
    QPlainTextEdit* DBMemo1;
    QTableView* DBGrid2;
    QObject* DataSource2;
    TdtmImportaReajuste* dtmImportaReajuste = nullptr;

    // The operator shown by the main window (its code and CNPJ edits): the
    // header of the file must name this one.
    void SetOperadoraAtiva(const QString& codigo, const QString& cnpj);

    // Prints the error grid (import mode of the error-list report) with the
    // title and the date label; the file name is NomeArquivo(). Unset: the
    // error-list report in its import mode, previewed.
    std::function<void(TfrmImportaReajuste& janela, const QString& titulo, const QString& rotuloData)> ImprimeErros;
    // Sets the error-list report up to print this window's error rows (all
    // of them, from the reader's compact rows) with the title and date label.
    void MontaRelatorioErros(TfrmRelValidaReajuste& relatorio, const QString& titulo,
                             const QString& rotuloData) const;
    // The grid shows at most this many error rows: it is hidden, and a file of
    // bad lines gives millions of them, which the list prints from the
    // reader's compact rows instead.
    static constexpr int kMaxLinhasGrade = 1000;

    // Set while the error list of this window is being printed.
    bool ImprimindoErros() const { return imprimindoErros_; }
    QString NomeArquivo() const;
    // The communication date of the header (0 until a header date converted).
    TDateTime DataComunicadoArquivo() const;
    // The reader behind the window (none without the program's data module).
    TLeitorReajuste* Leitor() const { return leitor_.get(); }

    // ---- events ---------------------------------------------------------------
    void FormCreate();
    void FormActivate();
    void FormClose(TCloseAction& action);
    void FormDestroy();
    void fnArqComunicadoChange();
    void btnCriaClick();
    void btnCancelaClick();

    // ---- reading and checks (the reader's) ---------------------------------------
    void LeArquivo();
    void ValidaArquivo();
    bool ValidaLinha(const QString& tipo);
    bool ValidaItensCobertura(int id);
    bool ProcuraCodigoItem(const QStringList& lista, const QString& codigo, int& indice) const;
    // Appends one row to the reader's rows and to the grid.
    void IncluiErro(const QString& mensagem, bool comLinha);
    bool ValidaUF(const QString& uf);
    bool ValidaMotivoReajuste(int codigo);

    // The item type stored for a file item code "001".."015"; 0 for any other.
    static int TipoItemArquivo(const QString& codigo) { return TLeitorReajuste::TipoItemArquivo(codigo); }
    // Position 1..15 of the item type in the table of file codes; 0 when absent.
    static int IndiceItemDespesa(int tipo) { return TLeitorReajuste::IndiceItemDespesa(tipo); }

private:
    // Appends to the grid the reader's rows it does not show yet.
    void MostraErros();
    void Finaliza(TLeitorReajuste::TResultado resultado);
    void ImprimeLista(const QString& titulo);

    std::unique_ptr<TLeitorReajuste> leitor_;
    qsizetype errosMostrados_ = 0;  // rows of the reader already in the grid
    bool stagingPreparado_ = false;  // the staging datasets are fresh and unused
    bool imprimindoErros_ = false;
    QString codigoOperadora_, cnpjOperadora_;
};
