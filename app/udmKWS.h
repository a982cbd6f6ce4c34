#pragma once
// The one data module: the connection to "KVD.MDB" and the datasets that every
// window shares, the operations that open them for an operator, date and
// sequence, the posting rules of the franchise items and the storing of a
// pending transmitter protocol. It also holds the program-wide state of a run.
//
// Every operation on a shared dataset closes it, rebuilds its statement and
// binds the values it is given; the last caller's statement stays until the
// next one. The operations that only read a value or write rows run a
// statement of their own. Every statement on the program's tables is one of
// the functions here (scripts/check_sql.sh finds any elsewhere).
#include "app/LeitorProtocolo.h"
#include "platform/db/ClientDataSet.h"
#include "platform/db/Connection.h"
#include "platform/db/Provider.h"
#include "platform/db/Query.h"
#include "platform/db/Statement.h"
#include "platform/db/Table.h"
#include "platform/rtl/DateTime.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <array>
#include <memory>
#include <optional>
#include <vector>

class QComboBox;

class TdmKWS : public QObject {
    Q_OBJECT
public:
    explicit TdmKWS(QObject* parent = nullptr);
    ~TdmKWS() override;

    TConnection* adoconKWS;
    TTable* tblOper;          // TB_OPERADORA by company name
    TQuery* adoqryExistOper;  // an operator by code or CNPJ
    TTable* tblComunicado;
    TTable* tblComSemReajuste;
    TTable* tb_TaSistemas;    // TA_SISTEMA, the version row
    TQuery* qryPlano;
    TQuery* qryReajuste;
    TQuery* qryReajContr;     // plan x adjustment; appends go to TB_REAJUSTE
    TQuery* QryIncReajuste;
    TQuery* qryContrato;
    TQuery* qryContratoIncl;
    TQuery* qryExclui;
    TQuery* qryUltimaVignReajuste;
    TQuery* qryUltimaVignSemReajuste;
    TQuery* qrySelPeriodoReajuste;
    TQuery* qrySelPeriodoSemReajuste;
    TQuery* qryComunicado;
    TQuery* qryExisteComunicado;
    TQuery* qryTxComunicado;  // the communication a writer marks transmitted
    TQuery* qryMaiorNumPlano;
    TQuery* qryQtdReajuste;
    TQuery* qryAlteraContrato;
    TQuery* qryUpdateUF;
    TQuery* qryAlterTable;    // column checks and additions of the upgrade
    TQuery* qryExistePlano;
    TQuery* qryPlanoIncl;
    TQuery* qryReajusteIncl;
    TQuery* qrySemReajuste;
    TQuery* qrySemReajusteIncl;
    TQuery* qrySemReajContr;  // plan x no-adjustment; appends go to TB_SEM_REAJUSTE
    TQuery* qrySistema;
    TQuery* qryUnidFed;
    TQuery* qryMotivoReajuste;
    TQuery* qryItemDespesa;
    TQuery* qryItemDespReaj;
    TDataSetProvider* dspItemDespReaj;
    TClientDataSet* cdsItemDespReaj;  // the editable items of one adjustment
    TQuery* qryExisteItemDesp;
    TQuery* qryExcluiItemReaj;
    TQuery* qryIncItemDespesa;
    TQuery* qryGravaDespesas;
    TQuery* qryReajusteDespesaIncl;
    TQuery* QryCamposNovos;   // the item table's columns
    TDataSetProvider* dspPlanoInc;
    TDataSetProvider* dspReajusteIncl;
    TDataSetProvider* dspReajusteDespesaIncl;
    TClientDataSet* cdsPlanoInc;
    TClientDataSet* cdsReajusteIncl;
    TClientDataSet* cdsReajusteDespesaIncl;
    TClientDataSet* cdsImportacao;

