#pragma once
// Hands a submission file to the agency's transmitter program JQT and reads
// back the protocol it leaves.
//
// The transmitter gets one argument: a parameter file holding the enciphered
// parameter text. It is written owner-only with an exclusive create, in an
// owner-only folder of ours, and removed as soon as the transmitter has ended,
// or when the run fails after writing it; one left by a killed run is removed
// at the next start and before the next transmission.
// While the transmitter runs the window stays painted but disabled, and no
// window can be closed, so the handler that started the run cannot be entered
// again or have its window destroyed under it.
//
// Protocols. After exit code 9 the protocol named in the run is loaded with
// CarregaProtocolo; a pending protocol left by an earlier run is loaded with
// LeProtocolo. A protocol file that cannot be read, or whose content would
// store a wrong protocol (no number, a number longer than the column, for a
// pending one no communication date and sequence), is never stored: it is
// renamed aside in the protocol directory (kept, so it no longer blocks later
// runs) and an Exception reports it. After exit code 9 the agency has the file
// whatever its receipt says, so the run still succeeds (result 0, no number)
// and FalhaProtocolo tells why the receipt could not be read. The data module
// stores a pending protocol through the reader interface, in this order:
//   LeProtocolo("EnvioJQT.KVD");          // raises when missing or refused
//   operadora(), DataComunicadoProtocolo(), SequenciaComunicadoProtocolo()
//       select the communication; NumeroProtocolo() is what is stored;
//   ApagaProtocolo("EnvioJQT.KVD");       // once stored (or nothing to store)
#include "app/LeitorProtocolo.h"
#include "platform/rtl/DateTime.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

class TJQT : public QObject, public ILeitorProtocolo {
    Q_OBJECT
public:
    // The width of the protocol number's column in the communication table.
    static constexpr int TamanhoNumeroProtocolo = 30;

    explicit TJQT(QObject* parent = nullptr);
    ~TJQT() override;

    QString VersaoComponente() const { return QStringLiteral("1.0"); }
    QString DataComponente() const { return QStringLiteral("11/05/2006 17:26"); }

    // The protocol fields of the last protocol loaded; empty otherwise.
    QString clienteTransmissao() const { return clienteTransmissao_; }
    QString arquivo() const { return arquivo_; }
    QString aplicativo() const { return aplicativo_; }
    QString tipo_Arquivo() const { return tipo_Arquivo_; }
    QString protocoloTX() const { return protocoloTX_; }
    QString dataTransmissao() const { return dataTransmissao_; }
    QString operadora() const override { return operadora_; }
    QString informacoesArquivo() const { return informacoesArquivo_; }

    // What is stored from the protocol loaded: protocoloTX without its first
    // character and its last two, 1 to TamanhoNumeroProtocolo characters.
    QString NumeroProtocolo() const override { return numeroProtocolo_; }
    // The communication a pending protocol belongs to (after LeProtocolo only).
    TDateTime DataComunicadoProtocolo() const override { return dataComunicado_; }
    int SequenciaComunicadoProtocolo() const override { return sequenciaComunicado_; }

    // After a run that succeeded: why its protocol could not be read (and where
    // the file was kept); empty when it was read.
    QString FalhaProtocolo() const { return falhaProtocolo_; }

    // The window kept disabled while the transmitter runs; when none is set,
    // the active modal window, else the active window.
    QWidget* Janela() const { return janela_; }
    void SetJanela(QWidget* janela) { janela_ = janela; }

    // 0 sent (protocol loaded, or FalhaProtocolo says why not); 1 unknown
    // error; 2 parameter file not readable; 3 response file not created; 4 data
    // file not readable; 5 transmission failed; 6 CRC check failed. Failures
    // before the exit code is known raise Exception.
    int Executa(const QString& Operadora, const QString& Senha, const QString& Arquivo,
                const QString& Protocolo, const QString& Sistema, const QString& Versao,
                const QString& Descricao, const QString& Crc, const QString& Handle,
                const QString& Extra);
    // The exit code of the transmitter mapped to the result of Executa.
    static int ResultadoSaida(int codigoSaida);

    // Full path of the transmitter executable; raises when it is not installed.
    QString CaminhoJQT() const;
    // The transmitter's protocol directory, ending with a separator.
    QString DiretorioProtocolos() const;
    // Writes the enciphered parameter text; returns the file's full name. The
    // file goes to an owner-only folder of ours (NomePastaParametros) in the
    // temporary folder, or beside the transmitter when there is none; it stays
    // locked by this object until the next one is written or the run ends.
    QString GravaArquivoParametros(const QString& Operadora, const QString& Parametros);
    // Deletes parameter files of ours left by runs that did not end (killed):
    // only our own files with names of the parameter-file pattern, in our
    // folder or (written by earlier versions) straight in the temporary folder,
    // not locked by a run in progress. At start-up and before each
    // transmission. Returns how many were deleted.
    static int ApagaParametrosAntigos();
    static int ApagaParametrosAntigos(const QString& base);
    // The name of our folder inside the temporary folder.
    static QString NomePastaParametros();
    // The parameter file's bare name for a tick count.
    static QString NomeArquivoParametros(const QString& Operadora, quint32 tick);

    // A pending protocol: raises "Arquivo de protocolo não encontrado!" when the
    // protocol directory has no such file, else loads and checks it.
    void LeProtocolo(const QString& Nome) override;
    // Loads and checks the protocol file of that name in the protocol directory.
    void CarregaProtocolo(const QString& Nome);
    void LimpaCampos();
    // Removes a protocol file once it has been stored.
    void ApagaProtocolo(const QString& Nome) override;
    // Renames a protocol file aside in its directory; returns the new full name
    // (empty when it could not be renamed).
    QString AfastaProtocolo(const QString& Nome);

    // The transmitter's notice that its XML has been written.
    void MsgXMLGravado();

private:
    QString DiretorioBaseParametros() const;
    static QString PreparaPastaParametros(const QString& base);
    void LiberaParametros();
    struct Campos;
    Campos LeCampos(const QString& caminho) const;
    void Carrega(const QString& nome, bool pendente);
    [[noreturn]] void RecusaProtocolo(const QString& nome, const QString& motivo);

    QString clienteTransmissao_, arquivo_, aplicativo_, tipo_Arquivo_, protocoloTX_,
        dataTransmissao_, operadora_, informacoesArquivo_;
    QString numeroProtocolo_;
    QString falhaProtocolo_;
    TDateTime dataComunicado_ = 0;
    int sequenciaComunicado_ = 0;
    QPointer<QWidget> janela_;
    int fdParametros_ = -1;
};
