/*
 * Tests for TZaptoConfig with a started engine: the defaults after construction, the limits each
 * setter applies, the notification on a zoom change, and how attachment settings are written to
 * the settings file under the "Path Defines" section. Each test builds its own config, so no state
 * passes between tests.
 */
#include "ZaptoEngineFixture.h"

#include "services/IniFile.h"
#include "services/PakumoError.h"
#include "browser/ZaptoConfig.h"

#include <QDir>
#include <QFileInfo>

#include <functional>
#include <optional>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

class ZaptoConfigTest : public ZaptoEngineFixture
{
protected:
    void SetUp() override
    {
        ZaptoEngineFixture::SetUp();
        // Each test runs with the engine already started; the checks use the fixture's folder and
        // iniPath.
        startEngine();
    }

    QString iniValue(const QString &key) const
    {
        // The "<missing>" default makes an absent key show up as a distinct value rather than as
        // an empty string.
        return TIniFile(iniPath).ReadString(u"Path Defines"_s, key, u"<missing>"_s);
    }
};

TEST_F(ZaptoConfigTest, DefaultsAfterConstruction)
{
    const TZaptoConfig config;
    EXPECT_TRUE(config.ControlSend());
    EXPECT_EQ(config.ControlSendTimeSec(), 8);
    EXPECT_FALSE(config.AutoStart());
    EXPECT_EQ(config.AutoDelay(), 2500);
    EXPECT_FALSE(config.AutoDelete());
    EXPECT_TRUE(config.ReceiveAttachmentAuto());
    // The default attachment folder is the fixture's folder plus TZaptoAnexos, with a trailing
    // slash.
    EXPECT_EQ(config.ReceiveAttachmentPath(), folder + u"TZaptoAnexos/"_s);
    EXPECT_EQ(config.Zoom(), -1);
    EXPECT_EQ(config.LowBatteryIs(), 30);
    EXPECT_EQ(config.SecondsMonitor(), 3);
    EXPECT_TRUE(config.SyncContacts());
    EXPECT_TRUE(config.ShowRandom());
}