    // ---- operations -------------------------------------------------------------
    // DataComunicado := the latest communication date of the operator in the
    // current layout family (0 when there is none).
    void ObtemUltimaVigencia(const QString& codigo);
    void ExcluiReajustesPlano(const QString& codigo, int plano, TDateTime data, int sequencia);
    int PreparaGravacaoSemReajuste(const QString& codigo, TDateTime data);
    // Opens qryPlano, qryReajuste and qryReajContr for one communication.
    void AbreReajustesComunicado(const QString& codigo, TDateTime data, int sequencia);
    // Opens a report's own join (made by NovaJuncao) on one communication in a
    // print order, 0 by plan registration, 1 by contract, any other the
    // join's own, read forward as the pages are laid out.
    void AbreReajustesImpressao(TQuery& juncao, const QString& codigo, TDateTime data, int sequencia, int ordem);
    // Opens qrySelPeriodoReajuste on the operator's communication dates of
    // one layout family (the current one, or the older), in date order; with
    // soNaoTransmitidos only the dates that hold an untransmitted communication.
    void AbrePeriodosReajuste(const QString& codigo, bool layoutAtual, bool soNaoTransmitidos = false);
    // The join of AbreReajustesComunicado in its dataset of its own, read
    // forward, for a consumer that walks the rows once inside one operation
    // (the validation, the writer): rows are read from the statement as the
    // walk advances. The shared datasets are left as they are.
    class TLeituraReajustes;
    [[nodiscard]] TLeituraReajustes LeReajustesComunicado(const QString& codigo, TDateTime data, int sequencia);
    void AbrePlanosOperadora(const QString& codigo);
    // Opens qryExistePlano on the operator's plans with this registration
    // number (names are told apart by the caller, UtilKWS::ChavePlano).
    void AbrePlanosRegistro(const QString& codigo, const QString& registro);
    // Reopens tblOper on the same operator; never raises.
    void AtualizaTabelaOperadora();
    void AbreComunicadosData(const QString& codigo, TDateTime data);
    // familia "3": the current layout; anything else: the older one.
    void AbreComunicadosVersao(const QString& codigo, const QString& familia, TDateTime data);
    void AbreExisteComunicado(const QString& codigo, TDateTime data);
    // The sequences of qryComunicado, right-aligned to the combo's maximum
    // length (its "MaxLength" property when it has no line edit); the last
    // one selected.
    void PreencheComboSequencia(QComboBox* combo, bool incluiTransmitidos);
    // texto preceded by 2 x (largura - length) blanks.
    static QString AlinhaDireita(int largura, const QString& texto);
    // The contracts entered more than once with the same modality (open);
    // an error is shown and gives a closed query.
    std::unique_ptr<TQuery> VerificaDuplicidadeContrato(const QString& codigo, TDateTime data, int sequencia,
                                                        int plano);
    void AbreItensDespesa();
    void AbreItensDespReaj(const QString& codigo, TDateTime data, int sequencia, int plano, int reajuste);
    // True when the adjustment's items hold any value.
    bool TotalizaItensDespReaj(const QString& codigo, TDateTime data, int sequencia, int plano, int reajuste);
    void ExcluiItensDespReaj(const QString& codigo, TDateTime data, int sequencia, int plano, int reajuste);
    // Opens a report's own `itens` on the franchise items of the current row
    // of its plan x adjustment rows, in the current layout.
    void AbreFatorModerador(TQuery& itens, const TDataSet& reajustes);
    // Opens `itens` (prepared on its first opening) on the franchise items of
    // one communication from the adjustment (plano, reajuste) on, in key
    // order (plan, adjustment, item code): the items of a walk over its rows,
    // read in step with them. Columns: SEQ_PLANO, SEQ_REAJUSTE,
    // CD_ITEM_DESP_ASST, the two values and two percentages, TX_OBSERVACAO.
    void AbreItensComunicado(std::unique_ptr<TStatement>& itens, const QString& codigo, TDateTime data, int sequencia,
                             int plano, int reajuste);
    void AbreIncReajuste(const QString& codigo, TDateTime data, int sequencia);
    void AbreIncItemDespesa(const QString& codigo, TDateTime data, int sequencia, int plano, int reajuste);
    // A communication of the current layout, transmitted or not (the print
    // window's).
    void AbreComunicadoImpressao(TQuery& q, const QString& codigo, TDateTime data, int sequencia);
    // A communication of the current layout not transmitted yet (the
    // validation page's, and the writer's in qryTxComunicado).
    void AbreComunicadoNaoTransmitido(TQuery& q, const QString& codigo, TDateTime data, int sequencia);
    // A no-adjustment year of the operator not transmitted yet; true when it is there.
    bool AbreAnoNaoTransmitido(TQuery& q, const QString& codigo, TDateTime data);
    // Whether the operator has communications of the older layouts.
    bool ExistemComunicadosAntigos(const QString& codigo);
    // The state codes of TB_UF as stored (null ones left out), read in a
    // dataset of the caller's own. Callers that look one code up compare it
    // against this set with their own case rule.
    [[nodiscard]] QSet<QString> LeUFs() const;
    // A query of a reader's own on the connection, named as its component,
    // owned by `dono` (by the caller when none).
    [[nodiscard]] TQuery* NovaConsulta(const QString& nome, QObject* dono) const;
    // A reader's own plan x adjustment join, with its calculated field
    // NM_PATR, owned by `dono`.
    [[nodiscard]] TQuery* NovaJuncao(QObject* dono);
    // Opens qrySemReajContr on the operator's contracts of one no-adjustment year.
    void AbreSemReajustesAno(const QString& codigo, TDateTime data);

