/*
 * Runs the agency's transmitter on an enciphered parameter file and loads the protocol file it
 * leaves behind. Executa first checks the operator code and the data file and clears stale
 * parameter files. It then writes the parameter file into an owner-only folder with an exclusive
 * create and a shared lock kept in fdParametros_, and waits for the transmitter while pumping
 * events, with the window disabled and close requests refused. The ArquivoTemporario guard removes
 * the file and drops the lock however the run ends. Carrega reads the protocol into a Campos and
 * checks it before copying anything into the members; a refused file is renamed aside and reported
 * by an exception.
 */
#include "submission/uJQT.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/sys/Files.h"
#include "platform/sys/MachineSettings.h"
#include "platform/sys/Process.h"
#include "platform/ui/Dialogs.h"
#include "submission/BlowfishJQT.h"
#include "submission/UUtilXML.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>

#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

// The eight texts read from a protocol, held apart from the members so that nothing is stored
// until every check has passed.
struct TJQT::Campos {
    QString clienteTransmissao, arquivo, aplicativo, tipo_Arquivo, protocoloTX, dataTransmissao,
        operadora, informacoesArquivo;
};

namespace {

const QString kNaoEncontrado = QStringLiteral("Arquivo de protocolo não encontrado!");

// The transmitter's installer records its executable as "PATH" in the
// machine's settings of "XOG", "JQT"; empty when it is not recorded.
QString CaminhoRegistrado()
{
    QString caminho;
    // A failed read gives an empty path, which CaminhoJQT reports as not installed.
    if (!ReadMachineSetting(QStringLiteral("XOG"), QStringLiteral("JQT"), QStringLiteral("PATH"), caminho))
        return QString();
    return caminho;
}

// Access errors share one text and full-disk errors share another; any other errno is shown by its
// number.
QString MotivoErro(int erro)
{
    switch (erro) {
    case EACCES:
    case EPERM:
    case EROFS:
        return QStringLiteral("O Windows informa que o acesso foi negado.");
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("O Windows informa que o disco está cheio.");
    default:
        return QStringLiteral("O Windows reportou o erro de número: ") + QString::number(erro);
    }
}

// Always throws, with a message made of the heading, the quoted name, "\r" and then the reason.
[[noreturn]] void ErroTemporario(const QString& cabeca, const QString& nome, int erro)
{
    throw Exception(cabeca + u'"' + nome + QStringLiteral("\". \r") + MotivoErro(erro));
}

// Removes the parameter file when the run leaves, however it leaves, then
// lets go of its lock.
class ArquivoTemporario {
public:
    // The release callback runs after the file is removed, and at most once.
    ArquivoTemporario(QString nome, std::function<void()> libera) : nome_(std::move(nome)), libera_(std::move(libera))
    {
    }
    ~ArquivoTemporario() { Remove(); }
    ArquivoTemporario(const ArquivoTemporario&) = delete;
    ArquivoTemporario& operator=(const ArquivoTemporario&) = delete;
    // Can be called more than once: clearing the name and the callback makes the destructor's call
    // do nothing after Executa has already called Remove, while the destructor still covers the
    // exceptions thrown before that.
    void Remove()
    {
        if (!nome_.isEmpty())
            QFile::remove(nome_);
        nome_.clear();
        if (libera_)
            libera_();
        libera_ = nullptr;
    }

private:
    QString nome_;
    std::function<void()> libera_;
};

// While the transmitter runs: the window disabled (still painted) and every
// close request refused, so the pumped events cannot re-enter or destroy the
// caller.
class JanelaOcupada : public QObject {
public:
    // Keeps the earlier enabled state, so the destructor re-enables only a window that was
    // enabled; the QPointer lets it skip a window destroyed meanwhile. The filter is installed on
    // the application so that it sees the Close events of every widget.
    explicit JanelaOcupada(QWidget* janela) : janela_(janela)
    {
        if (janela_) {
            habilitada_ = janela_->isEnabled();
            janela_->setEnabled(false);
        }
        if (QCoreApplication::instance())
            QCoreApplication::instance()->installEventFilter(this);
    }
    ~JanelaOcupada() override
    {
        if (QCoreApplication::instance())
            QCoreApplication::instance()->removeEventFilter(this);
        if (janela_ && habilitada_)
            janela_->setEnabled(true);
    }

protected:
    // Returning true with the event ignored keeps the Close from reaching the window; every other
    // event passes through.
    bool eventFilter(QObject* alvo, QEvent* evento) override
    {
        if (evento->type() != QEvent::Close || !alvo->isWidgetType())
            return false;
        // Windows only: popups and tool tips close themselves as usual.
        const auto* w = static_cast<QWidget*>(alvo);
        const Qt::WindowType tipo = w->windowType();
        if (!w->isWindow() || tipo == Qt::Popup || tipo == Qt::ToolTip)
            return false;
        evento->ignore();
        return true;
    }

private:
    QPointer<QWidget> janela_;
    bool habilitada_ = false;
};

} // namespace

