#pragma once

#include "browser/CEFConfig.h"
#include "whatsapp/ZaptoText.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

// Sets an environment variable for its lifetime, then puts back what was there.
class ScopedEnvironment final
{
public:
    ScopedEnvironment(const char *name, const QString &value)
        : FName(name)
        , FWasSet(qEnvironmentVariableIsSet(name))
        , FSaved(qgetenv(name))
    {
        qputenv(name, value.toLocal8Bit());
    }
    ~ScopedEnvironment()
    {
        if (FWasSet)
            qputenv(FName, FSaved);
        else
            qunsetenv(FName);
    }
    ScopedEnvironment(const ScopedEnvironment &) = delete;
    ScopedEnvironment &operator=(const ScopedEnvironment &) = delete;

private:
    const char *FName;
    bool FWasSet;
    QByteArray FSaved;
};

// A program folder of its own for each test: the driver's settings file, script and folders are
// created there, never beside the test program.
class ZaptoEngineFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        folder = dir.path() + QStringLiteral("/");
        iniPath = folder + QStringLiteral("ConfTZapto.ini");
        TTranslatorZapto().SetTranslator(TL_Portugues_BR);
    }

    // A new engine configuration for the program folder, as a new program run would create.
    TCEFConfig &newEngine()
    {
        cef.reset();
        cef = std::make_unique<TCEFConfig>(folder + QStringLiteral("pakumo"));
        return *cef;
    }

    TCEFConfig &startEngine()
    {
        newEngine().StartMainProcess();
        return *cef;
    }

    QByteArray iniBytes() const
    {
        QFile file(iniPath);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir dir;
    QString folder;
    QString iniPath;
    std::unique_ptr<TCEFConfig> cef;
};
