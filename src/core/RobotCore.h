#pragma once

#include "whatsapp/ChatList.h"
#include "whatsapp/ZaptoTypes.h"

#include <QByteArray>
#include <QObject>
#include <QStringList>
#include <QThread>
#include <QTime>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class IZaptoSender;
class TBotDAO;
class TBotManager;
class TChatList;
class TConversasGravadas;
class TDialogo;
class TEsperaErp;
class TEnvioEnfileirado;
class TMessagesClass;
class TSerialQueue;
class TTelefonesContato;
class TSondaErp;

// How the robot is set up by the program's options.
struct TRobotCoreOptions final
{
    QString PastaPrograma;           // folder of ERP.INI and the server profile; empty: the executable's
    qint32 Simultaneos = 20;         // given to the manager
    qint32 TempoInatividade = 300000; // ms
    qint32 PausaHumano = 1800000;    // ms
    bool AvisoFila = false;          // a waiting contact is told its place in the line
    QTime Relogio;                   // valid: the time of day the dialogue sees, held fixed
};

// The robot: the data module with its own ERP connection, the serial queue, the conversation
// manager, the dialogue and the saved conversations, all on a thread of their own. It takes the
// driver's events (copies of what the page said) and answers through the driver's send interface by
// calls queued to the driver's thread; it never waits for the driver, and nothing of the driver's
// thread waits for it. What the windows show (log lines, status, counters) it gives out by signals
// and by values any thread may read.
//
// The object itself belongs to the thread that creates it (the main one): its public calls are made
// there and return at once, and its signals arrive there.
class TRobotCore final : public QObject
{
    Q_OBJECT

public:
    // driver: the send interface; contexto: an object of the driver's thread living as long as it.
    TRobotCore(IZaptoSender &driver, QObject *contexto, const TRobotCoreOptions &opcoes, QObject *parent = nullptr);
    // Ends the robot's parts on its thread, then the thread.
    ~TRobotCore() override;
    TRobotCore(const TRobotCore &) = delete;
    TRobotCore &operator=(const TRobotCore &) = delete;

    // The data module's start-up (ERP.INI, connection, parameter row, schema); Pronto when done. An ERP
    // that cannot be reached is waited for (ErpEsperando, then ErpDisponivel); a set-up that needs a
    // person is told by FalhaConfiguracao.
    void Iniciar();
    // The operator's "Tentar agora" while the ERP is waited for.
    void TentarErpAgora();
    // Creates the conversation manager once (later calls keep it) and takes back the saved
    // conversations; ServicoPronto when the driver may log in. Without the Google key, or with the
    // data module's start-up failed, the operator is told why and nothing starts; while the ERP is
    // waited for, the service starts by itself once it answers.
    void IniciarServico();
    // The driver's unread chats, kept (read-only) until the manager has taken them.
    void TomarChatList(TChatListPtr chats);
    // A message a person of the company wrote from the account, kept (read-only) likewise.
    void TomarMensagemHumana(TMessagePtr mensagem);
    // Stores a picture with the data module's operation; feito gets an empty text or the error, on
    // the caller's thread.
    void RegistrarImagem(void (TBotDAO::*registrar)(const QByteArray &), const QByteArray &imagem,
                         std::function<void(const QString &erro)> feito);
    // The printer chosen in the printer window.
    void DefinirImpressora(const QString &impressora, const QString &tipo);

    // The driver's state as the operator reads it (main thread).
    void DriverConectado();
    void DriverNumero(const QString &numero);
    void DriverStatus(TStatusType status);
    void PaginaRecarregada(const QString &causa);

    // One line for the operator's log, from any thread; lines reach LinhaLog in call order.
    void AdicionarLog(const QString &linha);
    // A time-stamped line of the service's own (started, logged in, offline).
    void LogServico(const QString &texto);

    // Published each time the robot's queue runs out of work; any thread.
    // Nothing queued or running, and no conversation waiting for an outside reply.
    bool Ocioso() const { return FOcioso.load(); }
    qsizetype Conversas() const { return FConversas.load(); }
    qsizetype EmEspera() const { return FEmEspera.load(); }

    // Runs pulso on the robot's thread once it gets there, without waiting: a beat that shows the
    // thread turns (the system's watchdog).
    void Pulsar(std::function<void()> pulso);
    // Runs f on the robot's thread and waits for it. For tests and for reading the robot's parts;
    // never from the message path.
    void NaLinha(const std::function<void()> &f);
    // The parts, to be used on the robot's thread only (NaLinha). Null until created.
    TBotDAO *Dao() const { return FDao.get(); }
    TSerialQueue *Fila() const { return FFila.get(); }
    TBotManager *Gestor() const { return FGestor.get(); }
    TDialogo *Dialogo() const { return FDialogo.get(); }
    QThread &Linha() { return FLinha; }

Q_SIGNALS:
    void Pronto();
    // The ERP could not be reached: why, and when the next try comes.
    void ErpEsperando(const QString &motivo, int proximaTentativaMs);
    void ErpDisponivel();
    // What cannot work without a person (ERP.INI, the profile, an ERP that refuses, the Google key).
    void FalhaConfiguracao(const QString &motivo);
    void ServicoPronto();
    void LinhaLog(const QString &linha);
    void Status(const QString &texto);
    void MostrarEndereco(const QByteArray &imagem);

private:
    // Queues f on the robot's thread.
    void Executar(std::function<void()> f);
    void NaPrincipal(std::function<void()> f);
    // On the robot's thread.
    void CriarServico();
    void IniciarServicoNaLinha();
    void EsperarErp();
    // Watches the ERP once the service runs: fail fast while it is down, catch up when it is back.
    void LigarSonda();
    void ErpVoltou();
    void AgruparRodadas();
    void Publicar();
    void LogAtendimentoHumano(const QString &id, const QString &nome);
    void Encerrar();
    void DescarregarLog();

    TRobotCoreOptions FOpcoes;
    QThread FLinha;
    std::unique_ptr<QObject> FContexto; // lives on FLinha; every piece of work runs through it
    std::unique_ptr<TEnvioEnfileirado> FEnvio;
    // Declared so that the manager goes first, then the dialogue it calls, then the queue, then
    // the data module.
    std::unique_ptr<TSondaErp> FSonda; // goes after the data module that uses it
    std::unique_ptr<TBotDAO> FDao;
    std::unique_ptr<TSerialQueue> FFila;
    std::unique_ptr<TConversasGravadas> FGravadas;
    std::unique_ptr<TTelefonesContato> FTelefones;
    std::unique_ptr<TDialogo> FDialogo;
    std::unique_ptr<TBotManager> FGestor;
    std::unique_ptr<TEsperaErp> FEspera; // while an ERP unreachable at start is waited for
    bool FServicoPedido = false;         // "Iniciar serviço" came while the ERP was waited for

    std::atomic<bool> FOcioso{true};
    std::atomic<qsizetype> FConversas{0};
    std::atomic<qsizetype> FEmEspera{0};

    bool FOnline = false;        // connected since the last offline line
    bool FAnunciarConta = false; // the next number report is the login's
    std::mutex FLogTrava;
    QStringList FLogPendente;
};
