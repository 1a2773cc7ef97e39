/*
 * A single-shot timer calls Tentar. A failed try on an unreachable ERP raises FTentativa and
 * schedules the next, longer pause. Success, or any other kind of failure, ends the waiting.
 */
#include "EsperaErp.h"

#include "DataLogging.h"

TEsperaErp::TEsperaErp(TBotDAO &dao, QObject *parent)
    : QObject(parent)
    , FDao(dao)
{
    FTimer.setSingleShot(true);
    connect(&FTimer, &QTimer::timeout, this, &TEsperaErp::Tentar);
}

void TEsperaErp::Iniciar()
{
    FTentativa = 0;
    Agendar();
}

void TEsperaErp::TentarAgora()
{
    FTimer.stop();
    FTentativa = 0;
    Tentar();
}

void TEsperaErp::Parar()
{
    FTimer.stop();
}

int TEsperaErp::Agendar()
{
    // With no pauses set, nothing is scheduled and the waiting ends; the reported pause is 0.
    if (FPausas.isEmpty())
        return 0;
    // The index stops at the last pause. With the six defaults, the seventh and every later try
    // wait 60000 ms.
    const int pausa = FPausas.at(qMin(FTentativa, FPausas.size() - 1));
    FTimer.start(pausa);
    return pausa;
}

void TEsperaErp::Tentar()
{
    if (FDao.Reconectar()) {
        qCInfo(lcData) << "ERP reached after" << FTentativa + 1 << "tries";
        Q_EMIT Disponivel();
        return;
    }
    const TFalhaInicio falha = FDao.FalhaInicio();
    // A refusal will not change by waiting, so no further try is scheduled.
    if (falha.Tipo != TFalhaErp::Inalcancavel) {
        Q_EMIT ConfiguracaoErrada(falha.Texto);
        return;
    }
    ++FTentativa;
    const int pausa = Agendar();
    Q_EMIT AindaInacessivel(falha.Texto, pausa);
}