TEST_F(ZaptoConfigTest, SettersKeepTheirLimits)
{
    struct Case
    {
        const char *what;
        std::function<void(TZaptoConfig &)> set;
        std::function<int(const TZaptoConfig &)> get;
        int expected;
        std::optional<QString> error;
    };
    const QString range = u"O valor deve estar entre 5 e 90"_s;
    const auto lowBattery = [](int v) { return [v](TZaptoConfig &c) { c.SetLowBatteryIs(v); }; };
    const auto zoom = [](int v) { return [v](TZaptoConfig &c) { c.SetZoom(v); }; };
    const auto monitor = [](int v) { return [v](TZaptoConfig &c) { c.SetSecondsMonitor(v); }; };
    const auto battery = [](const TZaptoConfig &c) { return c.LowBatteryIs(); };
    const auto zoomOf = [](const TZaptoConfig &c) { return c.Zoom(); };
    const auto monitorOf = [](const TZaptoConfig &c) { return c.SecondsMonitor(); };
    // LowBatteryIs accepts 5 to 90 inclusive; outside that range it raises and keeps 30. Zoom is
    // stored as minus its magnitude, capped at 5, so 3 becomes -3 and -9 becomes -5.
    // SecondsMonitor ignores values below 1. ControlSendTimeSec raises 1 to 3 without an error.
    const std::vector<Case> cases = {
        {"LowBatteryIs 4", lowBattery(4), battery, 30, range},
        {"LowBatteryIs 5", lowBattery(5), battery, 5, std::nullopt},
        {"LowBatteryIs 90", lowBattery(90), battery, 90, std::nullopt},
        {"LowBatteryIs 91", lowBattery(91), battery, 30, range},
        {"Zoom 3", zoom(3), zoomOf, -3, std::nullopt},
        {"Zoom -9", zoom(-9), zoomOf, -5, std::nullopt},
        {"Zoom 0", zoom(0), zoomOf, 0, std::nullopt},
        {"SecondsMonitor 0", monitor(0), monitorOf, 3, std::nullopt},
        {"SecondsMonitor -2", monitor(-2), monitorOf, 3, std::nullopt},
        {"SecondsMonitor 1", monitor(1), monitorOf, 1, std::nullopt},
        {"ControlSendTimeSec 1", [](TZaptoConfig &c) { c.SetControlSendTimeSec(1); },
         [](const TZaptoConfig &c) { return c.ControlSendTimeSec(); }, 3, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TZaptoConfig config;
        QString error;
        try {
            c.set(config);
        } catch (const EPakumoError &e) {
            error = e.text();
        }
        // A setter that raises nothing leaves error empty, which matches a case whose error is
        // nullopt.
        EXPECT_EQ(error, c.error.value_or(QString()));
        EXPECT_EQ(c.get(config), c.expected);
    }
}

TEST_F(ZaptoConfigTest, ZoomChangeIsAnnounced)
{
    TZaptoConfig config;
    std::vector<TTypeHeader> notified;
    config.OnNotificationCenter = [&](TTypeHeader type, const QString &value, TZaptoObject *record) {
        EXPECT_TRUE(value.isEmpty());
        EXPECT_EQ(record, nullptr);
        notified.push_back(type);
    };
    config.SetZoom(-1); // unchanged
    EXPECT_TRUE(notified.empty());
    // 2 is stored as -2, which differs from the default -1, so exactly one Th_AlterConfig is sent,
    // with an empty value and no record.
    config.SetZoom(2);
    EXPECT_EQ(notified, std::vector<TTypeHeader>{Th_AlterConfig});
}

TEST_F(ZaptoConfigTest, AttachmentSettingsGoToTheSettingsFile)
{
    TZaptoConfig config;
    const QString other = folder + u"anexos recebidos"_s;
    config.SetReceiveAttachmentPath(other);
    // TZaptoAnexos and a trailing slash are appended to the given folder and the subfolder is
    // created, while the settings file keeps the folder as given.
    EXPECT_EQ(config.ReceiveAttachmentPath(), other + u"/TZaptoAnexos/"_s);
    EXPECT_TRUE(QFileInfo(other + u"/TZaptoAnexos"_s).isDir());
    EXPECT_EQ(iniValue(u"Auto Receiver attached Path"_s), other);

    config.SetReceiveAttachmentAuto(false);
    // The switch is written as 0 for false and -1 for true, and toggling it leaves the path
    // unchanged.
    EXPECT_EQ(iniValue(u"Auto Receiver attached"_s), u"0"_s);
    config.SetReceiveAttachmentAuto(true);
    EXPECT_EQ(iniValue(u"Auto Receiver attached"_s), u"-1"_s);
    EXPECT_EQ(config.ReceiveAttachmentPath(), other + u"/TZaptoAnexos/"_s);
}

TEST_F(ZaptoConfigTest, AttachmentFolderThatCannotBeCreatedRaises)
{
    TZaptoConfig config;
    const QString blocked = folder + u"bloqueado"_s;
    QDir(folder).mkpath(u"bloqueado"_s);
    QFile file(blocked + u"/TZaptoAnexos"_s); // a file where the folder should go
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    QString error;
    try {
        // mkpath cannot create a folder where a file already has that name, so the setter raises
        // with the full path it tried and keeps the old path.
        config.SetReceiveAttachmentPath(blocked);
    } catch (const EPakumoError &e) {
        error = e.text();
    }
    EXPECT_EQ(error, u"Erro ao criar diretório em "_s + blocked + u"/TZaptoAnexos"_s);
    EXPECT_EQ(config.ReceiveAttachmentPath(), folder + u"TZaptoAnexos/"_s);
}

} // namespace
