#pragma once
// The main window: the operator header, the menu, the action list, the
// navigation bar and the page control with the working frames; its life from
// the first showing (connection, upgrade and version check) to the shutdown.
#include "app/udmKWS.h"  // the main window's state: TEstadoPrincipal (InicioAbortado, PaginaAtual, ...)
#include "platform/ui/Form.h"

#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QAction;
class QFrame;
class QLineEdit;
class QMenu;
class QTabWidget;
class QToolButton;
class TConexaoBanco;
class TfraContratoColetivo;
class TfraValidaReajuste;
class TfraModeloQuadroPeriodo;
class TfrmSplash;
class TNavOutlookBar;
class TNavOutlookGroup;

class TfrmPrincipal : public TMainForm {
    Q_OBJECT
public:
    explicit TfrmPrincipal(QWidget* parent = nullptr);
    ~TfrmPrincipal() override;

    // Header with the current operator; a click on its edits selects another.
    QFrame* Panel8;
    QLineEdit* dbedtCodOper;
    QLineEdit* dbedtRazao;
    QLineEdit* DBEdit1;

    TNavOutlookBar* olbMain;
    TNavOutlookGroup* olbReajuste;
    QToolButton* sbtContrColetivo;
    QToolButton* sbtValidaReajuste;
    QToolButton* SpeedButton4;
    QToolButton* sbtImportaComunicado;
    QToolButton* sbtGravaReajuste;
    QToolButton* sbtIncluiComunicado;
    QToolButton* SpeedButton2;
    QToolButton* sbtConsulta;

    QTabWidget* pgcFrames;
    QWidget* tbsInicial;
    QWidget* tbsContrColetivo;
    QWidget* tbsValidaReajuste;
    QWidget* tbsContrColetivoSem;
    QWidget* tbsValidaSemReajuste;
    QWidget* tbsDesabilitada;
    TfraContratoColetivo* fraContrColetivo;
    TfraValidaReajuste* fraValidaReaj;
    TfraModeloQuadroPeriodo* fraContrColetivoSem;
    TfraModeloQuadroPeriodo* fraValidaSemReaj;

    QMenu* Arquivo1;
    QAction* mmSelecionaOperadora;
    QAction* mmSelDir;
    QAction* Sair1;
    QMenu* mmReajuste;
    QAction* ContratoColetivo1;
    QAction* ComunicadosAntigos1;
    QAction* Importao1;
    QAction* GravarReajuste1;
    QAction* ValidaoReajuste1;
    QAction* mmGravarReajuste;
    QAction* mmCargaComunicado;
    QAction* ransmitirarquivoXOG1;
    QMenu* Ajuda1;
    QAction* Sobre1;

    QObject* acKWS;
    QAction* acSelOperadora;
    QAction* acSelDir;
    QAction* acContratoColetivo;
    QAction* acValidaReajuste;
    QAction* acImprimeReajuste;
    QAction* acGravaReajuste;
    QAction* acIncluiComunicado;
    QAction* acImportaReajuste;
    QAction* acComunicadoSem;
    QAction* acValidaSemReajuste;
    QAction* acImprimeSemReajuste;
    QAction* acGravarSemReajuste;
    QAction* acImportaSemReajuste;
    QAction* acSobre;

    // The start-up window whose bar the first connection moves; it is closed
    // when that connection ends.
    void SetSplash(TfrmSplash* splash);
    // Where "KVD.INI" lives; the executable's directory unless a test says otherwise.
    const QString& DiretorioExecutavel() const { return dirExe_; }
    void SetDiretorioExecutavel(const QString& dir);
    // Exit code of a run ended by a database of another version.
    static constexpr int kSaidaVersaoInvalida = 1;
    // Ends the process with the code once the window has closed for good (the
    // program block sets it; tests leave it empty).
    std::function<void(int codigo)> EncerraPrograma;
    // The pause between the closing window's steps.
    void SetPausaFinaliza(int ms) { pausaFinaliza_ = ms; }

