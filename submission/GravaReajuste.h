#pragma once
// The writer of an adjustment communication's submission file: the checks that
// must pass before anything is written, the fixed-width lines ("C1" header,
// "C2" plan and contract, "C3" technical justification, "C4" franchise and
// co-participation item, "C9" trailer) and their delivery, either as a
// scrambled, gzip-compressed file for the agency's web site (manual mode) or
// as a plain copy handed to the transmitter program (transmission mode).
//
// The submission window gives the choices (mode, password, destination, date,
// sequence, the system table's versions and its own handle) and the error grid
// of the validation page, and calls Grava from its write button. Grava shows
// its own messages; its result tells the window what to do next.
//
// Every line is built from integers and texts with the program's pinned
// formats, written as Windows-1252 bytes ending in CR LF; in manual mode each
// line's bytes (never the CR LF) are scrambled before they are written. The
// temporary text file and the transmission copy never outlive a run, also when
// it fails half-way, and a result file is either complete or absent.
#include "app/UtilKWS.h"
#include "app/udmKWS.h"
#include "platform/rtl/DateTime.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

class TArquivoTexto;
class TCrc32;
class TDataSet;
class TdmKWS;
class TExtStringGrid;
class TGzip;
class TJQT;

class TGravaReajuste : public QObject {
    Q_OBJECT
public:
    enum TModo { mdTransmissao = 0, mdManual = 1 };

    enum class TResultado {
        SemSenha,        // transmission without a password: the window focuses it
        Interrompido,    // stopped by a message before anything was written
        ErrosValidacao,  // the checks failed: the window closes, the validation page shows the rows
        Gravado,         // file generated, or transmitted (its protocol stored when it could be read)
        NaoGravado,      // written, but not compressed or not accepted by the transmitter
    };
    // After Gravado and NaoGravado the window rebuilds its lists: a transmitted
    // communication leaves them.

    // The validator of stored adjustments reads the program-wide dmKWS, which
    // must be this same data module. The items are read in the layout of the
    // program-wide VersaoComunicado, which the window sets to the current one.
    explicit TGravaReajuste(TdmKWS& dm, QObject* parent = nullptr);

    TModo Modo() const { return modo_; }
    void SetModo(TModo v) { modo_ = v; }
    QString Senha() const { return senha_; }
    void SetSenha(const QString& v) { senha_ = v; }
    // The destination folder, as typed.
    QString Destino() const { return destino_; }
    void SetDestino(const QString& v) { destino_ = v; }
    // The chosen communication date and sequence (the combo's text).
    TDateTime Data() const { return data_; }
    void SetData(TDateTime v) { data_ = v; }
    QString Sequencia() const { return sequencia_; }
    void SetSequencia(const QString& v) { sequencia_ = v; }
    // The system table's texts written in the header line.
    QString VersaoSistema() const { return versaoSistema_; }
    QString VersaoBanco() const { return versaoBanco_; }
    // The window's handle as the transmitter receives it.
    QString Handle() const { return handle_; }
    void SetHandle(const QString& v) { handle_ = v; }
    // The validation page's grid that receives the errors.
    void SetGradeErros(TExtStringGrid* v) { grade_ = v; }

    TGzip* gzReajuste;
    TCrc32* Crc321;

    // Opens the data module's system query and keeps both version texts.
    void LeVersoesSistema();

    // The write button. Raises on file, database and transmitter failures,
    // after removing what the run had written. A call made while a run is in
    // progress (its checks let the window handle clicks) does nothing.
    TResultado Grava();
    bool Gravando() const { return gravando_; }

    // The checks before writing, on the rows of the chosen communication (in
    // a run, those the run has opened); one grid row per problem. True when
    // nothing failed (warnings do not fail). In a run, the lines of the rows
    // are made as the checks pass them and wait, out of the destination, for
    // the file the run creates only after this has returned true.
    bool ValidaGravacao();

    // The most C3 lines one row may have: their number has three digits.
    static constexpr int MaximoLinhasC3 = 999;

