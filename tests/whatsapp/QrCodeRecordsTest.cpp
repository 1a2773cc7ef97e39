/*
 * Checks how QR code records read the console's getQrCode lines: which codes are decoded into
 * pictures, how the record remembers the last code across constructions, and how tags tell where a
 * code came from. Test pictures are made with noisy pixels, sent as PNG data addresses and wrapped
 * in a console line by qrLine. The last-code memory persists between records, so each test that
 * depends on it clears it with ClearLastQrcodeCtr before and after.
 */
#include "whatsapp/QrCodeRecords.h"
#include "services/PakumoError.h"

#include <QBuffer>
#include <QImage>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// A QR-like picture: black and white modules with some noise in every pixel, as a scaled canvas
// capture has, so its PNG stays large.
QImage qrPicture(int modules)
{
    // Each module is a 4x4 block, so 41 modules give a 164x164 image.
    QImage image(modules * 4, modules * 4, QImage::Format_RGB32);
    // A fixed seed gives the same picture, and so the same PNG size, on every run.
    QRandomGenerator random(20240506);
    for (int y = 0; y < modules; ++y) {
        for (int x = 0; x < modules; ++x) {
            const bool dark = random.bounded(2) == 1;
            for (int dy = 0; dy < 4; ++dy) {
                for (int dx = 0; dx < 4; ++dx) {
                    // Dark pixels fall in 0..39 and light ones in 216..255, keeping each module
                    // clearly dark or light while no two pixels need match.
                    const int noise = random.bounded(40);
                    const int level = dark ? noise : 255 - noise;
                    image.setPixel(x * 4 + dx, y * 4 + dy, qRgb(level, level, level));
                }
            }
        }
    }
    return image;
}

QString dataAddress(const QImage &image)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    // The prefix in front of the base64 text is 22 characters long, which the size checks below
    // subtract.
    return u"data:image/png;base64,"_s + QString::fromLatin1(png.toBase64());
}

QString qrLine(const QString &name, const QString &code)
{
    return uR"({"name":")"_s + name + uR"(","result":{"AQrCode":")"_s + code + uR"("}})"_s;
}

TEST(QrCodeRecords, DataAddressIsDecodedOncePerCode)
{
    ClearLastQrcodeCtr();
    const QImage code = qrPicture(41);
    const QString address = dataAddress(code);
    // The large picture's base64 must exceed 3000 characters, since only codes that long are
    // decoded.
    ASSERT_GT(address.size() - 22, 3000);
    const QImage small = qrPicture(2);
    const QString shortAddress = dataAddress(small);
    // Counted with two more characters, as the 3000-byte steps below measure a line, the small
    // picture stays at or under 3000 and is never decoded.
    ASSERT_LE(shortAddress.size() - 22 + 2, 3000); // as one line of text
    const QString notAPicture =
        u"data:image/png;base64,"_s + QString::fromLatin1(QByteArray(4000, 'x').toBase64());

    struct Step
    {
        const char *what;
        QString address;
        bool clearFirst;
        bool different;
        bool decoded;
        bool streamed; // the base64 data was decoded into the stream
    };
    const QString header = u"data:image/png;base64,"_s;
    // Columns: the code differs from the last one, it was decoded to a picture, and its base64
    // went into the stream. A repeated code is neither different nor decoded again, and 2998 A's
    // count as 3000 and stay undecoded. 2999 A's count as 3001 and are streamed though no picture
    // results, and bytes that are not a PNG are likewise streamed but not decoded.
    const std::vector<Step> steps = {
        {"a new code", address, false, true, true, true},
        {"the same code again", address, false, false, false, false},
        {"the same code after clearing", address, true, true, true, true},
        {"a short code", shortAddress, false, true, false, false},
        {"data that is no picture", notAPicture, false, true, false, true},
        {"3000 bytes as a line", header + QString(2998, u'A'), false, true, false, false},
        {"3001 bytes as a line", header + QString(2999, u'A'), false, true, false, true},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.what);
        if (s.clearFirst)
            ClearLastQrcodeCtr();
        const TQrCodeClass record(qrLine(u"getQrCode"_s, s.address), TClassPadrao::ConstructionOptions);
        ASSERT_NE(record.result(), nullptr);
        const TResultQRCodeClass &result = *record.result();
        EXPECT_EQ(result.AQrCode(), s.address);
        EXPECT_EQ(result.AImageDif(), s.different);
        EXPECT_EQ(result.AQrCodeSucess(), s.decoded);
        // A question is raised only for a new code that decoded.
        EXPECT_EQ(result.AQrCodeQuestion(), s.different && s.decoded);
        EXPECT_EQ(!result.AQrCodeImageStream().isEmpty(), s.streamed);
        if (s.decoded)
            EXPECT_EQ(result.AQrCodeImage().convertToFormat(code.format()), code);
        else
            EXPECT_TRUE(result.AQrCodeImage().isNull());
    }
    ClearLastQrcodeCtr();
}

