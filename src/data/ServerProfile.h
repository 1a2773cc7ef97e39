#pragma once

#include <QString>
#include <QStringList>

// The server profile file named in ERP.INI: lines numbered from 0, each a 12-character label
// followed by a scrambled value (at most 50 characters).
class TServerProfile final
{
public:
    explicit TServerProfile(QStringList lines);
    // Raises EPakumoError when the file cannot be read.
    static TServerProfile LoadFromFile(const QString &fileName);

    int Count() const { return static_cast<int>(FLines.size()); }
    // The descrambled value of a line; raises EPakumoError for a line the file does not have.
    QString Value(int line) const;

    QString Database() const { return Value(2); }
    QString HostName() const { return Value(3); }
    QString User() const { return Value(4); }
    QString Password() const { return Value(5); }
    // Blanks around the scrambled value are dropped before descrambling; raises EPakumoError when
    // the result is not a whole number.
    int Port() const;

private:
    QString Raw(int line) const;

    QStringList FLines;
};
