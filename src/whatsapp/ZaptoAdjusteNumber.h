#pragma once

#include "whatsapp/ChatRecords.h" // TTypeNumber

#include <QDateTime>
#include <QObject>
#include <QString>

// Turns phone numbers as people write them into WhatsApp contact ids ("5511987654321@c.us") and
// renders a number for display. Written for Brazilian numbering: country code, area code and an
// eight-digit local number with an optional ninth digit.
class TZaptoAdjusteNumber final : public QObject
{
    Q_OBJECT

public:
    explicit TZaptoAdjusteNumber(QObject *AOwner = nullptr);

    bool AutoAdjust() const { return FAutoAdjust; }
    void SetAutoAdjust(bool Value) { FAutoAdjust = Value; }
    int LengthDDI() const { return FLengthDDI; }
    void SetLengthDDI(int Value) { FLengthDDI = Value; }
    int LengthDDD() const { return FLengthDDD; }
    void SetLengthDDD(int Value) { FLengthDDD = Value; }
    int LengthPhone() const { return FLengthPhone; }
    void SetLengthPhone(int Value) { FLengthPhone = Value; }
    bool AllowOneDigitMore() const { return FAllowOneDigitMore; }
    void SetAllowOneDigitMore(bool Value) { FAllowOneDigitMore = Value; }
    int DDIDefault() const { return FDDIDefault; }
    void SetDDIDefault(int Value) { FDDIDefault = Value; }

    // The contact id for PNum: 10 or 11 digits (with the defaults) get the country code when they
    // lack it and "@c.us"; longer texts (ids, group ids) come back unchanged. Raises EPakumoError
    // ("Número inválido") when the result would be empty.
    QString FormatIn(const QString &PNum);
    // "+55 (11) 9.8765-4321" for "5511987654321".
    QString FormatOut(const QString &PNum) const;

    // The last number FormatIn produced.
    const QString &LastAdjuste() const { return FLastAdjuste; }
    const QDateTime &LastAdjustDt() const { return FLastAdjustDt; }
    TTypeNumber LastType() const { return FLastType; }
    const QString &LastDDI() const { return FLastDDI; }
    const QString &LastDDD() const { return FLastDDD; }
    const QString &LastNumber() const { return FLastNumber; }
    // Display form: the id as produced, or for a contact its FormatOut rendering.
    const QString &LastNumberFormat() const { return FLastNumberFormat; }

private:
    void SetPhone(const QString &PNumber);

    bool FAutoAdjust = true;
    int FLengthDDI = 2;
    int FLengthDDD = 2;
    int FLengthPhone = 8;
    bool FAllowOneDigitMore = true;
    int FDDIDefault = 55;

    QString FLastAdjuste;
    QDateTime FLastAdjustDt;
    TTypeNumber FLastType = TypUndefined;
    QString FLastDDI;
    QString FLastDDD;
    QString FLastNumber;
    QString FLastNumberFormat;
};
