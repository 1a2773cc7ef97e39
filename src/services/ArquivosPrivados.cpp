/*
 * Gives a private file the owner-only mode 0600 and a private folder 0700, and describes what lets
 * others change a path. Arquivo and Pasta go through Modo, which checks the type and changes the
 * mode on one open descriptor. Inseguro returns an empty text when neither of its checks applies
 * or the path cannot be stat'ed.
 */
#include "services/ArquivosPrivados.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace ArquivosPrivados {

namespace {

bool Modo(const QString &caminho, mode_t modo, bool pasta)
{
    // Through a descriptor of the file itself: a symbolic link is not followed, and what is changed is
    // what was checked.
    const int fd = ::open(QFile::encodeName(caminho).constData(),
                          O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | (pasta ? O_DIRECTORY : 0));
    if (fd < 0)
        return false;
    struct stat estado
    {
    };
    bool ok = ::fstat(fd, &estado) == 0 && (pasta ? S_ISDIR(estado.st_mode) : S_ISREG(estado.st_mode));
    // Only the twelve permission bits are compared, so a path already at the mode is left
    // untouched. O_NONBLOCK keeps the open of a FIFO from waiting.
    if (ok && (estado.st_mode & 07777) != modo)
        ok = ::fchmod(fd, modo) == 0;
    ::close(fd);
    return ok;
}

} // namespace

bool Arquivo(const QString &caminho)
{
    return Modo(caminho, 0600, false);
}

bool Pasta(const QString &caminho)
{
    return Modo(caminho, 0700, true);
}

QString Inseguro(const QString &caminho)
{
    struct stat estado
    {
    };
    if (::stat(QFile::encodeName(caminho).constData(), &estado) != 0)
        return {};
    if (estado.st_uid != ::geteuid() && estado.st_uid != 0)
        return u"owned by user %1"_s.arg(estado.st_uid);
    if ((estado.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return u"writable by others (mode %1)"_s.arg(estado.st_mode & 07777, 4, 8, QChar(u'0'));
    return {};
}

} // namespace ArquivosPrivados
