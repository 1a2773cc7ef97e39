/*
 * Tests UnZip against archives built on the fly with minizip's writer inside a temporary folder.
 * MakeZip writes each entry with optional Unix mode bits. FilesBelow takes a sorted snapshot of
 * every path under a root, so a test can show that a refused archive changed nothing. ReadFile
 * returns a file's bytes, or a marker when the file is absent. Each test gets a fresh tree with
 * the destination two levels below the archive's folder, so entries that climb out land in folders
 * the test can check.
 */
#include "services/funcoes.h"

#include "services/PakumoError.h"

#include "support/QtPrinters.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <zip.h>

using namespace Qt::StringLiterals;

namespace {

// One entry exactly as it is written: name holds raw bytes, so backslashes, drive letters and
// UTF-8 reach the archive unchanged.
struct ZipEntry
{
    QByteArray name;
    QByteArray content;
    unsigned mode = 0; // Unix permissions, 0 for none
};

// Builds an archive with minizip's writer; names go in exactly as given.
void MakeZip(const QString &path, const std::vector<ZipEntry> &entries)
{
    zipFile zip = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    ASSERT_NE(zip, nullptr);
    for (const ZipEntry &entry : entries) {
        zip_fileinfo info{};
        // Unix permission bits live in the high 16 bits of the external attributes, so 0755 is
        // stored as 0755 << 16.
        info.external_fa = static_cast<uLong>(entry.mode) << 16;
        // The version-made-by high byte is the host system, where 3 means Unix, and the low byte
        // 20 means spec 2.0. Entries without a mode keep plain 20, so their external attributes
        // are not read as Unix bits.
        const uLong madeBy = entry.mode ? (3u << 8) | 20u : 20u; // 3: Unix
        // -MAX_WBITS gives the raw deflate stream ZIP expects, and flag bit 11 (1 << 11) marks the
        // names as UTF-8, which the "ação/é.txt" entry relies on.
        ASSERT_EQ(zipOpenNewFileInZip4(zip, entry.name.constData(), &info, nullptr, 0, nullptr, 0, nullptr,
                                       Z_DEFLATED, Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL,
                                       Z_DEFAULT_STRATEGY, nullptr, 0, madeBy, 1u << 11),
                  ZIP_OK);
        ASSERT_EQ(
            zipWriteInFileInZip(zip, entry.content.constData(), static_cast<unsigned>(entry.content.size())),
            ZIP_OK);
        ASSERT_EQ(zipCloseFileInZip(zip), ZIP_OK);
    }
    ASSERT_EQ(zipClose(zip, nullptr), ZIP_OK);
}

// Lists folders, hidden and system entries as well as files, relative to root and sorted, so two
// snapshots compare equal whatever order the iterator walks in.
QStringList FilesBelow(const QString &root)
{
    QStringList files;
    QDirIterator it(root, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(QDir(root).relativeFilePath(it.next()));
    files.sort();
    return files;
}

QByteArray ReadFile(const QString &path)
{
    QFile file(path);
    // An absent file reads as "<missing>" rather than as empty bytes, so it cannot match an
    // expected empty content.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Layout: <tmp>/work/archive.zip, destination <tmp>/work/a/b/dest, so "../" and "../../" land in
// folders the test can watch.
class UnZipTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        // mkpath creates work, a, b and dest in one call, so "../" and "../../" from dest still
        // resolve to existing folders.
        ASSERT_TRUE(QDir().mkpath(dest()));
    }
    QString work() const { return tmp.filePath(u"work"_s); }
    QString zipPath() const { return work() + u"/archive.zip"_s; }
    QString dest() const { return work() + u"/a/b/dest"_s; }

    QTemporaryDir tmp;
};

TEST_F(UnZipTest, ExtractsFoldersAndOverwrites)
{
    // The old file is longer than the new content, so an overwrite that did not truncate would
    // leave old bytes after "novo".
    QFile old(dest() + u"/leia.txt"_s);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("versao antiga, mais longa que a nova");
    old.close();

    // "..foo.txt" only starts with dots and "x/../dentro.txt" resolves inside dest, so both must
    // be accepted. The 200000-byte entry goes through more than one buffer of inflation.
    MakeZip(zipPath(), {{"leia.txt", "novo"},
                        {"pasta/", ""},
                        {"sub/dir/arquivo.bin", QByteArray(200000, 'z')},
                        {"..foo.txt", "dots in a name are fine"},
                        {"x/../dentro.txt", "stays inside"},
                        {"ação/é.txt", "utf-8 name"},
                        {"Pakumo", "#!/bin/sh\n", 0755}});
    EXPECT_TRUE(UnZip(zipPath(), dest()));

    EXPECT_EQ(ReadFile(dest() + u"/leia.txt"_s), "novo");
    EXPECT_EQ(ReadFile(dest() + u"/sub/dir/arquivo.bin"_s), QByteArray(200000, 'z'));
    EXPECT_EQ(ReadFile(dest() + u"/..foo.txt"_s), "dots in a name are fine");
    EXPECT_EQ(ReadFile(dest() + u"/dentro.txt"_s), "stays inside");
    EXPECT_EQ(ReadFile(dest() + u"/ação/é.txt"_s), "utf-8 name");
    EXPECT_TRUE(QFileInfo(dest() + u"/pasta"_s).isDir());
    EXPECT_TRUE(QFileInfo(dest() + u"/Pakumo"_s).isExecutable()) << "an update keeps its program runnable";
}

TEST_F(UnZipTest, MissingArchiveDoesNothing)
{
    // A missing archive counts as success and must not even create the destination folder.
    const QString fresh = work() + u"/nova"_s;
    EXPECT_TRUE(UnZip(work() + u"/falta.zip"_s, fresh));
    EXPECT_FALSE(QFileInfo::exists(fresh));
}

TEST_F(UnZipTest, DamagedArchiveRaises)
{
    QFile bad(zipPath());
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    // The bytes open with the ZIP local-header signature and then stop being an archive, so the
    // file looks like a zip until it is read.
    bad.write("PK\x03\x04 isto nao e um zip");
    bad.close();
    EXPECT_THROW(UnZip(zipPath(), dest()), EPakumoError);
}

TEST_F(UnZipTest, HostileNamesAreRefusedAndNothingIsWritten)
{
    // Parent steps with forward and backward slashes, absolute paths, drive-letter prefixes, and
    // "./" before "..".
    const std::vector<QByteArray> hostile = {
        "../fora.txt",  "a/../../fora.txt",    "../../../fora.txt", "/tmp/pakumo-unzip-abs.txt",
        "..\\fora.txt", "x\\..\\..\\fora.txt", "\\fora.txt",        "C:\\fora.txt",
        "C:/fora.txt",  "./../fora.txt",
    };
    for (const QByteArray &name : hostile) {
        // A harmless entry first: a refused archive must not be half extracted either.
        MakeZip(zipPath(), {{"primeiro.txt", "ok"}, {name, "escaped"}});
        // The snapshot is taken after the archive is written, so it includes the archive itself;
        // it must not also include "primeiro.txt".
        const QStringList before = FilesBelow(work());
        EXPECT_THROW(UnZip(zipPath(), dest()), EPakumoError) << name.constData();
        EXPECT_EQ(FilesBelow(work()), before) << name.constData();
        EXPECT_FALSE(QFile::exists(u"/tmp/pakumo-unzip-abs.txt"_s));
        // Each round builds its archive anew.
        QFile::remove(zipPath());
    }
}

TEST_F(UnZipTest, LinkOnDiskCannotLeadOutside)
{
    const QString outside = work() + u"/outside"_s;
    ASSERT_TRUE(QDir().mkpath(outside));
    // saida is a link inside dest that points to a folder outside it. Entries through it must be
    // refused, both into a subfolder that does not exist yet and directly into the link.
    ASSERT_TRUE(QFile::link(outside, dest() + u"/saida"_s));
    MakeZip(zipPath(), {{"saida/novo/y.txt", "escaped"}, {"saida/x.txt", "escaped"}});
    EXPECT_THROW(UnZip(zipPath(), dest()), EPakumoError);
    EXPECT_TRUE(QDir(outside).isEmpty());

    // A link in the place of a file is replaced, never written through.
    const QString target = outside + u"/alvo.txt"_s;
    QFile alvo(target);
    ASSERT_TRUE(alvo.open(QIODevice::WriteOnly));
    alvo.write("original");
    alvo.close();
    // This time extraction succeeds: the link is replaced by a real file, and the file it pointed
    // to keeps its content.
    ASSERT_TRUE(QFile::link(target, dest() + u"/arquivo.txt"_s));
    MakeZip(zipPath(), {{"arquivo.txt", "novo"}});
    EXPECT_TRUE(UnZip(zipPath(), dest()));
    EXPECT_EQ(ReadFile(target), "original");
    EXPECT_EQ(ReadFile(dest() + u"/arquivo.txt"_s), "novo");
}

} // namespace
