/*
 * Tests calcDistanciaGoogleAsync, which POSTs a distance matrix request to the configured Google
 * Maps URL and hands a TLeituraDistancia to a callback; calling that reading gives kilometres or
 * raises EPakumoError. The fixture points the settings at a local HttpStub. distancia spins an
 * event loop until the callback fires, then calls the reading so any error surfaces in the test.
 * Cases cover which replies yield a distance, the exact request, values that cannot alter the
 * query, the fixed message on an HTTP error status, and the texts raised by other failures.
 */
#include "GeoTestSupport.h"
#include "geo/Distance.h"
#include "geo/GeoSettings.h"
#include "services/PakumoError.h"

#include <gtest/gtest.h>

#include <QEventLoop>
#include <QUrlQuery>

namespace {

using pakumo::test::geoTestData;
using pakumo::test::HttpStub;

const QString MatrixPath = QStringLiteral("/maps/api/distancematrix/json");
// An HTTP error status raises this text followed by the reply body as UTF-8; other failures must
// not start with it.
const QString FalhaGoogle =
    QStringLiteral("Atenção ocorreu uma falha ao calcular a distância pelo Google. Codigo: ");

class CalcDistanciaGoogle : public testing::Test
{
protected:
    // Points the Google URL at googleUrl; the failure cases pass 300 ms instead of 10000.
    static TGeoSettings settingsFor(const QString &googleUrl, int timeoutMs = 10000)
    {
        TGeoSettings settings;
        settings.GoogleMapsUrl = googleUrl;
        settings.GoogleTimeoutMs = timeoutMs;
        return settings;
    }

    // Requests are POSTs, so replies are registered for POST on MatrixPath.
    void answer(const HttpStub::Response &response) { stub.on("POST", MatrixPath, response); }

    // The request as the robot makes it, waited for here: the distance, or what its reading raises.
    static double distancia(const QString &origem, const QString &destino, const QString &chave)
    {
        QObject context;
        // Blocks until the callback quits it, so a reading must come even when the server is
        // silent or unreachable, or the test hangs.
        QEventLoop loop;
        TLeituraDistancia leitura;
        calcDistanciaGoogleAsync(origem, destino, chave, &context, [&](const TLeituraDistancia &km) {
            leitura = km;
            loop.quit();
        });
        loop.exec();
        // The reading is called here, outside the callback, so whatever it raises reaches the
        // tests' try blocks.
        return leitura();
    }
    static HttpStub::Response json(const QByteArray &body, int status = 200)
    {
        return {status, {{"Content-Type", "application/json; charset=UTF-8"}}, body};
    }

    HttpStub stub;
    // Built after stub because members are initialised in declaration order, so the stub's base
    // URL already exists.
    TGeoSettingsOverride settings{settingsFor(stub.baseUrl().toString())};
};

TEST_F(CalcDistanciaGoogle, ReadsTheFirstElementsDistanceOnlyWhenGoogleSaysOK)
{
    // Either a data file or an inline body, with the kilometres expected; 0 is what a reply read
    // without a distance gives.
    struct Case
    {
        const char *file; // or, without one, the body itself
        QByteArray body;
        double km;
    };
    // One stub for all, in this order: a reply without a distance must not reuse the previous one.
    const Case cases[] = {
        {"dm_ok_recife.json", {}, 5.234},
        {"dm_ok_no_rows.json", {}, 0},
        {"dm_ok_single_start.json", {}, 367.654},
        {"dm_element_zero_results.json", {}, 0},
        {"dm_ok_2x2_traffic.json", {}, 33.253},
        {"dm_request_denied.json", {}, 0},
        {"dm_ok_latlng_1x4.json", {}, 4.631},
        {"dm_invalid_request_error_message.json", {}, 0},
        {nullptr, R"({"status": "OK", "rows": [{"elements": [{"distance": {"value": "1500"}}]}]})", 1.5},
        {nullptr, R"([{"status": "OK", "rows": [{"elements": [{"distance": {"value": 800}}]}]}])", 0.8},
        {nullptr, R"({"status": "ok", "rows": [{"elements": [{"distance": {"value": 800}}]}]})", 0},
        {nullptr, "", 0},
        {nullptr, "[]", 0},
    };
    // Among the inline bodies, the string "1500" gives 1.5 km, so metres are read even from a
    // string. A top-level array uses its first object (0.8 km). A lowercase "ok", an empty body
    // and an empty array each give 0.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file ? c.file : c.body.constData());
        // Each round replaces the stub's reply.
        answer(json(c.file ? geoTestData(QString::fromLatin1(c.file)) : c.body));
        EXPECT_DOUBLE_EQ(
            distancia(QStringLiteral("-8.05,-34.88"), QStringLiteral("-8.06,-34.89"), QStringLiteral("KEY")),
            c.km);
    }
}

