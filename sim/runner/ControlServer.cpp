/*
 * Serves HTTP/1.1 on a system-chosen loopback port, one request per connection. Read collects
 * bytes per socket until headers and body are complete, Handle routes the request, and Answer
 * writes the reply and closes. Actions from Push get increasing sequence numbers and wait in
 * FActions until a poll reports a higher after value. A poll with nothing newer is parked in
 * FHeld. Push answers parked polls as soon as something is there for them, and a one-second timer
 * answers those held past kHoldMs with whatever is pending, normally an empty array.
 */
#include "ControlServer.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

// A held poll is answered empty after this long, before any browser gives up on it.
constexpr qint64 kHoldMs = 20000;
// Nobody posts more than this in one request; a larger one is refused.
constexpr qsizetype kMaxRequest = 64 * 1024 * 1024;

// Only these three suffixes get a text type; any other file is served as raw bytes.
QByteArray ContentType(const QString &file)
{
    if (file.endsWith(u".html"_s))
        return "text/html; charset=utf-8";
    if (file.endsWith(u".js"_s))
        return "text/javascript; charset=utf-8";
    if (file.endsWith(u".css"_s))
        return "text/css; charset=utf-8";
    return "application/octet-stream";
}

} // namespace

TControlServer::TControlServer(const QString &pageFolder, QObject *parent)
    : QObject(parent)
    , FPageFolder(pageFolder)
    , FServer(new QTcpServer(this))
    , FExpiry(new QTimer(this))
{
    // A loop, because one signal can stand for several pending connections. Each socket deletes
    // itself when the peer disconnects, and its partial request lives in a property on the socket
    // itself.
    connect(FServer, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = FServer->nextPendingConnection()) {
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { Read(socket); });
        }
    });
    // Port 0 lets the system choose; BaseUrl reads the actual port back.
    if (!FServer->listen(QHostAddress::LocalHost, 0))
        throw std::runtime_error(("control server: " + FServer->errorString()).toStdString());
    // Once a second is fine enough resolution for a 20 s hold.
    FExpiry->setInterval(1000);
    connect(FExpiry, &QTimer::timeout, this, [this] { ServeHeld(true); });
    FExpiry->start();
}

TControlServer::~TControlServer() = default;

QUrl TControlServer::BaseUrl() const
{
    return QUrl(u"http://127.0.0.1:%1/"_s.arg(FServer->serverPort()));
}

QUrl TControlServer::PageUrl(const QString &query) const
{
    QUrl url = BaseUrl().resolved(QUrl(u"sim/index.html"_s));
    QUrlQuery items(query);
    items.addQueryItem(u"control"_s, BaseUrl().toString());
    url.setQuery(items);
    return url;
}

qint64 TControlServer::Push(QJsonObject action)
{
    // Numbers start at 1 and only grow, so a poll with after=0 gets everything still queued.
    const qint64 seq = FNextSeq++;
    action.insert(u"seq"_s, seq);
    FActions.push_back(action);
    // Held polls that now have something newer than their after value are answered at once.
    ServeHeld(false);
    return seq;
}

// A linear scan; each poll prunes the queue, so it holds only actions the page has not yet
// acknowledged.
QJsonArray TControlServer::ActionsAfter(qint64 after) const
{
    QJsonArray out;
    for (const QJsonObject &action : FActions) {
        if (action.value(u"seq"_s).toInteger() > after)
            out.append(action);
    }
    return out;
}

// With onlyExpired, only polls held for kHoldMs or longer are answered, even when empty.
// Otherwise, only those with something newer are answered. In both modes, entries whose socket was
// deleted or is no longer connected are dropped unanswered.
void TControlServer::ServeHeld(bool onlyExpired)
{
    for (auto it = FHeld.begin(); it != FHeld.end();) {
        if (!it->Socket || it->Socket->state() != QAbstractSocket::ConnectedState) {
            it = FHeld.erase(it);
            continue;
        }
        const QJsonArray actions = ActionsAfter(it->After);
        if ((onlyExpired && it->Since.elapsed() < kHoldMs) || (!onlyExpired && actions.isEmpty())) {
            ++it;
            continue;
        }
        Answer(it->Socket, 200, "application/json", QJsonDocument(actions).toJson(QJsonDocument::Compact));
        it = FHeld.erase(it);
    }
}

