/*
 * Implements the main window: an operator header, a navigation bar and menus that trigger guarded
 * actions, and a page control with hidden tabs holding the contract and validation frames.
 * Commands move between pages through MostraPagina, which first leaves and saves the shown page
 * through GravaPagina and then loads the new one through CarregaPagina. Those pages and the
 * dialogs are reached through std::function hooks set in the constructor, and callers check each
 * hook before use. PaginaAtual, VersaoComunicado, ComunicadosAntigos, operadora_/cnpj_ and the
 * connection and activation flags tie the commands together.
 */
#include "app/shell/principal.h"

#include "app/ConexaoBanco.h"
#include "app/ModeloQuadroPeriodo.h"
#include "app/NovaOperadora.h"
#include "app/SelOperadora.h"
#include "app/SelDiretorio.h"
#include "app/Utilitarios.h"
#include "app/shell/Finaliza.h"
#include "app/shell/Sobre.h"
#include "app/shell/Splash.h"
#include "app/shell/TutorialTransmissao.h"
#include "app/udmKWS.h"
#include "entry/ContratoColetivoSem.h"
#include "entry/Quadro6.h"
#include "import_validation/ImportaReajuste.h"
#include "import_validation/ImportaSemReajuste.h"
#include "import_validation/ImprimeReajuste.h"
#include "import_validation/ImprimeSemReajuste.h"
#include "import_validation/ValidaReajuste.h"
#include "import_validation/ValidaSemReajustePeriodo.h"
#include "controls/NavOutlookBar.h"
#include "platform/rtl/Exceptions.h"
#include "submission/frmGravaSemReajuste.h"
#include "submission/frmGravaReajuste.h"
#include "platform/sys/Files.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/EditMask.h"
#include "platform/ui/HintPause.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPalette>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

#include <memory>

namespace {

// Serves both as the menu title and as the navigation group caption, so the two always read the
// same.
const QString kProduto = QStringLiteral("KVD");
const QString kDicaCabecalho = QStringLiteral("Clique aqui para selecionar/cadastrar uma operadora");
// The header shows the operator's code and CNPJ with their columns' edit masks.
const QString kMascaraCodigo = QStringLiteral("00000\\-0;0;_");
const QString kMascaraCNPJ = QStringLiteral("00\\.000\\.000\\/0000\\-00;0;_");

// An empty value gives an empty string instead of being passed through the mask, so the header
// shows nothing for an unset field.
QString ComMascara(const QString& mascara, const QString& valor)
{
    return valor.isEmpty() ? QString() : TEditMask(mascara).FormatValue(valor);
}

// Restores the normal cursor however the routine ends.
struct CursorOcupado {
    CursorOcupado() { Utilitarios::AlteraCursor(Utilitarios::crHourGlass); }
    ~CursorOcupado() { Utilitarios::AlteraCursor(Utilitarios::crDefault); }
};

// Adds a tab named after its object name and returns it so a frame can be embedded with Embute;
// the tab captions never show, because EscondeAbas hides the tab bar.
QWidget* Folha(QTabWidget* paginas, const char* nome)
{
    auto* folha = new QWidget(paginas);
    folha->setObjectName(QString::fromLatin1(nome));
    paginas->addTab(folha, QString::fromLatin1(nome));
    return folha;
}

template <class Quadro>
Quadro* Embute(QWidget* folha, const char* nome)
{
    // The frame becomes the only content of the sheet and fills it edge to edge through a
    // zero-margin layout. The sheet must not already have a layout, since a widget takes only one.
    auto* quadro = new Quadro(folha);
    quadro->setObjectName(QString::fromLatin1(nome));
    auto* layout = new QVBoxLayout(folha);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(quadro);
    return quadro;
}

}  // namespace

// dirExe_ starts at the executable's directory. SetDiretorioExecutavel can replace it, and the
// hooks below read it when they are called, not when they are set.
TfrmPrincipal::TfrmPrincipal(QWidget* parent) : TMainForm(parent), dirExe_(ExeDir())
{
    setObjectName(QStringLiteral("frmPrincipal"));
    CriaControles();

    // SelecionaDiretorio reports true only when the directory window closes with mrOk. It passes
    // the window the settings file in dirExe_.
    SelecionaDiretorio = [this](QWidget* pai) {
        TfrmSelDiretorio janela(pai, dirExe_ + QStringLiteral("KVD.INI"), dirExe_);
        return janela.ShowModal() == mrOk;
    };
    CadastraOperadora = [](QWidget* pai) { ExecutaNovaOperadora(pai, false); };
    SelecionaOperadora = [this](QWidget* pai) {
        // The selection callback stores the chosen code and CNPJ at once; AtualizaCabecalho sets
        // them again from the operator table whenever that table changes.
        ExecutaSelOperadora(pai, [this](const QString& codigo, const QString& cnpj) {
            operadora_ = codigo;
            cnpj_ = cnpj;
        });
    };
    ValidaLinhaContrato = [this] { return fraContrColetivo->LinhaPendenteOk(); };
    LinhasContratoOkParaFechar = [this] { return fraContrColetivo->LinhasOkParaFechar(); };
    PreparaValidacao = [this](QWidget* pai) { return fraValidaReaj->PreparaValidacao(pai); };
    JanelaImportacao = [this](QWidget* pai) {
        TfrmImportaReajuste janela(pai);
        janela.SetOperadoraAtiva(operadora_, cnpj_);
        janela.ShowModal();
    };
    JanelaGravacao = [this](QWidget* pai) {
        TfrmGravaReajuste janela(fraValidaReaj->stgValida, pai);
        janela.SetDiretorioExecutavel(dirExe_);
        janela.ShowModal();
    };
    JanelaImportacaoSem = [](QWidget* pai) {
        TfrmImportaSemReajuste janela(pai);
        janela.ShowModal();
    };
    JanelaGravacaoSem = [this](QWidget* pai) {
        TfrmGravaSemReajuste janela(pai);
        janela.SetDiretorioExecutavel(dirExe_);
        janela.ShowModal();
    };
    JanelaImpressao = [](QWidget* pai) {
        TfrmImprimeReajuste janela(pai);
        janela.ShowModal();
    };
    JanelaImpressaoSem = [](QWidget* pai) {
        TfrmImprimeSemReajuste janela(pai);
        janela.ShowModal();
    };
    // Page codes are 8 for the contract sheet, 10 for validation, 11 for the contract sheet
    // without adjustment and 12 for its validation. Code 10 runs ValidaComunicado instead of a
    // frame load. Code 8 first asks for the first plan to be selected and then loads. Any other
    // code loads nothing.
    CarregaPagina = [this](int pagina) {
        if (pagina == 10) {
            fraValidaReaj->ValidaComunicado();
            return;
        }
        if (pagina == 8)
            fraContrColetivo->SetSelecionaPrimeiroPlano(true);
        if (TfraModeloQuadroPeriodo* f = pagina == 8    ? fraContrColetivo
                                         : pagina == 11 ? fraContrColetivoSem
                                         : pagina == 12 ? fraValidaSemReaj
                                                        : nullptr)
            f->Carrega();
    };
    // Only codes 10, 8 and 11 save. For 8 and 11 the frame is also told, after saving, that its
    // page has been left.
    GravaPagina = [this](int pagina) {
        if (pagina == 10)
            fraValidaReaj->Grava();
        if (TfraModeloQuadroPeriodo* f = pagina == 8 ? fraContrColetivo : pagina == 11 ? fraContrColetivoSem : nullptr) {
            f->Grava();
            f->PaginaDeixada();
        }
    };
    // True only when the notice ends with Confirma (mrOk). Cancela or closing the notice any other
    // way cancels the transmission.
    AvisoTransmissao = [](QWidget* pai) {
        TfrmTutorialTransmissao aviso(pai);
        return aviso.ShowModal() == mrOk;
    };
    OnCreate = [this] { FormCreate(); };
    OnShow = [this] { FormShow(); };
    OnActivate = [this] {
        // An activation while the connection or another activation runs (their
        // windows and boxes pump events) is taken up when that ends, as the
        // return from those windows.
        if (conectando_ || ativando_) {
            ativacaoPendente_ = true;
            return;
        }
        Guarded([this] { AtivaRepetindo(); });
    };
    OnClose = [this](TCloseAction& action) { FormClose(action); };
    // DoCreate fires OnCreate, so FormCreate runs only after every control and hook above exists.
    DoCreate();
}

