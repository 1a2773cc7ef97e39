/*
 * Runs a loopback HTTP or HTTPS server on a worker thread. HttpStub owns the thread and an
 * HttpStubServer that lives on it. The server parses each incoming request, passes it to
 * HttpStub::answer, and writes the answer back. Routes and recorded requests are used by both the
 * test's thread and the worker, so on, requests, clearRequests and answer each take FMutex before
 * touching them. The constructor blocks until the server listens and its port is known. The
 * destructor deletes the server on its own thread before stopping that thread.
 */
#include "HttpStub.h"

#include "TestKeys.h"

#include <QHash>
#include <QMutexLocker>
#include <QPointer>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <stdexcept>

namespace pakumo::test {

// Plain TCP, or TLS with the given certificate; a TLS connection is handed over once encrypted.
class HttpStubServer final : public QObject
{
public:
    HttpStubServer(HttpStub &owner, const LoopbackCertificate *certificate)
        : FOwner(owner)
    {
        if (certificate) {
            auto *tls = new QSslServer(this);
            QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
            configuration.setLocalCertificate(QSslCertificate(certificate->CertificatePem));
            // The key is read as an EC key, which matches the P-256 key that
            // MakeLoopbackCertificate produces.
            configuration.setPrivateKey(QSslKey(certificate->KeyPem, QSsl::Ec));
            // The server asks clients for no certificate of their own.
            configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
            tls->setSslConfiguration(configuration);
            FServer = tls;
        } else {
            FServer = new QTcpServer(this);
        }
        // QSslServer derives from QTcpServer, so one connection to the base signal serves both
        // modes.
        connect(FServer, &QTcpServer::pendingConnectionAvailable, this, &HttpStubServer::accept);
    }

    // Port 0 lets the system choose a free port, which port() reads back once listening has
    // succeeded.
    bool listen() { return FServer->listen(QHostAddress::LocalHost, 0); }
    quint16 port() const { return FServer->serverPort(); }

private:
    void accept()
    {
        // One signal may announce several queued connections, so all of them are drained.
        while (QTcpSocket *socket = FServer->nextPendingConnection()) {
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            // Bytes that arrived before readyRead was connected may not be signalled again, so
            // they are read at once.
            if (socket->bytesAvailable() > 0)
                read(socket);
        }
    }

    void read(QTcpSocket *socket)
    {
        // Bytes build up per socket until a whole request is there. Each early return waits for
        // the next readyRead.
        QByteArray &buffer = FBuffers[socket];
        buffer += socket->readAll();
        const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        // Splitting on '\n' and trimming each line removes the '\r' of CRLF endings.
        const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
        HttpStub::Request request;
        // For example, "GET /a?b=1 HTTP/1.1" gives the method, the target and the version. Missing
        // parts come back empty.
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.method = first.value(0);
        request.rawTarget = first.value(1);
        request.httpVersion = first.value(2);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const qsizetype colon = line.indexOf(':');
            // Lines with no colon, or with the colon first, are dropped. A repeated header keeps
            // its last value.
            if (colon > 0)
                request.headers.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
        }
        // A missing or non-numeric content-length reads as 0. With headers ending at offset 100
        // and a length of 5, the code needs 109 bytes before it goes on.
        const qsizetype length = request.headers.value("content-length").toLongLong();
        if (buffer.size() < headerEnd + 4 + length)
            return;
        request.body = buffer.mid(headerEnd + 4, length);
        FBuffers.remove(socket);

        // A request sent to a proxy names the whole address (absolute form).
        const QString target = QString::fromLatin1(request.rawTarget);
        // An origin-form target such as "/x?y=1" gets a dummy scheme and host so that QUrl can
        // split the path from the query.
        const QUrl url(target.startsWith(u'/') ? QString::fromLatin1("http://stub") + target : target);
        request.path = url.path();
        request.query = QUrlQuery(url);

        // The handler runs here, on the worker thread.
        const HttpStub::Response response = FOwner.answer(request);
        // In silent mode the connection stays open and the client never gets a reply.
        if (response.silent)
            return;
        // The QPointer makes a delayed send do nothing once the socket has been deleted, which
        // happens through deleteLater after the client disconnects.
        QPointer<QTcpSocket> guarded(socket);
        auto send = [guarded, response] {
            if (!guarded)
                return;
            QByteArray out = "HTTP/1.1 " + QByteArray::number(response.status) + " Stub\r\n";
            bool hasType = false;
            for (const auto &header : response.headers) {
                out += header.first + ": " + header.second + "\r\n";
                hasType = hasType || header.first.toLower() == "content-type";
            }
            // A default content type is added only when no handler header named one, compared
            // case-insensitively.
            if (!hasType)
                out += "Content-Type: text/plain; charset=utf-8\r\n";
            // Content-Length is always computed from the body and added after the handler's own
            // headers.
            out += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
            // Each connection serves a single request and is then closed by this side.
            out += "Connection: close\r\n\r\n";
            out += response.body;
            guarded->write(out);
            guarded->disconnectFromHost();
        };
        // With the socket as the timer's context, a socket destroyed first cancels the timer.
        if (response.delayMs > 0)
            QTimer::singleShot(response.delayMs, socket, send);
        else
            send();
    }