// Called on every readyRead. A partial request is kept in the socket's request property and joined
// with the next bytes.
void TControlServer::Read(QTcpSocket *socket)
{
    // After one answer the connection only waits to close, so further bytes are read and dropped.
    if (socket->property("answered").toBool()) {
        socket->readAll();
        return;
    }
    QByteArray request = socket->property("request").toByteArray() + socket->readAll();
    const qsizetype headerEnd = request.indexOf("\r\n\r\n");
    if (headerEnd < 0) {
        // A header block with no end that grows past 64 KiB aborts the connection instead of being
        // buffered further.
        if (request.size() > 65536)
            socket->abort();
        else
            socket->setProperty("request", request);
        return;
    }
    qsizetype length = 0;
    const QList<QByteArray> lines = request.left(headerEnd).split('\n');
    for (const QByteArray &line : lines) {
        // Matched case-insensitively; 15 is the length of "content-length:". A request without the
        // header is taken as having no body.
        if (line.toLower().startsWith("content-length:"))
            length = line.mid(15).trimmed().toLongLong();
    }
    // A negative length or one over 64 MiB aborts the connection; a value that is not a number
    // parses to 0.
    if (length < 0 || length > kMaxRequest) {
        socket->abort();
        return;
    }
    // Example: with the header end at index 100 and a length of 10, at least 114 bytes are needed
    // (100, plus 4 for the blank line, plus 10).
    if (request.size() < headerEnd + 4 + length) {
        socket->setProperty("request", request);
        return;
    }
    // Marked before Handle, because a held poll stays open and any later bytes on it must be
    // ignored.
    socket->setProperty("answered", true);
    socket->setProperty("request", QVariant());
    // The request line splits on spaces into method and target; missing parts become empty.
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    Handle(socket, first.value(0), QUrl(QString::fromLatin1(first.value(1))),
           request.mid(headerEnd + 4, length));
}

void TControlServer::Handle(QTcpSocket *socket, const QByteArray &method, const QUrl &url,
                            const QByteArray &body)
{
    const QString path = url.path();
    if (method == "GET" && path == u"/control/actions"_s) {
        // A missing or non-numeric after parses as 0.
        const qint64 after = QUrlQuery(url).queryItemValue(u"after"_s).toLongLong();
        // The page has every action up to after.
        while (!FActions.empty() && FActions.front().value(u"seq"_s).toInteger() <= after)
            FActions.pop_front();
        const QJsonArray actions = ActionsAfter(after);
        if (!actions.isEmpty()) {
            Answer(socket, 200, "application/json", QJsonDocument(actions).toJson(QJsonDocument::Compact));
            return;
        }
        // Parked with its arrival time; ServeHeld answers it on a later Push or once kHoldMs has
        // passed.
        THeld held{socket, after, {}};
        held.Since.start();
        FHeld.push_back(held);
        return;
    }
    if (method == "POST" && path == u"/control/events"_s) {
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
        // Anything that does not parse to an array, an object included, is refused with 400.
        if (!doc.isArray()) {
            Answer(socket, 400, "text/plain", "a JSON array of events");
            return;
        }
        // The reply is written before the events are handed on, so the page is answered even when
        // a handler takes long. Entries that are not objects are skipped.
        Answer(socket, 200, "application/json", "{}");
        const QJsonArray events = doc.array();
        for (const QJsonValue &event : events) {
            if (OnEvent && event.isObject())
                OnEvent(event.toObject());
        }
        return;
    }
    if (method == "GET" && path.startsWith(u"/sim/"_s)) {
        // The part after /sim/, e.g. index.html for /sim/index.html.
        const QString name = path.mid(5);
        const QFileInfo file(FPageFolder.filePath(name));
        // Only the page's own files, nothing above its folder.
        if (!name.contains(u'/') && !name.startsWith(u'.') && file.isFile()) {
            QFile content(file.filePath());
            if (content.open(QIODevice::ReadOnly)) {
                Answer(socket, 200, ContentType(name), content.readAll());
                return;
            }
        }
    }
    // Every request that matches none of the routes above, or names a file that cannot be read,
    // ends here.
    Answer(socket, 404, "text/plain", "not found");
}

void TControlServer::Answer(QTcpSocket *socket, int status, const QByteArray &type, const QByteArray &body)
{
    // Only the three statuses that Handle uses get a matching reason phrase; any other status
    // would be labelled Not Found.
    const QByteArray reason = status == 200 ? "OK" : status == 400 ? "Bad Request" : "Not Found";
    QByteArray reply = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason + "\r\nContent-Type: " + type +
                       "\r\nCache-Control: no-store\r\nContent-Length: " + QByteArray::number(body.size()) +
                       "\r\nConnection: close\r\n\r\n" + body;
    socket->write(reply);
    // disconnectFromHost waits until the reply is written before closing, and the disconnected
    // signal then deletes the socket.
    socket->disconnectFromHost();
}
