// systemd's view of the robot, on a notification socket the test provides as systemd would.
#include "ProgramaFixture.h"

#include <QProcess>
#include <QSocketNotifier>
#include <QTemporaryDir>

#include <csignal>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace pakumo::test;

namespace {

// A datagram socket like the one systemd gives a Type=notify service; every message it gets is kept.
class SocketDeNotificacao final
{
public:
    // Binds a datagram socket at a path inside its own temporary folder and reads it through a
    // QSocketNotifier; construction throws if the socket cannot be made or bound, so a test never
    // runs without a listener.
    SocketDeNotificacao()
    {
        FCaminho = FPasta.filePath(u"notify"_s);
        FSocket = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_un endereco{};
        endereco.sun_family = AF_UNIX;
        const QByteArray caminho = FCaminho.toLocal8Bit();
        ::strncpy(endereco.sun_path, caminho.constData(), sizeof(endereco.sun_path) - 1);
        // The || stops at a failed socket(), so bind is never called with -1.
        if (FSocket < 0 || ::bind(FSocket, reinterpret_cast<sockaddr *>(&endereco), sizeof(endereco)) != 0)
            throw std::runtime_error("no notification socket");
        FAviso = std::make_unique<QSocketNotifier>(FSocket, QSocketNotifier::Read);
        // The notifier is both sender and context, so the lambda goes away with it; Mensagens
        // grows only as Qt dispatches activations, that is while events are processed, and each
        // datagram becomes one entry of at most 4096 bytes.
        QObject::connect(FAviso.get(), &QSocketNotifier::activated, FAviso.get(), [this] {
            char dados[4096];
            const ssize_t n = ::recv(FSocket, dados, sizeof(dados), 0);
            if (n > 0)
                Mensagens.append(QString::fromUtf8(dados, static_cast<qsizetype>(n)));
        });
    }
    ~SocketDeNotificacao()
    {
        // The notifier is destroyed before the descriptor is closed, so it never watches a closed
        // socket.
        FAviso.reset();
        ::close(FSocket);
    }
    const QString &Caminho() const { return FCaminho; }
    QStringList Mensagens;

private:
    QTemporaryDir FPasta;
    QString FCaminho;
    int FSocket = -1;
    std::unique_ptr<QSocketNotifier> FAviso;
};

} // namespace

class NotificaSistemaTest : public ProgramaTest
{
};

TEST_F(NotificaSistemaTest, SystemdHearsReadyTheStatusAndTheWatchdogUntilTheStop)
{
    SocketDeNotificacao socket;
    QProcess programa;
    iniciaSemTela(programa, u"qr=0&autologin=3"_s,
                  {{u"NOTIFY_SOCKET"_s, socket.Caminho()}, {u"WATCHDOG_USEC"_s, u"600000"_s}});
    ASSERT_TRUE(programa.waitForStarted());

    const auto recebeu = [&](const QString &texto) {
        return std::any_of(socket.Mensagens.cbegin(), socket.Mensagens.cend(),
                           [&](const QString &m) { return m.contains(texto); });
    };
    ASSERT_TRUE(aguarda([&] { return recebeu(u"READY=1"_s); }, 60000)) << socket.Mensagens.join(u'|').toStdString();
    // Ready before the login: a wait for the QR scan must not turn into a start time-out.
    ASSERT_TRUE(aguarda([&] { return recebeu(u"STATUS=ONLINE · 0 em atendimento · 0 na fila · ERP ok"_s); }, 60000))
        << socket.Mensagens.join(u'|').toStdString();
    // Indexes of the first message starting with READY=1 and the first containing STATUS=ONLINE;
    // pronto < online means readiness was announced before the status line.
    const qsizetype pronto = socket.Mensagens.indexOf(
        *std::find_if(socket.Mensagens.cbegin(), socket.Mensagens.cend(),
                      [](const QString &m) { return m.startsWith(u"READY=1"_s); }));
    const qsizetype online = socket.Mensagens.indexOf(
        *std::find_if(socket.Mensagens.cbegin(), socket.Mensagens.cend(),
                      [](const QString &m) { return m.contains(u"STATUS=ONLINE"_s); }));
    EXPECT_LT(pronto, online);
    // QStringList::count compares whole entries, so only datagrams that are exactly WATCHDOG=1
    // count; with WATCHDOG_USEC at 600000 µs (0.6 s), three are expected within 10 s.
    ASSERT_TRUE(aguarda([&] { return socket.Mensagens.count(u"WATCHDOG=1"_s) >= 3; }, 10000))
        << socket.Mensagens.join(u'|').toStdString();

    ::kill(static_cast<pid_t>(programa.processId()), SIGTERM);
    ASSERT_TRUE(aguarda([&] { return programa.state() == QProcess::NotRunning; }, 120000));
    EXPECT_EQ(programa.exitCode(), 0);
    // The result is ignored: this wait only gives STOPPING=1 up to 2 s to arrive, and the next
    // line does the check and prints every message received.
    aguarda([&] { return recebeu(u"STOPPING=1"_s); }, 2000);
    EXPECT_TRUE(recebeu(u"STOPPING=1"_s)) << socket.Mensagens.join(u'|').toStdString();
}
