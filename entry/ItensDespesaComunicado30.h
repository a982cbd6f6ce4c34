#pragma once
// "Fator Moderador" of the current layout: the franchise and co-participation
// values and percentages before and after the change, per coverage item, of
// one adjustment row. The window holds one transaction from its showing to its
// closing: confirmed, the items are applied and committed; closed any other
// way, nothing of it stays.
#include "controls/CtlDBCtrl.h"
#include "platform/db/DataSource.h"
#include "platform/ui/Form.h"

class QLabel;
class QPushButton;
class QWidget;

class TfrmItensDespesaComunicado30 : public TForm {
    Q_OBJECT
public:
    explicit TfrmItensDespesaComunicado30(QWidget* parent = nullptr);
    ~TfrmItensDespesaComunicado30() override;

    TDataSource* dsItemDespReaj = nullptr;
    TCtlDBGrid* gdItem = nullptr;
    QWidget* pnlBotoes = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QPushButton* btnConfirma = nullptr;
    QPushButton* btnCancela = nullptr;

    // The adjustment row whose items are shown; set before showing.
    int SeqPlano() const { return seqPlano_; }
    void SetSeqPlano(int v) { seqPlano_ = v; }
    int SeqReajuste() const { return seqReajuste_; }
    void SetSeqReajuste(int v) { seqReajuste_ = v; }
    int SeqComunicado() const { return seqComunicado_; }
    void SetSeqComunicado(int v) { seqComunicado_ = v; }
    double PercentualContrato() const { return percentualContrato_; }
    void SetPercentualContrato(double v) { percentualContrato_ = v; }
    // The last character typed in a value column.
    QChar UltimaTecla() const { return ultimaTecla_; }

    void FormCreate();
    void FormShow();
    void FormClose(TCloseAction& Action);
    void btnConfirmaClick(QObject* Sender);
    void gdItemEditButtonClick(QObject* Sender);
    void gdItemKeyPress(QObject* Sender, QChar& Key);
    void gdItemCellClick(TColumn& Column);
    void gdItemColEnter(QObject* Sender);
    void gdItemColExit(QObject* Sender);
    void gdItemGetCellParams(QObject* Sender, TField* Field, TCellFont& AFont, QColor& Background, bool Highlight);
    void gdItemGetCellProps(QObject* Sender, TField* Field, TCellFont& AFont, QColor& Background);

    bool ValidaValoresTela();
    bool ValidaExameTerapia();

private:
    // Turns the grid's editing on or off for the selected column and item.
    void AjustaEdicao();
    int ItemAtual() const;

    int seqPlano_ = 0;
    int seqReajuste_ = 0;
    int seqComunicado_ = 0;
    double percentualContrato_ = 0;
    QChar ultimaTecla_;
    bool transacao_ = false;  // the window's own transaction is open
};

// Opens the items of one adjustment row and shows the item window of the
// layout of the communication being handled (VersaoComunicado): this one from
// "3.0.0" on, the older viewer below it.
void MostraItensDespesa(const QString& codigoOperadora, int seqPlano, int seqReajuste, int seqComunicado,
                        double percentualContrato, QWidget* parent = nullptr);
