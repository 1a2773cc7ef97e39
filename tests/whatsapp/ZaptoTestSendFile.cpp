/*
 * Tests two helpers for sending files. StrExtFile_Base64Type builds a base64 data-URI prefix from
 * a file name's extension. Base64Lines encodes bytes as base64 lines of 76 characters joined by
 * CRLF.
 */
#include "whatsapp/ZaptoSendFile.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <vector>

using namespace Qt::StringLiterals;

TEST(ZaptoTestSendFile, PrefixByExtension)
{
    struct Case
    {
        QString fileName;
        QString prefix;
    };
    // The type is lower-cased and taken from the last extension only. Image types are png, jpeg
    // and their fragments; any other extension, including none, falls under application.
    const std::vector<Case> cases = {
        {u"promo.PNG"_s, u"data:image/png;base64,"_s},
        {u"/tmp/fotos/foto.jpeg"_s, u"data:image/jpeg;base64,"_s},
        {u"tabela.pdf"_s, u"data:application/pdf;base64,"_s},
        // A fragment of a picture type counts; a longer or other type does not.
        {u"a.jp"_s, u"data:image/jp;base64,"_s},
        {u"a.pg"_s, u"data:image/pg;base64,"_s},
        {u"scan.tiff"_s, u"data:application/tiff;base64,"_s},
        {u"anim.gif"_s, u"data:application/gif;base64,"_s},
        {u"pacote.tar.gz"_s, u"data:application/gz;base64,"_s},
        {u"LEIAME"_s, u"data:application/;base64,"_s},
    };
    for (const Case &c : cases)
        EXPECT_EQ(StrExtFile_Base64Type(c.fileName), c.prefix) << c.fileName.toStdString();
}

TEST(ZaptoTestSendFile, LongExtensionIsCutToFiftyCharacters)
{
    const QString ext = QString(60, u'x');
    EXPECT_EQ(StrExtFile_Base64Type(u"a."_s + ext),
              u"data:application/"_s + QString(50, u'x') + u";base64,"_s);
}

TEST(ZaptoTestSendFile, Base64IsBrokenIntoLinesOf76)
{
    QByteArray bytes;
    // 200 bytes encode to ceil(200 / 3) * 4 = 268 characters: three full lines of 76 and a last
    // line of 40.
    for (int i = 0; i < 200; ++i)
        bytes.append(static_cast<char>(i * 7));
    const QString lines = Base64Lines(bytes);
    const QStringList parts = lines.split(u"\r\n"_s);
    ASSERT_EQ(parts.size(), 4); // 268 characters
    for (int i = 0; i < parts.size() - 1; ++i)
        EXPECT_EQ(parts.at(i).size(), 76);
    EXPECT_EQ(parts.join(QString()).toLatin1(), bytes.toBase64());
    EXPECT_EQ(QByteArray::fromBase64(parts.join(QString()).toLatin1()), bytes);

    // 57 bytes encode to exactly 76 characters, so no line break is added.
    EXPECT_EQ(Base64Lines(QByteArray(57, 'a')).size(), 76); // exactly one line: no line break
    EXPECT_TRUE(Base64Lines(QByteArray()).isEmpty());
}