    // Stores the protocol of "EnvioJQT.KVD" left by an earlier transmission
    // on its communication and removes the file. Any failure rolls back, keeps
    // the file and raises Exception with the reason.
    void RegistraProtocolo();
    // Marks the current row of qryTxComunicado (a communication, or a
    // no-adjustment year) transmitted, in one transaction that a failure rolls
    // back. After the transmitter (comProtocolo), a row without a protocol
    // number also gets the number, when there is one, and today's date.
    void MarcaTransmitido(bool comProtocolo = false, const QString& protocolo = QString());
    // ---- the stored rows of one plan of the contract page ---------------------------
    // IN_TRANSMITIDO of a communication; nothing when it does not exist.
    [[nodiscard]] std::optional<bool> LeTransmitido(const QString& codigo, TDateTime data, int sequencia) const;
    // Reopens a transmitted communication of the layout family (current or older).
    void ReabreComunicado(const QString& codigo, TDateTime data, int sequencia, bool layoutAtual);
    // SEQ_REAJUSTE of the plan's stored rows in the communication, ascending.
    [[nodiscard]] std::vector<int> LeSeqReajustesPlano(const QString& codigo, TDateTime data, int sequencia,
                                                       int plano) const;
    // The statements of the plan's writer, each of its caller's own. Values
    // are bound in the order of their "?"; the row's key is the operator, the
    // date (ISO text), the communication's sequence, the plan and the
    // adjustment's sequence.
    // Insert and update bind alike: the row's values (ColunasReajusteGravadas),
    // then its key.
    [[nodiscard]] TStatement NovaInsercaoReajuste() const;
    [[nodiscard]] TStatement NovaAtualizacaoReajuste() const;
    // The row's values (ColunasReajusteGravadas, in that order) by its key.
    [[nodiscard]] TStatement NovaLeituraReajuste() const;
    // Removes one row by its key.
    [[nodiscard]] TStatement NovaExclusaoReajuste() const;
    // Removes the plan's franchise items whose adjustment lies strictly
    // between two numbers: operator, date, sequence, plan, above, below.
    [[nodiscard]] TStatement NovaExclusaoItensEntre() const;
    // The values a row of the plan is written with, besides its key, in the
    // order the statements above bind and read them.
    static const std::array<const char*, 16>& ColunasReajusteGravadas();

    ILeitorProtocolo* LeitorProtocolo() const { return leitorProtocolo_; }
    void SetLeitorProtocolo(ILeitorProtocolo* leitor) { leitorProtocolo_ = leitor; }

    // The order chosen in the print window while it is shown (0 by plan, 1 by
    // contract, 2 general); it clears it when it goes. While none is set,
    // OrdemReajustes decides the order of qryReajContr.
    int OrdemImpressao() const { return ordemImpressao_; }
    void SetOrdemImpressao(int ordem) { ordemImpressao_ = ordem; }
    void LimpaOrdemImpressao() { ordemImpressao_ = -1; }

    // ---- event handlers -----------------------------------------------------------
    void qryReajContrCalcFields(TDataSet& dataSet);
    void qrySemReajContrCalcFields(TDataSet& dataSet);
    void qrySelPeriodoReajusteCalcFields(TDataSet& dataSet);
    void qrySelPeriodoSemReajusteCalcFields(TDataSet& dataSet);
    void qryPlanoAfterScroll(TDataSet& dataSet);
    void qryReajContrAfterScroll(TDataSet& dataSet);
    void cdsItemDespReajNewRecord(TDataSet& dataSet);
    void cdsItemDespReajReconcileError(TClientDataSet& dataSet, const EReconcileError& e, TUpdateKind updateKind,
                                       TReconcileAction& action);
    void dspItemDespReajBeforeUpdateRecord(TDataSetProvider& sender, TSqlDataSet& sourceDS, TDelta& deltaDS,
                                           TUpdateKind updateKind, bool& applied);
    void cdsItemDespReajBeforePost(TDataSet& dataSet);
    void cdsItemDespReajVL_FRANQUIA_ITEM_ANTESSetText(TField& sender, const QString& text);
    void cdsItemDespReajVL_FRANQUIA_ITEM_APOSSetText(TField& sender, const QString& text);
    void cdsItemDespReajPC_FRANQUIA_ITEM_ANTESSetText(TField& sender, const QString& text);
    void cdsItemDespReajPC_FRANQUIA_ITEM_APOSSetText(TField& sender, const QString& text);

