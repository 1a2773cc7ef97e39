#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <QVariant>

// One column value of a query's current row, read the way the ERP's fields are read:
// NULL reads as empty text, zero or midnight.
class TDAOField final
{
public:
    TDAOField() = default;
    TDAOField(QString name, QVariant value);

    const QString &FieldName() const { return FName; }
    const QVariant &Value() const { return FValue; }
    bool IsNull() const;

    // Numbers with the process-wide decimal separator, dates as "dd/mm/yyyy", times as "hh:nn:ss".
    QString AsString() const;
    qint32 AsInteger() const;
    qint64 AsLargeInt() const;
    double AsFloat() const;
    // An invalid date for NULL.
    QDate AsDate() const;
    QTime AsTime() const;
    QDateTime AsDateTime() const;
    QByteArray AsBytes() const;

private:
    QString FName;
    QVariant FValue;
};
