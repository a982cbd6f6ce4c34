#pragma once
// The validation page of the main window: every problem that stands in the
// way of submitting one stored communication of the current operator, as rows
// of a result grid (plan registration, plan, contract, message), or one row
// per contract saying it has none. The validation command asks for the date
// and sequence first (PreparaValidacao); after a failed submission the page
// only shows the rows the writer put in the grid.
#include "app/ModeloQuadroGeral.h"
#include "platform/rtl/DateTime.h"

#include <functional>

class QFrame;
class QLabel;
class QToolButton;
class QWidget;
class TExtStringGrid;
class TQuery;

class TfraValidaReajuste : public TfraModeloQuadroGeral {
    Q_OBJECT
public:
    explicit TfraValidaReajuste(QWidget* parent = nullptr);
    ~TfraValidaReajuste() override;

    QFrame* pnlAguarda = nullptr;
    QLabel* lblAguarde = nullptr;
    QLabel* imgAguarde = nullptr;
    QFrame* pnlComunicado = nullptr;
    QLabel* LblData = nullptr;
    QLabel* LblComunicado = nullptr;
    TExtStringGrid* stgValida = nullptr;
    QFrame* Panel1 = nullptr;
    QFrame* Panel4 = nullptr;
    QToolButton* sbtImprime = nullptr;

    // The communication validated.
    TDateTime Data() const { return data_; }
    void SetData(TDateTime v) { data_ = v; }
    int Sequencia() const { return sequencia_; }
    void SetSequencia(int v) { sequencia_ = v; }
    // The last run found something to print.
    bool ErrosEncontrados() const { return erros_; }

    // The main window's step before showing the page: when the validation
    // command opened it, asks for the date and sequence and keeps them; false
    // when the user cancelled (the page is then not shown). Otherwise true.
    bool PreparaValidacao(QWidget* parent);
    // The date-and-sequence window: sets date and sequence and returns true
    // when confirmed. Replaceable so that tests answer it.
    std::function<bool(QWidget* parent, TDateTime& data, int& sequencia)> PerguntaComunicado;

    // Runs the checks (validation command) or shows the writer's rows.
    void ValidaComunicado();
    // The page is left: nothing to save. Its rows go, unless they are the
    // writer's errors about to be shown, and what its run freed is given
    // back to the system.
    void Grava();
    void sbtImprimeClick(QObject* Sender);

private:
    void ValidaOperadora();
    void ValidaReajustes();
    // The adjustment rows of each communication of the query.
    void ValidaLinhas(TQuery& comunicados, bool& encontrouReajuste);
    void MostraResultado();

    TDateTime data_ = 0;
    int sequencia_ = 0;
    bool erros_ = false;
};
