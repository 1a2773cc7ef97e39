/*
 * Tests the console log writer. LogAddAt appends an entry to an hourly file named "ConsoleMessage"
 * plus yymmdd_hh in the folder given to SetLogSettings, and LogAdd does the same for the current
 * time. The settings are global: each fixture sets a fresh temporary folder with logging on and
 * clears them in TearDown. Entries start with CRLF and a bracketed timestamp that uses the
 * regional separators, followed by an optional tag. Text is written as ASCII, base64 payloads are
 * shortened, and older files are pruned when a new file starts.
 */
#include "whatsapp/ZaptoLog.h"

#include "services/FormatSettings.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

QDateTime at(int day, int hour, int minute, int second)
{
    // Fixed year and month keep names and stamps predictable: day 5 at hour 9 gives "240305_09".
    return QDateTime(QDate(2024, 3, day), QTime(hour, minute, second));
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

class ZaptoLogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Ends in a slash because file names are appended to it directly.
        folder = dir.path() + u"/"_s;
        SetLogSettings(folder, true);
    }
    void TearDown() override { ClearLogSettings(); }

    QStringList files() const { return QDir(dir.path()).entryList(QDir::Files, QDir::Name); }

    QTemporaryDir dir;
    QString folder;
};

TEST_F(ZaptoLogTest, EntriesOfDifferentHoursGoToTheirHourFiles)
{
    // 09:59:59 and 10:00:00 fall into separate hour files. Each entry begins with CRLF, so a file
    // has no trailing line break.
    LogAddAt(at(5, 9, 59, 59), u"first"_s);
    LogAddAt(at(5, 10, 0, 0), u"second"_s);
    LogAddAt(at(5, 10, 30, 1), u"third"_s);

    EXPECT_EQ(files(), (QStringList{u"ConsoleMessage240305_09.log"_s, u"ConsoleMessage240305_10.log"_s}));
    EXPECT_EQ(readAll(folder + u"ConsoleMessage240305_09.log"_s), "\r\n[05/03/24 09:59:59]  first");
    EXPECT_EQ(readAll(folder + u"ConsoleMessage240305_10.log"_s),
              "\r\n[05/03/24 10:00:00]  second\r\n[05/03/24 10:30:01]  third");
    EXPECT_EQ(LogFileName(at(5, 10, 0, 0)), folder + u"ConsoleMessage240305_10.log"_s);
}

TEST_F(ZaptoLogTest, EntryLayoutDependsOnTheTag)
{
    struct Case
    {
        QString tag;
        QString message;
        QByteArray expected;
    };
    // Untagged entries keep the message on the stamp's line, and tagged ones move it to the next
    // line. Only the exact tag "CONSOLE" gets an extra blank line first.
    const std::vector<Case> cases = {
        {QString(), u"Versao TZapto: 3.2.0.0"_s, "\r\n[07/03/24 14:05:09]  Versao TZapto: 3.2.0.0"},
        {u"CONSOLE"_s, u"{\"name\":\"getMe\"}"_s,
         "\r\n\r\n[07/03/24 14:05:09 - CONSOLE]  \r\n{\"name\":\"getMe\"}"},
        {u"CONSOLE IGNORADO"_s, u"page loaded"_s,
         "\r\n[07/03/24 14:05:09 - CONSOLE IGNORADO]  \r\npage loaded"},
        {u"TChatList"_s, u"{\n    \"result\": []\n}"_s,
         "\r\n[07/03/24 14:05:09 - TChatList]  \r\n{\n    \"result\": []\n}"},
        {u"ERROR TGetMeClass"_s, u"bad json"_s, "\r\n[07/03/24 14:05:09 - ERROR TGetMeClass]  \r\nbad json"},
        // Only the exact tag gets the empty line.
        {u"console"_s, u"x"_s, "\r\n[07/03/24 14:05:09 - console]  \r\nx"},
    };
    const QString file = folder + u"ConsoleMessage240307_14.log"_s;
    for (const Case &c : cases) {
        QFile::remove(file);
        LogAddAt(at(7, 14, 5, 9), c.message, c.tag);
        EXPECT_EQ(readAll(file), c.expected) << c.tag.toStdString();
    }
}

TEST_F(ZaptoLogTest, WritesAsciiWithQuestionMarksForEverythingElse)
{
    // Every UTF-16 unit outside ASCII becomes one '?'. "ã" and "ç" give one each; the emoji and
    // its skin-tone modifier are two surrogate pairs, so they give four.
    LogAddAt(at(8, 0, 0, 0), u"São João 👩🏼 ok"_s, u"Classe Ação"_s);
    EXPECT_EQ(readAll(folder + u"ConsoleMessage240308_00.log"_s),
              "\r\n[08/03/24 00:00:00 - Classe A??o]  \r\nS?o Jo?o ???? ok");
}

TEST_F(ZaptoLogTest, TimeUsesTheRegionalSeparators)
{
    TFormatSettings settings;
    settings.DateSeparator = u'-';
    settings.TimeSeparator = u'.';
    // The override lasts for this test only, and the stamp uses '-' for dates and '.' for times.
    const TFormatSettingsOverride regional(settings);
    LogAddAt(at(11, 23, 4, 5), u"x"_s, u"CONSOLE IGNORADO"_s);
    EXPECT_EQ(readAll(folder + u"ConsoleMessage240311_23.log"_s),
              "\r\n[11-03-24 23.04.05 - CONSOLE IGNORADO]  \r\nx");
}

