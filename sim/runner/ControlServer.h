#pragma once

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QTcpSocket>
#include <QUrl>

#include <deque>
#include <functional>
#include <vector>

class QTcpServer;
class QTimer;

// The loopback HTTP server the stand-in page talks to when it is opened with ?control=: it serves
// the page itself (GET /sim/<file>, so that page and channel share one origin), hands out the
// actions of the other end of the line (GET /control/actions?after=N, held until there is one) and
// takes the page's events (POST /control/events, a JSON array). See sim/README.md.
class TControlServer final : public QObject
{
    Q_OBJECT

public:
    // pageFolder: the folder of index.html. Raises std::runtime_error when nothing listens.
    explicit TControlServer(const QString &pageFolder, QObject *parent = nullptr);
    ~TControlServer() override;

    // "http://127.0.0.1:port/"
    QUrl BaseUrl() const;
    // The page's address with the given query (the control address is added).
    QUrl PageUrl(const QString &query) const;

    // Queues an action for the page; returns its sequence number.
    qint64 Push(QJsonObject action);

    // Every event the page posts, in the page's order.
    std::function<void(const QJsonObject &event)> OnEvent;

private:
    struct THeld
    {
        QPointer<QTcpSocket> Socket;
        qint64 After;
        QElapsedTimer Since;
    };

    void Read(QTcpSocket *socket);
    void Handle(QTcpSocket *socket, const QByteArray &method, const QUrl &url, const QByteArray &body);
    void Answer(QTcpSocket *socket, int status, const QByteArray &type, const QByteArray &body);
    QJsonArray ActionsAfter(qint64 after) const;
    void ServeHeld(bool onlyExpired);

    QDir FPageFolder;
    QTcpServer *FServer;
    QTimer *FExpiry;
    std::deque<QJsonObject> FActions; // not yet taken by the page
    qint64 FNextSeq = 1;
    std::vector<THeld> FHeld;
};