TJQT::TJQT(QObject* parent) : QObject(parent) {}

// Exit 9 means sent (0); exits 1 to 5 move up by one to 2 to 6; any other code, 0 included,
// becomes 1. For example, exit 3 gives 4, data file not readable.
int TJQT::ResultadoSaida(int codigoSaida)
{
    switch (codigoSaida) {
    case 9:
        return 0;
    case 1:
        return 2;
    case 2:
        return 3;
    case 3:
        return 4;
    case 4:
        return 5;
    case 5:
        return 6;
    default:
        return 1;
    }
}

QString TJQT::NomeArquivoParametros(const QString& Operadora, quint32 tick)
{
    // The fraction of tick / 7 rounded to a whole number: 1 from 4/7 up.
    const QString sufixo = tick % 7 >= 4 ? QStringLiteral("00001") : QStringLiteral("00000");
    // For example, operator "000001" with tick 12: 12 % 7 is 5, so the name is
    // "000001-12-00001.par".
    return Operadora + u'-' + QString::number(tick) + u'-' + sufixo + QStringLiteral(".par");
}

QString TJQT::CaminhoJQT() const
{
    // The "<JQT>" marker tells this function's own message apart from others; mid(5) strips the
    // marker before the message is raised again, and any other Exception is rethrown unchanged.
    try {
        const QString caminho = CaminhoRegistrado();
        if (caminho.isEmpty() || !QFileInfo(caminho).isFile())
            throw Exception(QStringLiteral("<JQT> O JQT não está instalado ou sua instalação foi danificada!"));
        return QFileInfo(caminho).absoluteFilePath();
    } catch (const Exception& e) {
        if (e.Message().contains(QStringLiteral("<JQT>")))
            throw Exception(e.Message().mid(5));
        throw;
    }
}

QString TJQT::DiretorioProtocolos() const
{
    // Raises whenever CaminhoJQT raises.
    return QFileInfo(CaminhoJQT()).absolutePath() + QStringLiteral("/Protocolos/");
}

QString TJQT::DiretorioBaseParametros() const
{
    // Qt answers an empty path when the temporary folder named by the
    // environment does not exist.
    const QString temporario = QDir::tempPath();
    // When the transmitter's folder is used as the fallback, this also raises if it is not
    // installed; either way the result ends with a separator.
    return IncludeTrailingPathDelimiter(
        !temporario.isEmpty() && DirectoryExists(temporario) ? temporario : QFileInfo(CaminhoJQT()).absolutePath());
}

QString TJQT::NomePastaParametros()
{
    // One folder per effective user, so each user's files stay apart; uid 1000 gives
    // "KVD-JQT-1000".
    return QStringLiteral("KVD-JQT-") + QString::number(geteuid());
}

