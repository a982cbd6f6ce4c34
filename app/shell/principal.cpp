#include "app/shell/principal.h"

#include "app/BancoVazio.h"
#include "app/SelDiretorio.h"
#include "app/Utilitarios.h"
#include "app/shell/Finaliza.h"
#include "app/shell/Splash.h"
#include "app/udmKWS.h"
#include "platform/rtl/Exceptions.h"
#include "platform/sys/Files.h"
#include "platform/sys/IniFile.h"
#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QMenuBar>
#include <QPalette>
#include <QTimer>
#include <QToolTip>

namespace {

const QString kVersaoPrograma = QStringLiteral("3.1.5");
const QString kSecao = QStringLiteral("Defaults");
const QString kChaveDiretorio = QStringLiteral("DiretorioBase");
const QString kChaveOperadora = QStringLiteral("Operadora");

// A failed write of "KVD.INI" (read-only directory or file) costs only the
// remembered value; the run goes on without a message of ours.
void GravaIni(TIniFile& ini, const QString& chave, const QString& valor)
{
    try {
        ini.WriteString(kSecao, chave, valor);
    } catch (const Exception&) {
    }
}

// Restores the normal cursor however the routine ends.
struct CursorOcupado {
    CursorOcupado() { Utilitarios::AlteraCursor(Utilitarios::crHourGlass); }
    ~CursorOcupado() { Utilitarios::AlteraCursor(Utilitarios::crDefault); }
};

}  // namespace

TfrmPrincipal::TfrmPrincipal(QWidget* parent) : TMainForm(parent), dirExe_(ExeDir())
{
    setObjectName(QStringLiteral("frmPrincipal"));
    mmReajuste = menuBar()->addMenu(QStringLiteral("&Reajuste"));
    mmReajuste->setObjectName(QStringLiteral("mmReajuste"));
    QMenu* operadora = menuBar()->addMenu(QStringLiteral("&Operadora"));
    operadora->setObjectName(QStringLiteral("mmOperadora"));
    mmSelecionaOperadora = operadora->addAction(QStringLiteral("&Seleciona Operadora"));
    mmSelecionaOperadora->setObjectName(QStringLiteral("mmSelecionaOperadora"));

    auto* inicio = new QWidget(this);
    inicio->setObjectName(QStringLiteral("tbsInicio"));
    inicio->setAutoFillBackground(true);
    QPalette branco = inicio->palette();
    branco.setColor(QPalette::Window, Qt::white);
    inicio->setPalette(branco);
    setCentralWidget(inicio);

    SelecionaDiretorio = [this](QWidget* pai) {
        TfrmSelDiretorio janela(pai, dirExe_ + QStringLiteral("KVD.INI"), dirExe_);
        return janela.ShowModal() == mrOk;
    };
    OnCreate = [this] { FormCreate(); };
    OnShow = [this] { FormShow(); };
    OnActivate = [this] {
        // An activation while the first connection runs (its boxes pump events)
        // is taken up when the connection ends.
        if (conectando_)
            ativacaoPendente_ = true;
        else
            FormActivate();
    };
    OnClose = [this](TCloseAction& action) { FormClose(action); };
    DoCreate();
}

TfrmPrincipal::~TfrmPrincipal()
{
    if (frmPrincipal == this)
        frmPrincipal = nullptr;
}

void TfrmPrincipal::SetSplash(TfrmSplash* splash) { splash_ = splash; }

void TfrmPrincipal::SetDiretorioExecutavel(const QString& dir)
{
    dirExe_ = IncludeTrailingPathDelimiter(dir);
}

void TfrmPrincipal::FormCreate()
{
    setWindowTitle(QStringLiteral("KVD - Quorbel"));
    move(-2, -2);
    resize(1024, 720);
    QPalette dica = QToolTip::palette();
    dica.setColor(QPalette::ToolTipBase, QApplication::palette().color(QPalette::ToolTipBase));
    QToolTip::setPalette(dica);
    IncorporandoComunicado = QStringLiteral("N");
}