TEST_F(CalcDistanciaGoogle, SendsAnEmptyPostWithTheFixedHeadersAndQuery)
{
    answer(json(geoTestData(QStringLiteral("dm_ok_recife.json"))));
    distancia(QStringLiteral("-8.05,-34.88"), QStringLiteral("-8.06,-34.89"),
              QStringLiteral("AIzaTestKey-123_x"));

    const QList<HttpStub::Request> requests = stub.requests();
    ASSERT_EQ(requests.size(), 1);
    const HttpStub::Request &request = requests.first();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, MatrixPath);
    // Checked in order: exactly these four items.
    const QList<QPair<QString, QString>> expectedQuery = {
        {QStringLiteral("units"), QStringLiteral("metric")},
        {QStringLiteral("origins"), QStringLiteral("-8.05,-34.88")},
        {QStringLiteral("destinations"), QStringLiteral("-8.06,-34.89")},
        {QStringLiteral("key"), QStringLiteral("AIzaTestKey-123_x")},
    };
    EXPECT_EQ(request.query.queryItems(QUrl::FullyDecoded), expectedQuery);
    EXPECT_EQ(request.headers.value("accept"), "application/json");
    EXPECT_EQ(request.headers.value("content-type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(request.headers.value("user-agent"), "Mozilla/3.0 (compatible; Indy Library)");
    EXPECT_EQ(request.headers.value("connection"), "close"); // one request per connection, as in HTTP/1.0
    // A missing content-length header counts as 0.
    EXPECT_EQ(request.headers.value("content-length", "0"), "0");
    EXPECT_TRUE(request.body.isEmpty());
}

TEST_F(CalcDistanciaGoogle, ValuesCannotChangeTheQuery)
{
    answer(json(geoTestData(QStringLiteral("dm_ok_recife.json"))));
    // "&mode=walking" would add a query item if it were not encoded; the exact four-item match
    // below shows it was not.
    const QString origem = QStringLiteral("-8.05,-34.88&mode=walking");
    const QString destino = QStringLiteral("Rua A #5? apto 1+2");
    const QString chave = QStringLiteral("k&y=1#frag?x z");
    distancia(origem, destino, chave);

    ASSERT_EQ(stub.requests().size(), 1);
    const HttpStub::Request request = stub.requests().first();
    EXPECT_EQ(request.path, MatrixPath);
    const QList<QPair<QString, QString>> expectedQuery = {
        {QStringLiteral("units"), QStringLiteral("metric")},
        {QStringLiteral("origins"), origem},
        {QStringLiteral("destinations"), destino},
        {QStringLiteral("key"), chave},
    };
    EXPECT_EQ(request.query.queryItems(QUrl::FullyDecoded), expectedQuery);
}

TEST_F(CalcDistanciaGoogle, HttpErrorStatusRaisesTheFixedMessageWithTheBody)
{
    struct Case
    {
        int status;
        QByteArray body;
    };
    // With the empty body, the text is the prefix alone.
    const Case cases[] = {
        {403, "forbidden"},
        {500, "{\"error\": \"Ocorreu um erro interno\"}"},
        {400, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.status);
        answer({c.status, {}, c.body});
        try {
            distancia(QStringLiteral("-8.05,-34.88"), QStringLiteral("-8.06,-34.89"), QStringLiteral("K"));
            // Reached only if no error was raised.
            ADD_FAILURE() << "no error raised";
        } catch (const EPakumoError &error) {
            EXPECT_EQ(error.text(), FalhaGoogle + QString::fromUtf8(c.body));
        }
    }
}

TEST_F(CalcDistanciaGoogle, OtherFailuresReachTheCallerWithTheirOwnText)
{
    struct Case
    {
        const char *name;
        bool reachable;
        HttpStub::Response response;
    };
    // "cut short" announces 500 bytes but sends a complete JSON reply, so the truncation alone
    // must fail the read.
    const Case cases[] = {
        {"not JSON", true, {200, {{"Content-Type", "text/html"}}, "<html><body>oops</body></html>"}},
        {"JSON but not an object", true, json("[1, 2]")},
        {"silent", true, HttpStub::Response{200, {}, {}, 0, true}},
        {"unreachable", false, {}},
        {"cut short",
         true,
         {200,
          {{"Content-Length", "500"}},
          R"({"status": "OK", "rows": [{"elements": [{"distance": {"value": 5234}}]}]})"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        answer(c.response);
        // 300 ms keeps the silent and unreachable cases short; the override ends with the round.
        TGeoSettingsOverride target(settingsFor(
            c.reachable ? stub.baseUrl().toString() : pakumo::test::closedLoopbackAddress(), 300));
        try {
            distancia(QStringLiteral("-8.05,-34.88"), QStringLiteral("-8.06,-34.89"),
                      QStringLiteral("SECRETKEY"));
            ADD_FAILURE() << "no error raised";
        } catch (const EPakumoError &error) {
            EXPECT_FALSE(error.text().isEmpty());
            // The text is not the HTTP-status message, and the key never appears in it.
            EXPECT_FALSE(error.text().startsWith(FalhaGoogle)) << error.text().toStdString();
            EXPECT_FALSE(error.text().contains(QStringLiteral("SECRETKEY"))) << error.text().toStdString();
        }
    }
}

} // namespace
