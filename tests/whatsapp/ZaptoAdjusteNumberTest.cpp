/*
 * Tests TZaptoAdjusteNumber. It turns typed phone numbers into chat ids ending in "@c.us" and
 * passes ids with a suffix through. It refuses other input by throwing EPakumoError with the
 * translated invalid-number text. Each test gets a fresh object, and SetUp installs Brazilian
 * Portuguese so the thrown text equals kInvalid. After a successful FormatIn, the Last* accessors
 * describe that number, and a refused call leaves them as they were. FormatOut is checked on its
 * own, laying a digit string out as "+DDI (DDD) number".
 */
#include "whatsapp/ZaptoAdjusteNumber.h"

#include "services/PakumoError.h"
#include "whatsapp/ZaptoText.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Matches only while Portuguese is installed, which SetUp does before every test.
const QString kInvalid = u"Número inválido"_s;

class ZaptoAdjusteNumberTest : public ::testing::Test
{
protected:
    void SetUp() override { TTranslatorZapto().SetTranslator(TL_Portugues_BR); }

    // The exception text of FormatIn, or "" when it returned.
    static QString errorOf(const std::function<void()> &call)
    {
        try {
            call();
        } catch (const EPakumoError &e) {
            // Only EPakumoError is caught; any other exception escapes and fails the test.
            return e.text();
        }
        // An empty result never equals kInvalid, so an expected refusal that returns normally
        // fails the comparison.
        return QString();
    }

    TZaptoAdjusteNumber number;
};

TEST_F(ZaptoAdjusteNumberTest, FormatInWithTheDefaults)
{
    struct Case
    {
        QString input;
        QString expected; // empty: "Número inválido"
    };
    const QString group = u"120363012345678901@g.us"_s;
    const std::vector<Case> cases = {
        {u"(11) 98765-4321"_s, u"5511987654321@c.us"_s},
        {u"1187654321"_s, u"551187654321@c.us"_s},
        {u"5511987654321@c.us"_s, u"5511987654321@c.us"_s},
        {u"+55 11 98765-4321"_s, u"+55 11 98765-4321"_s}, // 13 digits, passed through untouched
        {u"987654321"_s, QString()},
        {QString(), QString()},
        {u"abc"_s, QString()},
        {u"5587654321"_s, u"5587654321@c.us"_s}, // area code 55 reads as the country code
        {group, group},
        {u"12345678901@lid"_s, u"12345678901@lid"_s}, // a private id keeps its suffix and digits
        {u"5511987654@c.us"_s, u"5511987654@c.us"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.input.toStdString());
        // Rows with an empty expectation check the refusal text; the others check the return value
        // and that LastAdjuste keeps the same value.
        if (c.expected.isEmpty()) {
            EXPECT_EQ(errorOf([&] { number.FormatIn(c.input); }), kInvalid);
        } else {
            EXPECT_EQ(number.FormatIn(c.input), c.expected);
            EXPECT_EQ(number.LastAdjuste(), c.expected);
        }
    }
}

TEST_F(ZaptoAdjusteNumberTest, SettingsChangeWhatIsAdjusted)
{
    // With the extra digit disallowed, an 11-digit number comes back untouched, while a 10-digit
    // one is still completed.
    number.SetAllowOneDigitMore(false);
    EXPECT_EQ(number.FormatIn(u"11987654321"_s), u"11987654321"_s);
    EXPECT_EQ(number.FormatIn(u"1187654321"_s), u"551187654321@c.us"_s);

    number.SetAllowOneDigitMore(true);
    // With auto-adjust off, any non-empty text is returned as given, even "x", but empty input is
    // still refused.
    number.SetAutoAdjust(false);
    for (const QString &text : {u"(11) 98765-4321"_s, u"1"_s, u"x"_s})
        EXPECT_EQ(number.FormatIn(text), text);
    EXPECT_EQ(errorOf([&] { number.FormatIn(QString()); }), kInvalid);
}

TEST_F(ZaptoAdjusteNumberTest, LastNumberState)
{
    // Ten digits split into DDI "55", DDD "11" and the eight-digit local part, which
    // LastNumberFormat lays out with a dash.
    number.FormatIn(u"1187654321"_s);
    EXPECT_EQ(number.LastType(), TypContact);
    EXPECT_EQ(number.LastDDI(), u"55"_s);
    EXPECT_EQ(number.LastDDD(), u"11"_s);
    EXPECT_EQ(number.LastNumber(), u"87654321"_s);
    EXPECT_EQ(number.LastNumberFormat(), u"+55 (11) 8765-4321"_s);
    EXPECT_TRUE(number.LastAdjustDt().isValid());

    // A thirteen-digit id is not split into parts.
    number.FormatIn(u"11987654321"_s);
    // The 13-digit result is not split, so the type stays undefined and the part fields are
    // emptied instead of keeping the previous call's values.
    EXPECT_EQ(number.LastType(), TypUndefined);
    EXPECT_EQ(number.LastAdjuste(), u"5511987654321@c.us"_s);
    EXPECT_EQ(number.LastNumberFormat(), u"5511987654321@c.us"_s);
    EXPECT_TRUE(number.LastDDI().isEmpty());
    EXPECT_TRUE(number.LastNumber().isEmpty());

    number.FormatIn(u"120363012345678901@g.us"_s);
    // The "@g.us" suffix is what marks a group.
    EXPECT_EQ(number.LastType(), TypGroup);

    // A refused number leaves the last one as it was.
    EXPECT_EQ(errorOf([&] { number.FormatIn(u"123"_s); }), kInvalid);
    EXPECT_EQ(number.LastAdjuste(), u"120363012345678901@g.us"_s);
}

TEST_F(ZaptoAdjusteNumberTest, FormatOutLaysOutTheLocalNumber)
{
    // FormatOut reads two characters of DDI, two of DDD, then the rest. Nine characters get a dot
    // after the first ("987654321" becomes "9.8765-4321"), eight get only the dash, and a short
    // rest or none is copied as it is.
    const std::vector<std::pair<QString, QString>> cases = {
        {u"5511987654321"_s, u"+55 (11) 9.8765-4321"_s},
        {u"551187654321"_s, u"+55 (11) 8765-4321"_s},
        {u"5511987654321@c.us"_s, u"+55 (11) 9.8765-4321"_s}, // only nine characters of the rest
        {u"5511876"_s, u"+55 (11) 876"_s},
        {u"55"_s, u"+55 () "_s},
    };
    for (const auto &[input, expected] : cases)
        EXPECT_EQ(number.FormatOut(input), expected) << input.toStdString();
}

} // namespace
