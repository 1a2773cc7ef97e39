/*
 * Tests buscarPlaces, which asks a places endpoint about an address, fills a candidate list and
 * returns a numbered listing, and buscarPlacesAsync, which hands the candidates to a callback
 * later. The fixture serves GET on PlacesPath from a local HttpStub. It also installs a settings
 * override with a 10000 ms wait for the whole test and pre-fills the list, so each test sees that
 * list replaced. Cases cover how a reply is split and filtered into candidates, the listing
 * format, the query sent and how a site without a scheme is handled. Others check that every
 * failure empties both outputs, that a search can run nested inside another's wait, and that
 * callbacks are tied to a context object's lifetime.
 */
#include "geo/AddressSearch.h"
#include "GeoTestSupport.h"
#include "geo/GeoSettings.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QTimer>

#include <memory>
#include <vector>

namespace {

using pakumo::test::HttpStub;

// Every reply is registered on, and every request checked against, this path under the stub's base
// URL.
const QString PlacesPath = QStringLiteral("/sistema/getPlaces.php");

class BuscarPlaces : public testing::Test
{
protected:
    // Settings that differ only in the search timeout; the failure cases layer 300 ms over the
    // fixture's 10000 ms so unreachable or silent servers end quickly.
    static TGeoSettings waitingMs(int timeoutMs)
    {
        TGeoSettings settings;
        settings.AddressSearchTimeoutMs = timeoutMs;
        return settings;
    }

    // Serves a 200 reply with the given body; the table tests call this once per case and rely on
    // each call replacing the previous reply.
    void answer(const QByteArray &body, const QByteArray &contentType = "text/html; charset=UTF-8")
    {
        stub.on("GET", PlacesPath, HttpStub::Response{200, {{"Content-Type", contentType}}, body});
    }

    // An empty site falls back to the stub's base URL, a non-empty one is passed as given, and the
    // key is always KEY.
    QString buscar(const QString &endereco, const QString &site = {})
    {
        return buscarPlaces(lista, endereco, site.isEmpty() ? stub.baseUrl().toString() : site,
                            QStringLiteral("KEY"));
    }

