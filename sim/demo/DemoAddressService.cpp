/*
 * Runs a small HTTP server on a loopback port that answers address searches, either from a
 * semicolon-separated places file or from a fixed table of replies. Each accepted socket gathers
 * request bytes until the blank line that ends the headers, then gets a single reply and is
 * closed. On GET to the search path, the `endereco` value goes to Body, which looks it up in the
 * reply table or builds candidates. Candidates matches the typed street's significant words
 * against the listed streets, and when none match it places the address at the centre row of the
 * typed city. Both constructors fill their data before Listen, and Listen throws if it cannot
 * bind.
 */
#include "DemoAddressService.h"

#include "services/funcoes.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrlQuery>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

// Words that do not tell streets apart.
const QStringList kIgnored{u"RUA"_s, u"R"_s,  u"AVENIDA"_s, u"AV"_s,  u"ESTRADA"_s, u"TRAVESSA"_s,
                           u"DO"_s,  u"DA"_s, u"DE"_s,      u"DOS"_s, u"DAS"_s};

QString Normal(const QString &text)
{
    // All matching compares this form, so letter case and repeated blanks never decide a match.
    return Acentos(text).toUpper().simplified();
}

QStringList Words(const QString &text)
{
    static const QRegularExpression notWord(u"[^A-Z0-9]+"_s);
    // A street normalized to "RUA DAS FLORES" splits into RUA, DAS, FLORES, and dropping the
    // listed words leaves only FLORES.
    QStringList words = Normal(text).split(notWord, Qt::SkipEmptyParts);
    words.removeIf([](const QString &w) { return kIgnored.contains(w); });
    return words;
}

// Typed text goes into the reply as it is; only what could end a candidate or its fields is dropped.
QString Clean(const QString &text)
{
    QString out = text;
    // '|' separates candidates and '#' separates the coordinates in the reply, and the body is
    // HTML, so typed text must not carry these characters.
    out.remove(QRegularExpression(u"[|#<>&\\r\\n]"_s));
    return out.simplified();
}

// Degrees as the robot's regional settings write them.
QString Degrees(const QString &value)
{
    // For example, "-8.05" becomes "-8,05".
    return QString(value).replace(u'.', u',');
}

} // namespace

TDemoAddressService::TDemoAddressService(const QString &placesFile, QObject *parent)
    : QObject(parent)
    , FServer(new QTcpServer(this))
{
    QFile file(placesFile);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(("cannot read " + placesFile).toStdString());
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    for (const QString &line : lines) {
        // Only lines whose very first character is '#' are comments; an indented '#' line must
        // still have seven fields.
        if (line.trimmed().isEmpty() || line.startsWith(u'#'))
            continue;
        // Trimming first keeps a trailing CR from a CRLF file out of the longitude field.
        const QStringList f = line.trimmed().split(u';');
        if (f.size() != 7)
            throw std::runtime_error(("bad line in " + placesFile + ": " + line).toStdString());
        // The fields are taken by position: street, district, city, state, postcode, latitude,
        // longitude.
        FPlaces.push_back({f[0], f[1], f[2], f[3], f[4], f[5], f[6]});
    }
    Listen();
}

// This constructor leaves FPlaces empty, which is never a problem because FFixed makes Body use
// FReplies instead.
TDemoAddressService::TDemoAddressService(QHash<QString, QString> replies, QObject *parent)
    : QObject(parent)
    , FFixed(true)
    , FReplies(std::move(replies))
    , FServer(new QTcpServer(this))
{
    Listen();
}

// The constructor is private, so the object is made with new rather than std::make_unique.
std::unique_ptr<TDemoAddressService> TDemoAddressService::WithReplies(const QString &repliesFile,
                                                                      QObject *parent)
{
    QFile file(repliesFile);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(("cannot read " + repliesFile + ": " + file.errorString()).toStdString());
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    // The parse error is added only when parsing failed; valid JSON that is not an object gets the
    // plain message.
    if (!doc.isObject())
        throw std::runtime_error(
            (repliesFile + ": a JSON object of address texts and reply bodies is expected" +
             (error.error != QJsonParseError::NoError ? " (" + error.errorString() + ")" : QString()))
                .toStdString());
    QHash<QString, QString> replies;
    const QJsonObject object = doc.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        // A single non-text value makes the whole file fail to load.
        if (!it.value().isString())
            throw std::runtime_error(
                (repliesFile + ": the reply to \"" + it.key() + "\" is not a text").toStdString());
        replies.insert(it.key(), it.value().toString());
    }
    return std::unique_ptr<TDemoAddressService>(new TDemoAddressService(std::move(replies), parent));
}

void TDemoAddressService::Listen()
{
    // One newConnection signal may stand for several connections, so the loop drains every pending
    // socket.
    connect(FServer, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = FServer->nextPendingConnection())
            Serve(socket);
    });
    // Port 0 lets the system choose a free port, and BaseUrl reads it back.
    if (!FServer->listen(QHostAddress::LocalHost, 0))
        throw std::runtime_error(("address service: " + FServer->errorString()).toStdString());
}

