#pragma once
// "Fator Moderador" of the current layout: the franchise and co-participation
// values and percentages before and after the change, per coverage item, of
// one adjustment row, with a hint on each column and the screen rules checked
// before the items are saved.
#include "entry/ItensDespesaComunicadoBase.h"

class TfrmItensDespesaComunicado30 : public TfrmItensDespesaComunicadoBase {
    Q_OBJECT
public:
    explicit TfrmItensDespesaComunicado30(QWidget* parent = nullptr);
    ~TfrmItensDespesaComunicado30() override;

    void btnConfirmaClick(QObject* Sender);
    void gdItemColEnter(QObject* Sender) override;
    void gdItemColExit(QObject* Sender);
    void gdItemGetCellParams(QObject* Sender, TField* Field, TCellFont& AFont, QColor& Background,
                             bool Highlight) override;

    bool ValidaValoresTela();
    bool ValidaExameTerapia() override;

protected:
    bool ColunaValor(int coluna) const override { return coluna >= 1 && coluna <= 4; }
    bool CelulaFechada(int item, int coluna) const override;
    void ZeraValores(TDataSet& itens, int item) override;
};

// Opens the items of one adjustment row and shows the item window of the
// layout of the communication being handled (VersaoComunicado): this one from
// "3.0.0" on, the older viewer below it.
void MostraItensDespesa(const QString& codigoOperadora, int seqPlano, int seqReajuste, int seqComunicado,
                        double percentualContrato, QWidget* parent = nullptr);
