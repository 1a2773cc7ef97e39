#include "whatsapp/QrCodeRecords.h"

#include "services/PakumoError.h"

#include <QMutex>
#include <QMutexLocker>

using namespace Qt::StringLiterals;

namespace {

struct LastQrCode
{
    QMutex mutex;
    QString text;
};

LastQrCode &lastQrCode()
{
    static LastQrCode last;
    return last;
}

// Stores the code as the last one; false when it already was.
bool rememberQrCode(const QString &code)
{
    LastQrCode &last = lastQrCode();
    QMutexLocker lock(&last.mutex);
    if (last.text == code)
        return false;
    last.text = code;
    return true;
}

// "data:image/png;base64," in front of the picture data.
constexpr qsizetype kDataAddressHeader = 22;
constexpr qsizetype kShortestCode = 3000;

// The kind of code by the four characters where the data address begins in the form capture's line.
TQrCodeRets tagsOf(const QString &head)
{
    if (head.compare(u"http"_s, Qt::CaseInsensitive) == 0)
        return {TQR_Http};
    if (head.compare(u"/img"_s, Qt::CaseInsensitive) == 0)
        return {TQR_Img};
    if (head.compare(u"data"_s, Qt::CaseInsensitive) == 0)
        return {TQR_Data};
    return {};
}

} // namespace

void ClearLastQrcodeCtr()
{
    LastQrCode &last = lastQrCode();
    QMutexLocker lock(&last.mutex);
    last.text.clear();
}

const TJsonMemberTable &TResultQRCodeClass::StaticJsonMembers()
{
    static const TJsonMemberTable table(TClassPadrao::StaticJsonMembers(),
                                        {PAKUMO_JSON_MEMBER(TResultQRCodeClass, AQrCode)});
    return table;
}

TResultQRCodeClass::TResultQRCodeClass() = default;

TResultQRCodeClass::TResultQRCodeClass(const QString &pAJsonString, TJsonOptions PJsonOption)
{
    Construir(pAJsonString, PJsonOption);
}

TResultQRCodeClass::~TResultQRCodeClass() = default;

void TResultQRCodeClass::ProcessImage()
{
    if (!rememberQrCode(FAQrCode)) {
        FAImageDif = false;
        return;
    }
    FAQrCodeImageStream.clear();
    FAQrCodeSucess = false;
    try {
        // The data is measured as the line of text it was written as.
        const QByteArray line = FAQrCode.mid(kDataAddressHeader).toUtf8() + "\r\n";
        if (line.size() > kShortestCode) {
            FAQrCodeImageStream = QByteArray::fromBase64(line);
            if (!FAQrCodeImageStream.isEmpty()) {
                // A picture that does not load leaves an empty one.
                FAQrCodeImage = QImage();
                FAQrCodeSucess = FAQrCodeImage.loadFromData(FAQrCodeImageStream);
            }
        }
    } catch (...) {
        FAQrCodeSucess = false;
    }
    FAImageDif = true;
}

const TJsonMemberTable &TQrCodeClass::StaticJsonMembers()
{
    static const TJsonMemberTable table(TClassPadrao::StaticJsonMembers(),
                                        {PAKUMO_JSON_MEMBER(TQrCodeClass, result)});
    return table;
}

TQrCodeClass::TQrCodeClass() = default;

TQrCodeClass::TQrCodeClass(const QString &pAJsonString, TJsonOptions PJsonOption,
                           const TQrCodeRets &PTagsRequired)
    : Fresult(std::make_unique<TResultQRCodeClass>())
{
    // The fixed option set is used whatever is passed.
    Q_UNUSED(PJsonOption);
    const TQrCodeRets found = tagsOf(pAJsonString.mid(41, 4));
    if (!PTagsRequired.empty()) {
        if (PTagsRequired.size() != 1 || found != PTagsRequired)
            throw EPakumoAbort();
    } else {
        FTags = found;
    }
    Construir(pAJsonString, ConstructionOptions);
    Fresult->ProcessImage();
}

TQrCodeClass::~TQrCodeClass() = default;
