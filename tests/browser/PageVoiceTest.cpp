/*
 * Tests for TPageVoice, which wraps each injected script with a fresh random key and accepts a
 * console line from the page only if it starts with the latest key, returning the rest of the
 * line. Rejected lines are counted, and DroppedToReport batches that count so it is reported at
 * most once a minute on the injectable Now clock.
 */
#include "browser/PageVoice.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The key a wrapped script was given: the only quoted literal of the wrapper's call.
QString keyOf(const QString &wrapped)
{
    // The key is taken from the wrapper's call by its base64url alphabet; when nothing matches,
    // the result is an empty string.
    const auto match = QRegularExpression(u"__pakumoVoice, '([A-Za-z0-9_-]+)'"_s).match(wrapped);
    return match.captured(1);
}

TEST(PageVoiceTest, OnlyLinesUnderTheLatestKeyAreTakenWithoutIt)
{
    TPageVoice voice;
    EXPECT_FALSE(voice.Take(u"{\"name\":\"getMyNumber\"}"_s)) << "no key before the first injection";

    const QString first = keyOf(voice.Wrap(u"window.WAPI = {};"_s));
    ASSERT_EQ(first.size(), 32) << "192 bits in base64url";
    EXPECT_EQ(voice.Take(first + u"{\"a\":1}"_s), u"{\"a\":1}"_s);

    const QString second = keyOf(voice.Wrap(u"window.WAPI = {};"_s));
    EXPECT_NE(second, first);
    EXPECT_FALSE(voice.Take(first + u"{\"a\":1}"_s)) << "an earlier injection's key";
    EXPECT_FALSE(voice.Take(u"{\"a\":1}"_s));
    EXPECT_FALSE(voice.Take(second.left(31) + u"{\"a\":1}"_s));
    EXPECT_EQ(voice.Take(second + u"texto"_s), u"texto"_s);

    voice.Forget();
    EXPECT_FALSE(voice.Take(second + u"texto"_s)) << "the page went away";
    // Five lines were refused: the keyless one before any wrap, the earlier key, no key, the
    // 31-character prefix and the line after Forget.
    EXPECT_EQ(voice.Dropped(), 5);
}

TEST(PageVoiceTest, TheScriptRunsUnchangedInsideTheWrapper)
{
    TPageVoice voice;
    const QString script =
        u"//Version_JS;Version_TZaptoMin;Version_CEF4Min\nfunction getMyNumber() {}\n// fim"_s;
    const QString wrapped = voice.Wrap(script);
    EXPECT_TRUE(wrapped.contains(u"function (console) {\n"_s + script + u"\n"_s));
    EXPECT_FALSE(TPageVoice::MakerScript().contains(keyOf(wrapped))) << "the maker knows no key";
}

TEST(PageVoiceTest, DroppedLinesAreReportedAtMostOnceAMinute)
{
    TPageVoice voice;
    qint64 now = 1000;
    voice.Now = [&now] { return now; };
    EXPECT_EQ(voice.DroppedToReport(), 0) << "nothing dropped";

    voice.Take(u"a"_s);
    EXPECT_EQ(voice.DroppedToReport(), 1) << "the first drop is reported at once";
    voice.Take(u"b"_s);
    voice.Take(u"c"_s);
    now += 59999;
    EXPECT_EQ(voice.DroppedToReport(), 0);
    now += 1;
    // At 60000 ms after the first report the next one is due, and it covers b and c.
    EXPECT_EQ(voice.DroppedToReport(), 2) << "what came in the minute, in one report";
    now += 120000;
    EXPECT_EQ(voice.DroppedToReport(), 0) << "nothing new";
    voice.Take(u"d"_s);
    EXPECT_EQ(voice.DroppedToReport(), 1);
    EXPECT_EQ(voice.Dropped(), 4);
}

} // namespace