QString TJQT::PreparaPastaParametros(const QString& base)
{
    // The parameter file holds the password, enciphered with a key every copy
    // of the program carries: it lives in a folder only its owner can enter,
    // never one that someone else made or points elsewhere.
    const QString pasta = base + NomePastaParametros();
    const QByteArray caminho = QFile::encodeName(pasta);
    auto falha = [&pasta](int erro) { ErroTemporario(QStringLiteral("Erro ao criar arquivo temporário "), pasta, erro); };
    // EEXIST is accepted because the folder is reused across runs; whether an existing folder is
    // acceptable is decided by the checks below.
    if (::mkdir(caminho.constData(), 0700) != 0 && errno != EEXIST)
        falha(errno);
    struct stat st {};
    // lstat rather than stat, so a symbolic link is not followed: it fails the directory test and
    // is refused with EACCES.
    if (::lstat(caminho.constData(), &st) != 0)
        falha(errno);
    if (!S_ISDIR(st.st_mode) || st.st_uid != geteuid())
        falha(EACCES);
    // A directory of ours with looser permissions is tightened to 0700 rather than refused.
    if ((st.st_mode & 077) != 0 && ::chmod(caminho.constData(), 0700) != 0)
        falha(errno);
    return IncludeTrailingPathDelimiter(pasta);
}

namespace {

// Deletes the files of the parameter-file pattern in a folder that are ours
// and not locked by a run in progress; returns how many.
int ApagaParametrosDaPasta(const QString& pasta)
{
    // Matches only names NomeArquivoParametros can build: no slash, then "-", digits, "-", 00000
    // or 00001, and ".par".
    static const QRegularExpression nossos(QStringLiteral("^[^/]*-[0-9]+-0000[01]\\.par$"));
    int apagados = 0;
    for (const QString& nome : QDir(pasta).entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (!nossos.match(nome).hasMatch())
            continue;
        const QByteArray arquivo = QFile::encodeName(pasta + u'/' + nome);
        // O_NOFOLLOW makes open fail on a symbolic link, and that file is skipped; O_NONBLOCK
        // keeps the open from waiting on a special file.
        const int fd = ::open(arquivo.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0)
            continue;
        // fstat checks the file that was actually opened, not a name that could be swapped. The
        // exclusive non-blocking lock fails while a run holds its shared lock, and a file counts
        // only when unlink succeeds.
        struct stat st {};
        // A run in progress holds a lock on its file: that one is not stale.
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::unlink(arquivo.constData()) == 0)
            ++apagados;
        ::close(fd);
    }
    return apagados;
}

} // namespace

