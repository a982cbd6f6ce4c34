#pragma once
// The import of an adjustment communication file, without a window: it reads
// the fixed-width lines ("C1" header, "C2" plan and contract, "C3" technical
// justification, "C4" franchise item, "C9" trailer), checks every line and
// every rule between lines, and keeps each problem as an error row instead of
// stopping at the first. A file without problems is stored as a new
// communication of the operator in one transaction: either all of it is
// written or nothing is.
//
// The file is read as Windows-1252 bytes; any content, however malformed,
// ends in error rows, never in a crash. Its bytes are the one copy of its
// lines that the import keeps, upper-cased where they lie when a line is
// plain ASCII (as the layout's lines are as a rule). Each line is decoded
// once into its fields, when its contract is checked; the checks read those
// fields, and a contract that passes keeps them for the store (texts, the
// numbers converted, where each observation lies). The error rows are kept
// compact (TErrosImportacao) and bounded in number (kMaxErrosListados), so
// that a file of bad lines costs little more memory than its own size, as a
// good one does.
//
// The import window asks its question, shows the rows in its grid and prints
// them; everything else is here.
#include "import_validation/ErrosImportacao.h"
#include "platform/rtl/DateTime.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <vector>

class TConnection;
class TQuery;
class TStatement;
class TdmKWS;
class TdtmImportaReajuste;

// Where the observation of a "C4" line (trailing blanks cut) is kept: a
// stretch of the file's own bytes for a line of ASCII bytes only, otherwise
// its text among the observations the reader decoded.
struct TObservacaoC4 {
    enum class Origem : unsigned char { Arquivo, Decodificada };
    Origem origem = Origem::Arquivo;
    int tamanho = 0;        // Arquivo: its length in bytes
    qsizetype posicao = 0;  // Arquivo: where it starts in the bytes; Decodificada: its index
};

// One "C4" line, decoded once: what its checks and the store read of it.
struct TRegistroC4 {
    double va = 0, vd = 0, pa = 0, pd = 0;  // 0 where the number did not convert
    TObservacaoC4 observacao;
    int linha = 0;
    int codigo = 0;                  // the code as an integer, when codigoValido
    signed char posicaoCodigo = -1;  // in the item-code list; -1 when not in it
    unsigned char tipo = 0;          // the item type stored; 0 for none
    bool codigoValido = false;
    bool okVa = false, okVd = false, okPa = false, okPd = false;
    bool observacaoInformada = false;
};

class TLeitorReajuste {
public:
    enum class TResultado {
        Ilegivel,          // the file could not be read (Motivo() says why)
        SemInformacoes,    // empty or a single line: one error row
        ErrosImportacao,   // the checks failed: nothing stored
        ErrosGravacao,     // the database refused a row: nothing stored
        Gravado,           // stored as communication Sequencia() of DataComunicado()
    };

    // The staging module's queries and datasets, the program's data module
    // (its connection and its queries of communications and plans).
    TLeitorReajuste(TdmKWS& dm, TdtmImportaReajuste& dtm);
    ~TLeitorReajuste();
    TLeitorReajuste(const TLeitorReajuste&) = delete;
    TLeitorReajuste& operator=(const TLeitorReajuste&) = delete;

    // The operator shown by the main window: the header must name this one.
    void SetOperadoraAtiva(const QString& codigo, const QString& cnpj)
    {
        codigoOperadora_ = codigo;
        cnpjOperadora_ = cnpj;
    }
    const QString& CodigoOperadora() const { return codigoOperadora_; }

    // The whole import of a file, without questions: read, checked and,
    // without problems, stored. The rows of any problem are in Erros(). The
    // caller shows the busy cursor: this takes seconds for a large file.
    TResultado Importa(const QString& arquivo);

    // ---- the steps of Importa ---------------------------------------------------------
    // Forgets the last import: rows, lines, flags.
    void Limpa();
    // Reads the file's bytes and splits its lines; false (Motivo() set) when
    // it cannot be read.
    bool AbreArquivo(const QString& arquivo);
    // The number of lines of the file read.
    int QuantidadeLinhas() const { return int(inicios_.empty() ? 0 : inicios_.size() - 1); }
    // The kind of every line.
    void LeArquivo();
    // Header checks, the per-contract checks and the staging.
    void ValidaArquivo();
    // The rows of a file without "C2", "C3" or trailer lines.
    void ValidaQuantidades();
    // Stores the staged communication; false when the database refused it.
    bool GravaComunicado();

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

    // ---- results ---------------------------------------------------------------------
    // The rows listed: a wrong file (a damaged one, or another file picked)
    // gives a dozen problems or more on each of its lines, millions in all,
    // which would hold the program for minutes and print a list nobody can
    // read. Past this many rows the problems are only counted, and the list
    // ends saying how many were left out.
    static constexpr qsizetype kMaxErrosListados = 10000;
    const TErrosImportacao& Erros() const { return erros_; }
    // The checks or the store failed: the communication is not stored.
    bool Erro() const { return erro_; }
    const QString& Motivo() const { return motivoLeitura_; }
    // The communication date of the header (0 until a header date converted).
    TDateTime DataComunicado() const { return dataComunicado_; }
    int Sequencia() const { return sequencia_; }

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
    struct LinhaC9 {
        std::array<int, 4> totais{};  // lines, C2, C3, C4
        int linha = 0;
    };
    enum TipoLinha : unsigned char { tlOutra, tlC1, tlC2, tlC3, tlC4, tlC9 };
    // Marks, with the kind, a line that is not plain ASCII: the code page
    // decodes it and the general rules upper-case it.
    static constexpr unsigned char kLinhaGeral = 0x80;

