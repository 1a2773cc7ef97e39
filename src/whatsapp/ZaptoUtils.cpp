/*
 * Two helpers: PrettyJSON parses the text and writes it back indented, returning the input
 * untouched when it is not valid JSON; SleepNoFreeze waits in 1 ms sleeps and processes pending
 * events now and then until the time is up.
 */
#include "whatsapp/ZaptoUtils.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QThread>

QString PrettyJSON(const QString &JsonString)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(JsonString.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || doc.isNull())
        return JsonString;
    QString pretty = QString::fromUtf8(doc.toJson(QJsonDocument::Indented));
    if (pretty.endsWith(u'\n'))
        pretty.chop(1);
    return pretty;
}

void SleepNoFreeze(int ms)
{
    QElapsedTimer clock;
    clock.start();
    // Pending events run at least once, even for a zero wait.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    int counter = 0;
    do {
        ++counter;
        QThread::msleep(1);
        // Events are processed once the counter reaches 11, so roughly every 11 sleeps of 1 ms.
        if (counter > 10) {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            counter = 0;
        }
    } while (clock.elapsed() < static_cast<qint64>(ms));
}
