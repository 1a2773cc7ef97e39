#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <functional>
#include <initializer_list>

class QObject;

// One HTTP request of the geographic services.
struct THttpRequest final
{
    QByteArray Method = QByteArrayLiteral("GET");
    QUrl Url;
    QList<QPair<QByteArray, QByteArray>> Headers;
    QByteArray Body;
    int TimeoutMs = 30000;
};

// What came back: Status is 0 when no HTTP reply arrived (then ErrorText says why).
struct THttpReply final
{
    int Status = 0;
    QByteArray ContentType;
    QByteArray Body;
    QString ErrorText;

    bool Answered() const { return Status != 0; }
    bool Succeeded() const { return Status >= 200 && Status < 300; }
    // The body as text, in the character set the reply names; without one, UTF-8 when the bytes are
    // valid UTF-8, otherwise Windows-1252 (what a browser on a Brazilian system assumes).
    QString Text() const;
};

// Sends the request on a connection of its own and waits for the reply with a local event loop, so
// timers and other events keep running meanwhile. Gives up after TimeoutMs. Redirects are not
// followed. Never raises.
THttpReply httpExchange(const THttpRequest &request);

// The same exchange without waiting: done gets the reply (or the failure) from the event loop of
// context's thread, never inside this call. When context is destroyed first, the request is dropped
// and done is never called, so done may use whatever context stands for.
void httpExchangeAsync(const THttpRequest &request, QObject *context,
                       std::function<void(const THttpReply &reply)> done);

// "name=value&..." with every name and value percent-encoded (UTF-8; only unreserved characters
// stay as they are), so no value can add parameters, end the query or cut it short.
QString encodedQuery(std::initializer_list<QPair<QString, QString>> items);
