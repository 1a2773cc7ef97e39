#pragma once

#include "whatsapp/ZaptoSender.h"

#include <QPointer>

#include <functional>
#include <utility>
#include <vector>

class QObject;

// The driver's send interface as the robot's thread sees it: each call is handed to the driver's
// thread, in call order, and returns at once. A call the driver refuses (not connected, say) is
// logged there; the robot does not wait to learn of it, as it never did for what the page makes of
// a send.
class TEnvioEnfileirado final : public IZaptoSender
{
public:
    // contexto: an object of the driver's thread that lives as long as the driver (the driver itself).
    TEnvioEnfileirado(IZaptoSender &driver, QObject *contexto);

    void ReadMessages(const QString &vID) override;
    void Send(const QString &PNumberPhone, const QString &PMessage, const QString &PEtapa) override;
    void SendFile(const QString &PNumberPhone, const QString &PFileName, const QString &PMessage) override;
    void SendBase64(const QString &vBase64, const QString &vNum, const QString &vFileName,
                    const QString &vMess) override;

    // While it holds, calls wait here (in order) until Liberar hands them all to the driver.
    std::function<bool()> Reter;
    void Liberar();

private:
    void Entregar(const char *comando, std::function<void(IZaptoSender &driver)> chamada);

    void Entregue(const char *comando, std::function<void(IZaptoSender &driver)> chamada);

    IZaptoSender &FDriver;
    QPointer<QObject> FContexto;
    std::vector<std::pair<const char *, std::function<void(IZaptoSender &driver)>>> FRetidos;
};
