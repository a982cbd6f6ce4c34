#pragma once
// The window that writes the submission file of a yearly no-adjustment
// communication: the current operator's contracts without adjustment in one
// year, as fixed-width lines ("A3" header, "B3" contract, "Z3" trailer), each
// line scrambled, the whole file gzip-compressed for delivery through the
// agency's web site. A year becomes transmitted only here, once its file has
// been compressed.
//
// The temporary text file never outlives a run, also when writing fails, and
// the compressed file is either complete or absent.
#include "platform/rtl/DateTime.h"
#include "platform/ui/Form.h"

#include <QString>
#include <QStringList>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class TDataSet;
class TDirectoryEdit;
class TGzip;

class TfrmGravaSemReajuste : public TForm {
    Q_OBJECT
public:
    // The window works on the program's data module (dmKWS).
    explicit TfrmGravaSemReajuste(QWidget* parent = nullptr);
    ~TfrmGravaSemReajuste() override;

    QLabel* Label2 = nullptr;
    QComboBox* dblcbxData = nullptr;  // shows Ano; the key (item data) is DT_INIC_VIGN
    QLabel* Label1 = nullptr;
    TDirectoryEdit* diredDestino = nullptr;
    QPushButton* btnCria = nullptr;
    QPushButton* btnCancela = nullptr;
    QPlainTextEdit* dbmmJustTec = nullptr;
    TGzip* gzReajuste = nullptr;

    // The folder the destination starts at (the executable's).
    QString DiretorioExecutavel() const { return dirExe_; }
    void SetDiretorioExecutavel(const QString& dir) { dirExe_ = dir; }
    // The key of the year chosen (0 when none).
    TDateTime DataEscolhida() const;

    void FormActivate();
    void dblcbxDataCloseUp(QObject* Sender);
    void btnCriaClick(QObject* Sender);
    void btnCancelaClick(QObject* Sender);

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
    void EscreveArquivo(const QString& temporario, TDateTime data);
    void MarcaTransmitido();

    QString dirExe_;
};
