#include "app/udmKWS.h"

#include "platform/rtl/Exceptions.h"
#include "platform/ui/Dialogs.h"

TdmKWS::TdmKWS(QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("dmKWS"));
    adoconKWS = new TConnection(this);
    adoconKWS->setObjectName(QStringLiteral("adoconKWS"));

    auto table = [this](const char* name, const QString& tableName, const QString& order) {
        auto* t = new TTable(this);
        t->setObjectName(QString::fromLatin1(name));
        t->SetConnection(adoconKWS);
        t->SetTableName(tableName);
        t->SetIndexFieldNames(order);
        return t;
    };
    tblOper = table("tblOper", QStringLiteral("TB_OPERADORA"), QStringLiteral("NM_RAZAO_SOCIAL"));
    tb_TaSistemas = table("tb_TaSistemas", QStringLiteral("TA_SISTEMA"), QString());

    auto query = [this](const char* name, const QString& sql) {
        auto* q = new TQuery(this);
        q->setObjectName(QString::fromLatin1(name));
        q->SetConnection(adoconKWS);
        q->SetSQL(sql);
        return q;
    };
    qryAlterTable = query("qryAlterTable", QString());
    QryCamposNovos = query("QryCamposNovos", QStringLiteral("Select * from  TB_ITEM_DESP_REAJUSTE"));
    qryMotivoReajuste =
        query("qryMotivoReajuste", QStringLiteral("select * from ta_motivo_reajuste order by CD_MOTIVO_REAJUSTE"));
}

TdmKWS::~TdmKWS()
{
    // Datasets hold no statement between calls, so the connection closes cleanly.
    adoconKWS->Close();
}

void TdmKWS::AtualizaEstruturaBanco()
{
    if (ExisteCampo(QStringLiteral("NR_PROTOCOLO_REGISTRO"), QStringLiteral("TB_COMUNICADO")))
        return;
    // Both columns or neither: a half-done upgrade would never be finished,
    // since only the first column is looked for.
    adoconKWS->BeginTrans();
    try {
        if (CriaCampo(QStringLiteral("NR_PROTOCOLO_REGISTRO"), QStringLiteral("TB_COMUNICADO"), 30,
                      QStringLiteral("TEXTO")) &&
            CriaCampo(QStringLiteral("DT_PROTOCOLO_REGISTRO"), QStringLiteral("TB_COMUNICADO"), 0,
                      QStringLiteral("DATA")))
            adoconKWS->CommitTrans();
        else
            adoconKWS->RollbackTrans();
    } catch (...) {
        adoconKWS->RollbackTrans();
        throw;
    }
}

bool TdmKWS::ExisteCampo(const QString& campo, const QString& tabela)
{
    qryAlterTable->Close();
    qryAlterTable->SetSQL(QStringLiteral("SELECT * FROM ") + TConnection::QuoteIdentifier(tabela));
    try {
        qryAlterTable->Open();
    } catch (const Exception&) {
        return false;  // a missing table has no columns
    }
    for (int i = 0; i < qryAlterTable->FieldCount(); ++i)
        if (qryAlterTable->Fields(i).FieldName() == campo)
            return true;
    return false;
}

QString TdmKWS::ComandoCriaCampo(const QString& campo, const QString& tabela, int tamanho, const QString& tipo)
{
    static const struct { const char* palavra; const char* sql; } tipos[] = {
        {"TEXTO", "TEXT"},  {"REAL", "FLOAT"},      {"DATA", "DATE"},
        {"DUPLO", "NUMBER"}, {"INTEIRO", "INTEGER"}, {"MEMORANDO", "MEMO"},
    };
    const QString palavra = tipo.toUpper();
    for (const auto& t : tipos) {
        if (palavra == QLatin1String(t.palavra)) {
            QString sql = QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
                              .arg(TConnection::QuoteIdentifier(tabela), TConnection::QuoteIdentifier(campo),
                                   QLatin1String(t.sql));
            if (tamanho >= 1)
                sql += QStringLiteral("(%1)").arg(tamanho);
            return sql;
        }
    }
    return {};
}

bool TdmKWS::CriaCampo(const QString& campo, const QString& tabela, int tamanho, const QString& tipo)
{
    const QString sql = ComandoCriaCampo(campo, tabela, tamanho, tipo);
    if (sql.isEmpty()) {
        MessageDlg(QStringLiteral("Caro desenvolvedor, defina o parâmetro do tipo do campo a ser criado como "
                                  "TEXTO, REAL, INTEIRO ou DATA."),
                   mtError, {mbOK});
        return false;
    }
    qryAlterTable->Close();
    qryAlterTable->SetParamCheck(false);
    qryAlterTable->SetSQL(sql);
    qryAlterTable->ExecSQL();
    qryAlterTable->SetParamCheck(true);
    qryAlterTable->Close();
    return true;
}
