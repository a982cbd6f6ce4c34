#pragma once
// The print window of a stored communication: the operator's dates of the
// current layout, the sequences of the chosen date (transmitted ones too) and
// the layout of the conference report (by plan, by contract or policy,
// general), previewed or printed directly.
//
// While it is shown, the layout chosen decides the order in which the data
// module opens the plan x adjustment join. The report it creates reads the
// window's own communication and rows, which no other window reopens.
#include "platform/rtl/DateTime.h"
#include "platform/ui/Form.h"

#include <QString>

#include <memory>

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class TEscolhaComunicado;
class TQuery;
class TRelConferenciaReajuste;

class TfrmImprimeReajuste : public TForm {
    Q_OBJECT
public:
    explicit TfrmImprimeReajuste(QWidget* parent = nullptr);
    ~TfrmImprimeReajuste() override;

    QLabel* Label2 = nullptr;
    QComboBox* dblComboPeriodo = nullptr;  // shows PERIODOREAJ; the key (item data) is DT_INIC_VIGN
    QLabel* Label5 = nullptr;
    QComboBox* cbSequencia = nullptr;
    QGroupBox* rgopcao = nullptr;
    QPushButton* btnImprime = nullptr;
    QPushButton* btnPreview = nullptr;
    QPushButton* btnCancela = nullptr;
    // The communication printed and its plan x adjustment rows, the window's
    // own (made when first opened).
    TQuery* qryTxComunicado = nullptr;
    TQuery* qryReajContr = nullptr;

    // The option chosen in rgopcao: 0 by plan, 1 by contract, 2 general.
    int ItemIndex() const;
    void SetItemIndex(int index);
    // The key of the date shown (0 when none).
    TDateTime KeyValue() const;
    void SetKeyValue(TDateTime data);

    void FormCreate(QObject* Sender);
    void FormShow(QObject* Sender);
    void dblComboPeriodoClick(QObject* Sender);
    void dblComboPeriodoCloseUp(QObject* Sender);
    void rgopcaoClick(QObject* Sender);
    // Sender is btnImprime (prints) or btnPreview (previews).
    void btnImprimeClick(QObject* Sender);
    void btnCancelaClick(QObject* Sender);

    // Rebuilds and opens qryReajContr in the order of the chosen layout,
    // read forward as the report's pages are laid out.
    void AbreQueryReajuste(const QString& codigo, int sequencia, TDateTime data);
    // The report of the chosen layout, over the window's communication and
    // rows, with its version label set.
    TRelConferenciaReajuste* CriaRelatorio(int opcao);

protected:
    void hideEvent(QHideEvent* e) override;

private:
    // The code of the current operator (empty without one).
    QString CodigoOperadora() const;
    // Makes the window's communication and rows on first use.
    void CriaConsultas();

    QButtonGroup* opcoes_ = nullptr;
    std::unique_ptr<TEscolhaComunicado> escolha_;
};
