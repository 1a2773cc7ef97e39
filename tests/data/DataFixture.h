#pragma once

#include "data/BotDAO.h"
#include "services/MessageBoxHook.h"
#include "support/ErpProgramFolder.h"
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
