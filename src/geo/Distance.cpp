#include "Distance.h"

#include "services/FormatSettings.h"
#include "services/PakumoError.h"
#include "services/funcoes.h"

#include <algorithm>
#include <cmath>

namespace {

double coordinate(const QString &text)
{
    double value = 0;
    return TryStrToFloat(text.trimmed(), value) ? value : 0;
}

} // namespace

TEnderecoEscolhido configuracoordenadas(const QString &origem_destino, int indice,
                                        const QStringList &Listaendereco_aux)
{
    if (indice < 1 || indice > Listaendereco_aux.size())
        throw EPakumoError(QStringLiteral("List index out of bounds (%1)").arg(indice - 1));
    const QStringList pieces = SplitTokens(Listaendereco_aux[indice - 1], u"#");
    if (pieces.size() < 3)
        throw EPakumoError(QStringLiteral("List index out of bounds (%1)").arg(pieces.size()));

    TEnderecoEscolhido escolhido;
    escolhido.Coleta = origem_destino == u"O";
    escolhido.Endereco = pieces[0].trimmed();
    escolhido.Latitude = coordinate(pieces[1]);
    escolhido.Longitude = coordinate(pieces[2]);
    return escolhido;
}

double calcDistancia(double LatIni, double LonIni, double LatFim, double LonFim)
{
    constexpr long double auxPI = 0.017453292519943295L;
    constexpr long double grausPorRadiano = 57.29577951308232L;
    const long double arcoA = (static_cast<long double>(LonFim) - LonIni) * auxPI;
    const long double arcoB = (90.0L - LatFim) * auxPI;
    const long double arcoC = (90.0L - LatIni) * auxPI;
    long double c = std::cos(arcoB) * std::cos(arcoC) + std::sin(arcoB) * std::sin(arcoC) * std::cos(arcoA);
    // Rounding can push the sum just past ±1 for (nearly) identical or opposite points.
    c = std::clamp(c, -1.0L, 1.0L);
    return static_cast<double>(std::acos(c) * grausPorRadiano * 40030.0L / 360.0L);
}
