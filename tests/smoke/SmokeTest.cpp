// Proof that the test infrastructure runs real parts: a MariaDB server, an HTTP server, a browser.
#include "support/HttpStub.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QWebEnginePage>

using pakumo::test::HttpStub;
using pakumo::test::TestDatabase;

// The text includes a 4-byte UTF-8 emoji. Reading back both the value and hex(notas) shows whether
// the server stored the exact UTF-8 bytes.
TEST(Smoke, MariaDbStoresPortugueseTextAndEmojiUnchanged)
{
    TestDatabase db;
    const QString text = QStringLiteral("NÃO INFORMADO 👍");
    QSqlQuery insert(db.connection());
    ASSERT_TRUE(insert.prepare(QStringLiteral("insert into rota(notas) values (:notas)")));
    insert.bindValue(QStringLiteral(":notas"), text);
    ASSERT_TRUE(insert.exec()) << insert.lastError().text().toStdString();

    QSqlQuery select(db.connection());
    ASSERT_TRUE(select.exec(QStringLiteral("select notas, hex(notas) from rota")));
    ASSERT_TRUE(select.next());
    EXPECT_EQ(select.value(0).toString(), text);
    // Stored as real UTF-8, not as mangled Latin-1 that only round-trips through this client.
    EXPECT_EQ(select.value(1).toString(), QString::fromLatin1(text.toUtf8().toHex().toUpper()));
}

TEST(Smoke, HttpStubAnswersAndRecordsRequests)
{
    HttpStub stub;
    // The route answers with status 201, an X-Stub header and a UTF-8 body.
    stub.on("GET", QStringLiteral("/hello"), HttpStub::Response{201, {{"X-Stub", "yes"}}, "olá", 0, false});

    QNetworkAccessManager manager;
    QUrl url = stub.baseUrl();
    url.setPath(QStringLiteral("/hello"));
    url.setQuery(QStringLiteral("a=1&b=dois"));
    QNetworkRequest request(url);
    request.setRawHeader("X-Test", "42");
    QNetworkReply *reply = manager.get(request);
    // A local event loop blocks until the reply finishes, so the checks below see the complete
    // response.
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();

    EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 201);
    EXPECT_EQ(QString::fromUtf8(reply->readAll()), QStringLiteral("olá"));
    EXPECT_EQ(reply->rawHeader("X-Stub"), QByteArray("yes"));
    reply->deleteLater();

    const auto requests = stub.requests();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].method, QByteArray("GET"));
    EXPECT_EQ(requests[0].path, QStringLiteral("/hello"));
    EXPECT_EQ(requests[0].query.queryItemValue(QStringLiteral("b")), QStringLiteral("dois"));
    // The header was sent as X-Test and is looked up here as x-test, so the stub's recorded header
    // names are lowercase.
    EXPECT_EQ(requests[0].headers.value("x-test"), QByteArray("42"));
}

namespace {

// Collects every console message of the page, in order, so tests can read what page scripts
// logged.
class ConsolePage final : public QWebEnginePage
{
public:
    using QWebEnginePage::QWebEnginePage;
    QStringList lines;

protected:
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString &message, int,
                                  const QString &) override
    {
        lines << message;
    }
};

} // namespace

// The page computes 1 + 1 itself, so the expected line proves the script ran and its console
// output reached C++. The load is allowed up to 60 s.
TEST(Smoke, WebEnginePageConsoleReachesCpp)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("page.html"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<html><body><script>console.log(JSON.stringify({name: 'ping', result: 1 + 1}));"
               "</script></body></html>");
    file.close();

    ConsolePage page;
    QSignalSpy loaded(&page, &QWebEnginePage::loadFinished);
    page.load(QUrl::fromLocalFile(path));
    ASSERT_TRUE(loaded.wait(60000));
    // The first argument of loadFinished is true only if the page loaded successfully.
    EXPECT_TRUE(loaded.first().first().toBool());
    EXPECT_TRUE(page.lines.contains(QStringLiteral("{\"name\":\"ping\",\"result\":2}"))) << page.lines.join(u'|').toStdString();
}
