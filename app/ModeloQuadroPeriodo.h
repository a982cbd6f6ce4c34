#pragma once
// A page that works on one period of the current operator: a list of the
// operator's periods with buttons to add one and to edit the chosen one, and
// the operations through which the main window loads the page when it is shown
// (Carrega) and saves it when it is left (Grava).
//
// The operations do nothing here; each working page overrides them. Until a
// page has its own frame the main window shows this base, which then loads and
// saves nothing.
//
// Button and list handlers are virtual: a page may override one and call the
// base's, or replace it. A window that embeds a page may also take a button
// over: disconnecting the button's clicked signal from the frame
// (QObject::disconnect(btn, &QAbstractButton::clicked, frame, nullptr)) leaves
// only its own connection, which may still call the frame's handler.
#include "app/ModeloQuadroGeral.h"

class QComboBox;
class QGroupBox;
class QToolButton;

class TfraModeloQuadroPeriodo : public TfraModeloQuadroGeral {
    Q_OBJECT
public:
    explicit TfraModeloQuadroPeriodo(QWidget* parent = nullptr);
    ~TfraModeloQuadroPeriodo() override;

    QGroupBox* gbxPeriodo = nullptr;
    QComboBox* cbxPeriodo = nullptr;          // drop-down list; only the user's choice counts as a change
    QToolButton* btnIncluiPeriodo = nullptr;
    QToolButton* btnEditaPeriodo = nullptr;   // disabled until a page enables it

    // Load the page for the current period: titles, period list, data.
    virtual void CarregaQuadro() {}
    // Save pending edits.
    virtual void GravaQuadro() {}
    // Create a new period (a communication date, or a year).
    virtual void IncluiPeriodo() {}
    // Fill cbxPeriodo with the operator's periods; called only by the page's
    // own CarregaQuadro and IncluiPeriodo.
    virtual void CarregaPeriodos() {}
    // Take the period chosen in cbxPeriodo as the current one and set the
    // edit state from its transmission state.
    virtual void SelecionaPeriodo() {}
    // Enable editing of the selected period.
    virtual void EditaPeriodo() {}
    // The main window left the page after saving it (Grava): what the page
    // holds only to be shown may go, since the next showing loads it again.
    virtual void PaginaDeixada() {}

    // Used by the main window when the page is shown and when it is left.
    void Carrega();
    void Grava();

    virtual void btnIncluiPeriodoClick(QObject* Sender);
    // The old period's edits are saved before the chosen one becomes current,
    // and only then is it loaded.
    virtual void cbxPeriodoChange(QObject* Sender);
    virtual void btnEditaPeriodoClick(QObject* Sender);
};
