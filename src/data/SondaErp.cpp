/*
 * The thread started in the constructor runs Rodar. It sleeps until Caiu sets FSondando, then
 * alternates a pause with a throwaway connection in Responde. On success, Respondeu is queued onto
 * the owner's thread, where it clears FFora and emits Voltou. FTrava guards FMotivo, FSondando and
 * FParar. The destructor sets FParar and joins the thread.
 */
#include "SondaErp.h"

#include "DataLogging.h"

#include <QAtomicInt>
#include <QPointer>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <chrono>

TSondaErp::TSondaErp(TDAOConnectionSettings settings, QObject *parent)
    : QObject(parent)
    , FSettings(std::move(settings))
{
    // FLinha is the last member, so every field Rodar reads is built before the thread starts.
    FLinha = std::thread([this] { Rodar(); });
}

TSondaErp::~TSondaErp()
{
    {
        std::lock_guard trava(FTrava);
        FParar = true;
    }
    FAcordar.notify_all();
    FLinha.join();
}

QString TSondaErp::Motivo() const
{
    std::lock_guard trava(FTrava);
    return FMotivo;
}

void TSondaErp::Caiu(const QString &motivo)
{
    {
        std::lock_guard trava(FTrava);
        // FFora is set even while probing. A Caiu that comes after a queued Respondeu sets
        // FSondando again, so Respondeu leaves FFora set.
        FFora = true;
        if (FSondando)
            return;
        // While probing, the reason from the first failure is kept.
        FMotivo = motivo;
        FSondando = true;
    }
    qCWarning(lcData).noquote() << "ERP unreachable, failing fast until it answers:" << motivo;
    FAcordar.notify_all();
}

void TSondaErp::Rodar()
{
    std::unique_lock trava(FTrava);
    while (!FParar) {
        if (!FSondando) {
            FAcordar.wait(trava, [this] { return FParar || FSondando; });
            continue;
        }
        // A pause first: the failure that woke the probe has just been seen.
        FAcordar.wait_for(trava, std::chrono::milliseconds(FIntervalo.load()), [this] { return FParar; });
        if (FParar)
            break;
        // The lock is released during the try, so Caiu, Motivo and the destructor never wait out
        // its connect time-out.
        trava.unlock();
        const bool responde = Responde();
        trava.lock();
        if (responde) {
            FSondando = false;
            // Cleared on the owner's thread, so that the robot sees the ERP back only with Voltou.
            QMetaObject::invokeMethod(
                this, [this] { Respondeu(); }, Qt::QueuedConnection);
        }
    }
}

void TSondaErp::Respondeu()
{
    {
        std::lock_guard trava(FTrava);
        // Down again meanwhile: the probe goes on.
        if (FSondando)
            return;
        FFora = false;
    }
    qCInfo(lcData) << "ERP answers again";
    Q_EMIT Voltou();
}

bool TSondaErp::Responde()
{
    static QAtomicInt contador;
    // Each try needs a connection name not yet registered, and the atomic counter keeps them
    // distinct.
    const QString nome = QStringLiteral("pakumo-sonda-%1").arg(contador.fetchAndAddOrdered(1));
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), nome);
        db.setHostName(FSettings.HostName);
        db.setPort(FSettings.Port);
        db.setDatabaseName(FSettings.Database);
        db.setUserName(FSettings.User);
        db.setPassword(FSettings.Password);
        db.setConnectOptions(
            QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=2;MYSQL_OPT_READ_TIMEOUT=2;MYSQL_OPT_WRITE_TIMEOUT=2"));
        if (db.open()) {
            QSqlQuery ping(db);
            ok = ping.exec(QStringLiteral("DO 1"));
        }
        db.close();
    }
    // The database handle's scope has ended before its name is removed, so no copy of it is still
    // open.
    QSqlDatabase::removeDatabase(nome);
    return ok;
}
