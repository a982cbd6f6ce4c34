#pragma once
// The writer of a yearly no-adjustment communication's submission file: the
// current operator's contracts without adjustment in one year, as fixed-width
// lines ("A3" header, "B3" contract, "Z3" trailer), each line scrambled, the
// whole file gzip-compressed for delivery through the agency's web site. A
// year becomes transmitted only here, once its file has been compressed.
//
// The submission window gives the destination and the chosen year and calls
// Grava from its write button. Grava shows its own messages; its result tells
// the window what to do next. The temporary text file never outlives a run,
// also when writing fails, and the compressed file is either complete or
// absent.
#include "platform/rtl/DateTime.h"

#include <QObject>
#include <QString>
#include <QStringList>

class TDataSet;
class TdmKWS;
class TGzip;

class TGravaSemReajuste : public QObject {
    Q_OBJECT
public:
    enum class TResultado {
        Interrompido,  // stopped by a message before anything was written
        Gravado,       // file generated and the year marked transmitted
        NaoGravado,    // written, but not compressed
    };
    // After Gravado and NaoGravado the window rebuilds its list: a transmitted
    // year leaves it.

    // The current operator is the current row of the data module's tblOper.
    explicit TGravaSemReajuste(TdmKWS& dm, QObject* parent = nullptr);

    // The destination folder, as typed.
    QString Destino() const { return destino_; }
    void SetDestino(const QString& v) { destino_ = v; }
    // The chosen year's date (1 January; 0 when none).
    TDateTime Data() const { return data_; }
    void SetData(TDateTime v) { data_ = v; }

    TGzip* gzReajuste;

    // The write button. Raises on file and database failures, after removing
    // what the run had written.
    TResultado Grava();

    // ---- file names -----------------------------------------------------------------
    // folder/S<operator>_<yyyymmdd>.srj; the result has ".xog".
    static QString NomeArquivoTemporario(const QString& destino, const QString& operadora, TDateTime data);

    // ---- lines, without their CR LF ------------------------------------------------
    // From the operator's row (NR_REGS_OPER, CD_CNPJ_OPER, NM_RAZAO_SOCIAL).
    static QString LinhaA3(const TDataSet& operadora, TDateTime data);
    // From the current row of the plan x no-adjustment join.
    static QString LinhaB3(const TDataSet& contrato);
    static QString LinhaZ3(int contratos);

    // The most problems one message box lists; the rest are counted.
    static constexpr int MaximoErrosMostrados = 10;

private:
    // The contracts of the year may be written: every one has beneficiaries
    // and every text can be written as typed. The texts that cannot are named
    // in erros, one message each.
    bool ValidaGravacao(QStringList& erros) const;
    // Writes the temporary file; raises on a file error.
    void EscreveArquivo(const QString& temporario);
    QString Operadora() const;

    TdmKWS& dm_;
    QString destino_;
    TDateTime data_ = 0;
};
