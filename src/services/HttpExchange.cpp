/*
 * Sends one HTTP request through Qt's network manager and turns the outcome into a THttpReply.
 * httpExchangeAsync hangs the reply, a single-shot deadline timer and a shared TTransfer on a
 * holder object owned by the caller's context. The readyRead handler passes data to take, which
 * streams it to OnData or appends it to Body under the size cap. The finish lambda runs once: it
 * drains what is left, builds the reply with replyOf and deletes the holder later. httpExchange
 * wraps all this in a local event loop that runs until done fires.
 */
#include "services/HttpExchange.h"

#include "services/CodePage1252.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringDecoder>
#include <QTimer>

#include <memory>
#include <optional>

namespace {

// Shared through a shared_ptr by the timer, data, progress and finish lambdas of one request; the
// flags record why a transfer stopped, so replyOf can tell a cut-off transfer from a reply.
struct TTransfer
{
    QByteArray Body;
    bool TimedOut = false;
    bool TooLarge = false;
    // Set by the first run of finish, so a later finished signal or the queued call does nothing,
    // and progress no longer restarts the deadline.
    bool Handled = false;
};

// Status, headers and body are copied only when the transfer ended normally; otherwise Status
// stays 0, Answered() is false and ErrorText says why. For example, a 200 reply stopped by the
// size cap gives Status 0 and the "maior que" text, while a 404 still counts as answered because
// cutShort only looks at 2xx statuses.
THttpReply replyOf(QNetworkReply &reply, const THttpRequest &request, TTransfer &transfer)
{
    THttpReply result;
    result.TimedOut = transfer.TimedOut;
    result.NetworkError = reply.error();
    result.NetworkErrorString = reply.errorString();
    const int status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // A success status whose body broke off is no reply: what arrived is incomplete.
    const bool cutShort = status >= 200 && status < 300 && reply.error() != QNetworkReply::NoError;
    if (!transfer.TimedOut && !transfer.TooLarge && !cutShort) {
        result.Status = status;
        result.ContentType = reply.rawHeader("Content-Type");
        result.Headers = reply.rawHeaderPairs();
        result.Body = std::move(transfer.Body);
    }
    if (!result.Answered()) {
        const QString host = request.Url.host();
        // Qt's own texts may carry the whole address, key included; these do not.
        if (transfer.TimedOut)
            result.ErrorText = QStringLiteral("Tempo de espera esgotado (%1 ms) sem resposta de %2")
                                   .arg(request.TimeoutMs)
                                   .arg(host);
        else if (transfer.TooLarge)
            result.ErrorText =
                QStringLiteral("Resposta de %1 maior que %2 bytes").arg(host).arg(request.MaxBodyBytes);
        else
            result.ErrorText =
                QStringLiteral("Falha de comunicação com %1: %2").arg(host, reply.errorString());
    }
    return result;
}

// Moves what arrived to the request's taker or to the body; false when the transfer must stop.
bool take(QNetworkReply &reply, const THttpRequest &request, TTransfer &transfer)
{
    const QByteArray data = reply.readAll();
    if (data.isEmpty())
        return true;
    // With OnData set, the body is not kept and MaxBodyBytes is not checked; its return value
    // alone decides whether the readyRead handler aborts.
    if (request.OnData)
        return request.OnData(data);
    // A negative cap disables the check. Example: with a cap of 10, 8 bytes held and a 3-byte
    // chunk, 11 > 10 sets TooLarge and the caller aborts.
    if (request.MaxBodyBytes >= 0 && transfer.Body.size() + data.size() > request.MaxBodyBytes) {
        transfer.TooLarge = true;
        return false;
    }
    transfer.Body += data;
    return true;
}

} // namespace

