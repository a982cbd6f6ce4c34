#pragma once
// The import window of an adjustment communication file: it reads the
// fixed-width lines ("C1" header, "C2" plan and contract, "C3" technical
// justification, "C4" franchise item, "C9" trailer), checks every line and
// every rule between lines, and lists each problem in its error grid instead
// of stopping at the first. A file without problems is stored as a new
// communication of the operator in one transaction: either all of it is
// written or nothing is.
//
// The file is read as Windows-1252 bytes; any content, however malformed,
// ends in error rows, never in a crash. Its bytes are the one copy of its
// lines that the import keeps: each check decodes the lines it needs when it
// needs them, and the store reads the contracts from them again, so a large
// file costs little more memory than its own size.
#include "platform/rtl/DateTime.h"
#include "platform/ui/Form.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class TExtStringGrid;
class TFilenameEdit;
class TQuery;
class TdmKWS;
class TdtmImportaReajuste;

// One "C4" line whose four numbers converted.
class TRegistroC4 {
public:
    int ID = 0;                      // of its "C2" line
    QString CodigoItem;              // as in the file, three characters
    double ValorAntes = 0, ValorApos = 0;
    double PercentualAntes = 0, PercentualApos = 0;
    bool ObservacaoInformada = false;
    int LinhaArquivo = 0;
};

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
    void SetOperadoraAtiva(const QString& codigo, const QString& cnpj)
    {
        codigoOperadora_ = codigo;
        cnpjOperadora_ = cnpj;
    }

    // Prints the error grid (import mode of the error-list report) with the
    // title and the date label; the file name is NomeArquivo(). Unset: the
    // error-list report in its import mode, previewed.
    std::function<void(TfrmImportaReajuste& janela, const QString& titulo, const QString& rotuloData)> ImprimeErros;

    // Set while the error list of this window is being printed.
    bool ImprimindoErros() const { return imprimindoErros_; }
    QString NomeArquivo() const;
    // The communication date of the header (0 until a header date converted).
    TDateTime DataComunicadoArquivo() const { return dataComunicado_; }

    // ---- events ---------------------------------------------------------------
    void FormCreate();
    void FormActivate();
    void FormClose(TCloseAction& action);
    void FormDestroy();
    void fnArqComunicadoChange();
    void btnCriaClick();
    void btnCancelaClick();

    // ---- reading and checks ---------------------------------------------------
    // Indexes the lines of the file read by the confirm button.
    void LeArquivo();
    void ValidaArquivo();
    bool ValidaLinha(const QString& tipo);
    bool ValidaItensCobertura(int id);
    bool ProcuraCodigoItem(const QStringList& lista, const QString& codigo, int& indice) const;
    void IncluiErro(const QString& mensagem, bool comLinha);
    bool ValidaUF(const QString& uf);
    bool ValidaMotivoReajuste(int codigo);

    // The item type stored for a file item code "001".."015"; 0 for any other.
    static int TipoItemArquivo(const QString& codigo);
    // Position 1..15 of the item type in the table of file codes; 0 when absent.
    static int IndiceItemDespesa(int tipo);

