#pragma once

#include <QString>

// Where the demo's program finds the ERP: ERP.INI naming the server profile, and the profile with
// its values scrambled as the ERP writes them.
struct TDemoServer final
{
    QString Database;
    QString Host;
    int Port = 0;
    QString User;
    QString Password;
};

// Writes ERP.INI (keeping what else it holds, with no company CNPJ so that no update check runs)
// and the profile PROFILE.CFG into folder. Raises std::runtime_error when a file cannot be written
// or a value would not survive scrambling.
void WriteDemoSettings(const QString &folder, const QString &profile, const TDemoServer &server);

// Copies file into folder under the same name, replacing what is there.
void CopyInto(const QString &file, const QString &folder);
