#pragma once

#include "whatsapp/ClassPadrao.h"

#include <QByteArray>
#include <QImage>

#include <memory>
#include <set>

// How the page delivered a QR code: as an address, as an image element, or as picture data.
enum TQrCodeRet : int
{
    TQR_Http,
    TQR_Img,
    TQR_Data
};
using TQrCodeRets = std::set<TQrCodeRet>;

// A QR code as picture data (a PNG data address) and the picture decoded from it. The process
// remembers the last data address processed, so an identical code is not decoded again.
class TResultQRCodeClass final : public TClassPadrao
{
    PAKUMO_JSON_RECORD(TResultQRCodeClass)

public:
    TResultQRCodeClass();
    TResultQRCodeClass(const QString &pAJsonString, TJsonOptions PJsonOption);
    ~TResultQRCodeClass() override;

    PAKUMO_MEMBER(QString, AQrCode);

public:
    const QImage &AQrCodeImage() const { return FAQrCodeImage; }
    const QByteArray &AQrCodeImageStream() const { return FAQrCodeImageStream; }
    bool AQrCodeSucess() const { return FAQrCodeSucess; }
    // A code other than the last one was processed.
    bool AImageDif() const { return FAImageDif; }
    // A new picture was decoded.
    bool AQrCodeQuestion() const { return FAQrCodeSucess && FAImageDif; }

    // Decodes AQrCode into the picture unless it is the last code processed. Data of 3000 bytes or
    // less (as one line of text) is too short to be a code and is not decoded.
    void ProcessImage();

private:
    QImage FAQrCodeImage;
    QByteArray FAQrCodeImageStream;
    bool FAQrCodeSucess = false;
    bool FAImageDif = false;
};

// A QR-code console line: {"name":"getQrCode","result":{"AQrCode":"data:image/png;base64,..."}}.
// Its result always exists and has been processed (ProcessImage) after construction.
class TQrCodeClass final : public TClassPadrao
{
    PAKUMO_JSON_RECORD(TQrCodeClass)

public:
    TQrCodeClass();
    // With required tags, a line whose code is not of the one required kind raises EPakumoAbort.
    TQrCodeClass(const QString &pAJsonString, TJsonOptions PJsonOption,
                 const TQrCodeRets &PTagsRequired = {});
    ~TQrCodeClass() override;

    PAKUMO_MEMBER_RECORD(TResultQRCodeClass, result);

public:
    const TQrCodeRets &Tags() const { return FTags; }

private:
    TQrCodeRets FTags;
};

// Forgets the last QR code, so the next one is decoded even if identical.
void ClearLastQrcodeCtr();
