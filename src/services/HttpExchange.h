#pragma once

#include <QByteArray>
#include <QEventLoop>
#include <QList>
#include <QNetworkReply>
#include <QPair>
#include <QString>
#include <QUrl>

#include <functional>
#include <initializer_list>

class QNetworkAccessManager;
class QObject;

using THttpHeaders = QList<QPair<QByteArray, QByteArray>>;

// One HTTP request: the program's every exchange with a web service or download goes through here.
struct THttpRequest final
{
    QByteArray Method = QByteArrayLiteral("GET");
    QUrl Url;
    THttpHeaders Headers;
    QByteArray Body;
    int TimeoutMs = 30000;
    // The time-out counts from the last data received rather than from the start.
    bool TimeoutOnSilence = false;
    // Redirects are followed, never from https down to http; otherwise a redirect is the reply.
    bool FollowRedirects = false;
    // While waiting, keyboard and mouse wait too (windows still repaint).
    bool HoldUserInput = false;
    // A longer body is no reply (the transfer stops).
    qint64 MaxBodyBytes = 64 * 1024 * 1024;
    // Takes the body as it arrives instead of Body (no size cap then); false stops the transfer.
    std::function<bool(const QByteArray &data)> OnData;
    std::function<void(qint64 received, qint64 total)> OnProgress;
    // The transfer under way, for whoever may have to abort it.
    std::function<void(QNetworkReply *reply)> OnStarted;
    // A manager to share (its cookies); without one, the request gets one of its own.
    QNetworkAccessManager *Manager = nullptr;
};

// What came back: Status is 0 when no HTTP reply arrived (then ErrorText says why).
struct THttpReply final
{
    int Status = 0;
    QByteArray ContentType;
    THttpHeaders Headers;
    QByteArray Body;
    QString ErrorText;
    bool TimedOut = false;
    // Qt's own account of the transfer, for callers that word their errors from it.
    QNetworkReply::NetworkError NetworkError = QNetworkReply::NoError;
    QString NetworkErrorString;

    bool Answered() const { return Status != 0; }
    bool Succeeded() const { return Status >= 200 && Status < 300; }
    // The body as text, in the character set the reply names; without one, UTF-8 when the bytes are
    // valid UTF-8, otherwise Windows-1252 (what a browser on a Brazilian system assumes).
    QString Text() const;
};

// Sends the request (on a connection of its own unless it names a manager) and waits for the reply
// with a local event loop, so timers and other events keep running meanwhile. Gives up after
// TimeoutMs. Never raises.
THttpReply httpExchange(const THttpRequest &request);

// The same exchange without waiting: done gets the reply (or the failure) from the event loop of
// context's thread, never inside this call. When context is destroyed first, the request is dropped
// and done is never called, so done may use whatever context stands for.
void httpExchangeAsync(const THttpRequest &request, QObject *context,
                       std::function<void(const THttpReply &reply)> done);

// "name=value&..." with every name and value percent-encoded (UTF-8; only unreserved characters
// stay as they are), so no value can add parameters, end the query or cut it short.
QString encodedQuery(std::initializer_list<QPair<QString, QString>> items);
