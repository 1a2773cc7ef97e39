#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <atomic>
#include <memory>

class TPrograma;

// Tells systemd how the robot is (Type=notify): READY=1 once start-up is over, whatever it then waits
// for (the QR scan, a late ERP); STATUS= kept current in Portuguese; WATCHDOG=1 only while both the
// main loop and the robot's thread keep turning, so that systemd restarts a hung one. Nothing happens
// where the program was not started by systemd (no NOTIFY_SOCKET).
class TNotificaSistema final : public QObject
{
    Q_OBJECT

public:
    explicit TNotificaSistema(TPrograma &programa, QObject *parent = nullptr);
    ~TNotificaSistema() override;
    TNotificaSistema(const TNotificaSistema &) = delete;
    TNotificaSistema &operator=(const TNotificaSistema &) = delete;

    // The status line as systemd shows it now.
    QString Estado() const;

private:
    void Pronto();
    void Atualizar();
    void Vigiar();
    static void Enviar(const QString &mensagem);

    TPrograma &FPrograma;
    QTimer FStatus;
    QTimer FVigia;
    bool FPronto = false;
    QString FErp = QStringLiteral("ERP ok");
    QString FUltimo;
    // The robot's thread ran the last beat it was given.
    std::shared_ptr<std::atomic<bool>> FBatida = std::make_shared<std::atomic<bool>>(true);
};
