#pragma once
// The choice of the stored communication whose rows and items fill a new one:
// its layout family, its date and its sequence. On confirmation the source
// rows are open in QryIncReajuste of the data module.
#include "platform/rtl/DateTime.h"
#include "platform/ui/Form.h"

#include <QString>

#include <memory>

class QComboBox;
class QFrame;
class QPushButton;
class QRadioButton;
class TEscolhaComunicado;

class TfrmIncorporaDados : public TForm {
    Q_OBJECT
public:
    // codigo: the operator whose communications are offered.
    explicit TfrmIncorporaDados(const QString& codigo, QWidget* parent = nullptr);
    ~TfrmIncorporaDados() override;

    QFrame* Panel1 = nullptr;
    QRadioButton* RB_VersaoTres = nullptr;
    QRadioButton* RB_MenorTres = nullptr;
    QComboBox* dblComboPeriodo = nullptr;  // shows PERIODOREAJ; the key (item data) is DT_INIC_VIGN
    QComboBox* cbSequencia = nullptr;
    QPushButton* btnConfirma = nullptr;
    QPushButton* btnCancela = nullptr;

    // Shows the window modally; true when a source was confirmed.
    bool ShowForm();
    bool Confirmado() const { return confirmado_; }
    // The source layout family: "3" from "3.0.0" on, "2" below it.
    const QString& Versao() const { return versao_; }
    // The key of the date shown (0 when none).
    TDateTime KeyValue() const;
    void SetKeyValue(TDateTime data);

    void FormCreate(QObject* Sender);
    void FormShow(QObject* Sender);
    void RB_VersaoTresClick(QObject* Sender);
    void dblComboPeriodoCloseUp(QObject* Sender);
    void btnConfirmaClick(QObject* Sender);
    void btnCancelaClick(QObject* Sender);

private:
    // The dates of the chosen family and the sequences of the first one.
    void CarregaDatas();

    std::unique_ptr<TEscolhaComunicado> escolha_;
    QString codigo_;
    QString versao_ = QStringLiteral("3");
    bool confirmado_ = false;
};