void TfrmPrincipal::FormShow()
{
    // Dates follow the pinned settings of the program; nothing to set here.
    ConectaBanco();
}

void TfrmPrincipal::SetProgresso(int posicao)
{
    if (splash_)
        splash_->SetProgresso(posicao);
}

void TfrmPrincipal::EncerraSplash()
{
    if (!splash_)
        return;
    splash_->SetProgresso(100);
    splash_->close();
    splash_ = nullptr;
}

void TfrmPrincipal::ConectaBanco()
{
    {
        CursorOcupado cursor;
        struct Conectando {
            bool& flag;
            explicit Conectando(bool& f) : flag(f) { flag = true; }
            ~Conectando() { flag = false; }
        } conectando(conectando_);

        TIniFile ini(dirExe_ + QStringLiteral("KVD.INI"));
        QString diretorio;
        if (ini.ValueExists(kSecao, kChaveDiretorio)) {
            diretorio = ini.ReadString(kSecao, kChaveDiretorio, dirExe_);
        } else {
            GravaIni(ini, kChaveDiretorio, dirExe_);
            diretorio = dirExe_;
        }
        const QString arquivo = diretorio + QStringLiteral("/KVD.MDB");

        CompactaBanco(arquivo);

        QString lembrada;
        if (ini.ValueExists(kSecao, kChaveOperadora))
            lembrada = ini.ReadString(kSecao, kChaveOperadora, QString());
        else
            GravaIni(ini, kChaveOperadora, QString());

        TConnection* con = dmKWS->adoconKWS;
        con->Close();
        con->SetDatabaseName(arquivo);
        con->SetPassword(SenhaBanco());
        try {
            con->Open();
        } catch (const Exception&) {
            MessageDlg(QStringLiteral("Não foi possível estabelecer conexão com \rcom o banco de dados"), mtError,
                       {mbOK});
        }

        if (con->Connected()) {
            TTable* oper = dmKWS->tblOper;
            oper->Close();
            oper->Open();
            if (!lembrada.isEmpty())
                oper->Locate(QStringLiteral("NR_REGS_OPER"), lembrada);
            operadora_ = oper->FieldByName(QStringLiteral("NR_REGS_OPER")).AsString();
            cnpj_ = oper->FieldByName(QStringLiteral("CD_CNPJ_OPER")).AsString();

            dmKWS->AtualizaEstruturaBanco();

            try {
                con->BeginTrans();
                TTable* sis = dmKWS->tb_TaSistemas;
                sis->Close();
                sis->Open();
                VersaoSistema = sis->FieldByName(QStringLiteral("DE_VERSAO_BANCO")).AsString();
                VersaoComunicado = VersaoSistema;
                if (VersaoSistema == kVersaoPrograma && VerificaCamposItem()) {
                    sis->Edit();
                    sis->FieldByName(QStringLiteral("DE_VERSAO_SISTEMA")).SetAsString(kVersaoPrograma);
                    sis->Post();
                    sis->Close();
                } else {
                    MessageBox(QStringLiteral("Versão do banco de dados inválida : ") + VersaoSistema +
                                   QStringLiteral("\r\rUtilize o Instalador do KVD com a opção de Atualização para que"
                                                  "\ro banco de dados seja atualizado para a versao: ") +
                                   kVersaoPrograma + QStringLiteral("."),
                               QStringLiteral("Erro de versão do Banco de Dados"), MB_ICONERROR | MB_OK);
                    abortado_ = true;
                    InicioAbortado = true;
                }
                con->CommitTrans();
            } catch (const std::exception&) {
                // The check goes on silently, but never with a transaction left open.
                while (con->InTransaction())
                    con->RollbackTrans();
                dmKWS->tb_TaSistemas->Close();
            }
        }
        AplicaEstadoMenus();
    }
    EncerraSplash();
    if (abortado_) {
        close();
        return;
    }
    if (ativacaoPendente_) {
        ativacaoPendente_ = false;
        QTimer::singleShot(0, this, [this] { FormActivate(); });
    }
}

