#pragma once
// What the registration windows (operator, plan, contract) share: their
// confirm and cancel buttons, and saving one change in a transaction, which
// is committed whole, or nothing of it stays and the window says so in an
// error box with its own text (the database's text is not shown).
#include <QString>

#include <functional>

class QLabel;
class QPushButton;
class QWidget;
class TConnection;
class TDataSet;
class TForm;

// "Confirmar" and "Cancelar" (each hinted with its own text), 88 x 25, side
// by side from (x, y); the second is the window's cancel key.
void CriaBotoesCadastro(TForm& janela, QPushButton*& btnConfirma, QPushButton*& btnCancela, int x, int y);

// The label over a field of such a window, 200 x 16 at (x, y), the field
// being its buddy.
QLabel* CriaRotuloCadastro(QWidget* pai, const char* nome, const QString& texto, int x, int y, QWidget* campo);

enum class TResultadoGravacao {
    Gravado,   // committed
    Desistiu,  // the preparation stopped (the user declined or was told why)
    Falhou,    // rolled back; the error box was shown
};

// Runs `prepara` (when given; reads and questions before the transaction,
// false stops without saving), then `grava` inside a transaction of `con`,
// then commits. On any failure the pending row of `dados` is cancelled, the
// transaction rolled back and, when `grava` had finished (its rows posted into
// the dataset's memory but not kept by the file), `rele` reads the data again;
// then `mensagem` is shown as an error box. The failure goes no further.
TResultadoGravacao GravaEmTransacao(TConnection& con, TDataSet& dados, const QString& mensagem,
                                    const std::function<void()>& grava, const std::function<void()>& rele,
                                    const std::function<bool()>& prepara = {});