TEST(QrCodeRecords, TagsTellHowTheCodeCame)
{
    ClearLastQrcodeCtr();
    struct Case
    {
        const char *what;
        QString line;
        TQrCodeRets required;
        std::optional<TQrCodeRets> tags; // none: construction aborts
        TTypeHeader type;
    };
    const QString data = u"data:image/png;base64,AAAA"_s;
    // "data:" gives TQR_Data, an http address TQR_Http, and an /IMG/ path TQR_Img, while
    // getQrCodeWEB gives no tag and its own header. When the required kind is found, the tags come
    // back empty. Requiring a kind the code is not, even alongside one it is, makes construction
    // throw EPakumoAbort.
    const std::vector<Case> cases = {
        {"picture data", qrLine(u"getQrCode"_s, data), {}, TQrCodeRets{TQR_Data}, Th_GetQrCodeForm},
        {"address",
         qrLine(u"getQrCode"_s, u"https://web.whatsapp.com/qr"_s),
         {},
         TQrCodeRets{TQR_Http},
         Th_GetQrCodeForm},
        {"image element",
         qrLine(u"getQrCode"_s, u"/IMG/qr.png"_s),
         {},
         TQrCodeRets{TQR_Img},
         Th_GetQrCodeForm},
        {"web capture", qrLine(u"getQrCodeWEB"_s, data), {}, TQrCodeRets{}, Th_GetQrCodeWEB},
        {"required and found", qrLine(u"getQrCode"_s, data), {TQR_Data}, TQrCodeRets{}, Th_GetQrCodeForm},
        {"required, other kind", qrLine(u"getQrCode"_s, data), {TQR_Http}, std::nullopt, Th_None},
        {"two required", qrLine(u"getQrCode"_s, data), {TQR_Data, TQR_Http}, std::nullopt, Th_None},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.tags) {
            // Built as a temporary, since construction is expected to throw.
            EXPECT_THROW(TQrCodeClass(c.line, TClassPadrao::ConstructionOptions, c.required), EPakumoAbort);
            continue;
        }
        const TQrCodeClass record(c.line, TClassPadrao::ConstructionOptions, c.required);
        EXPECT_EQ(record.Tags(), *c.tags);
        EXPECT_EQ(record.TypeHeader(), c.type);
    }
    ClearLastQrcodeCtr();
}

TEST(QrCodeRecords, EmptyCodeRecordHasNoPicture)
{
    // An empty result array gives no code, no picture, no success and no change.
    const TResultQRCodeClass empty(uR"({"result":[]})"_s, TClassPadrao::ConstructionOptions);
    EXPECT_TRUE(empty.AQrCode().isEmpty());
    EXPECT_TRUE(empty.AQrCodeImage().isNull());
    EXPECT_FALSE(empty.AQrCodeSucess());
    EXPECT_FALSE(empty.AImageDif());
}

} // namespace
