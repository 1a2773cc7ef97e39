#pragma once

#include "data/DAOConnection.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

// Watches an ERP that stopped answering. Once told it is down (Caiu), it tries its own connection
// on its own thread every few seconds; meanwhile Fora() holds, so the robot's connection fails at
// once instead of letting every customer wait out a dead server. When the ERP answers again, Fora()
// clears and Voltou is raised on the thread the probe was created on.
class TSondaErp final : public QObject
{
    Q_OBJECT

public:
    explicit TSondaErp(TDAOConnectionSettings settings, QObject *parent = nullptr);
    ~TSondaErp() override;
    TSondaErp(const TSondaErp &) = delete;
    TSondaErp &operator=(const TSondaErp &) = delete;

    // Any thread.
    bool Fora() const { return FFora.load(); }
    QString Motivo() const;
    // The ERP did not answer: start probing (nothing new when already probing).
    void Caiu(const QString &motivo);
    // Pause between two tries, ms.
    void SetIntervalo(int ms) { FIntervalo = ms; }

Q_SIGNALS:
    void Voltou();

private:
    void Rodar();
    bool Responde();
    void Respondeu();

    TDAOConnectionSettings FSettings;
    std::atomic<bool> FFora{false};
    std::atomic<int> FIntervalo{2000};
    mutable std::mutex FTrava;
    std::condition_variable FAcordar;
    QString FMotivo;
    bool FSondando = false; // the probe thread tries; guarded by FTrava
    bool FParar = false;
    std::thread FLinha;
};
