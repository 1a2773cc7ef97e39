#include "AddressSearch.h"

#include "Distance.h"
#include "GeoLogging.h"
#include "GeoSettings.h"
#include "HtmlBodyText.h"
#include "services/HttpExchange.h"
#include "services/funcoes.h"

#include <QObject>

#include <exception>
#include <optional>

namespace {

constexpr int MaxListed = 10;

QString keycap(int number)
{
    if (number == 10)
        return QStringLiteral("\U0001F51F");
    return QString(QChar(u'0' + number)) + QStringLiteral("\uFE0F\u20E3");
}

QUrl placesUrl(const QString &site, const QString &chave, const QString &endereco)
{
    // A site stored without a scheme ("www.empresa.com.br") is taken as http, as a browser would.
    QUrl url = QUrl::fromUserInput(site.trimmed() + QStringLiteral("/sistema/getPlaces.php"));
    url.setQuery(
        encodedQuery({{QStringLiteral("chave"), chave}, {QStringLiteral("endereco"), Acentos(endereco)}}));
    return url;
}

QStringList candidatesOf(const THttpReply &reply)
{
    QString text = reply.Text();
    if (looksLikeHtml(reply.ContentType, text))
        text = htmlBodyText(text);
    text.remove(QStringLiteral("State of "), Qt::CaseInsensitive);
    // Only candidates that configuracoordenadas can read are offered, so a number the customer
    // picks always has its address and a point that can be priced.
    QStringList candidates;
    for (const QString &candidate : SplitTokens(text, u"|")) {
        if (lerCandidato(candidate))
            candidates.append(candidate);
    }
    return candidates;
}

} // namespace

QString listaEnderecos(const QStringList &candidatos)
{
    QString listing;
    for (int i = 1; i <= qMin(MaxListed, static_cast<int>(candidatos.size())); ++i) {
        const QString &candidato = candidatos[i - 1];
        if (candidato.isEmpty())
            continue;
        // Up to before the blank that precedes "Brazil"; the comma stays. Services that do not end
        // with the country show their whole address piece rather than a blank line.
        const qsizetype brazil = candidato.indexOf(QStringLiteral("Brazil"));
        QString endereco = brazil < 0 ? QString() : candidato.left(qMax<qsizetype>(0, brazil - 1));
        if (endereco.trimmed().isEmpty())
            endereco = SplitTokens(candidato, u"#").value(0).trimmed();
        listing += keycap(i) + u' ' + endereco + QStringLiteral("\\n");
    }
    return listing;
}

namespace {

// The search's request; no request when site names no web address.
std::optional<THttpRequest> placesRequest(const QString &endereco, const QString &site, const QString &chave)
{
    THttpRequest request;
    request.Url = placesUrl(site, chave, endereco);
    if (request.Url.scheme() != u"http" && request.Url.scheme() != u"https") {
        qCWarning(lcGeo) << "address search: no web address in site" << site;
        return std::nullopt;
    }
    request.TimeoutMs = GeoSettings().AddressSearchTimeoutMs;
    return request;
}

QStringList placesCandidates(const THttpReply &reply)
{
    if (!reply.Succeeded()) {
        qCWarning(lcGeo) << "address search failed:"
                         << (reply.Answered() ? QStringLiteral("HTTP %1").arg(reply.Status)
                                              : reply.ErrorText);
        return {};
    }
    return candidatesOf(reply);
}

} // namespace

QString buscarPlaces(QStringList &Listaendereco_aux, const QString &endereco, const QString &site,
                     const QString &chave)
{
    try {
        const std::optional<THttpRequest> request = placesRequest(endereco, site, chave);
        if (!request) {
            Listaendereco_aux.clear();
            return {};
        }
        const THttpReply reply = httpExchange(*request);
        Listaendereco_aux = placesCandidates(reply);
        return listaEnderecos(Listaendereco_aux);
    } catch (const std::exception &error) {
        Listaendereco_aux.clear();
        qCWarning(lcGeo) << "address search failed:" << error.what();
        return {};
    } catch (...) {
        Listaendereco_aux.clear();
        qCWarning(lcGeo) << "address search failed";
        return {};
    }
}

void buscarPlacesAsync(const QString &endereco, const QString &site, const QString &chave, QObject *context,
                       std::function<void(const QStringList &candidatos)> done)
{
    std::optional<THttpRequest> request;
    try {
        request = placesRequest(endereco, site, chave);
    } catch (const std::exception &error) {
        qCWarning(lcGeo) << "address search failed:" << error.what();
    }
    if (!request) {
        // Answered from the event loop all the same: the caller has parked its step by then.
        QMetaObject::invokeMethod(
            context, [done = std::move(done)] { done({}); }, Qt::QueuedConnection);
        return;
    }
    httpExchangeAsync(*request, context, [done = std::move(done)](const THttpReply &reply) {
        QStringList candidatos;
        try {
            candidatos = placesCandidates(reply);
        } catch (const std::exception &error) {
            qCWarning(lcGeo) << "address search failed:" << error.what();
        }
        done(candidatos);
    });
}