TfrmPrincipal::~TfrmPrincipal()
{
    // Clears the global pointer only while it still names this window, so a newer instance
    // assigned to it stays in place.
    if (frmPrincipal == this)
        frmPrincipal = nullptr;
}

void TfrmPrincipal::SetSplash(TfrmSplash* splash) { splash_ = splash; }

void TfrmPrincipal::SetDiretorioExecutavel(const QString& dir)
{
    // The directory is stored with a trailing separator because file names are appended to it
    // directly. An existing connection object receives the new directory in place.
    dirExe_ = IncludeTrailingPathDelimiter(dir);
    if (conexao_)
        conexao_->SetDiretorioExecutavel(dirExe_);
}

// ---- controls ------------------------------------------------------------------

void TfrmPrincipal::CriaControles()
{
    // The actions come first, because the menu items and navigation buttons created next connect
    // to them, and some copy their captions.
    CriaAcoes();
    CriaMenu();

    auto* centro = new QWidget(this);
    centro->setObjectName(QStringLiteral("pnlCentro"));
    auto* vertical = new QVBoxLayout(centro);
    vertical->setContentsMargins(0, 0, 0, 0);
    vertical->setSpacing(0);

    Panel8 = new QFrame(centro);
    Panel8->setObjectName(QStringLiteral("Panel8"));
    Panel8->setFrameShape(QFrame::StyledPanel);
    // The grid is installed on Panel8 here, and the edit lambda reaches it through
    // Panel8->layout(). Row 0 holds the captions and row 1 the read-only fields, one column per
    // field.
    auto* cabecalho = new QGridLayout(Panel8);
    auto edit = [this](const char* nome, const QString& rotulo, int coluna, int largura) {
        auto* label = new QLabel(rotulo, Panel8);
        auto* e = new QLineEdit(Panel8);
        e->setObjectName(QString::fromLatin1(nome));
        e->setReadOnly(true);
        e->setToolTip(kDicaCabecalho);
        e->setMinimumWidth(largura);
        // The form filters each header edit, so that releasing the mouse on any of the three
        // fields opens operator selection (see eventFilter).
        e->installEventFilter(this);
        auto* grade = static_cast<QGridLayout*>(Panel8->layout());
        grade->addWidget(label, 0, coluna);
        grade->addWidget(e, 1, coluna);
        return e;
    };
    dbedtCodOper = edit("dbedtCodOper", QStringLiteral("Registro XOG:"), 0, 90);
    dbedtRazao = edit("dbedtRazao", QStringLiteral("Razão/Denominação Social:"), 1, 360);
    DBEdit1 = edit("DBEdit1", QStringLiteral("CNPJ:"), 2, 150);
    // Column 1, the company name, takes all extra width.
    cabecalho->setColumnStretch(1, 1);
    vertical->addWidget(Panel8);

    auto* corpo = new QHBoxLayout();
    corpo->setSpacing(0);
    vertical->addLayout(corpo, 1);

    CriaNavegacao();
    // Reparented from the form to the central widget so the horizontal layout can place it.
    olbMain->setParent(centro);
    corpo->addWidget(olbMain);

    CriaPaginas();
    pgcFrames->setParent(centro);
    corpo->addWidget(pgcFrames, 1);

    setCentralWidget(centro);
}

QAction* TfrmPrincipal::Acao(const char* nome, const QString& categoria, const QString& titulo,
                             void (TfrmPrincipal::*executa)())
{
    // Actions are children of acKWS, a plain QObject owned by the form, so they live as long as
    // the form without belonging to any widget.
    auto* a = new QAction(titulo, acKWS);
    a->setObjectName(QString::fromLatin1(nome));
    // The Category property groups the actions under Arquivo, Reajuste, SemReajuste or Ajuda, as
    // CriaAcoes passes them.
    a->setProperty("Category", categoria);
    // The member-function pointer is captured by value, so this one helper connects every command;
    // each run goes through Guarded.
    connect(a, &QAction::triggered, this, [this, executa] { Guarded([&] { (this->*executa)(); }); });
    return a;
}

