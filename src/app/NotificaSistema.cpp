/*
 * Reports the robot's state to systemd through sd_notify. The core's signals keep the ERP part of
 * the status in FErp. Once the core is ready, READY=1 is sent together with the first status.
 * After that, every ERP change and every 5-second tick rebuilds the line in Estado, and STATUS= is
 * sent only when the line differs from the last one sent. When systemd's watchdog is enabled, a
 * timer runs at a third of its interval. It sends WATCHDOG=1 only if the core ran the beat posted
 * on the previous tick, then posts a new one.
 */
#include "NotificaSistema.h"

#include "AppLogging.h"
#include "Programa.h"
#include "browser/FrmConsole.h" // Zapto.h returns the console through a QPointer
#include "browser/Zapto.h"
#include "core/RobotCore.h"

#include <QTime>

#include <systemd/sd-daemon.h>

using namespace Qt::StringLiterals;

namespace {

// The conversation counts change without any signal here, so they are re-read on this period.
constexpr int kStatusMs = 5000;

} // namespace

TNotificaSistema::TNotificaSistema(TPrograma &programa, QObject *parent)
    : QObject(parent)
    , FPrograma(programa)
{
    TRobotCore &nucleo = programa.Nucleo();
    connect(&nucleo, &TRobotCore::Pronto, this, [this] { Pronto(); });
    connect(&nucleo, &TRobotCore::ErpEsperando, this, [this](const QString &, int) {
        // The time is kept from the first wait: later retries leave "ERP inacessível desde 09:15"
        // unchanged, because it already starts with that prefix.
        if (!FErp.startsWith(u"ERP inacessível"_s))
            FErp = u"ERP inacessível desde "_s + QTime::currentTime().toString(u"HH:mm"_s);
        Atualizar();
    });
    connect(&nucleo, &TRobotCore::ErpDisponivel, this, [this] {
        FErp = u"ERP ok"_s;
        Atualizar();
    });
    connect(&nucleo, &TRobotCore::FalhaConfiguracao, this, [this](const QString &motivo) {
        FErp = u"configuração incompleta: "_s + motivo;
        Atualizar();
    });
    connect(&FStatus, &QTimer::timeout, this, [this] { Atualizar(); });

    uint64_t usec = 0;
    // A positive result means systemd set a watchdog for this process. For 30 s, usec is
    // 30,000,000, giving 30,000,000 / 3000 = 10,000 ms, with 100 ms as the floor.
    if (sd_watchdog_enabled(0, &usec) > 0 && usec > 0) {
        // Three beats per interval: one late beat of the robot's thread is not yet a hang.
        FVigia.setInterval(static_cast<int>(qMax<uint64_t>(usec / 3000, 100)));
        connect(&FVigia, &QTimer::timeout, this, [this] { Vigiar(); });
        FVigia.start();
    }
    // The core may already have signalled Pronto before this object connected, so that readiness
    // is caught here.
    if (programa.Pronto())
        Pronto();
}

TNotificaSistema::~TNotificaSistema()
{
    // STOPPING=1 is sent only if READY=1 was sent earlier.
    if (FPronto)
        Enviar(u"STOPPING=1"_s);
}

void TNotificaSistema::Pronto()
{
    // Both the direct call and the signal can reach this point, and READY=1 must go only once.
    if (FPronto)
        return;
    FPronto = true;
    // FUltimo is seeded so that the first tick does not resend the same line.
    FUltimo = Estado();
    Enviar(u"READY=1\nSTATUS="_s + FUltimo);
    FStatus.start(kStatusMs);
}

QString TNotificaSistema::Estado() const
{
    const TRobotCore &nucleo = FPrograma.Nucleo();
    const TZapto &zapto = FPrograma.Zapto();
    QString whatsapp;
    // Conversas includes the waiting ones. For example, 7 conversations with 2 waiting gives "5 em
    // atendimento · 2 na fila".
    if (zapto.Authenticated())
        whatsapp = u"ONLINE · %1 em atendimento · %2 na fila"_s.arg(nucleo.Conversas() - nucleo.EmEspera())
                       .arg(nucleo.EmEspera());
    else if (zapto.Console())
        whatsapp = u"aguardando leitura do QR code"_s;
    else
        whatsapp = u"serviço não iniciado"_s;
    return whatsapp + u" · "_s + FErp;
}

void TNotificaSistema::Atualizar()
{
    // Before READY, ERP changes are only stored in FErp.
    if (!FPronto)
        return;
    const QString estado = Estado();
    if (estado == FUltimo)
        return;
    FUltimo = estado;
    Enviar(u"STATUS="_s + estado);
}

void TNotificaSistema::Vigiar()
{
    // This tick is the main loop turning; the beat answered since the last tick is the robot's thread.
    if (FBatida->exchange(false))
        Enviar(u"WATCHDOG=1"_s);
    // The beat keeps its own shared_ptr, so it stays valid if this object goes first. FBatida
    // starts true, so the first tick always beats.
    FPrograma.Nucleo().Pulsar([batida = FBatida] { batida->store(true); });
}

void TNotificaSistema::Enviar(const QString &mensagem)
{
    // A negative result is an error and is logged. Without NOTIFY_SOCKET the call does nothing and
    // returns zero.
    const int r = sd_notify(0, mensagem.toUtf8().constData());
    if (r < 0)
        qCWarning(lcApp) << "sd_notify failed:" << r;
}