int TJQT::ApagaParametrosAntigos(const QString& base)
{
    // Earlier versions wrote the file straight into the folder itself.
    int apagados = ApagaParametrosDaPasta(base);
    // The subfolder is searched only when it is a real directory owned by this user; lstat keeps a
    // link from redirecting the deletion.
    const QString pasta = IncludeTrailingPathDelimiter(base) + NomePastaParametros();
    struct stat st {};
    if (::lstat(QFile::encodeName(pasta).constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid())
        apagados += ApagaParametrosDaPasta(pasta);
    return apagados;
}

// Static, so a temporary TJQT is built to find the transmitter's folder; the exception for a
// missing install is swallowed.
int TJQT::ApagaParametrosAntigos()
{
    int apagados = 0;
    const QString temporario = QDir::tempPath();
    if (!temporario.isEmpty() && DirectoryExists(temporario))
        apagados += ApagaParametrosAntigos(temporario);
    try {
        apagados += ApagaParametrosAntigos(QFileInfo(TJQT().CaminhoJQT()).absolutePath());
    } catch (const Exception&) {
        // Not installed: nothing of ours beside it.
    }
    return apagados;
}

void TJQT::LiberaParametros()
{
    // Closing the descriptor also drops its shared lock; calling this again does nothing.
    if (fdParametros_ >= 0)
        ::close(fdParametros_);
    fdParametros_ = -1;
}

TJQT::~TJQT()
{
    LiberaParametros();
}

QString TJQT::GravaArquivoParametros(const QString& Operadora, const QString& Parametros)
{
    // The previous file's lock is dropped first, so at most one parameter file stays locked by
    // this object.
    LiberaParametros();
    const QString diretorio = PreparaPastaParametros(DiretorioBaseParametros());

    const QByteArray conteudo = BlowfishJQT::CifraParametros(Parametros).toLatin1();

    QString nome;
    int fd = -1;
    // O_EXCL never opens a file that already exists. There are up to 101 attempts, 1 ms apart, so
    // that GetTickCount moves on; after that the error is raised.
    for (int tentativa = 0;; ++tentativa) {
        nome = diretorio + NomeArquivoParametros(Operadora, GetTickCount());
        fd = ::open(QFile::encodeName(nome).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0)
            break;
        const int erro = errno;
        // The same tick twice (or a stranger's file of that name): try a later tick.
        if (erro != EEXIST || tentativa >= 100)
            ErroTemporario(QStringLiteral("Erro ao criar arquivo temporário "), nome, erro);
        QThread::msleep(1);
    }
    // Held until the run ends, so that another copy of the program clearing
    // stale files leaves this one alone.
    ::flock(fd, LOCK_SH);

    // Handles short writes by advancing through the buffer; EINTR is retried, and a write of zero
    // bytes is treated as EIO.
    const char* p = conteudo.constData();
    qsizetype falta = conteudo.size();
    int erro = 0;
    while (falta > 0) {
        const ssize_t n = ::write(fd, p, size_t(falta));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            erro = n < 0 ? errno : EIO;
            break;
        }
        p += n;
        falta -= n;
    }
    // On failure the file is closed and removed before raising, so no partial ciphertext remains
    // and no lock is held.
    if (erro != 0) {
        ::close(fd);
        QFile::remove(nome);
        ErroTemporario(QStringLiteral("Erro ao gravar dados no arquivo temporário "), nome, erro);
    }
    // The descriptor stays open only to keep the lock; LiberaParametros closes it.
    fdParametros_ = fd;
    return nome;
}

int TJQT::Executa(const QString& Operadora, const QString& Senha, const QString& Arquivo,
                  const QString& Protocolo, const QString& Sistema, const QString& Versao,
                  const QString& Descricao, const QString& Crc, const QString& Handle,
                  const QString& Extra)
{
    // Cleared first, so a run that fails early shows neither an earlier protocol nor an earlier
    // failure text.
    LimpaCampos();
    falhaProtocolo_.clear();

    int numero = 0;
    if (!TryStrToInt(Operadora, numero))
        throw Exception(QStringLiteral("O código da operadora deve conter 6 algarismos numéricos apenas."));

    // The data file is opened read-write only to check that it can be opened, then closed; a
    // failure reports the errno.
    const int fd = ::open(QFile::encodeName(Arquivo).constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        const int erro = errno;
        throw Exception(QStringLiteral("Erro ao abrir arquivo para envio. Código de erro do Windows: ") +
                        QString::number(erro));
    }
    ::close(fd);

    // The parameter text is "1" followed by the ten arguments in this order, separated by "|".
    const QString texto = QStringList{QStringLiteral("1"), Operadora, Senha, Arquivo, Protocolo, Sistema,
                                      Versao, Descricao, Crc, Handle, Extra}
                              .join(u'|');
    // Files left by a run that was killed still hold a password.
    ApagaParametrosAntigos();
    const QString nomeParametros = GravaArquivoParametros(Operadora, texto);
    // The guard is built right after the write, so a throw from CaminhoJQT or from the start below
    // still removes the file and drops the lock.
    ArquivoTemporario parametros(nomeParametros, [this] { LiberaParametros(); });

    const QString programa = CaminhoJQT();
    TProcessRunner processo;
    if (!processo.Start(programa, {nomeParametros}, QFileInfo(programa).absolutePath()))
        throw Exception(QStringLiteral("<JQT> Erro ao executar o JQT. Isto pode indicar que o JQT não está "
                                       "instalado \rou que sua instalação foi danificada. Verifique o código "
                                       "de erro do windows: ") +
                        QString::number(processo.ErrorCode()));
    int codigo;
    {
        QWidget* janela = janela_;
        if (!janela)
            janela = QApplication::activeModalWidget();
        if (!janela)
            janela = QApplication::activeWindow();
        const JanelaOcupada ocupada(janela);
        codigo = WaitWhilePumping(processo, 500, 200, [] { QCoreApplication::processEvents(); });
    }
    parametros.Remove();

    // Only exit 9 loads the protocol; a refusal is kept in falhaProtocolo_ and the result stays 0.
    if (codigo == 9) {
        // The agency has the file: a receipt that cannot be read must not
        // leave the communication to be sent a second time.
        try {
            CarregaProtocolo(Protocolo);
        } catch (const Exception& e) {
            falhaProtocolo_ = QStringLiteral("O JQT informou que o arquivo foi transmitido, mas o protocolo "
                                             "não pôde ser registrado.\r") +
                              e.Message();
        }
    }
    return ResultadoSaida(codigo);
}