void TfrmPrincipal::CriaAcoes()
{
    acKWS = new QObject(this);
    acKWS->setObjectName(QStringLiteral("acKWS"));
    const QString arquivo = QStringLiteral("Arquivo"), reajuste = QStringLiteral("Reajuste"),
                  sem = QStringLiteral("SemReajuste"), ajuda = QStringLiteral("Ajuda");
    acSelOperadora = Acao("acSelOperadora", arquivo, QStringLiteral("Seleciona &Operadora"),
                          &TfrmPrincipal::acSelOperadoraExecute);
    acSelDir = Acao("acSelDir", arquivo, QStringLiteral("Seleciona &Diretório de Rede"), &TfrmPrincipal::acSelDirExecute);
    acContratoColetivo = Acao("acContratoColetivo", reajuste, QStringLiteral("Comunicado"),
                              &TfrmPrincipal::acContratoColetivoExecute);
    acValidaReajuste = Acao("acValidaReajuste", reajuste, QStringLiteral("Valida Comunicado"),
                            &TfrmPrincipal::acValidaReajusteExecute);
    acImprimeReajuste = Acao("acImprimeReajuste", reajuste, QStringLiteral("Imprime Comunicado"),
                             &TfrmPrincipal::acImprimeReajusteExecute);
    acGravaReajuste = Acao("acGravaReajuste", reajuste, QStringLiteral("Grava Comunicado"),
                           &TfrmPrincipal::acGravaReajusteExecute);
    acIncluiComunicado = Acao("acIncluiComunicado", reajuste, QStringLiteral("Inclui &Comunicado"),
                              &TfrmPrincipal::acIncluiComunicadoExecute);
    acImportaReajuste = Acao("acImportaReajuste", reajuste, QStringLiteral("&Importa Comunicado"),
                             &TfrmPrincipal::acImportaReajusteExecute);
    acComunicadoSem = Acao("acComunicadoSem", sem, QStringLiteral("Comunicado"), &TfrmPrincipal::acComunicadoSemExecute);
    acValidaSemReajuste = Acao("acValidaSemReajuste", sem, QStringLiteral("Valida Comunicado"),
                               &TfrmPrincipal::acValidaSemReajusteExecute);
    acImprimeSemReajuste = Acao("acImprimeSemReajuste", sem, QStringLiteral("Imprime"),
                                &TfrmPrincipal::acImprimeSemReajusteExecute);
    acGravarSemReajuste = Acao("acGravarSemReajuste", sem, QStringLiteral("Gravar Comunicado"),
                               &TfrmPrincipal::acGravarSemReajusteExecute);
    acImportaSemReajuste = Acao("acImportaSemReajuste", sem, QStringLiteral("Importa Comunicado"),
                                &TfrmPrincipal::acImportaSemReajusteExecute);
    acSobre = Acao("acSobre", ajuda, QStringLiteral("Sobre"), &TfrmPrincipal::acSobreExecute);
}

void TfrmPrincipal::CriaMenu()
{
    QMenuBar* barra = menuBar();
    barra->setObjectName(QStringLiteral("mmPrincipal"));
    // A menu item runs its action but keeps its own caption.
    auto item = [](QMenu* menu, const char* nome, const QString& titulo, QAction* acao) {
        QAction* i = menu->addAction(titulo);
        i->setObjectName(QString::fromLatin1(nome));
        if (acao) {
            QObject::connect(i, &QAction::triggered, acao, &QAction::trigger);
            // Only the enabled state follows the action; visibility is set on the item itself, as
            // for mmCargaComunicado. When there is no action (Sair, Comunicados Antigos,
            // transmission), the caller connects the item directly.
            QObject::connect(acao, &QAction::changed, i, [i, acao] {
                i->setEnabled(acao->isEnabled());
            });
        }
        return i;
    };

    Arquivo1 = barra->addMenu(QStringLiteral("&Arquivo"));
    Arquivo1->setObjectName(QStringLiteral("Arquivo1"));
    mmSelecionaOperadora = item(Arquivo1, "mmSelecionaOperadora", QStringLiteral("Selecionar &Operadora"), acSelOperadora);
    mmSelDir = item(Arquivo1, "mmSelDir", QStringLiteral("Selecionar &Diretório de Rede"), acSelDir);
    Arquivo1->addSeparator()->setObjectName(QStringLiteral("N1"));
    Sair1 = item(Arquivo1, "Sair1", QStringLiteral("&Sair"), nullptr);
    connect(Sair1, &QAction::triggered, this, [this] { Sair1Click(); });

    mmReajuste = barra->addMenu(kProduto);
    mmReajuste->setObjectName(QStringLiteral("mmReajuste"));
    ContratoColetivo1 = item(mmReajuste, "ContratoColetivo1", QStringLiteral("Cadastrar Comunicado"), acContratoColetivo);
    ComunicadosAntigos1 = item(mmReajuste, "ComunicadosAntigos1", QStringLiteral("Comunicados Antigos"), nullptr);
    connect(ComunicadosAntigos1, &QAction::triggered, this, [this] { Guarded([this] { ComunicadosAntigos1Click(); }); });
    Importao1 = item(mmReajuste, "Importao1", QStringLiteral("Importar &Dados"), acImportaReajuste);
    GravarReajuste1 = item(mmReajuste, "GravarReajuste1", QStringLiteral("&Relatório Conferência"), acImprimeReajuste);
    ValidaoReajuste1 = item(mmReajuste, "ValidaoReajuste1", QStringLiteral("&Validar Dados"), acValidaReajuste);
    mmGravarReajuste = item(mmReajuste, "mmGravarReajuste", QStringLiteral("&Gerar Arquivo XOG"), acGravaReajuste);
    // Created hidden, with the caption copied from acIncluiComunicado, which FormCreate also
    // hides.
    mmCargaComunicado = item(mmReajuste, "mmCargaComunicado", acIncluiComunicado->text(), acIncluiComunicado);
    mmCargaComunicado->setVisible(false);
    ransmitirarquivoXOG1 = item(mmReajuste, "ransmitirarquivoXOG1", QStringLiteral("Transmitir arquivo  XOG"), nullptr);
    ransmitirarquivoXOG1->setVisible(false);
    connect(ransmitirarquivoXOG1, &QAction::triggered, this, [this] { Guarded([this] { SpeedButton2Click(); }); });

    Ajuda1 = barra->addMenu(QStringLiteral("A&juda"));
    Ajuda1->setObjectName(QStringLiteral("Ajuda1"));
    Sobre1 = item(Ajuda1, "Sobre1", QStringLiteral("Sobre"), acSobre);
}

