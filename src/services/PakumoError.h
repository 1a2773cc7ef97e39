#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// The project's error: carries the text meant for the user or the log.
class EPakumoError : public std::exception
{
public:
    explicit EPakumoError(const QString &text);

    const QString &text() const noexcept { return FText; }
    // The text in UTF-8, for code that only knows std::exception.
    const char *what() const noexcept override;

private:
    QString FText;
    QByteArray FUtf8;
};

// Silent abort: ends the caller's current action without any message.
class EPakumoAbort final : public std::exception
{
public:
    const char *what() const noexcept override;
};
