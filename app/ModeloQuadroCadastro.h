#pragma once
// A page where the user edits data: adds an undo button at the bottom right
// that discards the pending edits (Esc inside the page presses it).
#include "app/ModeloQuadroPeriodo.h"

class QPushButton;

class TfraModeloQuadroCadastro : public TfraModeloQuadroPeriodo {
    Q_OBJECT
public:
    explicit TfraModeloQuadroCadastro(QWidget* parent = nullptr);
    ~TfraModeloQuadroCadastro() override;

    QFrame* Panel1 = nullptr;   // across the bottom
    QFrame* Panel5 = nullptr;   // its right part
    QPushButton* btnDesfaz = nullptr;

    // Discard pending edits (the pages reload through CarregaQuadro).
    virtual void Desfaz() {}

    virtual void btnDesfazClick(QObject* Sender);
};