void TfrmPrincipal::CriaNavegacao()
{
    olbMain = new TNavOutlookBar(this);
    olbMain->setObjectName(QStringLiteral("olbMain"));
    olbMain->setFixedWidth(150);
    olbReajuste = new TNavOutlookGroup(olbMain);
    olbReajuste->setObjectName(QStringLiteral("olbReajuste"));
    olbReajuste->SetCaption(kProduto);
    olbReajuste->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    QStyle* estilo = style();
    auto botao = [this, estilo](const char* nome, const QString& titulo, const QString& dica, QStyle::StandardPixmap figura) {
        auto* b = new QToolButton(olbReajuste->Page());
        b->setObjectName(QString::fromLatin1(nome));
        b->setText(titulo);
        b->setToolTip(dica);
        b->setAutoRaise(true);
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setIcon(estilo->standardIcon(figura));
        b->setIconSize(QSize(32, 32));
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        olbReajuste->Page()->layout()->addWidget(b);
        return b;
    };
    sbtContrColetivo = botao("sbtContrColetivo", QStringLiteral("Cadastrar Comunicado"),
                             QStringLiteral("Entrada de dados de reajuste dos contratos/apólices dos planos coletivos"),
                             QStyle::SP_FileDialogDetailedView);
    // The contract button and sbtConsulta share sbtConsultaClick, which tells them apart by the
    // sender passed here. Any sender other than sbtConsulta opens communications in the current
    // layout.
    connect(sbtContrColetivo, &QToolButton::clicked, this, [this] { Guarded([this] { sbtConsultaClick(sbtContrColetivo); }); });
    sbtValidaReajuste = botao("sbtValidaReajuste", QStringLiteral("Validar Dados"), acValidaReajuste->text(),
                              QStyle::SP_DialogApplyButton);
    connect(sbtValidaReajuste, &QToolButton::clicked, acValidaReajuste, &QAction::trigger);
    SpeedButton4 = botao("SpeedButton4", QStringLiteral("Relatório Conferência"),
                         QStringLiteral("Imprime os dados de reajuste para conferência\nantes do envio à XOG"),
                         QStyle::SP_FileDialogContentsView);
    connect(SpeedButton4, &QToolButton::clicked, acImprimeReajuste, &QAction::trigger);
    sbtImportaComunicado = botao("sbtImportaComunicado", QStringLiteral("&Importar Dados"),
                                 QStringLiteral("Importa os dados de reajuste a partir de um\narquivo texto no layout\ndefinido pela XOG"),
                                 QStyle::SP_ArrowDown);
    connect(sbtImportaComunicado, &QToolButton::clicked, acImportaReajuste, &QAction::trigger);
    sbtGravaReajuste = botao("sbtGravaReajuste", QStringLiteral("Gerar Arquivo XOG"),
                             QStringLiteral("Extrai os dados de reajuste e gera o\narquivo para envio à XOG"),
                             QStyle::SP_DialogSaveButton);
    connect(sbtGravaReajuste, &QToolButton::clicked, acGravaReajuste, &QAction::trigger);
    sbtIncluiComunicado = botao("sbtIncluiComunicado", acIncluiComunicado->text(), QString(), QStyle::SP_FileIcon);
    connect(sbtIncluiComunicado, &QToolButton::clicked, acIncluiComunicado, &QAction::trigger);
    SpeedButton2 = botao("SpeedButton2", QStringLiteral("Transmitir Arquivo"),
                         QStringLiteral("Transmite o arquivo gerado para a XOG"), QStyle::SP_ArrowUp);
    // Hidden, and not in the binding list below, so action changes never show it.
    SpeedButton2->setVisible(false);
    connect(SpeedButton2, &QToolButton::clicked, this, [this] { Guarded([this] { SpeedButton2Click(); }); });
    sbtConsulta = botao("sbtConsulta", QStringLiteral("Comunicados Antigos"),
                        QStringLiteral("Consultar Comunicados Anteriores a versão  3.0.0 "), QStyle::SP_FileDialogBack);
    connect(sbtConsulta, &QToolButton::clicked, this, [this] { Guarded([this] { sbtConsultaClick(sbtConsulta); }); });
    static_cast<QBoxLayout*>(olbReajuste->Page()->layout())->addStretch(1);

    // A button bound to an action follows its visibility and state.
    const std::pair<QToolButton*, QAction*> ligados[] = {
        {sbtValidaReajuste, acValidaReajuste}, {SpeedButton4, acImprimeReajuste},
        {sbtImportaComunicado, acImportaReajuste}, {sbtGravaReajuste, acGravaReajuste},
        {sbtIncluiComunicado, acIncluiComunicado}};
    // The buttons follow an action only when it emits changed, so they keep their own defaults
    // until then. For example, FormCreate hides acIncluiComunicado, which emits changed and hides
    // sbtIncluiComunicado with it.
    for (const auto& [b, a] : ligados)
        connect(a, &QAction::changed, b, [b = b, a = a] {
            b->setVisible(a->isVisible());
            b->setEnabled(a->isEnabled());
        });
}

