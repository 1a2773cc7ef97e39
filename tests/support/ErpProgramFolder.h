#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace pakumo::test {

class TestDatabase;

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

// Writes a fixture file whole; throws std::runtime_error when it cannot.
void writeFixtureFile(const QString &path, const QByteArray &bytes);
// The server profile as the ERP writes it: seven lines of a 12-character label and the scrambled value.
void writeServerProfile(const QString &path, const ProfileValues &values);

// A program folder holding ERP.INI and a server profile, as the robot finds them beside itself.
class ProgramFolder
{
public:
    ProgramFolder();
    QString path() const { return FDir.path(); }
    QString file(const QString &name) const { return FDir.filePath(name); }

    // Writes <name>.CFG.
    void writeProfile(const QString &name, const ProfileValues &values);
    void writeRaw(const QString &name, const QByteArray &bytes);
    // ERP.INI naming the profile, with the printer keys; an empty cnpj leaves its key out.
    void writeIni(const QString &profile, const QString &cnpj = {});
    QString readFile(const QString &name) const;

private:
    QTemporaryDir FDir;
};

} // namespace pakumo::test
