/*
 * Checks that SleepNoFreeze runs queued events even for a zero or negative wait. Also checks that
 * PrettyJSON indents valid JSON without changing its content and returns other text as given.
 */
#include "whatsapp/ZaptoUtils.h"

#include <QJsonDocument>
#include <QObject>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(SleepNoFreeze, ZeroWaitStillRunsPostedEvents)
{
    QObject context;
    bool queuedRan = false;
    // A queued call runs only when posted events are processed, so queuedRan turning true shows
    // SleepNoFreeze processed them before returning.
    QMetaObject::invokeMethod(
        &context, [&queuedRan] { queuedRan = true; }, Qt::QueuedConnection);
    ASSERT_FALSE(queuedRan);
    SleepNoFreeze(0);
    EXPECT_TRUE(queuedRan);
}

TEST(SleepNoFreeze, NegativeWaitReturnsAfterRunningPostedEvents)
{
    QObject context;
    bool queuedRan = false;
    QMetaObject::invokeMethod(
        &context, [&queuedRan] { queuedRan = true; }, Qt::QueuedConnection);
    SleepNoFreeze(-5);
    EXPECT_TRUE(queuedRan);
}

TEST(PrettyJSON, IndentsJsonAndKeepsItsContent)
{
    const std::vector<QString> inputs = {
        u"{\"name\":\"getMe\",\"result\":{\"battery\":87,\"phone\":{\"os\":\"14\"}}}"_s,
        u"{\"result\":[1,2,{\"a\":\"São\"}]}"_s,
        u"[true,null]"_s,
    };
    for (const QString &input : inputs) {
        const QString pretty = PrettyJSON(input);
        EXPECT_TRUE(pretty.contains(u"\n    "_s)) << pretty.toStdString();
        EXPECT_FALSE(pretty.endsWith(u'\n'));
        // Both texts are parsed and compared, so only the layout may differ; the four-space indent
        // and the absence of a trailing newline are checked above.
        EXPECT_EQ(QJsonDocument::fromJson(pretty.toUtf8()), QJsonDocument::fromJson(input.toUtf8()))
            << input.toStdString();
    }
}

TEST(PrettyJSON, LeavesTextThatIsNotJsonUnchanged)
{
    for (const QString &input : {u""_s, u"not json"_s, u"{\"a\":"_s})
        EXPECT_EQ(PrettyJSON(input), input);
}

} // namespace