    // The line (0-based index) decoded and in upper case, as the checks read it.
    QString Linha(int indice) const;
    // Its bytes, without the line end.
    QByteArray Bytes(int indice) const;
    LinhaC1 C1(int indice) const;
    LinhaC2 C2(int ordem) const;  // the ordem-th "C2" line (0-based); its id is ordem + 1
    void C2(int ordem, LinhaC2& c) const;  // the same, into c
    LinhaC3 C3(int indice) const;
    TRegistroC4 C4(int indice, std::vector<QString>& observacoes) const;
    LinhaC9 C9(int indice) const;
    // The "C3" and "C4" lines that belong to the "C2" of the id (those
    // between it and the next "C2", in file order) into linhasC3_ and
    // linhasC4_; with itens, its items whose numbers converted into itens_.
    void ColetaContrato(int id, bool itens);
    // Keeps a decoded item in itens_ when its four numbers converted.
    void Guarda(const TRegistroC4& item);
    void ValidaC2(const LinhaC2& c2);
    void ValidaC3(int id);
    void ValidaC4(int id);
    void ValidaC9();
    // A row of a failed check at the current line; sets the file-wide flag.
    void Falha(const char* mensagem);
    void Registra(const char* mensagem, bool comLinha) { erros_.Inclui(mensagem, linhaAtual_, comLinha); }
    void Armazena(const LinhaC2& c2);
    // Updates (or adds) the header's operator in the operator table: inside
    // the store's transaction, before the communication row.
    void AtualizaOperadora();
    // The communication's sequence: after the operator's last on the date,
    // of either layout.
    int ProximaSequencia();
    // The justification of the contract collected last: the texts of its
    // "C3" lines without their blanks, in file order.
    QString Justificativa() const;
    // The contract's items: those collected (the file's, when its franchise
    // changed), then a zero row for each item type the file did not give.
    void GravaItens(TStatement& insereItem, const std::vector<TRegistroC4>& itens, int sequencia, int plano,
                    int reajuste);
    QString Observacao(const TRegistroC4& item, const std::vector<QString>& observacoes) const;
    void LiberaLinhas();

    TdmKWS& dm_;
    TdtmImportaReajuste& dtm_;
    TErrosImportacao erros_{kMaxErrosListados};
    QStringList codigosItem_;
    QString motivoLeitura_;
    QByteArray dados_;                  // the bytes of the file being imported
    std::vector<qsizetype> inicios_;    // where each line starts, and the end of the file last
    std::vector<unsigned char> tipos_;  // the kind of each line (TipoLinha)
    std::vector<int> indicesC1_, indicesC2_, indicesC9_;
    int quantidadeC3_ = 0, quantidadeC4_ = 0;
    // The contract being checked: its "C3" and "C4" lines, its items whose
    // numbers converted and the decoded observations of those not in ASCII.
    int contratoColetado_ = -1;
    bool itensColetados_ = false;
    std::vector<int> linhasC3_, linhasC4_;
    std::vector<TRegistroC4> itens_;
    std::vector<QString> observacoesItens_;
    // A contract that passed its checks: the numbers and dates they
    // converted. Its texts, justification and items are read again from its
    // lines when it is stored, so that a large file is held once, as bytes,
    // and not a second time as what was read from it.
    struct Convertido {
        int id = 0;
        TDateTime iniAnalise = 0, fimAnalise = 0, iniAplicacao = 0, fimAplicacao = 0;
        int modalidade = 0, beneficiarios = 0, motivo = 0;
        double percentual = 0, percentualFranquia = 0;
    };
    std::vector<Convertido> armazenados_;  // in file order
    LinhaC1 cabecalho_;
    // The states and reasons of the line checks, read once per import (the
    // checks of every contract look into the same rows).
    std::optional<QSet<QString>> ufs_;
    std::optional<QSet<int>> motivos_;
    int qtdC1_ = 0, qtdC2_ = 0, qtdC3_ = 0, qtdC4_ = 0, qtdC9_ = 0;
    int seqJustificativa_ = 0, seqJustificativaAnterior_ = 0;
    bool erro_ = false;         // the communication cannot be stored
    bool erroArquivo_ = false;  // set by any failed line check, for the rest of the import
    QString codigoOperadora_, cnpjOperadora_;
    TDateTime dataComunicado_ = 0;
    QString dataComunicadoIso_;  // as the store binds it
    int sequencia_ = 0;

    // The values of the contract being checked, kept from one contract to
    // the next as the checks leave them.
    QString registroPlano_, contrato_, nomePlano_, uf_, dispersao_, linear_, franquia_, planoOperadora_;
    TDateTime iniAnalise_ = 0, fimAnalise_ = 0, iniAplicacao_ = 0, fimAplicacao_ = 0;
    int modalidade_ = 0, beneficiarios_ = 0, motivo_ = 0;
    double percentual_ = 0, percentualFranquia_ = 0;
    int linhaAtual_ = 0;
    int linhaC2_ = 0;
    int atual_ = -1;   // the C2 line being checked
    LinhaC2 c2Atual_;  // and its fields
    TDateTime hoje_ = 0;  // the date the checks of the file compare with
};
