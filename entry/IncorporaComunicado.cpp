/*
 * Copies every row open in QryIncReajuste into qryReajContr under the new communication's date and
 * sequence, all inside one transaction. For each source row that has franchise items, it also
 * copies those items through CopiaItensDespesa. A MarcaCopia object lives for the whole call: it
 * sets the item set's tag to 0 on entry, and on every way out it sets the tag back to 1 and
 * IncorporandoComunicado to "N". Any Exception skips the Commit, shows the translated database
 * message and returns false.
 */
#include "entry/IncorporaComunicado.h"

#include "app/Utilitarios.h"
#include "app/udmKWS.h"
#include "entry/CopiaItensDespesa.h"
#include "platform/db/ClientDataSet.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Dialogs.h"

#include <cmath>

namespace {

// The columns a row takes from its source; the date and the sequence are the
// new communication's.
const char* const kColunasCopiadas[] = {
    "SEQ_PLANO",          "NR_REGS_OPER",        "SEQ_REAJUSTE",        "NR_CONTRATO",
    "DT_INIC_ANLS",       "DT_FIM_ANLS",         "DT_INIC_APLIC_REAJ",  "DT_FIM_APLIC_REAJ",
    "NR_BENE",            "PC_REAJ",             "SG_UF_CONTRATO_REAJ", "CD_UF_CONTRATO_MAJO",
    "CD_MOTIVO_REAJUSTE", "LG_REAJUSTE_LINEAR",  "IN_PATR",             "TX_JUST_TECN",
    "LG_INT_FRANQ_COPART", "PC_REAJ_COPART_FRANQ", "CD_PLANO_OPER",
};

// The copy mark goes back to "N" and the item set is closed to new rows again
// however the copy ends.
class MarcaCopia {
public:
    MarcaCopia() { dmKWS->cdsItemDespReaj->SetTag(0); }
    ~MarcaCopia()
    {
        IncorporandoComunicado = QStringLiteral("N");
        dmKWS->cdsItemDespReaj->SetTag(1);
    }
    MarcaCopia(const MarcaCopia&) = delete;
    MarcaCopia& operator=(const MarcaCopia&) = delete;
};

}  // namespace

bool IncorporaComunicado(const QString& codigo, int sequencia, const QString& versaoOrigem)
{
    const MarcaCopia marca;
    TConnection* con = dmKWS->adoconKWS;
    TQuery* origem = dmKWS->QryIncReajuste;
    TQuery* destino = dmKWS->qryReajContr;
    // Only the day is stored as DT_INIC_VIGN, so the rows match the floored date the inclusion
    // gave the header: 38018.6 becomes 38018.
    const TDateTime data = std::floor(DataComunicado);
    auto campo = [](TDataSet* d, const char* nome) -> TField& { return d->FieldByName(QString::fromLatin1(nome)); };

    try {
        TTransaction transacao(*con);
        // Opened before the loop, so destino is open when the first Append comes.
        dmKWS->AbreReajustesComunicado(codigo, data, sequencia);
        for (origem->First(); !origem->Eof(); origem->Next()) {
            destino->Append();
            try {
                for (const char* nome : kColunasCopiadas)
                    campo(destino, nome).SetValue(campo(origem, nome).Value());
                campo(destino, "DT_INIC_VIGN").SetAsDateTime(data);
                campo(destino, "SEQ_COMUNICADO").SetAsInteger(sequencia);
                destino->Post();
            } catch (...) {
                destino->Cancel();
                throw;
            }

            // The source items are looked up by the source row's own key (its operator, date and
            // sequence), while the copies take the new date and sequence. Destination items are
            // opened and copied only when the source has some, and versaoOrigem is handed on with
            // them.
            const int plano = campo(origem, "SEQ_PLANO").AsInteger();
            const int reajuste = campo(origem, "SEQ_REAJUSTE").AsInteger();
            dmKWS->AbreIncItemDespesa(campo(origem, "NR_REGS_OPER").AsString(),
                                      campo(origem, "DT_INIC_VIGN").AsDateTime(),
                                      campo(origem, "SEQ_COMUNICADO").AsInteger(), plano, reajuste);
            if (!dmKWS->qryIncItemDespesa->IsEmpty()) {
                dmKWS->AbreItensDespReaj(codigo, data, sequencia, plano, reajuste);
                CopiaItensDespesa(TCopiaItens::ciComunicado, sequencia, versaoOrigem);
            }
        }
        transacao.Commit();
    } catch (const Exception& e) {
        // TraduzErroBanco turns the exception's database text into the message shown.
        MessageDlg(QStringLiteral("ERRO na gravação: ") + Utilitarios::TraduzErroBanco(e.Message()), mtError, {mbOK});
        return false;
    }
    return true;
}