void TfrmPrincipal::CriaPaginas()
{
    pgcFrames = new QTabWidget(this);
    pgcFrames->setObjectName(QStringLiteral("pgcFrames"));
    // Document mode together with the tab bar that EscondeAbas hides leaves only the page content.
    // Sheets are switched only in code, through setCurrentWidget.
    pgcFrames->setDocumentMode(true);
    tbsInicial = Folha(pgcFrames, "tbsInicial");
    tbsContrColetivo = Folha(pgcFrames, "tbsContrColetivo");
    tbsValidaReajuste = Folha(pgcFrames, "tbsValidaReajuste");
    tbsContrColetivoSem = Folha(pgcFrames, "tbsContrColetivoSem");
    tbsValidaSemReajuste = Folha(pgcFrames, "tbsValidaSemReajuste");
    // tbsDesabilitada holds no frame. MostraPagina and SaiPaginaAtual treat it like the home sheet
    // and save nothing when leaving it.
    tbsDesabilitada = Folha(pgcFrames, "tbsDesabilitada");
    fraContrColetivo = Embute<TfraContratoColetivo>(tbsContrColetivo, "fraContrColetivo");
    fraValidaReaj = Embute<TfraValidaReajuste>(tbsValidaReajuste, "fraValidaReaj");
    fraContrColetivoSem = Embute<TfraContratoColetivoSem>(tbsContrColetivoSem, "fraContrColetivoSem");
    fraValidaSemReaj = Embute<TfraValidaSemReajustePeriodo>(tbsValidaSemReajuste, "fraValidaSemReaj");

    tbsInicial->setAutoFillBackground(true);
    QPalette branco = tbsInicial->palette();
    branco.setColor(QPalette::Window, Qt::white);
    branco.setColor(QPalette::WindowText, QColor(0, 0, 128));
    tbsInicial->setPalette(branco);
    auto* inicio = new QVBoxLayout(tbsInicial);
    inicio->addStretch(1);
    auto* figura = new QLabel(tbsInicial);
    // The product's picture, as the splash and about windows show it.
    figura->setPixmap(FiguraKVD());
    figura->setAlignment(Qt::AlignCenter);
    auto* titulo = new QLabel(QStringLiteral("K V D"), tbsInicial);
    QFont f = titulo->font();
    f.setPointSize(36);
    f.setBold(true);
    titulo->setFont(f);
    titulo->setAlignment(Qt::AlignCenter);
    auto* empresa = new QLabel(QStringLiteral("Quorbel"), tbsInicial);
    f.setPointSize(18);
    empresa->setFont(f);
    empresa->setAlignment(Qt::AlignCenter);
    inicio->addWidget(figura);
    inicio->addWidget(titulo);
    inicio->addWidget(empresa);
    // Stretch factors 1 and 2 put one third of the free space above the picture block and two
    // thirds below it.
    inicio->addStretch(2);
}

bool TfrmPrincipal::eventFilter(QObject* watched, QEvent* event)
{
    // Reacts to the release rather than the press, so the click on the edit completes first.
    if (event->type() == QEvent::MouseButtonRelease &&
        (watched == dbedtCodOper || watched == dbedtRazao || watched == DBEdit1)) {
        // Posted with a zero timer, so the modal selection window opens after the filter returns
        // instead of inside mouse handling.
        QTimer::singleShot(0, this, [this] { Guarded([this] { acSelOperadoraExecute(); }); });
    }
    // The event is never consumed here; it continues to the base filter and on to the edit.
    return TMainForm::eventFilter(watched, event);
}

void TfrmPrincipal::AtualizaCabecalho()
{
    // dmKWS can be null, for example once main has released the data module. Without an open,
    // non-empty operator table, all three fields are blanked and the stored code and CNPJ are
    // kept.
    TTable* oper = dmKWS ? dmKWS->tblOper : nullptr;
    const bool dados = oper && oper->Active() && !oper->IsEmpty();
    dbedtCodOper->setText(
        dados ? ComMascara(kMascaraCodigo, oper->FieldByName(QStringLiteral("NR_REGS_OPER")).AsString()) : QString());
    dbedtRazao->setText(dados ? oper->FieldByName(QStringLiteral("NM_RAZAO_SOCIAL")).AsString() : QString());
    DBEdit1->setText(
        dados ? ComMascara(kMascaraCNPJ, oper->FieldByName(QStringLiteral("CD_CNPJ_OPER")).AsString()) : QString());
    // The code and CNPJ the commands compare with follow the operator shown,
    // however it became current (registered at start-up, chosen, edited).
    if (dados) {
        operadora_ = oper->FieldByName(QStringLiteral("NR_REGS_OPER")).AsString();
        cnpj_ = oper->FieldByName(QStringLiteral("CD_CNPJ_OPER")).AsString();
    }
}

// ---- start-up ------------------------------------------------------------------

void TfrmPrincipal::FormCreate()
{
    setWindowTitle(QStringLiteral("KVD - Quorbel"));
    move(-2, -2);
    resize(1024, 720);
    QPalette dica = QToolTip::palette();
    dica.setColor(QPalette::ToolTipBase, QApplication::palette().color(QPalette::ToolTipBase));
    QToolTip::setPalette(dica);
    SetHintHidePause(15000);
    if (dmKWS) {
        // Any data or state change signalled by the operator table refreshes the header and the
        // stored code and CNPJ.
        connect(dmKWS->tblOper, &TDataSet::dataChanged, this, &TfrmPrincipal::AtualizaCabecalho);
        connect(dmKWS->tblOper, &TDataSet::stateChanged, this, &TfrmPrincipal::AtualizaCabecalho);
    }
    InicializaOutLookPanels();
    EscondeAbas();
    IncorporandoComunicado = QStringLiteral("N");
    acIncluiComunicado->setVisible(false);
    acImportaReajuste->setVisible(true);
}

void TfrmPrincipal::InicializaOutLookPanels()
{
    acIncluiComunicado->setVisible(false);
    olbMain->SetActiveGroup(olbReajuste);
}

void TfrmPrincipal::EscondeAbas()
{
    pgcFrames->tabBar()->hide();
    pgcFrames->setCurrentWidget(tbsInicial);
}

// Connects on each showing. ConectaBanco closes the splash afterwards and ends the program when
// the database version is invalid.
void TfrmPrincipal::FormShow()
{
    // Dates follow the pinned settings of the program; nothing to set here.
    ConectaBanco();
}

void TfrmPrincipal::SetProgresso(int posicao)
{
    // Once EncerraSplash has cleared splash_, progress reports are dropped.
    if (splash_)
        splash_->SetProgresso(posicao);
}

void TfrmPrincipal::EncerraSplash()
{
    if (!splash_)
        return;
    // splash_ is cleared after close() because the splash deletes itself when closed.
    splash_->SetProgresso(100);
    splash_->close();
    splash_ = nullptr;
}

TConexaoBanco& TfrmPrincipal::Conexao()
{
    // The data module a test or the program block made current is the one connected.
    if (!conexao_ || &conexao_->Modulo() != dmKWS) {
        // The connection object is rebuilt whenever dmKWS names a different module. The old
        // object, bound to the old module, is discarded together with its hooks. dmKWS must be
        // non-null here, since it is dereferenced.
        conexao_ = std::make_unique<TConexaoBanco>(*dmKWS, dirExe_);
        conexao_->Progresso = [this](int posicao) { SetProgresso(posicao); };
        conexao_->OperadoraAtual = [this](const QString& codigo, const QString& cnpj) {
            operadora_ = codigo;
            cnpj_ = cnpj;
        };
    }
    return *conexao_;
}

