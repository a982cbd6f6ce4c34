#pragma once
// The common look of every page of the main window: a title bar across the top
// with a picture at its left. The pages' own controls go below it, in Corpo().
#include <QFrame>

class QHBoxLayout;
class QLabel;
class QVBoxLayout;

class TfraModeloQuadroGeral : public QFrame {
    Q_OBJECT
public:
    explicit TfraModeloQuadroGeral(QWidget* parent = nullptr);
    ~TfraModeloQuadroGeral() override;

    QFrame* Panel2 = nullptr;          // the title bar, across the top
    QFrame* Panel3 = nullptr;          // its left part, holding the picture
    QLabel* Image1 = nullptr;          // sized to its picture; shows what lies beneath
    QLabel* pnlTituloQuadro = nullptr; // the title, set by each page when it loads

    QString Titulo() const;
    void SetTitulo(const QString& titulo);

protected:
    // The area under the title bar where the pages lay out their controls.
    QVBoxLayout* Corpo() const { return corpo_; }
    // The frame's own column: title bar, body, and whatever a base adds below.
    QVBoxLayout* Estrutura() const { return estrutura_; }

private:
    QVBoxLayout* estrutura_ = nullptr;
    QVBoxLayout* corpo_ = nullptr;
};
