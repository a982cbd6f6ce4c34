#pragma once
// The import window of a no-adjustment list: a text file naming, for one
// operator and one year, the contracts of its plans that had no price
// adjustment ("S1" header, "S2" contract, "S9" trailer). Unlike the
// communication import it stops at the first problem with one message box
// and keeps no error list. The whole file is stored in one transaction, as
// the year's no-adjustment communication with its contracts, so that it shows
// on the no-adjustment pages; a failure leaves nothing of it.
#include "platform/ui/Form.h"

#include <QString>
#include <QStringList>

class QLabel;
class QPushButton;
class TFilenameEdit;

class TfrmImportaSemReajuste : public TForm {
    Q_OBJECT
public:
    // The window works on the program's data module (dmKWS).
    explicit TfrmImportaSemReajuste(QWidget* parent = nullptr);
    ~TfrmImportaSemReajuste() override;

    QLabel* Label1;
    TFilenameEdit* fnArqComunicado;
    QPushButton* btnCria;
    QPushButton* btnCancela;

    void FormActivate();
    void fnArqComunicadoChange();
    void btnCriaClick();

private:
    enum class TFim { Sucesso, Formato, Interrompido };
    // Reads the file's lines; false (after its message) when it cannot be read.
    bool LeLinhas(const QString& arquivo, QStringList& linhas);
    // Stores the lines inside the open transaction; raises on a field that
    // does not convert and on database failures.
    TFim Importa(const QStringList& linhas);
    void GravaContrato(const QString& operadora, const QString& dataIso, const QString& linha);
};
