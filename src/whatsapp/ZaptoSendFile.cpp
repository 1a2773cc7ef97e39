/*
 * Builds the text pieces of a file attachment. StrExtFile_Base64Type gives the data-address prefix
 * from the file's extension, and Base64Lines gives the encoded body split into lines.
 */
#include "whatsapp/ZaptoSendFile.h"

#include <QFileInfo>

#include <array>

using namespace Qt::StringLiterals;

namespace {

constexpr qsizetype kMaxExtLength = 50;
constexpr qsizetype kBase64LineLength = 76;

// The members of TSendFile_Image without their prefix, in lower case.
const std::array<QString, 7> kImageTypes = {u"jpg"_s, u"jpeg"_s, u"tif"_s, u"ico"_s,
                                            u"bmp"_s, u"png"_s,  u"raw"_s};

} // namespace

QString StrExtFile_Base64Type(const QString &FileName)
{
    const QString ext = QFileInfo(FileName).suffix().toLower().left(kMaxExtLength);
    bool image = false;
    if (!ext.isEmpty()) {
        for (const QString &type : kImageTypes) {
            // This is a substring test, not equality: "jp" lies within "jpg", so it counts as a
            // picture.
            if (type.contains(ext)) {
                image = true;
                break;
            }
        }
    }
    return (image ? u"data:image/"_s : u"data:application/"_s) + ext + u";base64,"_s;
}

QString Base64Lines(const QByteArray &PBytes)
{
    const QByteArray encoded = PBytes.toBase64();
    QString lines;
    // Reserves room for the text plus one CR LF per full line: 100 bytes encode to 136 characters,
    // which reserve 138 and become lines of 76 and 60 joined by one CR LF.
    lines.reserve(encoded.size() + encoded.size() / kBase64LineLength * 2);
    for (qsizetype from = 0; from < encoded.size(); from += kBase64LineLength) {
        if (from > 0)
            lines += u"\r\n"_s;
        lines += QString::fromLatin1(encoded.mid(from, kBase64LineLength));
    }
    return lines;
}
