/*
 * Performs one HTTP request and waits for it: a local event loop runs until the reply finishes or
 * a single-shot timer aborts it. The status, content type and body, or an error text, then fill a
 * THttpReply. encodedQuery builds the query strings that callers put on their addresses, and
 * THttpReply::Text decodes the body by the charset its content type declares.
 */
#include "HttpExchange.h"

#include "services/CodePage1252.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringDecoder>
#include <QTimer>

#include <memory>

THttpReply httpExchange(const THttpRequest &request)
{
    // A manager per request: no connection, cookie or cache is shared between calls.
    QNetworkAccessManager manager;
    // Redirects are not followed: a 3xx status comes back to the caller as the answer.
    manager.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);

    QNetworkRequest netRequest(request.Url);
    // HTTP/1.x only; Qt cannot speak HTTP/1.0 itself.
    netRequest.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    netRequest.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    netRequest.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    for (const auto &header : request.Headers)
        netRequest.setRawHeader(header.first, header.second);

    std::unique_ptr<QNetworkReply> reply;
    if (request.Method == "GET")
        reply.reset(manager.get(netRequest));
    else if (request.Method == "POST")
        reply.reset(manager.post(netRequest, request.Body));
    else
        reply.reset(manager.sendCustomRequest(netRequest, request.Method, request.Body));

    QEventLoop loop;
    bool timedOut = false;
    QTimer deadline;
    deadline.setSingleShot(true);
    // The reply is the connection's context, so the abort cannot fire on a reply that is already
    // gone. timedOut lets the result tell a deadline apart from other failures.
    QObject::connect(&deadline, &QTimer::timeout, reply.get(), [&timedOut, &reply] {
        timedOut = true;
        reply->abort();
    });
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A reply that has already finished emitted its finished signal before the connection was
    // made, so the loop is entered only while the reply is still running.
    if (!reply->isFinished()) {
        deadline.start(request.TimeoutMs);
        loop.exec();
    }
    deadline.stop();

    THttpReply result;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // A success status whose body broke off is no reply: what arrived is incomplete.
    const bool cutShort = status >= 200 && status < 300 && reply->error() != QNetworkReply::NoError;
    if (!timedOut && !cutShort) {
        result.Status = status;
        result.ContentType = reply->rawHeader("Content-Type");
        result.Body = reply->readAll();
    }
    if (!result.Answered()) {
        // Qt's own texts may carry the whole address, key included; these do not.
        result.ErrorText = timedOut ? QStringLiteral("Tempo de espera esgotado (%1 ms) sem resposta de %2")
                                          .arg(request.TimeoutMs)
                                          .arg(request.Url.host())
                                    : QStringLiteral("Falha de comunicação com %1: %2")
                                          .arg(request.Url.host(), reply->errorString());
    }
    return result;
}

QString encodedQuery(std::initializer_list<QPair<QString, QString>> items)
{
    QByteArray query;
    for (const auto &item : items) {
        if (!query.isEmpty())
            query += '&';
        // Both name and value are percent-encoded, e.g. ("endereco", "Rua A") gives
        // endereco=Rua%20A. The result is plain ASCII, so it converts from Latin-1 unchanged.
        query += QUrl::toPercentEncoding(item.first) + '=' + QUrl::toPercentEncoding(item.second);
    }
    return QString::fromLatin1(query);
}

QString THttpReply::Text() const
{
    QByteArray charset;
    for (const QByteArray &part : ContentType.split(';')) {
        const QByteArray item = part.trimmed();
        // Every parameter is checked and the last charset wins, with quotes dropped and case
        // folded: charset="UTF-8" gives utf-8.
        if (item.toLower().startsWith("charset="))
            charset = item.mid(8).trimmed().replace('"', "").toLower();
    }
    if (charset.isEmpty())
        return FromUtf8OrWindows1252(Body);
    if (charset == "utf-8" || charset == "utf8")
        return QStringDecoder(QStringDecoder::Utf8).decode(Body);
    // Any other declared charset, iso-8859-1 for one, is decoded as Windows-1252.
    return FromWindows1252(Body);
}