    // The windows the main window opens; replaceable so that tests answer them.
    // The base-directory window: true when the user chose a directory.
    std::function<bool(QWidget* parent)> SelecionaDiretorio;
    // The operator registration for a new operator.
    std::function<void(QWidget* parent)> CadastraOperadora;
    // The operator selection.
    std::function<void(QWidget* parent)> SelecionaOperadora;
    // The transmission notice: true when confirmed.
    std::function<bool(QWidget* parent)> AvisoTransmissao;
    // The row check of the contract page: false when the current row is not
    // empty and fails; it has then told the user why.
    std::function<bool()> ValidaLinhaContrato;
    // The rows of the contract page at closing: false keeps the window open.
    std::function<bool()> LinhasContratoOkParaFechar;
    // The windows of the import, print and submission commands.
    std::function<void(QWidget* parent)> JanelaImportacao;
    std::function<void(QWidget* parent)> JanelaImpressao;
    std::function<void(QWidget* parent)> JanelaGravacao;
    std::function<void(QWidget* parent)> JanelaImportacaoSem;
    std::function<void(QWidget* parent)> JanelaImpressaoSem;
    std::function<void(QWidget* parent)> JanelaGravacaoSem;
    // Before the validation page is shown: the date and sequence to validate
    // (asked only when the validation came from the menu); false when cancelled.
    std::function<bool(QWidget* parent)> PreparaValidacao;
    // The load and save steps of the frames on the pages.
    std::function<void(int pagina)> CarregaPagina;
    std::function<void(int pagina)> GravaPagina;

    void FormCreate();
    void FormShow();
    void FormActivate();
    void FormClose(TCloseAction& action);

    // The start-up's connection, compaction and schema check, held by
    // TConexaoBanco (app/ConexaoBanco); ConectaBanco then applies the outcome
    // to the window: header, menus, the splash closed, the program ended when
    // the database's version is refused.
    void ConectaBanco();
    bool CompactaBanco(const QString& fileName);
    bool VerificaCamposItem();

    void InicializaOutLookPanels();
    void EscondeAbas();
    void MostraPagina(int codigo);
    void SaiPagina(int codigo);

    void acSelOperadoraExecute();
    void acContratoColetivoExecute();
    void sbtConsultaClick(QObject* sender);
    void ComunicadosAntigos1Click();
    void acValidaReajusteExecute();
    void acGravaReajusteExecute();
    void acImprimeReajusteExecute();
    void acImportaReajusteExecute();
    void acIncluiComunicadoExecute();
    void acSelDirExecute();
    void acComunicadoSemExecute();
    void acValidaSemReajusteExecute();
    void acImprimeSemReajusteExecute();
    void acImportaSemReajusteExecute();
    void acGravarSemReajusteExecute();
    void acSobreExecute();
    void Sair1Click();
    void SpeedButton2Click();

    // The kind of the activation being handled (a pending one runs as a return
    // from the program's own windows).
    TActivationKind ActivationKind() const;

    const QString& Operadora() const { return operadora_; }
    const QString& CNPJOperadora() const { return cnpj_; }
    bool Abortado() const { return abortado_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CriaControles();
    void CriaAcoes();
    void CriaMenu();
    void CriaNavegacao();
    void CriaPaginas();
    QAction* Acao(const char* nome, const QString& categoria, const QString& titulo, void (TfrmPrincipal::*executa)());

    // The pending-row check; versioned: only for layouts from "3.0.0" on.
    bool LinhaPendenteOk(bool versionada);
    bool TemOperadoras() const;
    // Leaves (and saves) the page shown, leaving the home sheet current.
    void SaiPaginaAtual();
    void AtualizaCabecalho();
    void ExecutaGravacao();
    void SetProgresso(int posicao);
    // The connection logic on the current data module.
    TConexaoBanco& Conexao();
    void AplicaEstadoMenus();
    void EncerraSplash();
    // FormActivate, then again for the activations that came while it ran.
    void AtivaRepetindo(std::optional<TActivationKind> tipo = std::nullopt);

    QPointer<TfrmSplash> splash_;
    QString dirExe_;
    QString operadora_, cnpj_;
    bool abortado_ = false;
    bool fechando_ = false;
    bool conectando_ = false;
    // The connection, the compaction and the schema checks, without widgets.
    std::unique_ptr<TConexaoBanco> conexao_;
    bool ativacaoPendente_ = false;
    bool ativando_ = false;
    bool ofertaCancelada_ = false;
    std::optional<TActivationKind> tipoPendente_;
    int pausaFinaliza_ = 150;
};

// The one main window of a run.
inline TfrmPrincipal* frmPrincipal = nullptr;
