#pragma once
// What the two "Fator Moderador" windows share: the item grid over the data
// module's item rows of one adjustment row, the bottom panel with its labels
// and buttons, and the one transaction that spans the window's showing. Rows
// missing at showing are made with zero values; confirmed, the items are
// applied and committed; closed any other way (the cancel button, Esc, the
// window's close) nothing of it stays. Each layout adds its columns and keeps
// its own rules on the cells and its own consolidation check.
#include "controls/CtlDBCtrl.h"
#include "platform/db/DataSource.h"
#include "platform/db/Transaction.h"
#include "platform/ui/Form.h"

#include <QString>

class QLabel;
class QPushButton;
class QVBoxLayout;
class QWidget;

// The fields and the grey ($E2E2E2) both layouts use.
namespace itens_despesa {
inline constexpr int kCinza = 14869218;
inline const QString kCodigo = QStringLiteral("CD_ITEM_DESP_ASST");
inline const QString kItem = QStringLiteral("DE_ITEM_DESP_ASST");
inline const QString kObs = QStringLiteral("TX_OBSERVACAO");
}  // namespace itens_despesa

class TfrmItensDespesaComunicadoBase : public TForm {
    Q_OBJECT
public:
    ~TfrmItensDespesaComunicadoBase() override;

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
    void gdItemEditButtonClick(QObject* Sender);
    void gdItemKeyPress(QObject* Sender, QChar& Key);
    void gdItemCellClick(TColumn& Column);
    virtual void gdItemColEnter(QObject* Sender);
    virtual void gdItemGetCellParams(QObject* Sender, TField* Field, TCellFont& AFont, QColor& Background,
                                     bool Highlight) = 0;
    void gdItemGetCellProps(QObject* Sender, TField* Field, TCellFont& AFont, QColor& Background);

    virtual bool ValidaExameTerapia() = 0;

protected:
    // Builds the grid with its item column and the bottom panel with the
    // buttons; the layout's constructor adds its columns and labels to
    // Textos() and then calls Conclui().
    TfrmItensDespesaComunicadoBase(QWidget* parent, const QString& nome, QSize tamanho);
    // Binds the grid and the handlers and runs the window's creation.
    void Conclui();
    QVBoxLayout* Textos() const { return textos_; }

    // The layout's value and percentage columns (typed keys are filtered there).
    virtual bool ColunaValor(int coluna) const = 0;
    // The cell takes nothing for this item (besides the item column itself).
    virtual bool CelulaFechada(int item, int coluna) const = 0;
    // The values of a row made at showing.
    virtual void ZeraValores(TDataSet& itens, int item) = 0;
    // Posts what is pending, runs the consolidation check, applies the rows
    // and commits the window's transaction; false when the check refused.
    bool GravaItens();
    int ItemAtual() const;

private:
    // Turns the grid's editing on or off for the selected column and item.
    void AjustaEdicao();
    bool eventFilter(QObject* watched, QEvent* event) override;
    void DesfazTransacao();

    QVBoxLayout* textos_ = nullptr;
    int seqPlano_ = 0;
    int seqReajuste_ = 0;
    int seqComunicado_ = 0;
    double percentualContrato_ = 0;
    QChar ultimaTecla_;
    // Begun when the window is shown, committed by the confirmation; any
    // other end of the modal run rolls it back.
    TTransaction transacao_;
};
