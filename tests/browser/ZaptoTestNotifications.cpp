// The notices an application sees while the component logs in on the stand-in page and shuts down,
// in order, none missing and none extra.
#include "ZaptoTestFixture.h"

#include "whatsapp/ZaptoUtils.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

QString statusName(TStatusType status)
{
    static const char *const names[] = {
        "Zapto_Initialized",
        "Zapto_Initializing",
        "Zapto_Destroying",
        "Zapto_Destroy",
        "Server_Disconnected",
        "Server_Disconnecting",
        "Server_Connected",
        "Server_ConnectedDown",
        "Server_Connecting",
        "Server_ConnectingNoPhone",
        "Server_ConnectingReaderCode",
        "Server_TimeOut",
    };
    const int index = static_cast<int>(status);
    return index >= 0 && index < int(std::size(names)) ? QString::fromLatin1(names[index])
                                                       : u"status "_s + QString::number(index);
}

} // namespace

class ZaptoTestNotifications : public ZaptoTestFixture
{
protected:
    // Every notice about the connection and the session, as one list.
    void recordNotices()
    {
        auto note = [this](const QString &text) { notices << text; };
        zapto->OnGetStatus = [this, note](QObject *) { note(statusName(zapto->Status())); };
        zapto->OnConnected = [note](QObject *) { note(u"OnConnected"_s); };
        zapto->OnDisconnected = [note](QObject *) { note(u"OnDisconnected"_s); };
        zapto->OnDisconnectedBrute = [note](QObject *) { note(u"OnDisconnectedBrute"_s); };
        zapto->OnAfterZaptoJS = [note](QObject *) { note(u"OnAfterZaptoJS"_s); };
        zapto->OnAfterInitialize = [note](QObject *) { note(u"OnAfterInitialize"_s); };
        zapto->OnUpdateJS = [note](QObject *) { note(u"OnUpdateJS"_s); };
        zapto->OnGetQrCode = [note](QObject *, const TResultQRCodeClass &) { note(u"OnGetQrCode"_s); };
    }

    std::string sequence() const { return notices.join(u' ').toStdString(); }

    QStringList notices;
};

TEST_F(ZaptoTestNotifications, LoginAndShutdownNoticesAreExactlyTheseInThisOrder)
{
    recordNotices();
    startService();
    ASSERT_TRUE(waitUntil([this] { return pageReady(); }));
    // The script is (re)loaded for the new console window, then the connection starts.
    EXPECT_EQ(sequence(), "OnUpdateJS Server_Connecting");

    notices.clear();
    ASSERT_TRUE(runInPage(u"SIM.login()"_s).toBool());
    ASSERT_TRUE(waitUntil([this] { return zapto->Authenticated(); }));
    // Nothing more arrives while the session simply runs.
    SleepNoFreeze(2000);
    // The login clears the QR code; the initialising step reports the status once more after the
    // initialised notice it raised itself.
    EXPECT_EQ(sequence(), "OnConnected Server_Connected OnGetQrCode OnAfterZaptoJS OnAfterInitialize "
                          "Zapto_Initialized Zapto_Initialized");

    notices.clear();
    zapto->ShutDown(false);
    // The page's disconnected notice comes while the status is already "disconnecting": it reports
    // the status unchanged and clears the QR code, without OnDisconnected.
    EXPECT_EQ(sequence(),
              "Server_Disconnecting Server_Disconnecting OnGetQrCode Zapto_Destroying Zapto_Destroy");
    dropTestHandlers();
}
