#pragma once

#include "support/RunInPage.h"

#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QString>
#include <QTest>
#include <QVariant>
#include <QWebEnginePage>

#include <functional>
#include <memory>
#include <optional>
#include <ostream>

// Texts in failure messages as text.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

// Runs events until cond holds or the limit passes; true when it held.
inline bool waitFor(const std::function<bool()> &cond, int limitMs = 20000)
{
    QDeadlineTimer deadline(limitMs);
    while (!cond()) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(10);
    }
    return true;
}

// Evaluates a script in the page's own world and waits for its value.
inline QVariant evalJs(QWebEnginePage *page, const QString &script)
{
    return pakumo::test::runInPage(page, script, 20000);
}

// A JSON value the page holds (through JSON.stringify).
inline QJsonValue pageJson(QWebEnginePage *page, const QString &expression)
{
    const QString text =
        evalJs(page, QStringLiteral("JSON.stringify(") + expression + QStringLiteral(")")).toString();
    return QJsonDocument::fromJson((QStringLiteral("[") + text + QStringLiteral("]")).toUtf8()).array().at(0);
}
