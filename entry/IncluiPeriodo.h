#pragma once
// The birth of a communication from the contract frame: the date is asked,
// the next sequence of that date is stored as a new communication of the
// current layout and, when the user wants it, filled with the rows and items
// of another stored communication. The frame is then reloaded on it.
#include <QString>
#include <functional>

class QComboBox;
class QWidget;

// What the inclusion needs from the frame that runs it.
struct TQuadroInclusao {
    QWidget* janela = nullptr;        // owner of the dialogs
    QString codigo;                   // the operator
    QComboBox* cbxPeriodo = nullptr;  // the communication dates
    QComboBox* cbsequencia = nullptr; // the sequences of the date shown
    QWidget* gbxPeriodo = nullptr;    // enabled only while the operator has dates

    // Saves the grid on screen under the communication still current; false
    // when the save failed (the inclusion then stops before it reloads).
    std::function<bool()> GravaQuadro;
    std::function<void()> CarregaPeriodos;
    std::function<void()> CarregaQuadro;
    // The next load shows this sequence of DataComunicado.
    std::function<void(int sequencia)> MarcaInclusao;
    // The layout family ("3" or "2") of the communication copied from.
    std::function<void(const QString& familia)> DefineVersaoOrigem;
    // The sequence position to restore after a reload (combo index + 1).
    std::function<void(int posicao)> LembraSequencia;

    // The dialogs; by default TfrmDataReajuste and TfrmIncorporaDados.
    // PedeData fills the date; PedeOrigem leaves the source rows open in
    // QryIncReajuste and fills the family. Each returns true when confirmed.
    std::function<bool(double& data)> PedeData;
    std::function<bool(QString& familia)> PedeOrigem;
};

// Returns the SEQ_COMUNICADO of the communication created, 0 when none was.
int IncluiPeriodo(TQuadroInclusao& quadro);

// The highest sequence of the operator's communications of that date (of any
// layout), plus one; 1 for a date without communications.
int ProximaSequenciaComunicado(const QString& codigo, double data);