    // Adds the protocol columns of TB_COMUNICADO when they are missing.
    void AtualizaEstruturaBanco();
    // True when the table has a column named exactly so (case-sensitive).
    bool ExisteCampo(const QString& campo, const QString& tabela);
    // Adds one column; typeWord is TEXTO, REAL, DATA, DUPLO, INTEIRO or
    // MEMORANDO (any case); size 0 or less gives no size. Returns false, after
    // telling the developer, for any other word.
    bool CriaCampo(const QString& campo, const QString& tabela, int tamanho, const QString& tipo);

    // ---- communication numbers ----------------------------------------------------
    // The operator's next communication sequence on that date, over both
    // layouts (the key spans them): the highest stored + 1, 1 when none.
    [[nodiscard]] int ProximaSequenciaComunicado(const QString& codigo, TDateTime data) const;
    // The highest adjustment sequence of one plan in one communication; 0 when none.
    [[nodiscard]] int MaiorSequenciaReajuste(const QString& codigo, TDateTime data, int sequencia, int plano) const;
    // Adds a communication of this program's layout, untransmitted.
    void IncluiComunicado(const QString& codigo, TDateTime data, int sequencia, const QString& versao);

    // ---- operators and plans ------------------------------------------------------
    // The operator as a file names it: its CNPJ and company name replaced, the
    // operator added when it is not there.
    void GravaOperadoraArquivo(const QString& codigo, const QString& cnpj, const QString& razao);
    // The next plan number, numbered across the whole database whatever the
    // operator: qryMaiorNumPlano's highest + 1.
    [[nodiscard]] int ProximoNumeroPlano();
    void IncluiPlano(const QString& codigo, int plano, const QString& registro, const QString& nome);
    void RenomeiaPlano(const QString& codigo, int plano, const QString& nome);
    // The operator's plans as the two imports find them (TPlanosImportacao).
    class TPlanosImportacao;
    [[nodiscard]] TPlanosImportacao PlanosImportacao(const QString& codigo);

    // ---- contracts ----------------------------------------------------------------
    [[nodiscard]] bool ExisteContrato(const QString& codigo, int plano, const QString& contrato) const;
    void IncluiContrato(const QString& codigo, int plano, const QString& contrato);
    // The operator's contracts of one plan, in number order, in qryContrato.
    void AbreContratosPlano(const QString& codigo, int plano);
    // How many adjustment rows of any communication hold the contract.
    [[nodiscard]] int QuantidadeReajustesContrato(const QString& codigo, int plano, const QString& contrato) const;
    // The contract renamed everywhere (its row, the adjustments that hold it),
    // and the communications that hold it to be sent again; the caller's
    // transaction holds the four statements together.
    void RenomeiaContrato(const QString& codigo, int plano, const QString& anterior, const QString& novo);

    // ---- the transmitted flag -----------------------------------------------------
    // Opens qryTxComunicado on a communication of the current layout not
    // transmitted yet, for MarcaTransmitido (the adjustment writer's).
    void AbreTxComunicado(const QString& codigo, TDateTime data, int sequencia);
    // Opens qryTxComunicado on a no-adjustment year not transmitted yet (the
    // no-adjustment writer's); true when it is there.
    bool AbreTxAnoSemReajuste(const QString& codigo, TDateTime data);
    // Whether the no-adjustment year is stored, and whether it was transmitted.
    struct TSituacaoAno {
        bool existe = false;
        bool transmitido = false;
    };
    [[nodiscard]] TSituacaoAno SituacaoAnoSemReajuste(const QString& codigo, TDateTime data) const;
    void ReabreAnoSemReajuste(const QString& codigo, TDateTime data);