    HttpStub &FOwner;
    QTcpServer *FServer = nullptr;
    QHash<QTcpSocket *, QByteArray> FBuffers;
};

namespace {

// One certificate for every HTTPS stub of the process: the program's requests use the default TLS
// settings, and this certificate joins what they trust (nothing is switched off). One, because
// certificates with the same name would shadow each other there.
const LoopbackCertificate &TrustedCertificate()
{
    // A function-local static is initialised once, even across threads. The first HTTPS stub
    // therefore makes the certificate and installs the trust before any server presents it.
    static const LoopbackCertificate certificate = [] {
        LoopbackCertificate made = MakeLoopbackCertificate();
        QSslConfiguration trusted = QSslConfiguration::defaultConfiguration();
        trusted.addCaCertificate(QSslCertificate(made.CertificatePem));
        QSslConfiguration::setDefaultConfiguration(trusted);
        return made;
    }();
    return certificate;
}

} // namespace

HttpStub::HttpStub(Scheme scheme)
    : FThread(std::make_unique<QThread>())
    , FScheme(scheme)
{
    // The server is created without a parent, which moveToThread requires, and then handed to the
    // worker thread.
    FServer = new HttpStubServer(*this, scheme == Scheme::Https ? &TrustedCertificate() : nullptr);
    FServer->moveToThread(FThread.get());
    FThread->start();
    bool listening = false;
    // A blocking queued call runs on the worker thread and waits for it. That keeps the reference
    // to listening valid and sets FPort before the constructor goes on.
    QMetaObject::invokeMethod(
        FServer,
        [this, &listening] {
            listening = FServer->listen();
            FPort = FServer->port();
        },
        Qt::BlockingQueuedConnection);
    // A constructor that throws never reaches the destructor, so the server and the thread are
    // torn down here first.
    if (!listening) {
        QMetaObject::invokeMethod(
            FServer, [this] { delete FServer; }, Qt::BlockingQueuedConnection);
        FThread->quit();
        FThread->wait();
        throw std::runtime_error("the HTTP stub cannot listen on loopback");
    }
}

HttpStub::~HttpStub()
{
    // The server is deleted on the thread it lives on. Its pending sockets are its children and go
    // with it.
    QMetaObject::invokeMethod(
        FServer, [this] { delete FServer; }, Qt::BlockingQueuedConnection);
    FThread->quit();
    FThread->wait();
}

QUrl HttpStub::baseUrl() const
{
    return QUrl(QStringLiteral("%1://127.0.0.1:%2")
                    .arg(FScheme == Scheme::Https ? QStringLiteral("https") : QStringLiteral("http"))
                    .arg(FPort));
}

void HttpStub::on(const QByteArray &method, const QString &path, const Response &response)
{
    // The response is captured by value, so every matching request gets the same copy.
    on(method, path, [response](const Request &) { return response; });
}

void HttpStub::on(const QByteArray &method, const QString &path, Handler handler)
{
    QMutexLocker lock(&FMutex);
    // Both method strings are upper-cased, so method matching ignores case. The path must match
    // exactly, without its query. Registering the same pair again replaces the earlier handler.
    FRoutes.insert({method.toUpper(), path}, std::move(handler));
}

QList<HttpStub::Request> HttpStub::requests() const
{
    QMutexLocker lock(&FMutex);
    // A copy is returned, so the caller can read it while new requests keep arriving.
    return FRequests;
}

void HttpStub::clearRequests()
{
    QMutexLocker lock(&FMutex);
    FRequests.clear();
}

HttpStub::Response HttpStub::answer(const Request &request)
{
    Handler handler;
    {
        QMutexLocker lock(&FMutex);
        // The request is recorded before the lookup, so requests that end in 404 are listed too.
        FRequests.append(request);
        // The handler is copied under the lock and called after it is released. A handler may
        // therefore call on or requests without deadlocking the non-recursive mutex.
        handler = FRoutes.value({request.method.toUpper(), request.path});
    }
    if (!handler)
        return Response{404, {}, "not found", 0, false};
    return handler(request);
}

} // namespace pakumo::test
