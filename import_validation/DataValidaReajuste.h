#pragma once
// The choice of the stored communication to validate: a date among the
// current operator's dates with untransmitted communications of the current
// layout, and a sequence of that date (transmitted ones listed too: choosing
// one makes the validation report the communication as not filled in or
// already transmitted).
#include "platform/rtl/DateTime.h"
#include "platform/ui/Form.h"

#include <memory>

class QComboBox;
class QLabel;
class QPushButton;
class TEscolhaComunicado;

class TfrmDataValidaReajuste : public TForm {
    Q_OBJECT
public:
    explicit TfrmDataValidaReajuste(QWidget* parent = nullptr);
    ~TfrmDataValidaReajuste() override;

    QLabel* Label1 = nullptr;
    QComboBox* dblComboPeriodo = nullptr;  // shows PERIODOREAJ; the key (item data) is DT_INIC_VIGN
    QLabel* Label5 = nullptr;
    QComboBox* cbSequencia = nullptr;
    QPushButton* btnConfirma = nullptr;
    QPushButton* btnCancela = nullptr;

    // Fills the lists, shows the window modally and returns whether the user
    // confirmed; data receives the date chosen (0 when there was none).
    bool ShowForm(TDateTime& data);
    bool Confirmado() const { return confirmado_; }
    // The key of the date shown (0 when none).
    TDateTime KeyValue() const;
    void SetKeyValue(TDateTime data);
    // The integer of the sequence chosen, 0 when none is.
    int Sequencia() const;

    void FormShow(QObject* Sender);
    void dblComboPeriodoCloseUp(QObject* Sender);
    void btnConfirmaClick(QObject* Sender);
    void btnCancelaClick(QObject* Sender);

    // The operator's dates and the sequences of the first one (ShowForm's
    // preparation, apart for tests).
    void CarregaListas();

private:
    std::unique_ptr<TEscolhaComunicado> escolha_;
    bool confirmado_ = false;
};
