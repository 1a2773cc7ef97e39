// The stand-in's automation script is one the driver accepts as it is.
#include "SimPageFixture.h"

#include "services/funcoes.h"
#include "support/HttpStub.h"
#include "browser/CEFConfig.h"
#include "browser/ZaptoJS.h"

#include <QTemporaryDir>

using namespace Qt::StringLiterals;
using pakumo::test::HttpStub;

TEST(SimScript, PassesTheDriversValidationAndVersionChecks)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QFile::copy(simFolder() + u"/js.abr"_s, dir.filePath(u"js.abr"_s)));
    // No download: the script published on the web must not stand in for the one under test.
    HttpStub stub;
    stub.on("GET", u"/js.abr"_s, HttpStub::Response{404, {}, "nada"});
    TCEFConfig cef(dir.filePath(u"pakumo"_s));
    cef.SetJSUrl(stub.baseUrl().toString() + u"/js.abr"_s);
    cef.StartMainProcess();

    TZaptoJS script;

    EXPECT_TRUE(script.Ready());
    EXPECT_FALSE(cef.ErrorInt());
    EXPECT_EQ(script.JSScript().join(u'\n'), simScriptText().trimmed().replace(u"\r\n"_s, u"\n"_s));
    EXPECT_EQ(script.ZaptoJSDefine().Version_JS, u"1.0.0"_s);
    EXPECT_EQ(script.ZaptoJSDefine().Version_CEF4Min, u"78.3.0"_s);
    // Works with this component and with the program's own version.
    EXPECT_TRUE(VerificaCompatibilidadeVersao(script.ZaptoJSDefine().Version_TZaptoMin,
                                              ZaptoComponentVersion.toString()));
    EXPECT_TRUE(VerificaCompatibilidadeVersao(script.ZaptoJSDefine().Version_TZaptoMin, VersaoExe()));
}
