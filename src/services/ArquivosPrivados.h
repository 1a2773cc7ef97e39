#pragma once

#include <QString>

// The program's files hold a live login code, passwords and customers' messages: only its own user
// opens them. New files get that from the umask set at start (077); these narrow what already exists,
// since a umask changes no existing file and a file saved again keeps its old mode.
namespace ArquivosPrivados {

// Mode 0600 for an existing file; false when it is missing or cannot be changed.
bool Arquivo(const QString &caminho);
// Mode 0700 for an existing folder.
bool Pasta(const QString &caminho);
// A file whose settings decide what code runs is believed only when it is owned by this process's
// user or root and nobody else can write it. Empty when it may be believed (or does not exist yet);
// otherwise why not.
QString Inseguro(const QString &caminho);

} // namespace ArquivosPrivados
