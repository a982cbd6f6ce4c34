#pragma once
// The no-adjustment validation page of the main window: the current
// operator's yearly list of contracts without adjustment is checked for one
// chosen year before it is written, and the result is read as a one-column
// list ("Ano: " and the year, then one message per row) that can be printed.
// The period list of the base serves as the list of years.
#include "app/ModeloQuadroPeriodo.h"

class QFrame;
class QLabel;
class QPushButton;
class QToolButton;
class TStringGrid;

class TfraValidaSemReajustePeriodo : public TfraModeloQuadroPeriodo {
    Q_OBJECT
public:
    explicit TfraValidaSemReajustePeriodo(QWidget* parent = nullptr);
    ~TfraValidaSemReajustePeriodo() override;

    QFrame* pnlInicio = nullptr;
    QPushButton* btnConfirma = nullptr;
    QFrame* pnlAguarda = nullptr;
    QLabel* lblAguarde = nullptr;
    QLabel* imgAguarde = nullptr;
    QFrame* pnlResultado = nullptr;
    TStringGrid* stgValida = nullptr;
    QFrame* Panel5 = nullptr;
    QFrame* Panel1 = nullptr;
    QFrame* Panel4 = nullptr;
    QToolButton* sbtImprime = nullptr;

    void CarregaQuadro() override;
    void GravaQuadro() override {}
    void IncluiPeriodo() override {}
    void CarregaPeriodos() override;
    void SelecionaPeriodo() override;
    void EditaPeriodo() override {}

    void btnConfirmaClick(QObject* Sender);
    void sbtImprimeClick(QObject* Sender);

    // Runs the checks of the chosen year into the grid.
    void Valida();
    // The last run found no problem.
    bool SemErros() const { return semErros_; }

    // The pauses around the checks, in milliseconds (50 before, 1000 after):
    // the waiting panel stays readable however fast the checks are.
    void SetPausas(int antes, int depois)
    {
        pausaAntes_ = antes;
        pausaDepois_ = depois;
    }

private:
    void AvancaLinha();
    void Escreve(const QString& texto);
    QString CodigoOperadora() const;

    int linha_ = 0;
    bool semErros_ = true;
    int pausaAntes_ = 50;
    int pausaDepois_ = 1000;
};
