#include "app/ConexaoBanco.h"

#include "app/BancoVazio.h"
#include "app/udmKWS.h"
#include "platform/db/Connection.h"
#include "platform/db/Table.h"
#include "platform/db/Transaction.h"
#include "platform/rtl/Exceptions.h"
#include "platform/sys/IniFile.h"
#include "platform/sys/LockFile.h"
#include "platform/ui/Dialogs.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <memory>

namespace {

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

// A path as the user would write it: the separator added before "KVD.MDB"
// stays in the path itself, not in what a message shows.
QString CaminhoExibido(QString caminho)
{
    while (caminho.contains(QStringLiteral("//")))
        caminho.replace(QStringLiteral("//"), QStringLiteral("/"));
    return caminho;
}

// A "KVD.INI" that cannot be read as text is never written over (it may hold the
// base directory the user meant): it is kept aside under another name, the
// user is told, and the run goes on as without one, starting a new file.
void GuardaIniIlegivel(const QString& arquivoIni)
{
    // A file this user may not open is not damaged: it is another account's,
    // or one its owner keeps to himself. It stays as it is; the run goes on
    // with the defaults and its writes fail without a word.
    if (QFile f(arquivoIni); QFileInfo(arquivoIni).isFile() && !f.open(QIODevice::ReadOnly))
        return;
    const QString motivo = TIniFile(arquivoIni).ReadError();
    if (motivo.isEmpty())
        return;
    QString guardado;
    for (int n = 1; n <= 99 && guardado.isEmpty(); ++n) {
        const QString nome = arquivoIni + QStringLiteral(".ilegivel") + (n > 1 ? QString::number(n) : QString());
        if (!QFile::exists(nome) && QFile::rename(arquivoIni, nome))
            guardado = nome;
    }
    QString texto = motivo;
    if (!guardado.isEmpty())
        texto += QStringLiteral("\rEle foi guardado sem alterações como \"%1\" e um novo arquivo de configuração "
                                "será criado.")
                     .arg(guardado);
    else
        texto += QStringLiteral("\rEle não será alterado.");
    texto += QStringLiteral("\rSerá usado o banco de dados do diretório do programa; para usar outro, escolha-o em "
                            "\"Selecionar Diretório de Rede\".");
    MessageDlg(texto, mtWarning, {mbOK});
}

// Who holds the database, as far as the lock and the system tell: the
// account (when it is another one), the computer, the process, and since when.
QString QuemUsa(const TLockHolder& h)
{
    QStringList partes;
    if (!h.user.isEmpty())
        partes << QStringLiteral("usuário \"%1\"").arg(h.user);
    if (!h.host.isEmpty())
        partes << QStringLiteral("computador \"%1\"").arg(h.host);
    if (h.pid > 0)
        partes << QStringLiteral("processo %1").arg(h.pid);
    const QString desde = QStringLiteral("desde %1").arg(h.since.toString(QStringLiteral("dd/MM/yyyy hh:mm")));
    if (partes.isEmpty())
        return u' ' + desde;
    return QStringLiteral(": ") + partes.join(QStringLiteral(", ")) + QStringLiteral(", ") + desde;
}

// What to do about another program: its own user closes it.
QString PecaQueFeche(const TLockHolder& h)
{
    if (h.user.isEmpty())
        return QStringLiteral("O KVD é usado por um usuário de cada vez: feche o outro programa e tente novamente.");
    return QStringLiteral("O KVD é usado por um usuário de cada vez: peça ao usuário \"%1\" que feche o programa e "
                          "tente novamente.")
        .arg(h.user);
}

// Takes the lock that keeps a second program off the database. False, after
// the user has been told who holds it, when the database is in use; true
// without a lock when none can be written there (a missing or read-only
// directory: the connection then says why the file cannot be used).
bool ReservaBanco(const QString& arquivo, std::unique_ptr<TLockFile>& bloqueio)
{
    bloqueio = std::make_unique<TLockFile>(TLockFile::For(arquivo), arquivo);
    TLockFile::TResult r = bloqueio->TryLock();
    const QString banco = CaminhoExibido(arquivo);
    if (r == TLockFile::TResult::HeldElsewhere) {
        // The processes of another computer cannot be seen from here: only its
        // user knows whether that program is still open.
        const TLockHolder& h = bloqueio->Holder();
        const QString pergunta =
            QStringLiteral("O banco de dados \"%1\" está reservado pelo KVD do computador \"%2\" (processo %3) "
                           "desde %4.\r\rSe o KVD não estiver mais aberto naquele computador (ele pode ter sido "
                           "desligado sem fechar o programa), a reserva pode ser retirada; se estiver, os dados "
                           "gravados por um dos dois programas se perderão.\r\rRetirar a reserva do computador "
                           "\"%2\" e usar o banco de dados neste computador?")
                .arg(banco, h.host)
                .arg(h.pid)
                .arg(h.since.toString(QStringLiteral("dd/MM/yyyy hh:mm")));
        if (MessageBox(pergunta, QStringLiteral("Banco de dados em uso"),
                       MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES) {
            bloqueio.reset();
            return false;
        }
        r = bloqueio->TakeOver();
    }
    const QString reserva = CaminhoExibido(bloqueio->FileName());
    const TLockHolder h = bloqueio->Holder();
    switch (r) {
    case TLockFile::TResult::Locked:
        return true;
    case TLockFile::TResult::Failed:
        // The file's own lock, when taken, still keeps the others off it.
        if (!bloqueio->HoldsGuarded())
            bloqueio.reset();
        return true;
    case TLockFile::TResult::Unremovable: {
        // It names no program that could still be using the database, yet it
        // keeps every one out until someone removes it.
        const QString quem = h.user.isEmpty()
                                 ? QStringLiteral("Apague \"%1\" e tente novamente.").arg(reserva)
                                 : QStringLiteral("Peça ao usuário \"%1\" ou ao administrador da rede que apague "
                                                  "\"%2\" e tente novamente.")
                                       .arg(h.user, reserva);
        MessageDlg(QStringLiteral("O banco de dados \"%1\" não pode ser usado: a reserva \"%2\" não indica nenhum KVD "
                                  "aberto, mas não pôde ser retirada.\r")
                           .arg(banco, reserva) +
                       quem,
                   mtError, {mbOK});
        bloqueio.reset();
        return false;
    }
    case TLockFile::TResult::Unverifiable: {
        // Another account's lock, which this user cannot read, on a disk
        // where this computer cannot see whether its program still runs:
        // only that account can tell, and remove it.
        const QString desde = h.since.toString(QStringLiteral("dd/MM/yyyy hh:mm"));
        QString texto;
        if (h.user.isEmpty())
            texto = QStringLiteral("O banco de dados \"%1\" está reservado por um KVD desde %2; a reserva \"%3\" não "
                                   "pode ser lida por este usuário, e este computador não pode verificar se aquele "
                                   "KVD ainda está aberto.\rFeche o outro KVD e tente novamente. Se nenhum estiver "
                                   "aberto, peça ao administrador da rede que apague \"%3\".")
                        .arg(banco, desde, reserva);
        else
            texto = QStringLiteral("O banco de dados \"%1\" está reservado pelo KVD do usuário \"%2\" desde %3; a "
                                   "reserva \"%4\" não pode ser lida por este usuário, e este computador não pode "
                                   "verificar se aquele KVD ainda está aberto.\rO KVD é usado por um usuário de cada "
                                   "vez: peça ao usuário \"%2\" que feche o programa e tente novamente. Se ele já "
                                   "estiver fechado, peça ao usuário \"%2\" ou ao administrador da rede que apague "
                                   "\"%4\".")
                        .arg(banco, h.user, desde, reserva);
        MessageDlg(texto, mtError, {mbOK});
        bloqueio.reset();
        return false;
    }
    case TLockFile::TResult::InUse:
        // The system's lock on the database file itself is another copy's,
        // by whatever name it reached the file; its lock file, if found
        // beside this name and still credible, says whose.
        if (h.user.isEmpty() && h.host.isEmpty() && h.pid <= 0) {
            MessageDlg(QStringLiteral("O banco de dados \"%1\" está em uso por outra cópia do KVD.\r").arg(banco) +
                           PecaQueFeche(h),
                       mtError, {mbOK});
            bloqueio.reset();
            return false;
        }
        [[fallthrough]];
    default:
        // Held by a running program: named by its lock, or, when the lock
        // no longer names it (emptied by hand, or unreadable to this
        // account), shown by the system's lock on the file.
        MessageDlg(QStringLiteral("O banco de dados \"%1\" está em uso por outro KVD%2.\r").arg(banco, QuemUsa(h)) +
                       PecaQueFeche(h),
                   mtError, {mbOK});
        bloqueio.reset();
        return false;
    }
}

// The connection's lock of the same database, when it already holds it: a new
// connection to the file it is connected to, by any of its names, keeps it.
std::unique_ptr<TLockFile> BloqueioAtual(TConnection& con, const QString& arquivo)
{
    TLockFile* atual = con.Lock();
    if (!atual)
        return nullptr;
    if (atual->Guards(arquivo))
        return con.TakeLock();
    const QString meu = QFileInfo(atual->FileName()).canonicalFilePath();
    if (meu.isEmpty() || meu != QFileInfo(TLockFile::For(arquivo)).canonicalFilePath())
        return nullptr;
    return con.TakeLock();
}

}  // namespace

QString TConexaoBanco::VersaoPrograma()
{
    return QStringLiteral("3.1.5");
}

TConexaoBanco::TConexaoBanco(TdmKWS& dm, const QString& diretorioExecutavel)
    : dm_(dm), dirExe_(diretorioExecutavel)
{
}

void TConexaoBanco::Conecta()
{
    versaoInvalida_ = false;
    GuardaIniIlegivel(dirExe_ + QStringLiteral("KVD.INI"));
    TIniFile ini(dirExe_ + QStringLiteral("KVD.INI"));
    QString diretorio;
    if (ini.ValueExists(kSecao, kChaveDiretorio)) {
        diretorio = ini.ReadString(kSecao, kChaveDiretorio, dirExe_);
    } else {
        GravaIni(ini, kChaveDiretorio, dirExe_);
        diretorio = dirExe_;
    }
    const QString arquivo = diretorio + QStringLiteral("/KVD.MDB");

    // No second program may touch the file, not even to compact it.
    TConnection* con = dm_.adoconKWS;
    std::unique_ptr<TLockFile> bloqueio = BloqueioAtual(*con, arquivo);
    const bool reservado = bloqueio || ReservaBanco(arquivo, bloqueio);
    recusadoPorOutraCopia_ = !reservado;
    if (reservado)
        CompactaBanco(arquivo);

    QString lembrada;
    if (ini.ValueExists(kSecao, kChaveOperadora))
        lembrada = ini.ReadString(kSecao, kChaveOperadora, QString());
    else
        GravaIni(ini, kChaveOperadora, QString());

    con->Close();
    con->SetDatabaseName(arquivo);
    con->SetPassword(SenhaBanco());
    try {
        if (!reservado)
            throw EDatabaseError(QStringLiteral("O banco de dados está em uso por outro programa."));
        con->Open();
        con->SetLock(std::move(bloqueio));
    } catch (const Exception&) {
        MessageDlg(QStringLiteral("Não foi possível estabelecer conexão com \rcom o banco de dados"), mtError, {mbOK});
    }
    if (!con->Connected())
        return;

    TTable* oper = dm_.tblOper;
    oper->Close();
    oper->Open();
    if (!lembrada.isEmpty())
        oper->Locate(QStringLiteral("NR_REGS_OPER"), lembrada);
    if (OperadoraAtual)
        OperadoraAtual(oper->FieldByName(QStringLiteral("NR_REGS_OPER")).AsString(),
                       oper->FieldByName(QStringLiteral("CD_CNPJ_OPER")).AsString());

    dm_.AtualizaEstruturaBanco();
    VerificaVersao();
}

void TConexaoBanco::VerificaVersao()
{
    const QString versao = VersaoPrograma();
    try {
        TTransaction transacao(*dm_.adoconKWS);
        TTable* sis = dm_.tb_TaSistemas;
        sis->Close();
        sis->Open();
        VersaoSistema = sis->FieldByName(QStringLiteral("DE_VERSAO_BANCO")).AsString();
        VersaoComunicado = VersaoSistema;
        if (VersaoSistema == versao && VerificaCamposItem()) {
            sis->Edit();
            sis->FieldByName(QStringLiteral("DE_VERSAO_SISTEMA")).SetAsString(versao);
            sis->Post();
            sis->Close();
        } else {
            MessageBox(QStringLiteral("Versão do banco de dados inválida : ") + VersaoSistema +
                           QStringLiteral("\r\rUtilize o Instalador do KVD com a opção de Atualização para que"
                                          "\ro banco de dados seja atualizado para a versao: ") +
                           versao + QStringLiteral("."),
                       QStringLiteral("Erro de versão do Banco de Dados"), MB_ICONERROR | MB_OK);
            versaoInvalida_ = true;
        }
        transacao.Commit();
    } catch (const std::exception&) {
        // The check goes on silently; the transaction went with the guard.
        dm_.tb_TaSistemas->Close();
    }
}

bool TConexaoBanco::CompactaBanco(const QString& fileName)
{
    auto progresso = [this](int posicao) {
        if (Progresso)
            Progresso(posicao);
    };
    bool ok = true;
    progresso(0);
    progresso(20);
    try {
        // The connection's own patience with another program's lock.
        TConnection::CompactDatabase(fileName, SenhaBanco(), dm_.adoconKWS->BusyTimeout());
        progresso(40);
        progresso(60);
    } catch (const Exception& e) {
        progresso(70);
        const auto* banco = dynamic_cast<const EDatabaseError*>(&e);
        MessageDlg(QStringLiteral("Erro: ") + (banco ? TConnection::FailureText(*banco, fileName) : e.Message()),
                   mtInformation, {mbOK});
        ok = false;
    }
    progresso(70);
    return ok;
}

bool TConexaoBanco::VerificaCamposItem()
{
    static const char* const campos[] = {"VL_FRANQUIA_ITEM_ANTES", "PC_FRANQUIA_ITEM_ANTES", "VL_FRANQUIA_ITEM_APOS",
                                         "PC_FRANQUIA_ITEM_APOS"};
    // The table's declared columns, without reading a single row: with every
    // imported contract holding its items, opening the table would load them
    // all into memory for the whole run.
    const QStringList colunas = dm_.adoconKWS->TableColumns(QStringLiteral("TB_ITEM_DESP_REAJUSTE"));
    int achados = 0;
    for (const QString& coluna : colunas)
        for (const char* campo : campos)
            if (coluna == QLatin1String(campo))
                ++achados;
    return achados >= 4;
}

void TConexaoBanco::GravaConfiguracaoAoFechar()
{
    TIniFile ini(dirExe_ + QStringLiteral("KVD.INI"));
    if (!ini.ValueExists(kSecao, kChaveDiretorio))
        GravaIni(ini, kChaveDiretorio, dirExe_);
    const QString lembrar =
        dm_.tblOper->Active() ? dm_.tblOper->FieldByName(QStringLiteral("NR_REGS_OPER")).AsString() : QString();
    // A copy kept out by another one never chose an operator: the operator
    // that the other copy remembers in the same file stays.
    if (!recusadoPorOutraCopia_)
        GravaIni(ini, kChaveOperadora, lembrar);
}
