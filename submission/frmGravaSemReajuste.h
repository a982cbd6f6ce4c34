#pragma once
// The window that writes the submission file of a yearly no-adjustment
// communication: it lists the current operator's untransmitted years, takes
// the year and the destination folder, and hands them to the writer
// (submission/GravaSemReajuste), which writes, compresses and marks the year.
#include "platform/rtl/DateTime.h"
#include "platform/ui/Form.h"

#include <QString>
#include <QStringList>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class TDirectoryEdit;
class TGravaSemReajuste;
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

    // The writer the write button runs.
    TGravaSemReajuste& Gravador() const { return *gravador_; }

private:
    TGravaSemReajuste* gravador_ = nullptr;
    QString dirExe_;
};
