#pragma once
// What the two import windows (adjustment and no-adjustment files) share: the
// file name with its label, the confirm button shown only once a name is
// there, the cancel button, their layout, and where the file dialog starts.
#include <QString>

class QLabel;
class QPushButton;
class QVBoxLayout;
class TFilenameEdit;
class TForm;

struct TTextosImportacao {
    QString filtro;          // the file dialog's filter
    QString dicaConfirmar;   // btnCria's tool tip
    QString dicaCancelar;    // btnCancela's tool tip
};

struct TCamposImportacao {
    QLabel* Label1;
    TFilenameEdit* fnArqComunicado;
    QPushButton* btnCria;
    QPushButton* btnCancela;
    QVBoxLayout* layout;  // the label, the name and the buttons' row, in that order
};

// Names and captions the window, centres it with a dialog's border, builds its
// file name and buttons and lays them out; Esc and btnCancela close it.
TCamposImportacao MontaJanelaImportacao(TForm& janela, const QString& nome, const TTextosImportacao& textos);

// The file dialog starts in the program's folder.
void IniciaPastaImportacao(TFilenameEdit& arquivo);

// A name typed or chosen: quotes pasted with it are taken off, and btnCria
// shows only while there is a name.
void ArquivoImportacaoMudou(TFilenameEdit& arquivo, QPushButton& btnCria);
