/*
 * Copies franchise items from the source query to the target client set, converting item codes
 * when the source or the target is of the older layout. Each source row is appended, filled and
 * posted, then applied to the database at once. A RecusaItem lives only around that apply,
 * catching the database's message so a refused row fails the whole copy with that text.
 * CodigoItemConvertido carries a counter across the loop, so the first two foreign codes become 37
 * and 38.
 */
#include "entry/CopiaItensDespesa.h"

#include "app/udmKWS.h"
#include "platform/db/ClientDataSet.h"
#include "platform/db/Provider.h"
#include "platform/db/Query.h"
#include "platform/rtl/Exceptions.h"

#include <cmath>

namespace {

const QString kVersaoAtual = QStringLiteral("3.0.0");

// Codes kept unchanged under conversion; every other code goes through the 37/38 counter.
bool CodigoComum(int codigo)
{
    return (codigo >= 2 && codigo <= 7) || codigo == 16 || (codigo >= 20 && codigo <= 23) || codigo == 34 ||
           codigo == 35 || codigo == 37 || codigo == 38;
}

// While one row is applied, keeps what the database said when it refused
// it; the item set's own handler still tells the user as always.
class RecusaItem {
public:
    // Saves the set's current reconcile handler and installs one that records the error, then
    // still calls the saved one.
    explicit RecusaItem(TClientDataSet& itens) : itens_(itens), anterior_(itens.OnReconcileError)
    {
        itens_.OnReconcileError = [this](TClientDataSet& d, const EReconcileError& e, TUpdateKind k,
                                         TReconcileAction& a) {
            mensagem_ = e.Message();
            codigo_ = e.ErrorCode();
            if (anterior_)
                anterior_(d, e, k, a);
        };
    }
    // Puts the saved handler back when the guard leaves scope, also when the apply throws.
    ~RecusaItem() { itens_.OnReconcileError = std::move(anterior_); }
    // A copy would leave the installed lambda pointing at the original object's fields, so copying
    // is forbidden.
    RecusaItem(const RecusaItem&) = delete;
    RecusaItem& operator=(const RecusaItem&) = delete;

    const QString& Mensagem() const { return mensagem_; }
    int Codigo() const { return codigo_; }

private:
    TClientDataSet& itens_;
    decltype(TClientDataSet::OnReconcileError) anterior_;
    QString mensagem_;
    // Stays 0 until a reconcile error arrives.
    int codigo_ = 0;
};

}  // namespace

int CodigoItemConvertido(int codigo, int& foraDaLista)
{
    if (CodigoComum(codigo))
        return codigo;
    // The counter belongs to the caller, so one copy run shares it across all rows. Example: codes
    // 5, 9, 12, 40 from 0 give 5, 37, 38 and 0 (dropped).
    ++foraDaLista;
    if (foraDaLista == 1)
        return 37;
    if (foraDaLista == 2)
        return 38;
    return 0;
}

void CopiaItensDespesa(TCopiaItens tipo, int novaSequencia, const QString& versaoOrigem)
{
    TQuery* origem = dmKWS->qryIncItemDespesa;
    TClientDataSet* destino = dmKWS->cdsItemDespReaj;
    const bool destinoAtual = VersaoComunicado >= kVersaoAtual;
    // With a current target, only source "2" is converted; a current target with source "3" also
    // reads the four current value columns.
    const bool converte = !destinoAtual || versaoOrigem == QLatin1String("2");
    const bool valoresAtuais = destinoAtual && versaoOrigem == QLatin1String("3");
    auto campo = [](TDataSet* d, const char* nome) -> TField& { return d->FieldByName(QString::fromLatin1(nome)); };

    int foraDaLista = 0;
    for (origem->First(); !origem->Eof(); origem->Next()) {
        int codigo = campo(origem, "CD_ITEM_DESP_ASST").AsInteger();
        if (converte) {
            codigo = CodigoItemConvertido(codigo, foraDaLista);
            if (codigo == 0)
                continue;
        }
        destino->Append();
        try {
            campo(destino, "NR_REGS_OPER").SetValue(campo(origem, "NR_REGS_OPER").Value());
            // floor drops the time fraction, so the item starts on the communication's day.
            campo(destino, "DT_INIC_VIGN").SetAsDateTime(std::floor(DataComunicado));
            if (tipo == TCopiaItens::ciLinha) {
                campo(destino, "SEQ_COMUNICADO").SetValue(campo(origem, "SEQ_COMUNICADO").Value());
                campo(destino, "SEQ_REAJUSTE").SetAsInteger(novaSequencia);
            } else {
                campo(destino, "SEQ_COMUNICADO").SetAsInteger(novaSequencia);
                campo(destino, "SEQ_REAJUSTE").SetValue(campo(origem, "SEQ_REAJUSTE").Value());
            }
            campo(destino, "SEQ_PLANO").SetValue(campo(origem, "SEQ_PLANO").Value());
            campo(destino, "CD_ITEM_DESP_ASST").SetAsInteger(codigo);
            if (valoresAtuais) {
                for (const char* nome : {"VL_FRANQUIA_ITEM_ANTES", "VL_FRANQUIA_ITEM_APOS", "PC_FRANQUIA_ITEM_ANTES",
                                         "PC_FRANQUIA_ITEM_APOS"})
                    campo(destino, nome).SetValue(campo(origem, nome).Value());
            } else {
                // Older value columns fill the "before" side; the "after" side starts at zero.
                campo(destino, "VL_FRANQUIA_ITEM_ANTES").SetValue(campo(origem, "VL_FRANQUIA_ITEM").Value());
                campo(destino, "PC_FRANQUIA_ITEM_ANTES").SetValue(campo(origem, "PC_FRANQUIA_ITEM").Value());
                campo(destino, "VL_FRANQUIA_ITEM_APOS").SetAsFloat(0);
                campo(destino, "PC_FRANQUIA_ITEM_APOS").SetAsFloat(0);
            }
            campo(destino, "TX_OBSERVACAO").SetValue(campo(origem, "TX_OBSERVACAO").Value());
            destino->Post();
        } catch (...) {
            // Cancels the half-filled append so the set is not left in insert state, then rethrows
            // the same error.
            destino->Cancel();
            throw;
        }
        // A row the database refused (two older items landing on one code, a
        // foreign code turned into 37 next to a 37 of its own, among them)
        // fails the copy as a whole, in the database's own words.
        RecusaItem recusa(*destino);
        // Applying row by row makes the recorded message belong to the row just posted.
        if (destino->ApplyUpdates(0) > 0)
            throw EDatabaseError(recusa.Mensagem(), recusa.Codigo());
    }
}
