#pragma once

#include "data/BotDAO.h"

#include <QList>
#include <QObject>
#include <QTimer>

// Waits for an ERP that could not be reached at start: tries the data module's connection again
// after a growing pause (a few seconds up to a minute), for as long as it takes, and says how each
// try ended. Lives on the thread of the data module it tries.
class TEsperaErp final : public QObject
{
    Q_OBJECT

public:
    explicit TEsperaErp(TBotDAO &dao, QObject *parent = nullptr);

    // The pauses before each try, in ms; the last one repeats.
    void SetPausas(QList<int> pausasMs) { FPausas = std::move(pausasMs); }
    const QList<int> &Pausas() const { return FPausas; }

    // Starts waiting: the first try comes after the first pause.
    void Iniciar();
    // Tries at once (the operator's "Tentar agora"); the pauses start over when it fails.
    void TentarAgora();
    void Parar();
    bool Esperando() const { return FTimer.isActive(); }

Q_SIGNALS:
    // Still unreachable: why, and the pause before the next try.
    void AindaInacessivel(const QString &motivo, int proximaTentativaMs);
    // The ERP answers and the set-up is complete: the service can start.
    void Disponivel();
    // The ERP answers but refuses (access denied, unknown database, ...) or the set-up is wrong:
    // waiting longer changes nothing, a person must act.
    void ConfiguracaoErrada(const QString &motivo);

private:
    void Tentar();
    int Agendar(); // the pause now counting

    TBotDAO &FDao;
    QTimer FTimer;
    QList<int> FPausas{2000, 5000, 10000, 20000, 40000, 60000};
    qsizetype FTentativa = 0;
};
