/*
 * Asks the Google Distance Matrix service for the driving distance between two points and reads
 * its reply. distanceRequest builds a POST whose parameters travel in the address query, and
 * httpExchangeAsync sends it. The reply reaches done wrapped in a callable, so distanceKm runs,
 * and raises, only when the caller invokes it, in whatever place the caller handles errors.
 */
#include "Distance.h"

#include "GeoSettings.h"
#include "services/HttpExchange.h"
#include "services/FormatSettings.h"
#include "services/PakumoError.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

QUrl distanceMatrixUrl(const QString &origem, const QString &destino, const QString &chave)
{
    QUrl url(GeoSettings().GoogleMapsUrl + QStringLiteral("/maps/api/distancematrix/json"));
    url.setQuery(encodedQuery({{QStringLiteral("units"), QStringLiteral("metric")},
                               {QStringLiteral("origins"), origem},
                               {QStringLiteral("destinations"), destino},
                               {QStringLiteral("key"), chave}}));
    return url;
}

// The first element of an array; undefined for anything else or an empty array.
QJsonValue firstOf(const QJsonValue &value)
{
    const QJsonArray array = value.toArray();
    return array.isEmpty() ? QJsonValue(QJsonValue::Undefined) : array.at(0);
}

QJsonObject replyObject(const QString &text)
{
    // The reply is one object; an array is taken by its first element.
    const QString json = text.startsWith(u'[') ? text : u'[' + text + u']';
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        throw EPakumoError(QStringLiteral("Resposta do Google inválida: %1").arg(error.errorString()));
    // An empty array carries no status, which reads as "not OK".
    const QJsonValue first = firstOf(document.array());
    if (first.isUndefined())
        return {};
    if (!first.isObject())
        throw EPakumoError(QStringLiteral("Resposta do Google inválida: não é um objeto JSON"));
    return first.toObject();
}

// Metres of the first element of the first row, 0 when it has no distance.
double firstDistanceMetres(const QJsonObject &reply)
{
    // Any missing level (no rows, empty elements, no distance) gives an empty object on the way
    // down, so value ends undefined and the result is 0.
    const QJsonObject element =
        firstOf(firstOf(reply.value(u"rows")).toObject().value(u"elements")).toObject();
    const QJsonValue value = element.value(u"distance").toObject().value(u"value");
    if (value.isDouble())
        return value.toDouble();
    double metres = 0;
    // A distance sent as text is read with TryStrToFloat; text it cannot read also gives 0.
    return value.isString() && TryStrToFloat(value.toString(), metres) ? metres : 0;
}

} // namespace

namespace {

THttpRequest distanceRequest(const QString &origem, const QString &destino, const QString &google_chave)
{
    THttpRequest request;
    request.Method = QByteArrayLiteral("POST");
    request.Url = distanceMatrixUrl(origem, destino, google_chave);
    request.Headers = {{"Accept", "application/json"},
                       {"Content-Type", "application/x-www-form-urlencoded"},
                       {"User-Agent", "Mozilla/3.0 (compatible; Indy Library)"},
                       // One request per connection, as HTTP/1.0 has it.
                       {"Connection", "close"}};
    request.TimeoutMs = GeoSettings().GoogleTimeoutMs;
    return request;
}

double distanceKm(const THttpReply &reply)
{
    // These checks run in order: an exchange that got no reply raises the transport's own text,
    // and an answered error status raises the Google message with the body.
    if (!reply.Answered())
        throw EPakumoError(reply.ErrorText);
    if (!reply.Succeeded())
        throw EPakumoError(
            QStringLiteral("Atenção ocorreu uma falha ao calcular a distância pelo Google. Codigo: ") +
            reply.Text());

    const QJsonObject object = replyObject(reply.Text());
    // Any other status, including the empty one left by an empty reply, gives 0 km without the
    // rows being read.
    if (object.value(u"status").toString() != u"OK")
        return 0;
    // The element's value is in metres: 12345 becomes 12.345 km.
    return firstDistanceMetres(object) / 1000;
}

} // namespace

void calcDistanciaGoogleAsync(const QString &origem, const QString &destino, const QString &google_chave,
                              QObject *context, std::function<void(const TLeituraDistancia &km)> done)
{
    httpExchangeAsync(
        distanceRequest(origem, destino, google_chave), context,
        [done = std::move(done)](const THttpReply &reply) { done([reply] { return distanceKm(reply); }); });
}
