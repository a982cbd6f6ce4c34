#pragma once
// "Fator Moderador" of the older layout: one value and one percentage per
// coverage item of one adjustment row, shown for reading only (its grid is
// disabled and its confirmation hidden), so every closing rolls back the
// transaction opened at showing. Items 199 and 299 are headings that take
// nothing.
#include "entry/ItensDespesaComunicadoBase.h"

class TfrmItensDespesaComunicado : public TfrmItensDespesaComunicadoBase {
    Q_OBJECT
public:
    explicit TfrmItensDespesaComunicado(QWidget* parent = nullptr);
    ~TfrmItensDespesaComunicado() override;

    void btnConfirmaClick(QObject* Sender);
    void gdItemGetCellParams(QObject* Sender, TField* Field, TCellFont& AFont, QColor& Background,
                             bool Highlight) override;

    bool ValidaExameTerapia() override;

protected:
    bool ColunaValor(int coluna) const override { return coluna == 1 || coluna == 2; }
    bool CelulaFechada(int item, int coluna) const override;
    void ZeraValores(TDataSet& itens, int item) override;

private:
    static bool Cabecalho(int item) { return item == 199 || item == 299; }
};