    // ---- the no-adjustment years ----------------------------------------------------
    // Opens qrySelPeriodoSemReajuste on the operator's years in date order
    // (only the untransmitted ones when asked).
    void AbreAnosSemReajuste(const QString& codigo, bool soNaoTransmitidos);
    // Opens qryUltimaVignSemReajuste on the latest year of every operator.
    void AbreUltimoAnoSemReajuste();
    // Adds the operator's year, untransmitted.
    void IncluiAnoSemReajuste(const QString& codigo, TDateTime data);
    void ExcluiSemReajustesAno(const QString& codigo, TDateTime data);
    [[nodiscard]] bool ExisteSemReajuste(const QString& codigo, TDateTime data, int plano,
                                         const QString& contrato) const;
    void IncluiSemReajuste(const QString& codigo, TDateTime data, int plano, const QString& contrato, int patrocinio,
                           int beneficiarios);
    void AlteraSemReajuste(const QString& codigo, TDateTime data, int plano, const QString& contrato, int patrocinio,
                           int beneficiarios);

    // ---- reference lists ----------------------------------------------------------
    // The adjustment reason codes of TA_MOTIVO_REAJUSTE (null ones left out),
    // read in a dataset of the caller's own.
    [[nodiscard]] QSet<int> LeMotivosReajuste() const;

    // ---- the import's rows --------------------------------------------------------
    // Prepared once per import and run for each row, in this order of values:
    // NR_REGS_OPER, DT_INIC_VIGN, SEQ_PLANO, NR_CONTRATO, DT_INIC_ANLS,
    // DT_FIM_ANLS, DT_INIC_APLIC_REAJ, DT_FIM_APLIC_REAJ, IN_PATR, NR_BENE,
    // PC_REAJ, TX_JUST_TECN, SEQ_REAJUSTE, SEQ_COMUNICADO, SG_UF_CONTRATO_REAJ,
    // CD_UF_CONTRATO_MAJO, CD_MOTIVO_REAJUSTE, LG_REAJUSTE_LINEAR,
    // LG_INT_FRANQ_COPART, PC_REAJ_COPART_FRANQ, CD_PLANO_OPER.
    [[nodiscard]] TStatement PreparaInclusaoReajusteImportado() const;
    // The same for the items: NR_REGS_OPER, DT_INIC_VIGN, SEQ_COMUNICADO,
    // SEQ_PLANO, SEQ_REAJUSTE, CD_ITEM_DESP_ASST, VL_FRANQUIA_ITEM_ANTES,
    // VL_FRANQUIA_ITEM_APOS, PC_FRANQUIA_ITEM_ANTES, PC_FRANQUIA_ITEM_APOS,
    // TX_OBSERVACAO.
    [[nodiscard]] TStatement PreparaInclusaoItemImportado() const;

private:
    // Display formats and text handlers of the item fields (after each open).
    void cdsItemDespReajAfterOpen(TDataSet& dataSet);
    // The order line of qryReajContr.
    QString LinhaOrdem() const;

    ILeitorProtocolo* leitorProtocolo_ = nullptr;
    int ordemImpressao_ = -1;

    // The statement text of CriaCampo, empty for an unknown type word.
    static QString ComandoCriaCampo(const QString& campo, const QString& tabela, int tamanho, const QString& tipo);
    friend class TdmKWSTest;
};

// The forward-only reading of LeReajustesComunicado: its join (with the
// calculated NM_PATR) lives as long as the reading, so that no statement
// stays active between user actions.
class TdmKWS::TLeituraReajustes {
public:
    explicit TLeituraReajustes(std::unique_ptr<TQuery> juncao);
    TLeituraReajustes(TLeituraReajustes&&) noexcept = default;
    TLeituraReajustes& operator=(TLeituraReajustes&&) = delete;
    TLeituraReajustes(const TLeituraReajustes&) = delete;
    TLeituraReajustes& operator=(const TLeituraReajustes&) = delete;
    ~TLeituraReajustes();

    TQuery& Juncao() const { return *juncao_; }

private:
    std::unique_ptr<TQuery> juncao_;
};

// The plans of one operator as both imports find them: by
// UtilKWS::ChavePlano of registration and name (the stored name without its
// trailing blanks, as a fixed-width field gives it), the first by sequence
// when two share a key. A plan included or renamed through it is found so at
// once; new plans are numbered from the database's highest on.
class TdmKWS::TPlanosImportacao {
public:
    TPlanosImportacao(TdmKWS& dm, const QString& codigo);

    // The plan's sequence; none when the operator has no plan by that key.
    [[nodiscard]] std::optional<int> Localiza(const QString& registro, const QString& nome) const;
    // Adds the plan under the next number and returns it.
    int Inclui(const QString& registro, const QString& nome);
    // Gives the plan the name; one that has it already is left alone.
    void Renomeia(int plano, const QString& nome);

private:
    TdmKWS* dm_;
    QString codigo_;
    QHash<QString, int> planos_;
    QHash<int, QString> nomes_;  // each plan's name as it stands
    int maior_ = -1;             // the highest plan number, once read
};

