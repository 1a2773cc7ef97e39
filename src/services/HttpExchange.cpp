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

THttpReply replyOf(QNetworkReply &reply, const QUrl &url, int timeoutMs, bool timedOut)
{
    THttpReply result;
    const int status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // A success status whose body broke off is no reply: what arrived is incomplete.
    const bool cutShort = status >= 200 && status < 300 && reply.error() != QNetworkReply::NoError;
    if (!timedOut && !cutShort) {
        result.Status = status;
        result.ContentType = reply.rawHeader("Content-Type");
        result.Body = reply.readAll();
    }
    if (!result.Answered()) {
        // Qt's own texts may carry the whole address, key included; these do not.
        result.ErrorText =
            timedOut ? QStringLiteral("Tempo de espera esgotado (%1 ms) sem resposta de %2")
                           .arg(timeoutMs)
                           .arg(url.host())
                     : QStringLiteral("Falha de comunicação com %1: %2").arg(url.host(), reply.errorString());
    }
    return result;
}

} // namespace

void httpExchangeAsync(const THttpRequest &request, QObject *context,
                       std::function<void(const THttpReply &reply)> done)
{
    // A manager per request: no connection, cookie or cache is shared between calls. It belongs to
    // the context, so the request and its timer go when the context goes.
    auto *manager = new QNetworkAccessManager(context);
    manager->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);

    QNetworkRequest netRequest(request.Url);
    // HTTP/1.x only; Qt cannot speak HTTP/1.0 itself.
    netRequest.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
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

    auto *deadline = new QTimer(manager);
    deadline->setSingleShot(true);
    auto timedOut = std::make_shared<bool>(false);
    QObject::connect(deadline, &QTimer::timeout, reply, [reply, timedOut] {
        *timedOut = true;
        reply->abort();
    });
    auto handled = std::make_shared<bool>(false);
    const auto finish = [manager, reply, deadline, timedOut, handled, url = request.Url,
                         timeoutMs = request.TimeoutMs, done = std::move(done)] {
        if (*handled)
            return;
        *handled = true;
        deadline->stop();
        const THttpReply result = replyOf(*reply, url, timeoutMs, *timedOut);
        manager->deleteLater();
        if (done)
            done(result);
    };
    QObject::connect(reply, &QNetworkReply::finished, manager, finish);
    if (reply->isFinished())
        QMetaObject::invokeMethod(manager, finish, Qt::QueuedConnection);
    else
        deadline->start(request.TimeoutMs);
}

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
        loop.exec();
    if (!result) {
        // The loop was ended from outside (the program is closing): the request goes with context.
        THttpReply none;
        none.ErrorText = QStringLiteral("Falha de comunicação com %1: interrompida").arg(request.Url.host());
        return none;
    }
    return *result;
}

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
