/*
 * Hands each send call to the driver's thread: the call becomes a closure carrying its command
 * name, held in FRetidos while Reter says so, and otherwise posted as a queued call on the
 * contexto object. There the closure calls the driver; an aborted call ends quietly, and any other
 * caught error goes to the core warnings and to the driver log under the command's name.
 */
#include "core/EnvioEnfileirado.h"

#include "core/CoreLogging.h"
#include "services/PakumoError.h"
#include "whatsapp/ZaptoLog.h"

#include <QObject>

#include <exception>

using namespace Qt::StringLiterals;

TEnvioEnfileirado::TEnvioEnfileirado(IZaptoSender &driver, QObject *contexto)
    : FDriver(driver)
    , FContexto(contexto)
{}

void TEnvioEnfileirado::Entregar(const char *comando, std::function<void(IZaptoSender &driver)> chamada)
{
    // Reter is asked on every call; an empty Reter holds nothing, and held calls keep the order
    // they were made in.
    if (Reter && Reter()) {
        FRetidos.emplace_back(comando, std::move(chamada));
        return;
    }
    Entregue(comando, std::move(chamada));
}

void TEnvioEnfileirado::Liberar()
{
    // FRetidos is moved out and cleared first, so it is empty before delivery; Entregue does not
    // ask Reter, so every held call is posted now.
    auto retidos = std::move(FRetidos);
    FRetidos.clear();
    for (auto &[comando, chamada] : retidos)
        Entregue(comando, std::move(chamada));
}

void TEnvioEnfileirado::Entregue(const char *comando, std::function<void(IZaptoSender &driver)> chamada)
{
    // Once the context object is destroyed the QPointer is null, and the call is dropped without
    // any log.
    if (!FContexto)
        return;
    // Queued even on the driver's own thread: sends leave once the running work has returned.
    QMetaObject::invokeMethod(
        FContexto,
        [driver = &FDriver, comando, chamada = std::move(chamada)] {
            QString erro;
            try {
                chamada(*driver);
                return;
            } catch (const EPakumoAbort &) {
                return;
            } catch (const EPakumoError &e) {
                erro = e.text();
            } catch (const std::exception &e) {
                erro = QString::fromUtf8(e.what());
            }
            qCWarning(lcCore).noquote() << comando << erro;
            LogAdd(erro, u"ERROR "_s + QString::fromLatin1(comando));
        },
        Qt::QueuedConnection);
}

void TEnvioEnfileirado::ReadMessages(const QString &vID)
{
    Entregar("ReadMessages", [vID](IZaptoSender &d) { d.ReadMessages(vID); });
}

void TEnvioEnfileirado::Send(const QString &PNumberPhone, const QString &PMessage, const QString &PEtapa)
{
    Entregar("Send", [PNumberPhone, PMessage, PEtapa](IZaptoSender &d) { d.Send(PNumberPhone, PMessage, PEtapa); });
}

void TEnvioEnfileirado::SendFile(const QString &PNumberPhone, const QString &PFileName, const QString &PMessage)
{
    Entregar("SendFile",
             [PNumberPhone, PFileName, PMessage](IZaptoSender &d) { d.SendFile(PNumberPhone, PFileName, PMessage); });
}

void TEnvioEnfileirado::SendBase64(const QString &vBase64, const QString &vNum, const QString &vFileName,
                                   const QString &vMess)
{
    Entregar("SendBase64", [vBase64, vNum, vFileName, vMess](IZaptoSender &d) {
        d.SendBase64(vBase64, vNum, vFileName, vMess);
    });
}