private:
    struct LinhaC1 {
        QString registro, cnpj, razao, dtCadastro;
        int linha = 0;
    };
    struct LinhaC2 {
        int id = 0;
        QString registro, nome, contrato, contratacao, dtIniReajuste, dtFimReajuste, dtIniAnalise, dtFimAnalise,
            nrBeneficiario, sinalPercent, percentualReajuste, uf, majoExcl, caractReajuste, reajusteLinear,
            franqCopart, sinalPercentFranqCopart, percentFranqCopart, codigoPlanoOperadora;
        int linha = 0;
    };
    struct LinhaC3 {
        QString nrSeqLinha, justificativa;
        int linha = 0;
    };
    struct LinhaC4 {
        QString codigo, valorAntes, valorApos, percentualAntes, percentualApos, observacao;
        int linha = 0;
    };
    struct LinhaC9 {
        std::array<int, 4> totais{};  // lines, C2, C3, C4
        int linha = 0;
    };

    // Where a line lies in the file's bytes.
    struct Trecho {
        qsizetype inicio = 0;
        int tamanho = 0;
    };
    enum TipoLinha : unsigned char { tlOutra, tlC1, tlC2, tlC3, tlC4, tlC9 };

    // Reads the file's bytes; false (after its message) when it cannot be read.
    bool LeLinhas(const QString& arquivo);
    // The line (0-based index) decoded and in upper case, as the checks read it.
    QString Linha(int indice) const;
    LinhaC1 C1(int indice) const;
    LinhaC2 C2(int ordem) const;  // the ordem-th "C2" line (0-based); its id is ordem + 1
    LinhaC3 C3(int indice) const;
    LinhaC4 C4(int indice) const;
    LinhaC9 C9(int indice) const;
    // The lines of a kind that belong to the "C2" of the id: those between it
    // and the next "C2", in file order (line indices).
    std::vector<int> LinhasDoContrato(int id, TipoLinha tipo) const;
    void ValidaC2(const LinhaC2& c2);
    void ValidaC3(int id);
    void ValidaC4(int id);
    void ValidaC9();
    void Falha(const QString& mensagem);
    void AtualizaOperadora(TdmKWS& dm);
    void Armazena(const LinhaC2& c2);
    void GravaComunicado();
    void Finaliza(bool errosGravacao);
    void MostraErros(const QString& titulo);
    // Forgets the lines and the look-up lists of the last import.
    void LiberaLinhas();

    QStringList codigosItem_;
    QByteArray dados_;                    // the bytes of the file being imported
    std::vector<Trecho> linhas_;          // every line of it
    std::vector<unsigned char> tipos_;    // the kind of each line (TipoLinha)
    std::vector<int> indicesC1_, indicesC2_, indicesC9_;
    int linhasC3_ = 0, linhasC4_ = 0;
    // A staged contract: what its checks converted (its texts are read from
    // its lines again when it is stored).
    struct Convertido {
        int id = 0;
        TDateTime iniAnalise = 0, fimAnalise = 0, iniAplicacao = 0, fimAplicacao = 0;
        int modalidade = 0, beneficiarios = 0, motivo = 0;
        double percentual = 0, percentualFranquia = 0;
    };
    std::vector<Convertido> armazenados_;  // in file order
    LinhaC1 cabecalho_;
    // The states and reasons of the line checks, read once per import.
    std::unique_ptr<TQuery> ufs_, motivos_;
    int qtdC1_ = 0, qtdC2_ = 0, qtdC3_ = 0, qtdC4_ = 0, qtdC9_ = 0;
    int seqJustificativa_ = 0, seqJustificativaAnterior_ = 0;
    bool imprimindoErros_ = false;
    bool erro_ = false;         // the window's flag: the communication cannot be stored
    bool erroArquivo_ = false;  // set by any failed line check, for the rest of the import
    QString codigoOperadora_, cnpjOperadora_;
    QString arquivo_;           // the file of the import being run
    TDateTime dataComunicado_ = 0;

    // The values of the contract being checked, kept from one contract to
    // the next as the checks leave them.
    QString registroPlano_, contrato_, nomePlano_, uf_, dispersao_, linear_, franquia_, planoOperadora_;
    TDateTime iniAnalise_ = 0, fimAnalise_ = 0, iniAplicacao_ = 0, fimAplicacao_ = 0;
    int modalidade_ = 0, beneficiarios_ = 0, motivo_ = 0;
    double percentual_ = 0, percentualFranquia_ = 0;
    QString justificativa_;
    int linhaAtual_ = 0;
    int linhaC2_ = 0;
    int atual_ = -1;  // the C2 line being checked
    LinhaC2 c2Atual_; // and its fields
    TDateTime hoje_ = 0;  // the date the checks of the file compare with
};
