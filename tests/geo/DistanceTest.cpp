#include "geo/Distance.h"
#include "services/FormatSettings.h"
#include "services/PakumoError.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct RouteCase
{
    double latIni, lonIni, latFim, lonFim;
    double km;
};

TEST(CalcDistancia, GreatCircleOnA40030KmSphere)
{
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
        EXPECT_NEAR(km, c.km, 0.0005);
    }
}

TEST(CalcDistancia, NearlyIdenticalPointsNeverGiveNaN)
{
    // Points this close push the cosine sum past 1 through rounding unless it is limited.
    for (int i = 0; i < 2000; ++i) {
        const double lat = -90.0 + i * 0.09;
        const double lon = -180.0 + i * 0.18;
        const double km = calcDistancia(lat, lon, lat, lon + 1e-12);
        ASSERT_FALSE(std::isnan(km)) << lat << "," << lon;
        EXPECT_LT(km, 0.001);
    }
}

const QStringList Candidatos = {
    QStringLiteral("Rua A, 1 - Centro#-8,05#-34,88"),
    QStringLiteral("Rua B, 2 - Boa Vista#-8,06#-34,89"),
    QStringLiteral("  Rua C, 3 - Derby  #  -8,1 # -34,9 "),
    QStringLiteral("Rua D, 4#norte#-34,9"),
    QStringLiteral("Rua E, 5#-8.07#-34.87"),
};

struct EscolhaCase
{
    QChar decimal;
    QString origemDestino;
    int indice;
    bool coleta;
    QString endereco;
    double latitude, longitude;
};

TEST(Configuracoordenadas, TakesTheChosenCandidateWithTheSystemDecimalSeparator)
{
    const EscolhaCase cases[] = {
        {u',', QStringLiteral("O"), 2, true, QStringLiteral("Rua B, 2 - Boa Vista"), -8.06, -34.89},
        {u',', QStringLiteral("D"), 1, false, QStringLiteral("Rua A, 1 - Centro"), -8.05, -34.88},
        {u',', QStringLiteral("o"), 1, false, QStringLiteral("Rua A, 1 - Centro"), -8.05, -34.88},
        {u',', QStringLiteral("O"), 3, true, QStringLiteral("Rua C, 3 - Derby"), -8.1, -34.9},
        {u',', QStringLiteral("O"), 4, true, QStringLiteral("Rua D, 4"), 0, -34.9},
        {u',', QStringLiteral("D"), 5, false, QStringLiteral("Rua E, 5"), 0, 0},
        {u'.', QStringLiteral("O"), 2, true, QStringLiteral("Rua B, 2 - Boa Vista"), 0, 0},
        {u'.', QStringLiteral("D"), 5, false, QStringLiteral("Rua E, 5"), -8.07, -34.87},
    };
    for (const EscolhaCase &c : cases) {
        SCOPED_TRACE(testing::Message() << "separator " << c.decimal.toLatin1() << ", "
                                        << c.origemDestino.toStdString() << ", " << c.indice);
        TFormatSettings settings;
        settings.DecimalSeparator = c.decimal;
        settings.ThousandSeparator = c.decimal == u',' ? u'.' : u',';
        TFormatSettingsOverride format(settings);

        const TEnderecoEscolhido escolhido = configuracoordenadas(c.origemDestino, c.indice, Candidatos);
        EXPECT_EQ(escolhido.Coleta, c.coleta);
        EXPECT_EQ(escolhido.Endereco, c.endereco);
        EXPECT_DOUBLE_EQ(escolhido.Latitude, c.latitude);
        EXPECT_DOUBLE_EQ(escolhido.Longitude, c.longitude);
    }
}

TEST(Configuracoordenadas, MissingCandidateOrPiecesRaise)
{
    const QStringList curtos = {QStringLiteral("Rua A#-8,05"), QStringLiteral("Rua B")};
    EXPECT_THROW(configuracoordenadas(QStringLiteral("O"), 0, Candidatos), EPakumoError);
    EXPECT_THROW(configuracoordenadas(QStringLiteral("O"), 6, Candidatos), EPakumoError);
    EXPECT_THROW(configuracoordenadas(QStringLiteral("D"), 1, {}), EPakumoError);
    EXPECT_THROW(configuracoordenadas(QStringLiteral("O"), 1, curtos), EPakumoError);
    EXPECT_THROW(configuracoordenadas(QStringLiteral("O"), 2, curtos), EPakumoError);
}

} // namespace
