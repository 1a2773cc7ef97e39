#pragma once

#include "support/RunInPage.h"
#include "support/WaitUntil.h"
#include "whatsapp/ConsoleMessage.h"

#include <QEventLoop>
#include <QFile>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>
#include <QVariant>
#include <QWebEnginePage>
#include <QWebEngineProfile>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>

// Readable failure messages for Qt strings.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QStringList &list, std::ostream *os)
{
    *os << '{';
    for (qsizetype i = 0; i < list.size(); ++i)
        *os << (i ? ", \"" : "\"") << list[i].toStdString() << '"';
    *os << '}';
}

// The stand-in page and its script, found from the source folder.
inline QString simFolder()
{
    return QStringLiteral(PAKUMO_SOURCE_DIR "/sim");
}

inline QString simScriptText()
{
    QFile file(simFolder() + QStringLiteral("/js.abr"));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

// A page that keeps every console line and counts title changes, as the driver's console does.
class SimConsolePage final : public QWebEnginePage
{
public:
    explicit SimConsolePage(QWebEngineProfile *profile)
        : QWebEnginePage(profile)
    {
        connect(this, &QWebEnginePage::titleChanged, this, [this](const QString &title) { titles << title; });
    }

    QStringList lines;
    QStringList titles;

protected:
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString &message, int,
                                  const QString &) override
    {
        lines << message;
    }
};

// Each test gets its own off-the-record profile, so a login kept in the page's storage never
// leaks from one test into another.
class SimPageTest : public ::testing::Test
{
protected:
    static constexpr int kWaitMs = 30000;

    void SetUp() override
    {
        profile = std::make_unique<QWebEngineProfile>();
        page = std::make_unique<SimConsolePage>(profile.get());
    }

    void TearDown() override
    {
        page.reset();
        profile.reset();
    }

    // Loads the page; qr=0 keeps the login code the same for the whole test.
    bool open(const QString &query = QStringLiteral("qr=0"))
    {
        QUrl url = QUrl::fromLocalFile(simFolder() + QStringLiteral("/whatsapp/index.html"));
        url.setQuery(query);
        bool ok = false;
        QEventLoop loop;
        auto connection =
            QObject::connect(page.get(), &QWebEnginePage::loadFinished, &loop, [&](bool success) {
                ok = success;
                loop.quit();
            });
        QTimer::singleShot(kWaitMs, &loop, &QEventLoop::quit);
        page->load(url);
        loop.exec();
        QObject::disconnect(connection);
        return ok;
    }

    // Runs a script in the page and waits for its value.
    QVariant run(const QString &script) { return pakumo::test::runInPage(page.get(), script, kWaitMs); }

    bool waitUntil(const std::function<bool()> &condition, int ms = kWaitMs)
    {
        return pakumo::test::waitUntil(condition, ms);
    }

    // The index of the first console line at or after from that the driver reads as an answer of
    // the given type, or -1 when none came in time.
    qsizetype waitAnswer(TTypeHeader type, qsizetype from = 0)
    {
        qsizetype found = -1;
        qsizetype checked = from;
        waitUntil([&] {
            for (; checked < page->lines.size(); ++checked) {
                if (TResponseConsoleMessage(page->lines.at(checked)).TypeHeader() == type) {
                    found = checked;
                    return true;
                }
            }
            return false;
        });
        return found;
    }

    // The payload ("result" text) of the first answer of the type from the given line on; empty
    // when none came.
    QString answerPayload(TTypeHeader type, qsizetype from = 0)
    {
        const qsizetype at = waitAnswer(type, from);
        return at < 0 ? QString() : TResponseConsoleMessage(page->lines.at(at)).result();
    }

    // Logs the page in, waits for the title changes of the logged-in page and loads the script,
    // as the driver does once the fourth title change has come.
    void loginAndLoadScript()
    {
        ASSERT_TRUE(open());
        ASSERT_TRUE(run(QStringLiteral("SIM.login()")).toBool());
        ASSERT_TRUE(waitUntil([this] {
            return page->titles.size() >= 4 && page->title() == QStringLiteral("WhatsApp");
        })) << page->titles.join(u'|').toStdString();
        run(simScriptText());
        ASSERT_EQ(run(QStringLiteral("typeof window.WAPI.getUnreadMessages")).toString(),
                  QStringLiteral("function"))
            << page->lines.join(u'\n').toStdString();
    }

    std::unique_ptr<QWebEngineProfile> profile;
    std::unique_ptr<SimConsolePage> page;
};