// ---- the program-wide state of a run ---------------------------------------------
// Each unit's state is one struct, and the three are one object that
// ReiniciaEstadoPrograma() puts back to its start values. The names below are
// references into that object, so the code reads and writes them as plain
// variables.
//
// The main window's and the submission window's state are declared here and
// not in app/shell/principal.h and submission/frmGravaReajuste.h because the
// subsystems read and set them (the contract grid, the validation page, the
// submission writer) and none of them may see the shell or one another. Those
// two headers include this one, so the names are reachable from them.

// The data module's unit.
struct TEstadoDadosKWS {
    // The one data module, created before the main window; whoever creates it
    // frees it.
    TdmKWS* dmKWS = nullptr;
    // DE_VERSAO_BANCO read at connection.
    QString VersaoSistema;
    // Layout version of the communication being handled.
    QString VersaoComunicado;
    // Date of the communication being handled; -1 while none is chosen.
    double DataComunicado = -1.0;
    // "S" while a new communication is being filled from another one.
    QString IncorporandoComunicado = QStringLiteral("N");
    // Date of the no-adjustment year being handled.
    double DataSemReajuste = 0.0;
    // "S" while older communications are being looked at.
    QString ComunicadosAntigos = QStringLiteral("N");
    // Set while a new communication is being created.
    bool NovoComunicado = false;
    // Order of the plan x adjustment join: 1 entry order, 0 validation order.
    int OrdemReajustes = 0;
};

// The main window's unit.
struct TEstadoPrincipal {
    // Set when start-up failed and during shutdown: activations then do nothing.
    bool InicioAbortado = false;
    // Names of the adjustment reasons 1..4, in table order.
    std::array<QString, 4> NomesMotivoReajuste;
    // Page code of the main window.
    int PaginaAtual = 0;
    // Set by the validation command: the validation page asks for date and sequence.
    bool ValidacaoPeloMenu = false;
    // Set by the submission writer when the data did not pass its checks.
    bool ErrosNaGravacao = false;
    // Set while the validation page shows the writer's errors instead of its own.
    bool ErrosGravacaoNaGrade = false;
};

// The submission window's unit: the date and sequence of the communication the
// submission writer last checked; the validation page shows its errors for them.
struct TEstadoGravacao {
    double DataGravacao = 0;
    int SequenciaGravacao = 0;
};

struct TEstadoPrograma {
    TEstadoDadosKWS dados;
    TEstadoPrincipal principal;
    TEstadoGravacao gravacao;
};

inline TEstadoPrograma EstadoPrograma;

// Every program-wide value back to its start value, dmKWS to none: a test
// starts and ends with it. The data module itself is left to its owner.
inline void ReiniciaEstadoPrograma()
{
    EstadoPrograma = TEstadoPrograma{};
}

inline TdmKWS*& dmKWS = EstadoPrograma.dados.dmKWS;
inline QString& VersaoSistema = EstadoPrograma.dados.VersaoSistema;
inline QString& VersaoComunicado = EstadoPrograma.dados.VersaoComunicado;
inline double& DataComunicado = EstadoPrograma.dados.DataComunicado;
inline QString& IncorporandoComunicado = EstadoPrograma.dados.IncorporandoComunicado;
inline double& DataSemReajuste = EstadoPrograma.dados.DataSemReajuste;
inline QString& ComunicadosAntigos = EstadoPrograma.dados.ComunicadosAntigos;
inline bool& NovoComunicado = EstadoPrograma.dados.NovoComunicado;
inline int& OrdemReajustes = EstadoPrograma.dados.OrdemReajustes;

inline bool& InicioAbortado = EstadoPrograma.principal.InicioAbortado;
inline std::array<QString, 4>& NomesMotivoReajuste = EstadoPrograma.principal.NomesMotivoReajuste;
inline int& PaginaAtual = EstadoPrograma.principal.PaginaAtual;
inline bool& ValidacaoPeloMenu = EstadoPrograma.principal.ValidacaoPeloMenu;
inline bool& ErrosNaGravacao = EstadoPrograma.principal.ErrosNaGravacao;
inline bool& ErrosGravacaoNaGrade = EstadoPrograma.principal.ErrosGravacaoNaGrade;

inline double& DataGravacao = EstadoPrograma.gravacao.DataGravacao;
inline int& SequenciaGravacao = EstadoPrograma.gravacao.SequenciaGravacao;
