/*
 * Tests the offline parts of geo/Distance: calcDistancia's great-circle distance, lerCandidato
 * reading an "address#latitude#longitude" candidate, and configuracoordenadas choosing one
 * candidate by its 1-based position. configuracoordenadas is run under both system decimal
 * separators, to show that candidates read the same either way.
 */
#include "geo/Distance.h"
#include "services/FormatSettings.h"
#include "services/PakumoError.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace {

struct RouteCase
{
    // Degrees, start then end; km is the expected distance.
    double latIni, lonIni, latFim, lonFim;
    double km;
};

TEST(CalcDistancia, GreatCircleOnA40030KmSphere)
{
    // On a 40030 km circumference, one degree is 40030 / 360 = 111.194 km, a tenth of a degree of
    // latitude is 11.119 km, and the antipodes are 20015 km apart.
    const RouteCase cases[] = {
        {-8.0, -34.9, -8.1, -34.9, 11.119}, // 0.1 degree of latitude
        {0, 0, 0, 1, 111.194},              // one degree on the equator
        {0, 0, 0, 180, 20015.0},            // antipodes: half the circumference
        {-8.1, -34.9, -8.0, -34.9, 11.119}, // same in reverse
        {-8.0631, -34.8711, -8.0631, -34.8711, 0},
        {-23.55052, -46.633308, -23.55052, -46.633308, 0},
        {45.0, 45.0, 45.0, 45.0, 0},
        {89.9999999, 12.3456789, 89.9999999, 12.3456789, 0},
    };
    for (const RouteCase &c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.latIni << "," << c.lonIni << " -> " << c.latFim << "," << c.lonFim);
        const double km = calcDistancia(c.latIni, c.lonIni, c.latFim, c.lonFim);
        ASSERT_FALSE(std::isnan(km));
        // Within half a metre.
        EXPECT_NEAR(km, c.km, 0.0005);
    }
}

TEST(CalcDistancia, NearlyIdenticalPointsNeverGiveNaN)
{
    // Points this close push the cosine sum past 1 through rounding unless it is limited.
    for (int i = 0; i < 2000; ++i) {
        // Sweeps latitude from -90 to 89.91 and longitude from -180 to 179.82 in 2000 steps, each
        // point against itself shifted by 1e-12 degrees.
        const double lat = -90.0 + i * 0.09;
        const double lon = -180.0 + i * 0.18;
        const double km = calcDistancia(lat, lon, lat, lon + 1e-12);
        ASSERT_FALSE(std::isnan(km)) << lat << "," << lon;
        // A real distance, not NaN, and under a metre.
        EXPECT_LT(km, 0.001);
    }
}

TEST(LerCandidato, ReadsEitherDecimalSeparatorAndRefusesWhatCannotBePriced)
{
    struct Case
    {
        const char *candidato;
        bool lido;
        const char *endereco;
        double latitude, longitude;
    };
    // Accepted: comma or point decimals, spaces around pieces, a leading '+', exactly 90 or 180,
    // and a zero in just one coordinate. Refused: non-numbers, missing pieces, an empty address,
    // both coordinates zero in any spelling, latitude past 90, longitude past 180, a thousands
    // separator, two points, and an exponent.
    const Case cases[] = {
        {"Rua A, 1 - Centro#-8,05#-34,88", true, "Rua A, 1 - Centro", -8.05, -34.88},
        {"Rua da Aurora, 100 - Boa Vista, Recife - PE#-8.0630#-34.8711", true,
         "Rua da Aurora, 100 - Boa Vista, Recife - PE", -8.063, -34.8711},
        {"  Rua C, 3 - Derby  #  -8,1 # -34,9 ", true, "Rua C, 3 - Derby", -8.1, -34.9},
        {"Equador#0#-34.9", true, "Equador", 0, -34.9},
        {"Polo#+90#180", true, "Polo", 90, 180},
        {"Rua D, 4#norte#-34,9", false, "", 0, 0},
        {"Rua E#-8,05", false, "", 0, 0},
        {"#-8,05#-34,88", false, "", 0, 0},
        {"Zero#0#0", false, "", 0, 0},
        {"Zero#0,0#-0.0", false, "", 0, 0},
        {"Norte#90.0001#1", false, "", 0, 0},
        {"Leste#1#-180.5", false, "", 0, 0},
        {"Milhar#1.000,5#1", false, "", 0, 0},
        {"Dois pontos#-8.06.1#-34", false, "", 0, 0},
        {"Expoente#-8e1#-34", false, "", 0, 0},
        {"Vazio#-8#", false, "", 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.candidato);
        const std::optional<TEnderecoEscolhido> lido = lerCandidato(QString::fromUtf8(c.candidato));
        // Asserted, so a wrong has_value stops the case before the dereference below.
        ASSERT_EQ(lido.has_value(), c.lido);
        if (!lido)
            continue;
        EXPECT_EQ(lido->Endereco, QString::fromUtf8(c.endereco));
        EXPECT_DOUBLE_EQ(lido->Latitude, c.latitude);
        EXPECT_DOUBLE_EQ(lido->Longitude, c.longitude);
    }
}