TEST_F(ZaptoLogTest, CurrentTimeEntryLandsInAnHourFile)
{
    LogAdd(u"now"_s, u"CONSOLE"_s);
    const QStringList written = files();
    ASSERT_EQ(written.size(), 1);
    // The current date and time are unknown, so only the shape of the name is checked.
    EXPECT_TRUE(
        QRegularExpression(u"^ConsoleMessage\\d{6}_\\d{2}\\.log$"_s).match(written.first()).hasMatch());
    EXPECT_TRUE(readAll(folder + written.first()).endsWith("CONSOLE]  \r\nnow"));
}

TEST_F(ZaptoLogTest, WritesNothingUnlessConfiguredAndSwitchedOn)
{
    struct Case
    {
        const char *name;
        std::function<void()> configure;
    };
    const std::vector<Case> cases = {
        {"switch off", [this] { SetLogSettings(folder, false); }},
        {"no configuration", [] { ClearLogSettings(); }},
        {"empty folder", [] { SetLogSettings(QString(), true); }},
    };
    // The working folder's files are listed beforehand to prove that an empty folder setting
    // writes nothing there.
    const QString cwdBefore = QDir::currentPath();
    const QStringList cwdFiles = QDir(cwdBefore).entryList(QDir::Files);
    for (const Case &c : cases) {
        c.configure();
        LogAddAt(at(9, 12, 0, 0), u"silent"_s, u"CONSOLE"_s);
        LogAdd(u"silent"_s);
        // LogAdd must also write nothing in every configuration.
        EXPECT_TRUE(files().isEmpty()) << c.name;
    }
    // An empty folder must not mean "the working folder".
    EXPECT_EQ(QDir(cwdBefore).entryList(QDir::Files), cwdFiles);
}

TEST_F(ZaptoLogTest, MissingFolderRaisesNothingAndCreatesNothing)
{
    const QString missing = folder + u"gone/deeper/"_s;
    SetLogSettings(missing, true);
    // A missing folder is neither reported nor created.
    EXPECT_NO_THROW(LogAddAt(at(10, 8, 0, 0), u"lost"_s, u"CONSOLE"_s));
    EXPECT_NO_THROW(LogAdd(u"lost"_s));
    EXPECT_FALSE(QDir(missing).exists());
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

} // namespace

// Runs in the same fixture. The file is readable and writable by its owner alone. Each base64
// payload is replaced by a count of the characters dropped: the QR payload counts its escaped
// slash as two characters (11 + 2 + 9 = 22), and the picture counts its inner CRLF (8 + 2 + 8 =
// 18).
TEST_F(ZaptoLogTest, FilesAreTheOwnersAloneAndNeverHoldBase64Data)
{
    // A QR-code answer as the page writes it, and a picture sent to a customer.
    const QString qr =
        uR"({"name":"getQrCode","result":{"AQrCode":"data:image/png;base64,iVBORw0KGgo\/AAAN+Sg=="}})"_s;
    LogAddAt(at(5, 9, 0, 0), qr, u"CONSOLE"_s);
    LogAddAt(at(5, 9, 0, 1), u"foto data:image/jpg;base64,/9j/4AAQ\r\nSkZJRg== fim"_s);

    const QString file = folder + u"ConsoleMessage240305_09.log"_s;
    EXPECT_EQ(QFile::permissions(file),
              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
    const QByteArray text = readAll(file);
    EXPECT_FALSE(text.contains("iVBORw0KGgo")) << text.toStdString();
    EXPECT_FALSE(text.contains("4AAQ")) << text.toStdString();
    EXPECT_TRUE(text.contains(R"("AQrCode":"data:image/png;base64,<22 caracteres omitidos>"}})"))
        << text.toStdString();
    // Sent pictures are broken into lines.
    EXPECT_TRUE(text.contains("foto data:image/jpg;base64,<18 caracteres omitidos> fim"))
        << text.toStdString();
}

TEST_F(ZaptoLogTest, FilesOlderThanTheDaysKeptGoWhenANewFileStarts)
{
    // Creates a file and sets its modification time a given number of days back, plus one minute
    // so its age clearly passes the limit.
    const auto touch = [this](const QString &name, int daysAgo) {
        QFile f(folder + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
        f.flush(); // or closing would write it, and date it, again
        ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addDays(-daysAgo).addSecs(-60),
                                  QFileDevice::FileModificationTime));
    };
    // With seven days kept, the 8-day file goes and the 6-day file stays. "outro.log" does not
    // match the log name, so its age never matters.
    touch(u"ConsoleMessage240101_00.log"_s, 8);
    touch(u"ConsoleMessage240102_00.log"_s, 6);
    touch(u"outro.log"_s, 30); // not the console log's

    SetLogRetentionDays(7);
    LogAddAt(at(5, 9, 0, 0), u"novo"_s);
    EXPECT_EQ(files(), (QStringList{u"ConsoleMessage240102_00.log"_s, u"ConsoleMessage240305_09.log"_s,
                                    u"outro.log"_s}));

    // 0 keeps every file.
    touch(u"ConsoleMessage240101_00.log"_s, 400);
    // Zero disables pruning, so even a 400-day-old file survives.
    SetLogRetentionDays(0);
    LogAddAt(at(5, 10, 0, 0), u"mais um"_s);
    EXPECT_TRUE(files().contains(u"ConsoleMessage240101_00.log"_s));
    // Restored by hand because the setting is global and TearDown does not reset it.
    SetLogRetentionDays(kLogRetentionDaysDefault);
}