void TfrmPrincipal::ConectaBanco()
{
    {
        CursorOcupado cursor;
        // Keeps conectando_ true for the scope, also when an exception leaves it, so OnActivate
        // defers activations caused by the connection's own windows.
        struct Conectando {
            bool& flag;
            explicit Conectando(bool& f) : flag(f) { flag = true; }
            ~Conectando() { flag = false; }
        } conectando(conectando_);

        TConexaoBanco& conexao = Conexao();
        conexao.Conecta();
        // An invalid database version marks the start as aborted. FormActivate then returns at
        // once, and the window closes below.
        if (conexao.VersaoInvalida()) {
            abortado_ = true;
            InicioAbortado = true;
        }
        // The menus are updated inside the busy scope, whether or not the connection succeeded.
        AplicaEstadoMenus();
    }
    // The splash closes only after the cursor is restored and conectando_ is cleared.
    EncerraSplash();
    if (abortado_) {
        close();
        // The program ends here, also when the check ran at the first showing,
        // before the event loop (where closing the last window quits nothing).
        if (EncerraPrograma)
            EncerraPrograma(kSaidaVersaoInvalida);
        return;
    }
    // A deferred activation is replayed posted, as a return from the form's own window, so
    // FormActivate applies its rule against repeating a cancelled offer. While an activation is
    // already running, AtivaRepetindo's loop takes it up instead.
    if (ativacaoPendente_ && !ativando_) {
        ativacaoPendente_ = false;
        QTimer::singleShot(0, this, [this] { Guarded([this] { AtivaRepetindo(TActivationKind::ReturnFromOwnWindow); }); });
    }
}

void TfrmPrincipal::AplicaEstadoMenus()
{
    // Reads the connection without a null check, so dmKWS must exist.
    const bool conectado = dmKWS->adoconKWS->Connected();
    // The Reajuste menu needs a connection and at least one operator; operator selection needs
    // only the connection.
    mmReajuste->setEnabled(conectado && TemOperadoras());
    mmSelecionaOperadora->setEnabled(conectado);
    // The navigation bar follows a new connection at once, not at the next activation.
    olbMain->setEnabled(TemOperadoras());
    AtualizaCabecalho();
}

bool TfrmPrincipal::TemOperadoras() const
{
    // The checks short-circuit, so the operator table is not consulted while disconnected or
    // closed.
    return dmKWS->adoconKWS->Connected() && dmKWS->tblOper->Active() && !dmKWS->tblOper->IsEmpty();
}

// Both this and VerificaCamposItem delegate to the connection object, creating it first if it is
// missing or bound to another module.
bool TfrmPrincipal::CompactaBanco(const QString& fileName)
{
    return Conexao().CompactaBanco(fileName);
}

bool TfrmPrincipal::VerificaCamposItem()
{
    return Conexao().VerificaCamposItem();
}

void TfrmPrincipal::FormActivate()
{
    if (InicioAbortado)
        return;
    // The offers (base directory, first operator) are not made again on the
    // return from the very window the user has just cancelled, so that the menu
    // and "Sair" stay within reach; a return from another application or the
    // commands bring them back.
    const bool oferece = !(ActivationKind() == TActivationKind::ReturnFromOwnWindow && ofertaCancelada_);
    // Cleared on each pass and set again below only when this pass's offer is cancelled.
    ofertaCancelada_ = false;
    TConnection* con = dmKWS->adoconKWS;
    if (!con->Connected() && oferece) {
        // An empty hook counts as a cancel.
        const bool escolheu = SelecionaDiretorio && SelecionaDiretorio(this);
        if (escolheu)
            ConectaBanco();
        else
            ofertaCancelada_ = true;
        // ConectaBanco may have found an invalid version and closed the window.
        if (InicioAbortado)
            return;
    }
    // Without a connection the reasons cannot be read.
    if (con->Connected()) {
        TQuery* q = dmKWS->qryMotivoReajuste;
        q->Close();
        q->Open();
        q->First();
        // Fills at most NomesMotivoReajuste.size() names, in query order. If the query has fewer
        // rows, the remaining entries keep their earlier values.
        for (size_t i = 0; !q->Eof() && i < NomesMotivoReajuste.size(); ++i, q->Next())
            NomesMotivoReajuste[i] = q->FieldByName(QStringLiteral("NM_MOTIVO_REAJUSTE")).AsString();
        q->Close();
    }
    // A registration window that leaves the table empty counts as a cancelled offer, so the return
    // from that window does not reopen it.
    if (con->Connected() && !TemOperadoras() && !InicioAbortado && oferece && CadastraOperadora) {
        CadastraOperadora(this);
        if (!TemOperadoras())
            ofertaCancelada_ = true;
    }
    // Runs on every activation, so the bar and the menu follow operators added or removed in other
    // windows.
    const bool temOperadora = TemOperadoras();
    olbMain->setEnabled(temOperadora);
    mmReajuste->setEnabled(temOperadora);
}

// Through tipoPendente_, ActivationKind reports the given kind on the first pass (the base form's
// kind when none is given) and ReturnFromOwnWindow on later passes. For example, if an activation
// arrives while the first FormActivate shows the directory window, ativacaoPendente_ is set. A
// second pass then runs as a return, where a cancelled offer is not repeated. The loop stops once
// the window is hidden.
void TfrmPrincipal::AtivaRepetindo(std::optional<TActivationKind> tipo)
{
    struct Ativando {
        bool& flag;
        explicit Ativando(bool& f) : flag(f) { flag = true; }
        ~Ativando() { flag = false; }
    };
    tipoPendente_ = tipo;
    do {
        ativacaoPendente_ = false;
        // Recreated on each pass, so ativando_ is true during FormActivate, also when it throws,
        // and false between passes.
        Ativando ativando(ativando_);
        FormActivate();
        tipoPendente_ = TActivationKind::ReturnFromOwnWindow;
    } while (ativacaoPendente_ && isVisible());
    tipoPendente_.reset();
}

TActivationKind TfrmPrincipal::ActivationKind() const
{
    return tipoPendente_ ? *tipoPendente_ : TMainForm::ActivationKind();
}

