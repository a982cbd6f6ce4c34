#pragma once
// The date of a new communication: a date edit with a drop-down calendar and
// four-digit years, confirmed only when its text is a date.
#include "platform/rtl/DateTime.h"
#include "platform/ui/Form.h"

class QPushButton;
class TDateEdit;

class TfrmDataReajuste : public TForm {
    Q_OBJECT
public:
    explicit TfrmDataReajuste(QWidget* parent = nullptr);
    ~TfrmDataReajuste() override;

    TDateEdit* medDataReajuste = nullptr;
    QPushButton* btnConfirma = nullptr;
    QPushButton* btnCancela = nullptr;

    // Shows the window modally; on confirmation data receives the date typed
    // (without its time) and the result is true.
    bool ShowForm(TDateTime& data);
    bool Confirmado() const { return confirmado_; }

    void btnConfirmaClick(QObject* Sender);
    void btnCancelaClick(QObject* Sender);

private:
    bool confirmado_ = false;
    TDateTime data_ = 0;
};