void TfrmPrincipal::AplicaEstadoMenus()
{
    const bool conectado = dmKWS->adoconKWS->Connected();
    mmReajuste->setEnabled(conectado && dmKWS->tblOper->Active() && !dmKWS->tblOper->IsEmpty());
    mmSelecionaOperadora->setEnabled(conectado);
}

bool TfrmPrincipal::CompactaBanco(const QString& fileName)
{
    bool ok = true;
    SetProgresso(0);
    SetProgresso(20);
    try {
        TConnection::CompactDatabase(fileName, SenhaBanco());
        SetProgresso(40);
        SetProgresso(60);
    } catch (const Exception& e) {
        SetProgresso(70);
        MessageDlg(QStringLiteral("Erro: ") + e.Message(), mtInformation, {mbOK});
        ok = false;
    }
    SetProgresso(70);
    return ok;
}

bool TfrmPrincipal::VerificaCamposItem()
{
    static const char* const campos[] = {"VL_FRANQUIA_ITEM_ANTES", "PC_FRANQUIA_ITEM_ANTES", "VL_FRANQUIA_ITEM_APOS",
                                         "PC_FRANQUIA_ITEM_APOS"};
    TQuery* q = dmKWS->QryCamposNovos;
    q->Close();
    q->Open();
    int achados = 0;
    for (int i = 0; i < q->FieldCount(); ++i)
        for (const char* campo : campos)
            if (q->Fields(i).FieldName() == QLatin1String(campo))
                ++achados;
    q->Close();
    return achados >= 4;
}

void TfrmPrincipal::FormActivate()
{
    if (InicioAbortado)
        return;
    TConnection* con = dmKWS->adoconKWS;
    if (!con->Connected()) {
        const bool escolheu = SelecionaDiretorio && SelecionaDiretorio(this);
        if (escolheu)
            ConectaBanco();
        if (InicioAbortado)
            return;
    }
    // Without a connection the reasons cannot be read.
    if (con->Connected()) {
        TQuery* q = dmKWS->qryMotivoReajuste;
        q->Close();
        q->Open();
        q->First();
        for (size_t i = 0; !q->Eof() && i < NomesMotivoReajuste.size(); ++i, q->Next())
            NomesMotivoReajuste[i] = q->FieldByName(QStringLiteral("NM_MOTIVO_REAJUSTE")).AsString();
        q->Close();
    }
    const bool semOperadora = !dmKWS->tblOper->Active() || dmKWS->tblOper->IsEmpty();
    if (con->Connected() && semOperadora && !InicioAbortado && CadastraOperadora)
        CadastraOperadora(this);
    const bool temOperadora = dmKWS->tblOper->Active() && !dmKWS->tblOper->IsEmpty();
    mmReajuste->setEnabled(temOperadora);
}

void TfrmPrincipal::FormClose(TCloseAction& action)
{
    Q_UNUSED(action);
    if (fechando_)
        return;
    fechando_ = true;
    Utilitarios::AlteraCursor(Utilitarios::crHourGlass);
    InicioAbortado = true;

    TIniFile ini(dirExe_ + QStringLiteral("KVD.INI"));
    if (!ini.ValueExists(kSecao, kChaveDiretorio))
        GravaIni(ini, kChaveDiretorio, dirExe_);
    const QString lembrar = dmKWS->tblOper->Active()
                                ? dmKWS->tblOper->FieldByName(QStringLiteral("NR_REGS_OPER")).AsString()
                                : QString();
    GravaIni(ini, kChaveOperadora, lembrar);

    TfrmFinaliza finaliza(this);
    finaliza.Executa(pausaFinaliza_);

    Utilitarios::AlteraCursor(Utilitarios::crDefault);
    dmKWS->adoconKWS->Close();
}
