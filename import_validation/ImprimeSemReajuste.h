#pragma once
// The print window of a yearly no-adjustment communication: the operator's
// years, and the preview of the chosen year's contracts. The window closes
// after each attempt.
#include "platform/rtl/DateTime.h"
#include "platform/ui/Form.h"

class QComboBox;
class QLabel;
class QPushButton;

class TfrmImprimeSemReajuste : public TForm {
    Q_OBJECT
public:
    explicit TfrmImprimeSemReajuste(QWidget* parent = nullptr);
    ~TfrmImprimeSemReajuste() override;

    QLabel* Label2 = nullptr;
    QComboBox* DBLookupComboBox1 = nullptr;  // shows Ano; the key (item data) is DT_INIC_VIGN
    QPushButton* btnImprime = nullptr;
    QPushButton* btnCancela = nullptr;

    // The key of the year shown (0 when none).
    TDateTime KeyValue() const;
    void SetKeyValue(TDateTime data);

    void FormActivate(QObject* Sender);
    void DBLookupComboBox1Click(QObject* Sender);
    void btnImprimeClick(QObject* Sender);
    void btnCancelaClick(QObject* Sender);

private:
    QString CodigoOperadora() const;
};