    HttpStub stub;
    // Declared after stub and alive for the whole test, so every search waits up to 10000 ms
    // unless a shorter override is layered on top.
    TGeoSettingsOverride settings{waitingMs(10000)};
    // A leftover entry: every success case expects it gone and every failure expects an empty
    // list, so a search must replace the list, never append to it.
    QStringList lista{QStringLiteral("stale#1#2")};
};

// Twelve candidates: the list keeps all twelve, but the listing stops at ten.
TEST_F(BuscarPlaces, ListsAtMostTenCandidatesAndKeepsThemAll)
{
    QStringList candidatos;
    for (int i = 1; i <= 12; ++i)
        candidatos << QStringLiteral("Rua %1, Recife - PE, Brazil#-8,%1#-34,%1").arg(i);
    answer(candidatos.join(u'|').toUtf8());

    const QString listing = buscar(QStringLiteral("Rua"));

    EXPECT_EQ(lista, candidatos);
    // Listing lines end in the two characters backslash and n, not in a newline, so splitting on
    // them leaves an empty last piece.
    const QStringList lines = listing.split(QStringLiteral("\\n"));
    ASSERT_EQ(lines.size(), 11); // ten lines, each ending in \n
    EXPECT_TRUE(lines.last().isEmpty());
    // The ten prefixes, in order, that start the listing's lines.
    const QString keys[] = {
        QStringLiteral("1\uFE0F\u20E3"), QStringLiteral("2\uFE0F\u20E3"), QStringLiteral("3\uFE0F\u20E3"),
        QStringLiteral("4\uFE0F\u20E3"), QStringLiteral("5\uFE0F\u20E3"), QStringLiteral("6\uFE0F\u20E3"),
        QStringLiteral("7\uFE0F\u20E3"), QStringLiteral("8\uFE0F\u20E3"), QStringLiteral("9\uFE0F\u20E3"),
        QStringLiteral("\U0001F51F"),
    };
    // Each line shows the address piece with its trailing " Brazil" dropped, so "Rua 1, Recife -
    // PE, Brazil" becomes "Rua 1, Recife - PE,".
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(lines[i], keys[i] + QStringLiteral(" Rua %1, Recife - PE,").arg(i + 1));
}

TEST_F(BuscarPlaces, SplitsTheReplyIntoCandidates)
{
    // One reply, whose content type steers decoding, with the list and listing expected after it.
    struct Case
    {
        const char *name;
        QByteArray contentType;
        QByteArray body;
        QStringList candidatos;
        QString listing;
    };
    // Prefixes for the first two lines; the one case with three candidates writes the third
    // inline.
    const QString one = QStringLiteral("1\uFE0F\u20E3 ");
    const QString two = QStringLiteral("2\uFE0F\u20E3 ");
    // Pieces split on '|' and on line breaks, and empty pieces are dropped. "State of " is removed
    // in any letter case. A candidate needs an address and two coordinates; otherwise it is
    // skipped and later ones are numbered on without gaps. Coordinates at 0,0, past 90 latitude or
    // 180 longitude, non-numeric, or with a thousands separator drop the candidate. In HTML,
    // markup is removed, <br> separates candidates and entities are decoded. The declared charset
    // is honoured. A blank address drops the candidate, but one without "Brazil" is kept and shown
    // whole.
    const Case cases[] = {
        {"empty piece dropped",
         "text/html",
         "A, Brazil#1#2||B, Brazil#3#4",
         {QStringLiteral("A, Brazil#1#2"), QStringLiteral("B, Brazil#3#4")},
         one + QStringLiteral("A,\\n") + two + QStringLiteral("B,\\n")},
        {"State of removed",
         "text/html",
         "State of Pernambuco, Brazil#-8#-35|Salvador, sTATE OF Bahia, Brazil#1#2",
         {QStringLiteral("Pernambuco, Brazil#-8#-35"), QStringLiteral("Salvador, Bahia, Brazil#1#2")},
         one + QStringLiteral("Pernambuco,\\n") + two + QStringLiteral("Salvador, Bahia,\\n")},
        {"full address",
         "text/plain",
         "Rua do Sol, 10 - Boa Vista, Recife - PE, 50000-000, Brazil#-8,06#-34,89",
         {QStringLiteral("Rua do Sol, 10 - Boa Vista, Recife - PE, 50000-000, Brazil#-8,06#-34,89")},
         one + QStringLiteral("Rua do Sol, 10 - Boa Vista, Recife - PE, 50000-000,\\n")},
        {"no Brazil, no bar: the whole address piece is shown",
         "text/plain",
         "Somewhere else#1#2",
         {QStringLiteral("Somewhere else#1#2")},
         one + QStringLiteral("Somewhere else\\n")},
        {"decimal points and no country ending",
         "text/plain",
         "Rua da Aurora, 100 - Boa Vista, Recife - PE#-8.0630#-34.8711|",
         {QStringLiteral("Rua da Aurora, 100 - Boa Vista, Recife - PE#-8.0630#-34.8711")},
         one + QStringLiteral("Rua da Aurora, 100 - Boa Vista, Recife - PE\\n")},
        {"points that cannot be priced left out",
         "text/plain",
         "Zero, Brazil#0#0|Norte, Brazil#91#1|Leste, Brazil#1#180,5|Texto, Brazil#norte#1|"
         "Milhar, Brazil#1.000,5#1|Vazio#-8#-34|  #-8#-34|Boa, Brazil#-8.06#-34,89|Brazil#-8#-34",
         {QStringLiteral("Vazio#-8#-34"), QStringLiteral("Boa, Brazil#-8.06#-34,89"),
          QStringLiteral("Brazil#-8#-34")},
         one + QStringLiteral("Vazio\\n") + two + QStringLiteral("Boa,\\n") + QStringLiteral("3\uFE0F\u20E3 ") +
             QStringLiteral("Brazil\\n")},
        {"line breaks separate",
         "text/plain",
         "A, Brazil#1#2\r\nB, Brazil#3#4\n",
         {QStringLiteral("A, Brazil#1#2"), QStringLiteral("B, Brazil#3#4")},
         one + QStringLiteral("A,\\n") + two + QStringLiteral("B,\\n")},
        {"HTML page",
         "text/html; charset=UTF-8",
         "<html><head><title>Places</title></head><BODY class=\"x\">Rua A &amp; B, S\xc3\xa3o Paulo, "
         "Brazil#1#2"
         "<br>Pra&#231;a C, Brazil#3#4</body></html>",
         {QStringLiteral("Rua A & B, São Paulo, Brazil#1#2"), QStringLiteral("Praça C, Brazil#3#4")},
         one + QStringLiteral("Rua A & B, São Paulo,\\n") + two + QStringLiteral("Praça C,\\n")},
        {"Latin-1 reply",
         "text/plain; charset=ISO-8859-1",
         "S\xe3o Jos\xe9, Brazil#1#2",
         {QStringLiteral("São José, Brazil#1#2")},
         one + QStringLiteral("São José,\\n")},
        {"candidates without their three pieces left out, the others numbered on",
         "text/plain",
         "A, Brazil#1#2|B, Brazil#3|C, Brazil|D, Brazil#5#6|#|E, Brazil##",
         {QStringLiteral("A, Brazil#1#2"), QStringLiteral("D, Brazil#5#6")},
         one + QStringLiteral("A,\\n") + two + QStringLiteral("D,\\n")},
        {"no complete candidate", "text/plain", "B, Brazil#3|C, Brazil", {}, {}},
        {"no candidate", "text/html", "", {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        answer(c.body, c.contentType);
        // Refilled each round, so a case with no candidates proves the list is cleared rather than
        // merely left alone.
        lista = QStringList{QStringLiteral("stale#1#2")};
        EXPECT_EQ(buscar(QStringLiteral("Rua")), c.listing);
        EXPECT_EQ(lista, c.candidatos);
    }
}

TEST_F(BuscarPlaces, SendsTheAddressWithoutAccentsAndUnchangedByUrlCharacters)
{
    // typed is what is searched, sent is what the server decodes from the query, and chave is the
    // key.
    struct Case
    {
        QString typed;
        QString sent;
        QString chave;
    };
    // Accents are stripped ("São" becomes "Sao"), an apostrophe becomes a space and "nº" becomes
    // "n.". Meanwhile '&', '#', '?', '+' and "%20" in the address or the key arrive exactly as
    // typed, so they are encoded rather than read as query syntax.
    const Case cases[] = {
        {QStringLiteral("Avenida São João, 100"), QStringLiteral("Avenida Sao Joao, 100"),
         QStringLiteral("KEY")},
        {QStringLiteral("Rua 7 & Av. Brasil #12? apto 3+4, Recife"),
         QStringLiteral("Rua 7 & Av. Brasil #12? apto 3+4, Recife"), QStringLiteral("k&endereco=x#y? z")},
        {QStringLiteral("Praça d'Água nº 5 %20"), QStringLiteral("Praca d Agua n. 5 %20"),
         QStringLiteral("K")},
    };
    // One reply serves all three searches.
    answer("A, Brazil#1#2");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        // Cleared each round, so the count below holds this search's requests alone.
        stub.clearRequests();
        buscarPlaces(lista, c.typed, stub.baseUrl().toString(), c.chave);

        ASSERT_EQ(stub.requests().size(), 1);
        const HttpStub::Request request = stub.requests().first();
        EXPECT_EQ(request.method, "GET");
        EXPECT_EQ(request.path, PlacesPath);
        // queryItems keeps order, so the key must come before the address and nothing else may be
        // sent.
        const QList<QPair<QString, QString>> expectedQuery = {
            {QStringLiteral("chave"), c.chave},
            {QStringLiteral("endereco"), c.sent},
        };
        EXPECT_EQ(request.query.queryItems(QUrl::FullyDecoded), expectedQuery);
        // A successful search still replaces the list with the reply's one candidate.
        EXPECT_EQ(lista, QStringList{QStringLiteral("A, Brazil#1#2")});
    }
}

// A bare host and port is reached over http, and the path is still PlacesPath.
TEST_F(BuscarPlaces, SiteWithoutSchemeIsReachedOverHttp)
{
    answer("A, Brazil#1#2");
    const QString site = QStringLiteral("127.0.0.1:%1").arg(stub.port());
    EXPECT_EQ(buscar(QStringLiteral("Rua"), site), QStringLiteral("1\uFE0F\u20E3 A,\\n"));
    ASSERT_EQ(stub.requests().size(), 1);
    EXPECT_EQ(stub.requests().first().path, PlacesPath);
}

TEST_F(BuscarPlaces, AnyFailureGivesAnEmptyListingAndAnEmptyList)
{
    struct Case
    {
        const char *name;
        bool reachable;
        HttpStub::Response response;
    };
    // The 404 body is a valid candidate, so only its status can reject it; the 500 body holds '|'
    // and '#' and must not be read either.
    const Case cases[] = {
        {"unreachable", false, {}},
        {"silent", true, HttpStub::Response{200, {}, {}, 0, true}},
        {"server error page",
         true,
         {500, {{"Content-Type", "text/html"}}, "<body>Internal|Server#Error</body>"}},
        {"not found", true, {404, {}, "Not Found, Brazil#1#2"}},
        // The reply announces more than it sends before the connection closes (the first length
        // header is the one read): the candidates that did arrive are cut.
        {"cut short", true, {200, {{"Content-Length", "100"}}, "A, Brazil#-8,06#-34,89|B, Braz"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        stub.on("GET", PlacesPath, c.response);
        // The leftover has the form of a real candidate, so an empty list shows that the failure
        // cleared it.
        lista = QStringList{QStringLiteral("stale, Brazil#1#2")};
        // closedLoopbackAddress gives a loopback port with no listener.
        const QString site = c.reachable ? stub.baseUrl().toString() : pakumo::test::closedLoopbackAddress();
        // Lives for one round only, so each failure waits at most 300 ms.
        TGeoSettingsOverride shortWait(waitingMs(300));
        EXPECT_EQ(buscar(QStringLiteral("Rua"), site), QString());
        EXPECT_TRUE(lista.isEmpty());
    }
    // Only a web address is ever asked: no site, or one naming a folder or another scheme, is a failure.
    answer("A, Brazil#1#2");
    for (const QString &site :
         {QStringLiteral(" "), QStringLiteral("/tmp"), QStringLiteral("ftp://127.0.0.1")}) {
        SCOPED_TRACE(site.toStdString());
        lista = QStringList{QStringLiteral("stale, Brazil#1#2")};
        // Called directly, so each site, the blank one included, is passed exactly as written.
        EXPECT_EQ(buscarPlaces(lista, QStringLiteral("Rua"), site, QStringLiteral("KEY")), QString());
        EXPECT_TRUE(lista.isEmpty());
    }
}

TEST_F(BuscarPlaces, WaitKeepsEventsFlowingAndANestedSearchStaysApart)
{
    // The outer search's reply is held back, so the timer can only run while it waits.
    stub.on("GET", PlacesPath, [](const HttpStub::Request &request) {
        // The reply echoes the searched address, so each search's candidate shows whose reply it
        // is.
        const QString endereco = request.query.queryItemValue(QStringLiteral("endereco"), QUrl::FullyDecoded);
        HttpStub::Response response{200, {}, endereco.toUtf8() + ", Brazil#1#2"};
        // Only the outer reply is held back, by 300 ms; the inner reply is immediate.
        response.delayMs = endereco == u"outer" ? 300 : 0;
        return response;
    });
    QStringList inner;
    QString innerListing;
    // The timer's lambda is tied to this object, which outlives both searches.
    QObject context;
    // A zero delay still needs a running event loop, so this fires only inside the outer search's
    // wait and starts a second blocking search there.
    QTimer::singleShot(0, &context, [&] {
        innerListing =
            buscarPlaces(inner, QStringLiteral("inner"), stub.baseUrl().toString(), QStringLiteral("K"));
    });

    const QString outerListing = buscar(QStringLiteral("outer"));

    // The inner search finished with its own reply and list, although it ran inside the outer
    // wait.
    EXPECT_EQ(innerListing, QStringLiteral("1\uFE0F\u20E3 inner,\\n"));
    EXPECT_EQ(inner, QStringList{QStringLiteral("inner, Brazil#1#2")});
    // The outer search kept its own result: the inner reply neither ended it nor filled it.
    EXPECT_EQ(outerListing, QStringLiteral("1\uFE0F\u20E3 outer,\\n"));
    EXPECT_EQ(lista, QStringList{QStringLiteral("outer, Brazil#1#2")});
}

} // namespace

namespace {

TEST_F(BuscarPlaces, SearchWithoutWaitingAnswersLaterAndNeverAfterItsContextIsGone)
{
    stub.on("GET", PlacesPath, [](const HttpStub::Request &request) {
        const QString endereco = request.query.queryItemValue(QStringLiteral("endereco"), QUrl::FullyDecoded);
        HttpStub::Response response{200, {}, endereco.toUtf8() + ", Brazil#1#2"};
        // Each reply waits 200 ms, so a context can be destroyed before its answer arrives.
        response.delayMs = 200;
        return response;
    });
    struct Case
    {
        QString endereco;
        QString site;
        bool contextKept;
        QStringList candidatos;
    };
    const QString site = stub.baseUrl().toString();
    // "kept" should be answered once with its candidate, and "gone" never, because its context is
    // destroyed first. "no site" should be answered once with an empty list, although nothing is
    // asked.
    const std::vector<Case> cases{
        {QStringLiteral("kept"), site, true, {QStringLiteral("kept, Brazil#1#2")}},
        {QStringLiteral("gone"), site, false, {}},
        {QStringLiteral("no site"), QStringLiteral("/tmp"), true, {}},
    };
    std::vector<std::unique_ptr<QObject>> contexts;
    // Call counts show whether each callback ran once or not at all.
    std::vector<int> calls(cases.size(), 0);
    std::vector<QStringList> got(cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        contexts.push_back(std::make_unique<QObject>());
        buscarPlacesAsync(cases[i].endereco, cases[i].site, QStringLiteral("KEY"), contexts.back().get(),
                          [&, i](const QStringList &candidatos) {
                              ++calls[i];
                              got[i] = candidatos;
                          });
    }
    // Never answered inside the call, even when there is nothing to ask.
    EXPECT_EQ(calls, std::vector<int>(cases.size(), 0));
    // Contexts are dropped only after every call has returned and before any event runs, so the
    // reply for "gone" can only arrive after its context is gone.
    for (std::size_t i = 0; i < cases.size(); ++i) {
        if (!cases[i].contextKept)
            contexts[i].reset();
    }
    // Waits up to 5 s for the two callbacks that must come.
    ASSERT_TRUE(QTest::qWaitFor([&] { return calls[0] == 1 && calls[2] == 1; }, 5000));
    // 300 ms is longer than the 200 ms reply delay, so the dropped request's reply has time to
    // arrive, and any callback for it would show.
    QTest::qWait(300);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].endereco.toStdString());
        EXPECT_EQ(calls[i], cases[i].contextKept ? 1 : 0);
        EXPECT_EQ(got[i], cases[i].candidatos);
    }
}

} // namespace