void TfrmPrincipal::FormClose(TCloseAction& action)
{
    // Once shutdown has started, later close requests pass with the action unchanged, without
    // repeating the checks or the shutdown.
    if (fechando_)
        return;
    // An invalid typed row of the contract page keeps the window open.
    if (VersaoComunicado >= QStringLiteral("3.0.0") && pgcFrames->currentWidget() == tbsContrColetivo &&
        LinhasContratoOkParaFechar && !LinhasContratoOkParaFechar()) {
        // VersaoComunicado is compared as a string, so layouts such as "2.7.0" and "2.7.7" sort
        // below "3.0.0" and never take this check.
        action = caNone;
        return;
    }
    // The page is left (and saved) first: rows that could not be saved keep
    // the window open instead of being lost with it.
    try {
        // Leaving the page saves it through SaiPagina. EAbort is a silent refusal, while other
        // exceptions are reported; both keep the window open.
        MostraPagina(0);
    } catch (const EAbort&) {
        action = caNone;
        return;
    } catch (const std::exception& e) {
        HandleException(e);
        action = caNone;
        return;
    }
    fechando_ = true;
    Utilitarios::AlteraCursor(Utilitarios::crHourGlass);
    // Makes any activation during shutdown return at once from FormActivate.
    InicioAbortado = true;

    Conexao().GravaConfiguracaoAoFechar();

    // The waiting window sleeps pausaFinaliza_ before each of its eleven steps, 0 to 10, so a
    // pause of 100 ms takes about 1.1 s. It pumps only non-input events, and the database
    // connection closes only after it.
    TfrmFinaliza finaliza(this);
    finaliza.Executa(pausaFinaliza_);

    Utilitarios::AlteraCursor(Utilitarios::crDefault);
    dmKWS->adoconKWS->Close();
}

// ---- pages ---------------------------------------------------------------------

void TfrmPrincipal::SaiPagina(int codigo)
{
    // Saves the page being left, chosen by code; codes 0 and 12 save nothing.
    switch (codigo) {
    case 8:
        if (GravaPagina)
            GravaPagina(8);
        // Leaving the contract sheet in current mode raises an older VersaoComunicado to
        // VersaoSistema. While old communications ("S") are browsed, the old layout is kept.
        if (VersaoComunicado < QStringLiteral("3.0.0") && ComunicadosAntigos == QStringLiteral("N"))
            VersaoComunicado = VersaoSistema;
        break;
    case 10:
    case 11:
        if (GravaPagina)
            GravaPagina(codigo);
        break;
    default:
        break;
    }
}

void TfrmPrincipal::MostraPagina(int codigo)
{
    CursorOcupado cursor;
    // Paints at once, because the save and the load that follow run without the event loop.
    repaint();
    QWidget* atual = pgcFrames->currentWidget();
    // Nothing is saved when leaving the home or disabled sheet. Otherwise PaginaAtual, not the
    // visible sheet, decides what is saved.
    if (atual != tbsDesabilitada && atual != tbsInicial)
        SaiPagina(PaginaAtual);
    PaginaAtual = codigo;
    switch (codigo) {
    case 0:
        pgcFrames->setCurrentWidget(tbsInicial);
        break;
    case 8:
        pgcFrames->setCurrentWidget(tbsContrColetivo);
        if (CarregaPagina)
            CarregaPagina(8);
        break;
    case 10:
        // A cancelled date question leaves the sheet as it was.
        if (PreparaValidacao && !PreparaValidacao(this))
            break;
        pgcFrames->setCurrentWidget(tbsValidaReajuste);
        if (CarregaPagina)
            CarregaPagina(10);
        // ErrosGravacaoNaGrade is cleared only when validation was not reached through the menu;
        // acValidaReajusteExecute sets ValidacaoPeloMenu before coming here.
        if (!ValidacaoPeloMenu)
            ErrosGravacaoNaGrade = false;
        break;
    case 11:
        pgcFrames->setCurrentWidget(tbsContrColetivoSem);
        if (CarregaPagina)
            CarregaPagina(11);
        break;
    case 12:
        pgcFrames->setCurrentWidget(tbsValidaSemReajuste);
        if (CarregaPagina)
            CarregaPagina(12);
        break;
    default:
        break;
    }
}

bool TfrmPrincipal::LinhaPendenteOk(bool versionada)
{
    // Passes without asking for a versioned check of a pre-3.0.0 layout, on any sheet but the
    // contract sheet, or when no hook is set. For example, with "2.7.7", LinhaPendenteOk(true)
    // returns true while LinhaPendenteOk(false) still validates the row.
    if (versionada && VersaoComunicado < QStringLiteral("3.0.0"))
        return true;
    if (pgcFrames->currentWidget() != tbsContrColetivo || !ValidaLinhaContrato)
        return true;
    return ValidaLinhaContrato();
}

// ---- commands ------------------------------------------------------------------

void TfrmPrincipal::acSelOperadoraExecute()
{
    // The pending row is checked before the connection; while disconnected, the command does
    // nothing.
    if (!LinhaPendenteOk(false))
        return;
    if (!dmKWS->adoconKWS->Connected())
        return;
    TTable* oper = dmKWS->tblOper;
    if (!oper->Active())
        oper->Open();
    // With an empty table, only registration is offered. Otherwise the window goes home, which
    // leaves and saves the current page, lets the user choose, and offers registration if the
    // table has become empty.
    if (oper->IsEmpty()) {
        if (CadastraOperadora)
            CadastraOperadora(this);
        mmReajuste->setEnabled(dmKWS->adoconKWS->Connected() && TemOperadoras());
    } else {
        MostraPagina(0);
        if (SelecionaOperadora)
            SelecionaOperadora(this);
        if (!TemOperadoras() && CadastraOperadora)
            CadastraOperadora(this);
    }
    const bool existem = TemOperadoras();
    olbMain->setEnabled(existem);
    mmReajuste->setEnabled(existem);
    // The table's current row is taken as the selected operator.
    if (existem) {
        operadora_ = oper->FieldByName(QStringLiteral("NR_REGS_OPER")).AsString();
        cnpj_ = oper->FieldByName(QStringLiteral("CD_CNPJ_OPER")).AsString();
    }
    AtualizaCabecalho();
    // The home sheet is set directly, without SaiPagina.
    pgcFrames->setCurrentWidget(tbsInicial);
    PaginaAtual = 0;
    Utilitarios::AlteraCursor(Utilitarios::crDefault);
}