void TJQT::LeProtocolo(const QString& Nome)
{
    // The true flag also requires the communication date and sequence.
    Carrega(Nome, true);
}

void TJQT::CarregaProtocolo(const QString& Nome)
{
    Carrega(Nome, false);
}

TJQT::Campos TJQT::LeCampos(const QString& caminho) const
{
    TUtilXML xml;
    // Exceptions from loading the XML reach Carrega, which refuses the file.
    xml.CarregaArquivo(caminho);
    Campos c;
    xml.TextoNo(QStringLiteral("operadora"), c.operadora);
    xml.TextoNo(QStringLiteral("tipo_Arquivo"), c.tipo_Arquivo);
    xml.TextoNo(QStringLiteral("arquivo"), c.arquivo);
    xml.TextoNo(QStringLiteral("dataTransmissao"), c.dataTransmissao);
    xml.TextoNo(QStringLiteral("protocoloTX"), c.protocoloTX);
    xml.TextoNo(QStringLiteral("aplicativo"), c.aplicativo);
    xml.TextoNo(QStringLiteral("informacoesArquivo"), c.informacoesArquivo);
    xml.TextoNo(QStringLiteral("clienteTransmissao"), c.clienteTransmissao);
    return c;
}

void TJQT::Carrega(const QString& nome, bool pendente)
{
    // Cleared first, so any throw below leaves the fields empty.
    LimpaCampos();
    const QString caminho = DiretorioProtocolos() + nome;
    // A missing file is reported without renaming, since there is nothing to move aside.
    if (!QFileInfo(caminho).isFile())
        throw Exception(kNaoEncontrado);

    Campos c;
    try {
        c = LeCampos(caminho);
    } catch (const Exception& e) {
        RecusaProtocolo(nome, e.Message());
    }

    // The transmitter frames the number with one character before and two after.
    const QString numero = c.protocoloTX.size() >= 3 ? c.protocoloTX.mid(1, c.protocoloTX.size() - 3) : QString();
    if (Trim(numero).isEmpty())
        RecusaProtocolo(nome, QStringLiteral("o protocolo recebido (\"%1\") não contém número.").arg(c.protocoloTX));
    if (numero.size() > TamanhoNumeroProtocolo)
        RecusaProtocolo(nome, QStringLiteral("o número de protocolo \"%1\" tem %2 caracteres; o máximo é %3.")
                                  .arg(numero)
                                  .arg(numero.size())
                                  .arg(TamanhoNumeroProtocolo));

    TDateTime data = 0;
    int sequencia = 0;
    // For "Comunicado: 15/03/2024 - Sequencial: 7", the ten characters after the first ": " are
    // "15/03/2024", and the trimmed text after "cial: " is 7; a negative sequence is refused.
    if (pendente) {
        // "Comunicado: dd/mm/yyyy - Sequencial: nnn"
        const QString& info = c.informacoesArquivo;
        const qsizetype posData = info.indexOf(QStringLiteral(": "));
        const qsizetype posSeq = info.indexOf(QStringLiteral("cial: "));
        if (posData < 0 || posSeq < 0 || !TryStrToDate(info.mid(posData + 2, 10), data) ||
            !TryStrToInt(Trim(info.mid(posSeq + 6)), sequencia) || sequencia < 0)
            RecusaProtocolo(nome, QStringLiteral("as informações do arquivo (\"%1\") não indicam a data e o "
                                                 "sequencial do comunicado.")
                                      .arg(info));
    }

    // Reached only when every check passed, so the members never hold a protocol that was refused.
    clienteTransmissao_ = c.clienteTransmissao;
    arquivo_ = c.arquivo;
    aplicativo_ = c.aplicativo;
    tipo_Arquivo_ = c.tipo_Arquivo;
    protocoloTX_ = c.protocoloTX;
    dataTransmissao_ = c.dataTransmissao;
    operadora_ = c.operadora;
    informacoesArquivo_ = c.informacoesArquivo;
    numeroProtocolo_ = numero;
    dataComunicado_ = data;
    sequenciaComunicado_ = sequencia;
}