TEST(Configuracoordenadas, TakesTheChosenCandidateWhateverTheSystemDecimalSeparator)
{
    const QStringList candidatos = {QStringLiteral("Rua A, 1 - Centro#-8,05#-34,88"),
                                    QStringLiteral("Rua B, 2 - Boa Vista#-8.06#-34.89")};
    for (const QChar decimal : {QChar(u','), QChar(u'.')}) {
        SCOPED_TRACE(decimal.toLatin1());
        TFormatSettings settings;
        settings.DecimalSeparator = decimal;
        // The thousands separator is set to the other mark, so in each round one candidate's
        // decimal mark is the system's thousands mark.
        settings.ThousandSeparator = decimal == u',' ? u'.' : u',';
        TFormatSettingsOverride format(settings);

        // "O" marks the pickup and 2 picks the second candidate; the lowercase "o" below does not
        // mark it.
        const TEnderecoEscolhido coleta = configuracoordenadas(QStringLiteral("O"), 2, candidatos);
        EXPECT_TRUE(coleta.Coleta);
        EXPECT_EQ(coleta.Endereco, QStringLiteral("Rua B, 2 - Boa Vista"));
        EXPECT_DOUBLE_EQ(coleta.Latitude, -8.06);
        EXPECT_DOUBLE_EQ(coleta.Longitude, -34.89);
        const TEnderecoEscolhido entrega = configuracoordenadas(QStringLiteral("o"), 1, candidatos);
        EXPECT_FALSE(entrega.Coleta);
        EXPECT_DOUBLE_EQ(entrega.Latitude, -8.05);
        EXPECT_DOUBLE_EQ(entrega.Longitude, -34.88);
    }
}

TEST(Configuracoordenadas, MissingOrUnreadableCandidateRaises)
{
    const QStringList candidatos = {QStringLiteral("Rua A, 1 - Centro#-8,05#-34,88")};
    const QStringList ruins = {QStringLiteral("Rua A#-8,05"), QStringLiteral("Rua B#0#0"),
                               QStringLiteral("Rua C#norte#-34,9")};
    // Positions are 1-based: 0 and 2 both fall outside a one-candidate list.
    EXPECT_THROW(configuracoordenadas(QStringLiteral("O"), 0, candidatos), EPakumoError);
    EXPECT_THROW(configuracoordenadas(QStringLiteral("O"), 2, candidatos), EPakumoError);
    EXPECT_THROW(configuracoordenadas(QStringLiteral("D"), 1, {}), EPakumoError);
    // Each unreadable candidate raises: a missing coordinate, 0#0, and a non-number.
    for (int i = 1; i <= ruins.size(); ++i)
        EXPECT_THROW(configuracoordenadas(QStringLiteral("O"), i, ruins), EPakumoError) << i;
}

} // namespace
