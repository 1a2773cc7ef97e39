#pragma once

#include <QString>

// The driver commands the dialogue sends through. TZapto implements it; every call returns at
// once and its outcome, if any, arrives later as driver events.
class IZaptoSender
{
public:
    virtual ~IZaptoSender() = default;

    // Marks the chat read (and deleted when the driver's auto-delete setting is on).
    virtual void ReadMessages(const QString &vID) = 0;

    // Text to a chat id ("...@c.us") or a number the driver completes; a non-empty PEtapa also
    // deletes the chat after sending.
    virtual void Send(const QString &PNumberPhone, const QString &PMessage, const QString &PEtapa) = 0;

    // The file's content as an attachment with PMessage as caption.
    virtual void SendFile(const QString &PNumberPhone, const QString &PFileName, const QString &PMessage) = 0;

    // vBase64 is a complete data address ("data:" type ";base64," content).
    virtual void SendBase64(const QString &vBase64, const QString &vNum, const QString &vFileName,
                            const QString &vMess) = 0;

protected:
    IZaptoSender() = default;
    IZaptoSender(const IZaptoSender &) = default;
    IZaptoSender &operator=(const IZaptoSender &) = default;
};