    // ---- file names ---------------------------------------------------------------
    // folder/C<operator>_<yyyymmdd>_<nnn>.rst
    static QString NomeArquivoTemporario(const QString& destino, const QString& operadora, TDateTime data,
                                         int sequencia);
    // "Comunicado: dd/mm/yyyy - Sequencial: nnn"
    static QString DescricaoTransmissao(TDateTime data, int sequencia);

    // ---- lines, without their CR LF ------------------------------------------------
    // From the operator's row (NR_REGS_OPER, CD_CNPJ_OPER, NM_RAZAO_SOCIAL).
    static QString LinhaC1(const TDataSet& operadora, TDateTime data, const QString& sequencia,
                           const QString& versaoSistema, const QString& versaoBanco);
    // From the current plan x adjustment row.
    static QString LinhaC2(const TDataSet& reajuste);
    // The justification cut into lines of 100 characters, numbered from 1.
    static QStringList LinhasC3(const QString& justificativa);
    // One item of the current row.
    static QString LinhaC4(int codigo, double valorAntes, double valorApos, double percentualAntes,
                           double percentualApos, const QString& observacao);
    static QString LinhaC9(int c2, int c3, int c4);
    // Items that never go to the file.
    static bool ItemOmitido(int codigo) { return codigo == 199 || codigo == 299; }

    // ---- field formats --------------------------------------------------------------
    // Left-aligned, blanks up to the width, never cut; line breaks become blanks.
    static QString Texto(const QString& valor, int largura);
    // "P" or "N" and six digits of the absolute value times 100, rounded.
    static QString Sinal(double valor) { return valor >= 0 ? QStringLiteral("P") : QStringLiteral("N"); }
    static QString Percentual(double valor);
    // The value times 100, rounded, as decimal digits left-filled with zeros to
    // the width ("-" kept where the digits put it).
    static QString Centesimos(double valor, int largura);

private:
    // Of the current row: texts the file's code page cannot hold, a
    // justification of more lines than its number can count. One grid row per
    // problem, naming the plan and the contract; true when none.
    struct CamposLinha;
    bool ValidaTextosArquivo(const QString& nome, const QString& contrato, const CamposLinha& campos);
    static QString LinhaC2(const CamposLinha& campos);
    TResultado Escreve(TQuery& r, const QString& operadora, const QString& temporario, int sequencia);
    // The lines of a run's file, waiting for it, and their counts.
    struct TLinhas {
        TArquivoTexto& texto;
        int c2 = 0, c3 = 0, c4 = 0;
    };
    // The current row's C2, C3 and C4 lines.
    void EscreveLinhas(TLinhas& linhas, const CamposLinha& campos);
    // The checks in two parts, so that the walk of the checks can make each
    // row's lines as it passes: what comes before the rows (the grid emptied,
    // the operator, the batch of the rows' reads), then the current row's.
    struct Verificacao {
        QString operadora;
        int sequencia = 0;
        QString nomeAnterior, contratoAnterior;
        int planoAnterior = 0;
    };
    bool IniciaVerificacao(Verificacao& v);
    bool VerificaLinha(Verificacao& v, const CamposLinha& campos);
    // The items of the current row, from the batch of the checks: the rows
    // are all of the communication it was made for.
    const std::vector<UtilKWS::TLoteValidacao::Item>& ItensLinha(const CamposLinha& campos);
    // Marks the chosen communication transmitted; after the transmitter, also
    // its protocol number (when there is one) and date, unless it has a number.
    void MarcaTransmitido(const QString& protocolo, bool transmitido);
    TJQT& Transmissor() const;

    TdmKWS& dm_;
    // What the checks of the last validation read for all the rows at once;
    // the lines of the same run take the items from it too.
    std::unique_ptr<UtilKWS::TLoteValidacao> lote_;
    TModo modo_ = mdTransmissao;
    QString senha_, destino_, sequencia_, versaoSistema_, versaoBanco_, handle_;
    TDateTime data_ = 0;
    TExtStringGrid* grade_ = nullptr;
    bool gravando_ = false;
    // While a run checks its rows: the rows it opened and its waiting lines.
    TQuery* juncao_ = nullptr;
    TLinhas* linhas_ = nullptr;
};
