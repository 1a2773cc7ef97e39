#pragma once

#include "data/BotDAO.h"
#include "services/MessageBoxHook.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

#include <memory>
#include <ostream>

inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace pakumo::test {

// Connection values of a server profile, in the clear.
struct ProfileValues
{
    QString database;
    QString host;
    QString user;
    QString password;
    QString port;
};

ProfileValues profileFor(const TestDatabase &db);

// A program folder holding ERP.INI and a server profile, as the robot finds them beside itself.
class ProgramFolder
{
public:
    ProgramFolder();
    QString path() const { return FDir.path(); }
    QString file(const QString &name) const { return FDir.filePath(name); }

    // Writes the seven profile lines: 12-character labels, values scrambled.
    void writeProfile(const QString &name, const ProfileValues &values);
    void writeRaw(const QString &name, const QByteArray &bytes);
    // ERP.INI naming the profile; an empty cnpj leaves the key out.
    void writeIni(const QString &profile, const QString &cnpj = {});
    QString readFile(const QString &name) const;

private:
    QTemporaryDir FDir;
};

// Inserts the company parameter row (empresa 1) with business hours 08:00 to 18:00.
void seedParametros(const TestDatabase &db);

// One value by SQL, for checks.
QVariant scalar(const TestDatabase &db, const QString &sql);

// A started data module on a fresh test database, with message boxes recorded.
class DataModuleTest : public ::testing::Test
{
protected:
    void SetUp() override;
    TBotDAO &dao() { return *FDao; }
    std::unique_ptr<TBotDAO> start(TBotDAOOptions options = {});

    TMessageBoxRecorder boxes;
    TestDatabase db;
    ProgramFolder folder;
    std::unique_ptr<TBotDAO> FDao;
};

} // namespace pakumo::test
