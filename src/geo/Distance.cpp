/*
 * Reads candidates written "address#latitude#longitude", rejects points that cannot be priced,
 * returns the candidate picked by its number and measures straight-line distances. lerCandidato,
 * built on lerCoordenada and pontoValido, is the one test that both the address listing and
 * configuracoordenadas apply, so a candidate that was listed also passes when it is picked.
 */
#include "Distance.h"

#include "services/PakumoError.h"
#include "services/funcoes.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

std::optional<double> lerCoordenada(const QString &texto)
{
    // The pattern is anchored: a coordinate is an optional sign, one to three whole digits and at
    // most one decimal part. "-23,55" passes and becomes -23.55, while "1.234,5" or "12e3" is
    // refused.
    static const QRegularExpression forma(QStringLiteral("^[+-]?[0-9]{1,3}(?:[.,][0-9]+)?$"));
    const QString numero = texto.trimmed();
    if (!forma.match(numero).hasMatch())
        return std::nullopt;
    bool lido = false;
    const double valor = QString(numero).replace(u',', u'.').toDouble(&lido);
    if (!lido || !std::isfinite(valor))
        return std::nullopt;
    return valor;
}

bool pontoValido(double latitude, double longitude)
{
    return std::isfinite(latitude) && std::isfinite(longitude) && std::abs(latitude) <= 90.0 &&
           std::abs(longitude) <= 180.0 && !(latitude == 0.0 && longitude == 0.0);
}

std::optional<TEnderecoEscolhido> lerCandidato(const QString &candidato)
{
    const QStringList pieces = SplitTokens(candidato, u"#");
    // Pieces after the third are ignored.
    if (pieces.size() < 3)
        return std::nullopt;
    const std::optional<double> latitude = lerCoordenada(pieces[1]);
    const std::optional<double> longitude = lerCoordenada(pieces[2]);
    TEnderecoEscolhido escolhido;
    escolhido.Endereco = pieces[0].trimmed();
    if (escolhido.Endereco.isEmpty() || !latitude || !longitude || !pontoValido(*latitude, *longitude))
        return std::nullopt;
    escolhido.Latitude = *latitude;
    escolhido.Longitude = *longitude;
    return escolhido;
}

TEnderecoEscolhido configuracoordenadas(const QString &origem_destino, int indice,
                                        const QStringList &Listaendereco_aux)
{
    // indice counts from 1, but the message gives the zero-based position, so indice 0 reports
    // (-1).
    if (indice < 1 || indice > Listaendereco_aux.size())
        throw EPakumoError(QStringLiteral("List index out of bounds (%1)").arg(indice - 1));
    std::optional<TEnderecoEscolhido> escolhido = lerCandidato(Listaendereco_aux[indice - 1]);
    if (!escolhido)
        throw EPakumoError(QStringLiteral("Unreadable address candidate (%1)").arg(indice));
    // Only exactly "O" marks the pickup; any other text, lower case included, means the delivery.
    escolhido->Coleta = origem_destino == u"O";
    return *escolhido;
}

double calcDistancia(double LatIni, double LonIni, double LatFim, double LonFim)
{
    constexpr long double auxPI = 0.017453292519943295L;
    constexpr long double grausPorRadiano = 57.29577951308232L;
    const long double arcoA = (static_cast<long double>(LonFim) - LonIni) * auxPI;
    const long double arcoB = (90.0L - LatFim) * auxPI;
    const long double arcoC = (90.0L - LatIni) * auxPI;
    // c is the cosine of the angle between the two points at the sphere's centre. acos,
    // grausPorRadiano and 40030/360 km per degree turn it into km, so two points one degree apart
    // on a meridian come out about 111.19 km apart.
    long double c = std::cos(arcoB) * std::cos(arcoC) + std::sin(arcoB) * std::sin(arcoC) * std::cos(arcoA);
    // Rounding can push the sum just past ±1 for (nearly) identical or opposite points.
    c = std::clamp(c, -1.0L, 1.0L);
    return static_cast<double>(std::acos(c) * grausPorRadiano * 40030.0L / 360.0L);
}
