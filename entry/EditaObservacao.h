#pragma once
// The observation of one franchise item, edited in a window of its own. The
// text goes straight into the item row (left in edit state); the item window's
// confirmation posts it.
#include "platform/db/DataSource.h"
#include "platform/ui/Form.h"

class QPushButton;
class QTextEdit;
class QWidget;

class TfrmEditaObservacao : public TForm {
    Q_OBJECT
public:
    explicit TfrmEditaObservacao(QWidget* parent = nullptr);
    ~TfrmEditaObservacao() override;

    TDataSource* dsItemDespReaj = nullptr;
    QTextEdit* TX_OBSERVACAO = nullptr;
    QWidget* pnlBotoes = nullptr;
    QPushButton* btnConfirma = nullptr;

    // The editor takes at most this many characters (the field's size).
    int MaxLength() const { return maxLength_; }
    void SetMaxLength(int value) { maxLength_ = value; }

    void FormCreate();
    void btnConfirmaClick(QObject* Sender);

private:
    void CarregaTexto();
    void TextoAlterado();

    int maxLength_ = 0;
    bool carregando_ = false;
};