void httpExchangeAsync(const THttpRequest &request, QObject *context,
                       std::function<void(const THttpReply &reply)> done)
{
    // Everything of this request belongs to one object of the context, so it all goes when the
    // context goes. Without a manager given, one per request: no connection, cookie or cache is
    // shared between calls.
    auto *holder = new QObject(context);
    QNetworkAccessManager *manager = request.Manager ? request.Manager : new QNetworkAccessManager(holder);

    QNetworkRequest netRequest(request.Url);
    // NoLessSafe follows redirects except from https down to http; Manual leaves a 3xx as the
    // reply.
    netRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                            request.FollowRedirects ? QNetworkRequest::NoLessSafeRedirectPolicy
                                                    : QNetworkRequest::ManualRedirectPolicy);
    // HTTP/1.x only; Qt cannot speak HTTP/1.0 itself.
    netRequest.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    // Always from the network and nothing saved, so every exchange reaches the server.
    netRequest.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    netRequest.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    for (const auto &header : request.Headers)
        netRequest.setRawHeader(header.first, header.second);

    QNetworkReply *reply = nullptr;
    if (request.Method == "GET")
        reply = manager->get(netRequest);
    else if (request.Method == "POST")
        reply = manager->post(netRequest, request.Body);
    else
        reply = manager->sendCustomRequest(netRequest, request.Method, request.Body);
    // With the reply under holder, deleting holder also deletes the reply, even when a shared
    // manager owns the connection.
    reply->setParent(holder);
    // An abort inside OnStarted finishes the reply before the finished connection exists; the
    // isFinished check below still catches that case.
    if (request.OnStarted)
        request.OnStarted(reply);

    auto transfer = std::make_shared<TTransfer>();
    auto *deadline = new QTimer(holder);
    deadline->setSingleShot(true);
    deadline->setInterval(request.TimeoutMs);
    // Aborting makes the reply emit finished, and finish then sees TimedOut and reports the
    // time-out instead of Qt's cancel error.
    QObject::connect(deadline, &QTimer::timeout, reply, [reply, transfer] {
        transfer->TimedOut = true;
        reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::readyRead, holder, [reply, request, transfer] {
        if (!take(*reply, request, *transfer))
            reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::downloadProgress, holder,
                     [deadline, request, transfer](qint64 received, qint64 total) {
                         // Each progress signal restarts the single-shot timer, so TimeoutMs
                         // counts from the last data; once handled, the timer stays stopped.
                         if (request.TimeoutOnSilence && !transfer->Handled)
                             deadline->start();
                         if (request.OnProgress)
                             request.OnProgress(received, total);
                     });
    const auto finish = [holder, reply, deadline, transfer, request, done = std::move(done)] {
        if (transfer->Handled)
            return;
        transfer->Handled = true;
        deadline->stop();
        // After a time-out or the size cap, the rest is not read, since replyOf would drop it
        // anyway.
        if (!transfer->TimedOut && !transfer->TooLarge)
            take(*reply, request, *transfer);
        const THttpReply result = replyOf(*reply, request, *transfer);
        // deleteLater rather than delete, because this runs inside a signal of the reply, which is
        // a child of holder.
        holder->deleteLater();
        if (done)
            done(result);
    };
    QObject::connect(reply, &QNetworkReply::finished, holder, finish);
    // A reply that finished already has emitted finished before the connection existed; finish is
    // queued, so done never runs inside this call.
    if (reply->isFinished())
        QMetaObject::invokeMethod(holder, finish, Qt::QueuedConnection);
    else
        deadline->start();
}

// The context lives on the stack, so when the loop ends early, destroying it removes holder and
// the request, and done cannot run after the return.
THttpReply httpExchange(const THttpRequest &request)
{
    QObject context;
    QEventLoop loop;
    std::optional<THttpReply> result;
    httpExchangeAsync(request, &context, [&result, &loop](const THttpReply &reply) {
        result = reply;
        loop.quit();
    });
    if (!result)
        loop.exec(request.HoldUserInput ? QEventLoop::ExcludeUserInputEvents : QEventLoop::AllEvents);
    if (!result) {
        // The loop was ended from outside (the program is closing): the request goes with context.
        THttpReply none;
        none.ErrorText = QStringLiteral("Falha de comunicação com %1: interrompida").arg(request.Url.host());
        return none;
    }
    return *result;
}

// Example: ("q", "a&b") and ("n", "1") give "q=a%26b&n=1".
QString encodedQuery(std::initializer_list<QPair<QString, QString>> items)
{
    QByteArray query;
    for (const auto &item : items) {
        if (!query.isEmpty())
            query += '&';
        query += QUrl::toPercentEncoding(item.first) + '=' + QUrl::toPercentEncoding(item.second);
    }
    return QString::fromLatin1(query);
}

// The last charset parameter wins; quotes are removed and case is ignored, so charset="UTF-8"
// selects UTF-8. Any other named set, ISO-8859-1 included, is decoded as Windows-1252.
QString THttpReply::Text() const
{
    QByteArray charset;
    for (const QByteArray &part : ContentType.split(';')) {
        const QByteArray item = part.trimmed();
        if (item.toLower().startsWith("charset="))
            charset = item.mid(8).trimmed().replace('"', "").toLower();
    }
    if (charset.isEmpty())
        return FromUtf8OrWindows1252(Body);
    if (charset == "utf-8" || charset == "utf8")
        return QStringDecoder(QStringDecoder::Utf8).decode(Body);
    return FromWindows1252(Body);
}
