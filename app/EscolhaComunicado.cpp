/*
 * Fills and reads a pair of combos that choose a stored communication. CarregaDatas remembers
 * operator and family, empties both combos, asks the data module for the periods and lists each
 * PERIODOREAJ with its DT_INIC_VIGN floored to a day as item data, then selects the first and
 * loads its sequences. CarregaSequencias opens the communications of the selected date, by family
 * or by date alone, and lets the data module fill the sequence combo. Signals are blocked around
 * each change so handlers on the combos do not fire while loading. Loading reads the global dmKWS
 * and stops after clearing when it is absent.
 */
#include "app/EscolhaComunicado.h"

#include "app/udmKWS.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/rtl/SysUtils.h"

#include <QComboBox>
#include <QLabel>
#include <QSignalBlocker>
#include <cmath>

namespace {

// The first layout of the current family.

}  // namespace

QString CodigoOperadoraAtual()
{
    if (!dmKWS || !dmKWS->tblOper->Active() || dmKWS->tblOper->IsEmpty())
        return {};
    return dmKWS->tblOper->FieldByName(QStringLiteral("NR_REGS_OPER")).AsString();
}

TEscolhaComunicado::TEscolhaComunicado(QComboBox* datas, QComboBox* sequencias, TDatas quais,
                                       bool familiaNaSequencia)
    : datas_(datas), sequencias_(sequencias), quais_(quais), familiaNaSequencia_(familiaNaSequencia)
{
}

QComboBox* TEscolhaComunicado::CriaCombo(QWidget* pai, const char* nome, const QString& dica, QRect onde,
                                         const QString& rotulo, QRect ondeRotulo, QLabel** criado)
{
    auto* l = new QLabel(rotulo, pai);
    l->setGeometry(ondeRotulo);
    auto* c = new QComboBox(pai);
    c->setObjectName(QString::fromLatin1(nome));
    c->setEditable(false);
    c->setToolTip(dica);
    c->setGeometry(onde);
    l->setBuddy(c);
    if (criado)
        *criado = l;
    return c;
}

void TEscolhaComunicado::CarregaDatas(const QString& operadora, const QString& familia)
{
    operadora_ = operadora;
    familia_ = familia;
    {
        const QSignalBlocker bloqueioData(datas_);
        const QSignalBlocker bloqueioSeq(sequencias_);
        datas_->clear();
        sequencias_->clear();
    }
    if (!dmKWS)
        return;
    TQuery* q = dmKWS->qrySelPeriodoReajuste;
    // Family "3" and the untransmitted-only choice go as flags; any other family string counts as
    // not "3".
    dmKWS->AbrePeriodosReajuste(operadora, familia == QLatin1String("3"), quais_ == dtNaoTransmitidas);
    {
        const QSignalBlocker bloqueio(datas_);
        for (q->First(); !q->Eof(); q->Next())
            datas_->addItem(q->FieldByName(QStringLiteral("PERIODOREAJ")).AsString(),
                            std::floor(q->FieldByName(QStringLiteral("DT_INIC_VIGN")).AsDateTime()));
    }
    if (q->IsEmpty())
        return;
    q->First();
    // SetKeyValue floors the date as the items were, so findData finds the first row's item.
    SetKeyValue(q->FieldByName(QStringLiteral("DT_INIC_VIGN")).AsDateTime());
    CarregaSequencias();
}

void TEscolhaComunicado::CarregaSequencias()
{
    if (!dmKWS || !TemData())
        return;
    if (familiaNaSequencia_)
        dmKWS->AbreComunicadosVersao(operadora_, familia_, KeyValue());
    else
        dmKWS->AbreComunicadosData(operadora_, KeyValue());
    const QSignalBlocker bloqueio(sequencias_);
    dmKWS->PreencheComboSequencia(sequencias_, true);
}

TDateTime TEscolhaComunicado::KeyValue() const
{
    // With nothing selected the key is 0 rather than the data of index -1.
    return datas_->currentIndex() < 0 ? 0.0 : datas_->currentData().toDouble();
}

void TEscolhaComunicado::SetKeyValue(TDateTime data)
{
    const QSignalBlocker bloqueio(datas_);
    datas_->setCurrentIndex(datas_->findData(std::floor(data)));
}

bool TEscolhaComunicado::TemData() const
{
    return datas_->currentIndex() >= 0;
}

bool TEscolhaComunicado::TemSequencia() const
{
    return sequencias_->currentIndex() >= 0;
}

int TEscolhaComunicado::Sequencia() const
{
    int sequencia = 0;
    // Text that does not parse as an integer after trimming blanks gives 0, like no selection.
    if (!TemSequencia() || !TryStrToInt(Trim(sequencias_->currentText()), sequencia))
        return 0;
    return sequencia;
}
