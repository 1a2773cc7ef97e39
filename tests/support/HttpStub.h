#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QPair>
#include <QString>
#include <QUrl>
#include <QUrlQuery>

#include <functional>
#include <memory>

class QThread;

namespace pakumo::test {

class HttpStubServer;

// A loopback HTTP server on its own thread, standing in for the web services the program calls.
// Every request it receives is recorded; unregistered routes answer 404. As an HTTPS server it
// presents a fresh self-signed certificate that this process's default TLS settings then trust.
class HttpStub final
{
public:
    enum class Scheme
    {
        Http,
        Https
    };

    struct Request
    {
        QByteArray method;
        QString path;         // decoded path, without the query
        QByteArray rawTarget; // the request target exactly as sent
        QUrlQuery query;
        QMap<QByteArray, QByteArray> headers; // names in lower case
        QByteArray body;
        QByteArray httpVersion; // "HTTP/1.0", "HTTP/1.1"
    };

    struct Response
    {
        int status = 200;
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;
        int delayMs = 0;
        bool silent = false; // accept the request and never answer
    };

    using Handler = std::function<Response(const Request &)>;

    explicit HttpStub(Scheme scheme = Scheme::Http);
    ~HttpStub();
    HttpStub(const HttpStub &) = delete;
    HttpStub &operator=(const HttpStub &) = delete;

    QUrl baseUrl() const;
    quint16 port() const { return FPort; }

    void on(const QByteArray &method, const QString &path, const Response &response);
    void on(const QByteArray &method, const QString &path, Handler handler);

    QList<Request> requests() const;
    void clearRequests();

private:
    friend class HttpStubServer;
    Response answer(const Request &request);

    mutable QMutex FMutex;
    QMap<QPair<QByteArray, QString>, Handler> FRoutes;
    QList<Request> FRequests;
    std::unique_ptr<QThread> FThread;
    HttpStubServer *FServer = nullptr;
    quint16 FPort = 0;
    Scheme FScheme;
};

} // namespace pakumo::test
