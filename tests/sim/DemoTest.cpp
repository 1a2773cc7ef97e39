// The demo wrapper runs the program in the program folder it prepares.
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// "pakumo-demo -- build/bin/Pakumo" from the source folder: the path is taken from where the demo
// was started, not from the program folder it changes to.
TEST(Demo, AProgramGivenByARelativePathIsFoundFromWhereTheDemoStarted)
{
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    QProcess demo;
    demo.setWorkingDirectory(u"/usr"_s);
    demo.start(QStringLiteral(PAKUMO_DEMO_BIN), {u"--folder"_s, pasta.path(), u"--"_s, u"bin/true"_s});
    ASSERT_TRUE(demo.waitForFinished(180000));
    EXPECT_EQ(demo.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(demo.exitCode(), 0) << demo.readAllStandardError().toStdString();
}

} // namespace