QByteArray TDemoAddressService::Body(const QString &typed) const
{
    if (FFixed)
        return FReplies.value(typed).toUtf8();
    // When nothing is found, the body is just the empty HTML wrapper.
    return ("<html><body>" + Candidates(typed).join(u'|') + "</body></html>").toUtf8();
}

TDemoAddressService::~TDemoAddressService() = default;

QUrl TDemoAddressService::BaseUrl() const
{
    return QUrl(u"http://127.0.0.1:%1"_s.arg(FServer->serverPort()));
}

QString TDemoAddressService::Candidate(const TPlace &place, const QString &street,
                                       const QString &number) const
{
    // With street "Rua A", number "12", district D, city C, state S, postcode P and coordinates
    // "-8.1" and "-34.9", the result is "Rua A, 12 - D, C - S, P, Brazil#-8,1#-34,9".
    QString address = street;
    if (!number.isEmpty())
        address += u", "_s + number;
    address += u" - "_s + place.District + u", "_s + place.City + u" - "_s + place.State + u", "_s +
               place.Postcode + u", Brazil"_s;
    return address + u'#' + Degrees(place.Lat) + u'#' + Degrees(place.Lng);
}

QStringList TDemoAddressService::Candidates(const QString &typed) const
{
    // parts.value gives an empty string for a missing index, so a typed text with fewer than four
    // parts still works.
    const QStringList parts = typed.split(u',');
    const QString street = Clean(parts.value(0));
    const QString number = Clean(parts.value(1));
    const QString city = Normal(parts.value(3));
    const QStringList wanted = Words(street);

    QStringList found;
    // A street made only of ignored words has no wanted words, so it skips list matching and goes
    // to the centre fallback.
    if (!wanted.isEmpty()) {
        for (const TPlace &place : FPlaces) {
            if (place.Street == u"*"_s)
                continue;
            const QStringList have = Words(place.Street);
            // Every wanted word must appear among the place's words, in any order, and the place
            // may have extra words. The candidate then uses the listed spelling, not the typed
            // one.
            if (std::all_of(wanted.begin(), wanted.end(), [&](const QString &w) { return have.contains(w); }))
                found << Candidate(place, place.Street, number);
        }
    }
    // If the list matched, the centre is not added. If the typed street is empty, the result is
    // empty.
    if (!found.isEmpty() || street.isEmpty())
        return found;

    // An unknown street: where it was said to be, at its city's centre (the first city by default).
    const TPlace *centre = nullptr;
    // The first '*' row is the default. A row whose city matches replaces it and ends the search,
    // so with centres C1 then C2, city C2 picks C2 and an unknown city picks C1.
    for (const TPlace &place : FPlaces) {
        if (place.Street != u"*"_s)
            continue;
        if (!centre || Normal(place.City) == city)
            centre = &place;
        if (Normal(place.City) == city)
            break;
    }
    if (centre) {
        // Working on a copy keeps the typed district out of FPlaces.
        TPlace place = *centre;
        place.District = Clean(parts.value(2)).isEmpty() ? centre->District : Clean(parts.value(2));
        found << Candidate(place, street, number);
    }
    return found;
}

void TDemoAddressService::Serve(QTcpSocket *socket)
{
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
        // A connection gets exactly one reply, and any bytes after it are ignored.
        if (socket->property("answered").toBool())
            return;
        // The headers may arrive over several readyRead signals, so the bytes build up in a socket
        // property.
        QByteArray request = socket->property("request").toByteArray() + socket->readAll();
        socket->setProperty("request", request);
        if (!request.contains("\r\n\r\n")) {
            // Headers still unfinished after 64 KiB end the connection with no reply.
            if (request.size() > 65536)
                socket->abort();
            return;
        }
        socket->setProperty("answered", true);
        // The request line looks like "GET /path?query HTTP/1.1". If a part is missing, value
        // gives an empty one, which leads to 404.
        const QList<QByteArray> line = request.left(request.indexOf("\r\n")).split(' ');
        const QUrl url = QUrl(QString::fromLatin1(line.value(1)));
        int status = 200;
        QByteArray body;
        if (line.value(0) != "GET" || url.path() != u"/sistema/getPlaces.php"_s) {
            status = 404;
            body = "<html><body>not found</body></html>";
        } else {
            // Form encoding writes blanks as "+".
            const QString query = url.query(QUrl::FullyEncoded).replace(u'+', u"%20"_s);
            // A missing `endereco` gives empty text and so an empty candidate list. Other
            // parameters are ignored.
            const QString typed = QUrlQuery(query).queryItemValue(u"endereco"_s, QUrl::FullyDecoded);
            body = Body(typed);
        }
        QByteArray reply = "HTTP/1.1 " + QByteArray::number(status) + (status == 200 ? " OK" : " Not Found");
        // Content-Length counts the UTF-8 bytes of the body. disconnectFromHost closes only after
        // the written reply has been sent.
        reply += "\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
                 QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
        socket->write(reply);
        socket->disconnectFromHost();
    });
}