void TfrmPrincipal::acContratoColetivoExecute()
{
    if (!LinhaPendenteOk(false))
        return;
    OrdemReajustes = 1;
    ComunicadosAntigos = QStringLiteral("N");
    MostraPagina(8);
}

void TfrmPrincipal::sbtConsultaClick(QObject* sender)
{
    if (sender == sbtConsulta) {
        // The pending row is checked with the layout it was typed in, and the
        // layout changes only after the page has been left and saved.
        if (!LinhaPendenteOk(true))
            return;
        // Checked only after the pending row passes. With no old communications for the operator,
        // a warning is shown and the current page stays as it is.
        if (!dmKWS->ExistemComunicadosAntigos(operadora_)) {
            MessageDlg(QStringLiteral("Não existem existem comunicados transmitidos através de versões anteriores."),
                       mtWarning, {mbOK});
            return;
        }
        SaiPaginaAtual();
        // This button sets layout "2.7.7", while the ComunicadosAntigos1 menu item sets "2.7.0".
        // Both mark ComunicadosAntigos as "S", so leaving the contract sheet keeps the old layout.
        VersaoComunicado = QStringLiteral("2.7.7");
        ComunicadosAntigos = QStringLiteral("S");
    } else {
        ComunicadosAntigos = QStringLiteral("N");
        if (!LinhaPendenteOk(true))
            return;
    }
    OrdemReajustes = 1;
    MostraPagina(8);
}

void TfrmPrincipal::ComunicadosAntigos1Click()
{
    if (!LinhaPendenteOk(true))
        return;
    SaiPaginaAtual();
    VersaoComunicado = QStringLiteral("2.7.0");
    ComunicadosAntigos = QStringLiteral("S");
    OrdemReajustes = 1;
    MostraPagina(8);
}

void TfrmPrincipal::SaiPaginaAtual()
{
    // Leaves the page with the settings it was shown with; the next MostraPagina
    // then finds the home sheet and saves nothing twice.
    QWidget* atual = pgcFrames->currentWidget();
    if (atual != tbsDesabilitada && atual != tbsInicial) {
        SaiPagina(PaginaAtual);
        pgcFrames->setCurrentWidget(tbsInicial);
        PaginaAtual = 0;
    }
}

void TfrmPrincipal::acValidaReajusteExecute()
{
    if (!LinhaPendenteOk(true))
        return;
    OrdemReajustes = 0;
    ValidacaoPeloMenu = true;
    ComunicadosAntigos = QStringLiteral("N");
    // Going home first leaves and saves the current page, so the validation page is entered from
    // home and loaded afresh.
    MostraPagina(0);
    MostraPagina(10);
}

void TfrmPrincipal::ExecutaGravacao()
{
    if (JanelaGravacao)
        JanelaGravacao(this);
    // When the recording leaves ErrosNaGravacao set, validation is reopened through home so its
    // page reloads.
    if (ErrosNaGravacao) {
        MostraPagina(0);
        MostraPagina(10);
    }
}

void TfrmPrincipal::acGravaReajusteExecute()
{
    ErrosNaGravacao = false;
    // Only layouts 3.0.0 and later check the pending row before recording.
    if (VersaoComunicado >= QStringLiteral("3.0.0") && !LinhaPendenteOk(false))
        return;
    MostraPagina(0);
    ExecutaGravacao();
}

void TfrmPrincipal::acImprimeReajusteExecute()
{
    if (!LinhaPendenteOk(true))
        return;
    MostraPagina(0);
    if (JanelaImpressao)
        JanelaImpressao(this);
}

void TfrmPrincipal::acImportaReajusteExecute()
{
    if (!LinhaPendenteOk(true))
        return;
    MostraPagina(0);
    if (JanelaImportacao)
        JanelaImportacao(this);
    // An import may have created the first operator, so the operator command and the navigation
    // group are enabled.
    if (TemOperadoras()) {
        acSelOperadora->setEnabled(true);
        olbReajuste->setEnabled(true);
    }
}

void TfrmPrincipal::acIncluiComunicadoExecute()
{
    // Has no effect outside the contract sheet or without the hook.
    if (pgcFrames->currentWidget() == tbsContrColetivo && ValidaLinhaContrato)
        ValidaLinhaContrato();
}

void TfrmPrincipal::acSelDirExecute()
{
    if (!LinhaPendenteOk(false))
        return;
    MostraPagina(0);
    // Reconnects only when the directory window closes with mrOk.
    if (SelecionaDiretorio && SelecionaDiretorio(this))
        ConectaBanco();
}

void TfrmPrincipal::acComunicadoSemExecute()
{
    // The commands without adjustment skip the pending-row check that the adjustment commands
    // make.
    MostraPagina(11);
}

void TfrmPrincipal::acValidaSemReajusteExecute()
{
    MostraPagina(0);
    MostraPagina(12);
}

void TfrmPrincipal::acImprimeSemReajusteExecute()
{
    MostraPagina(0);
    if (JanelaImpressaoSem)
        JanelaImpressaoSem(this);
}

void TfrmPrincipal::acImportaSemReajusteExecute()
{
    MostraPagina(0);
    if (JanelaImportacaoSem)
        JanelaImportacaoSem(this);
    if (TemOperadoras()) {
        acSelOperadora->setEnabled(true);
        olbReajuste->setEnabled(true);
    }
}

void TfrmPrincipal::acGravarSemReajusteExecute()
{
    MostraPagina(0);
    if (JanelaGravacaoSem)
        JanelaGravacaoSem(this);
}

void TfrmPrincipal::acSobreExecute()
{
    TfrmSobre sobre(this);
    sobre.exec();
    ReturnActivation(this);
}

void TfrmPrincipal::Sair1Click()
{
    // close() runs FormClose, which can refuse the close and keep the window open.
    close();
}

void TfrmPrincipal::SpeedButton2Click()
{
    MostraPagina(0);
    // Recording runs only after the notice is confirmed, with the error flag cleared first.
    const bool confirmou = AvisoTransmissao && AvisoTransmissao(this);
    if (confirmou) {
        ErrosNaGravacao = false;
        ExecutaGravacao();
    }
}