// Always throws. The message either says where the file was kept or asks for it to be removed from
// the protocol directory.
void TJQT::RecusaProtocolo(const QString& nome, const QString& motivo)
{
    LimpaCampos();
    const QString novo = AfastaProtocolo(nome);
    QString texto = QStringLiteral("O arquivo de protocolo \"%1\" foi recusado: %2").arg(nome, motivo);
    if (novo.isEmpty())
        texto += QStringLiteral("\rNão foi possível renomeá-lo; remova-o de \"%1\" antes de transmitir novamente.")
                     .arg(DiretorioProtocolos());
    else
        texto += QStringLiteral("\rO arquivo foi guardado como \"%1\".").arg(novo);
    throw Exception(texto);
}

QString TJQT::AfastaProtocolo(const QString& Nome)
{
    const QString diretorio = DiretorioProtocolos();
    // The new name is "<Nome>.<yyyyMMdd-HHmmsszzz>.recusado", or with "-1" up to "-999" before
    // ".recusado" when that name is taken; if the rename fails, the result is empty.
    const QString base = diretorio + Nome + u'.' +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmsszzz"));
    QString novo = base + QStringLiteral(".recusado");
    for (int i = 1; QFileInfo::exists(novo) && i < 1000; ++i)
        novo = base + u'-' + QString::number(i) + QStringLiteral(".recusado");
    // rename never replaces an existing file, so nothing earlier is lost
    return QFile::rename(diretorio + Nome, novo) ? novo : QString();
}

void TJQT::ApagaProtocolo(const QString& Nome)
{
    // The result of remove is ignored; a file that is already gone is not an error here.
    QFile::remove(DiretorioProtocolos() + Nome);
}

void TJQT::MsgXMLGravado()
{
    MessageDlg(QStringLiteral("O JQT informa que o XML já foi gravado!"), mtInformation, {mbOK});
}

void TJQT::LimpaCampos()
{
    clienteTransmissao_.clear();
    arquivo_.clear();
    aplicativo_.clear();
    tipo_Arquivo_.clear();
    protocoloTX_.clear();
    dataTransmissao_.clear();
    operadora_.clear();
    informacoesArquivo_.clear();
    numeroProtocolo_.clear();
    // Zero date and sequence mean that no pending protocol is loaded.
    dataComunicado_ = 0;
    sequenciaComunicado_ = 0;
}
