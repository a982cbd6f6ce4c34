#pragma once
// The one data module: the connection to "KVD.MDB" and the datasets that every
// window shares. It also holds the program-wide state of a run.
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"

#include <QObject>
#include <QString>
#include <array>

class TdmKWS : public QObject {
    Q_OBJECT
public:
    explicit TdmKWS(QObject* parent = nullptr);
    ~TdmKWS() override;

    TConnection* adoconKWS;
    TTable* tblOper;          // TB_OPERADORA by company name
    TTable* tb_TaSistemas;    // TA_SISTEMA, the version row
    TQuery* qryAlterTable;    // column checks and additions of the upgrade
    TQuery* QryCamposNovos;   // the item table's columns
    TQuery* qryMotivoReajuste;

    // Adds the protocol columns of TB_COMUNICADO when they are missing.
    void AtualizaEstruturaBanco();
    // True when the table has a column named exactly so (case-sensitive).
    bool ExisteCampo(const QString& campo, const QString& tabela);
    // Adds one column; typeWord is TEXTO, REAL, DATA, DUPLO, INTEIRO or
    // MEMORANDO (any case); size 0 or less gives no size. Returns false, after
    // telling the developer, for any other word.
    bool CriaCampo(const QString& campo, const QString& tabela, int tamanho, const QString& tipo);

private:
    // The statement text of CriaCampo, empty for an unknown type word.
    static QString ComandoCriaCampo(const QString& campo, const QString& tabela, int tamanho, const QString& tipo);
    friend class TdmKWSTest;
};

// The program-wide state of a run.
inline TdmKWS* dmKWS = nullptr;
// DE_VERSAO_BANCO read at connection.
inline QString VersaoSistema;
// Layout version of the communication being handled.
inline QString VersaoComunicado;
// Date of the communication being handled; -1 while none is chosen.
inline double DataComunicado = -1.0;
// "S" while a new communication is being filled from another one.
inline QString IncorporandoComunicado = QStringLiteral("N");
// Set when start-up failed and during shutdown: activations then do nothing.
inline bool InicioAbortado = false;
// Names of the adjustment reasons 1..4, in table order.
inline std::array<QString, 4> NomesMotivoReajuste;
// Page code of the main window.
inline int PaginaAtual = 0;
