/*
 * Extracts a ZIP archive with minizip in two passes over the central directory. ReadEntries first
 * decodes and cleans every name and raises on any name that would leave the destination, before
 * anything is written. UnZip then walks the archive again in the same order, pairing each position
 * with its entry by index, creating folders through MakeFolderInside and writing files through
 * ExtractFile. Every failure raises EPakumoError through Falha, with the archive's name in the
 * text; every other path returns true, including a missing archive.
 */
#include "funcoes.h"

#include "CodePage1252.h"
#include "PakumoError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unzip.h>

#include <memory>
#include <optional>
#include <vector>

namespace {

struct ZipCloser
{
    // Used as the unique_ptr deleter, so unzClose runs on every exit, including an exception from
    // Falha.
    void operator()(void *zip) const { unzClose(static_cast<unzFile>(zip)); }
};
using ZipHandle = std::unique_ptr<void, ZipCloser>;

struct Entry
{
    // Name is kept as stored for messages; Relative is what is joined to the destination.
    QString Name;     // as stored, for messages
    QString Relative; // cleaned path below the destination
    bool Folder = false;
    QFile::Permissions Permissions;
};

QString DecodeName(const QByteArray &raw, unsigned long flag)
{
    // Bit 11 marks UTF-8 names; older archives from Windows carry the ANSI code page.
    return (flag & (1u << 11)) != 0 ? QString::fromUtf8(raw) : FromUtf8OrWindows1252(raw);
}

// The entry's path below the destination, or nothing when it would leave it: absolute paths, drive
// letters and ".." steps above the top are refused; "\" counts as a separator as on Windows.
std::optional<QString> SafeRelativePath(QString name)
{
    // Backslashes become slashes first, so "..\x" is caught as a ".." step. The second test
    // refuses "C:x" by its second character.
    name.replace(u'\\', u'/');
    if (name.startsWith(u'/') || (name.size() >= 2 && name[1] == u':'))
        return {};
    QStringList kept;
    // Empty parts are skipped, so "a//b" is "a/b". "a/./b/../c" gives "a/c"; "a/../../b" is
    // refused because the second ".." finds nothing left to drop.
    const QStringList parts = name.split(u'/', Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        if (part == u".")
            continue;
        if (part == u"..") {
            if (kept.isEmpty())
                return {};
            kept.removeLast();
            continue;
        }
        kept.append(part);
    }
    // "." or "x/.." gives an empty path, which ReadEntries accepts only for a folder entry.
    return kept.join(u'/');
}

QFile::Permissions UnixPermissions(const unz_file_info64 &info)
{
    // Archives made on Unix keep the mode in the high half of the external attributes.
    if ((info.version >> 8) != 3)
        return {};
    // External attributes 0x81ED0000 give 0100755, so mode 0755: owner read, write and run, group
    // and others read and run. Mode 0 leaves the file's default permissions.
    const unsigned long mode = (info.external_fa >> 16) & 0777;
    if (mode == 0)
        return {};
    QFile::Permissions permissions;
    if (mode & 0400)
        permissions |= QFile::ReadOwner | QFile::ReadUser;
    if (mode & 0200)
        permissions |= QFile::WriteOwner | QFile::WriteUser;
    if (mode & 0100)
        permissions |= QFile::ExeOwner | QFile::ExeUser;
    if (mode & 0040)
        permissions |= QFile::ReadGroup;
    if (mode & 0020)
        permissions |= QFile::WriteGroup;
    if (mode & 0010)
        permissions |= QFile::ExeGroup;
    if (mode & 0004)
        permissions |= QFile::ReadOther;
    if (mode & 0002)
        permissions |= QFile::WriteOther;
    if (mode & 0001)
        permissions |= QFile::ExeOther;
    return permissions;
}

[[noreturn]] void Falha(const QString &zipName, const QString &detail)
{
    // Each error message starts with the archive's name.
    throw EPakumoError(QStringLiteral("Erro ao descompactar %1: %2").arg(zipName, detail));
}

std::vector<Entry> ReadEntries(unzFile zip, const QString &zipName)
{
    std::vector<Entry> entries;
    // The walk ends only on UNZ_END_OF_LIST_OF_FILE; any other code means a damaged archive.
    int rc = unzGoToFirstFile(zip);
    while (rc == UNZ_OK) {
        unz_file_info64 info{};
        // The first call only learns size_filename; the second fills a buffer of exactly that
        // size, with no terminator needed.
        if (unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
            Falha(zipName, QStringLiteral("arquivo danificado"));
        QByteArray raw(static_cast<qsizetype>(info.size_filename), '\0');
        if (unzGetCurrentFileInfo64(zip, &info, raw.data(), info.size_filename, nullptr, 0, nullptr, 0) !=
            UNZ_OK)
            Falha(zipName, QStringLiteral("arquivo danificado"));

        Entry entry;
        entry.Name = DecodeName(raw, info.flag);
        // A trailing slash or backslash marks a folder entry.
        entry.Folder = entry.Name.endsWith(u'/') || entry.Name.endsWith(u'\\');
        const std::optional<QString> relative = SafeRelativePath(entry.Name);
        // A file needs a name below the destination; a folder entry may name the destination itself.
        if (!relative || (relative->isEmpty() && !entry.Folder))
            Falha(zipName, QStringLiteral("o item \"%1\" sairia da pasta de destino").arg(entry.Name));
        entry.Relative = *relative;
        entry.Permissions = UnixPermissions(info);
        entries.push_back(entry);
        rc = unzGoToNextFile(zip);
    }
    if (rc != UNZ_END_OF_LIST_OF_FILE)
        Falha(zipName, QStringLiteral("arquivo danificado"));
    return entries;
}

// Creates the entry's folder after making sure that, following links already on disk, it stays
// inside the destination.
void MakeFolderInside(const QString &zipName, const QString &root, const QString &folder, const Entry &entry)
{
    // Both sides are canonical. Adding "/" keeps "/dest2" from passing for "/dest". A path that
    // does not exist has an empty canonical form and fails.
    auto inside = [&root](const QString &path) {
        const QString canonical = QFileInfo(path).canonicalFilePath();
        return canonical == root || canonical.startsWith(root + u'/');
    };
    // Climbs to the nearest folder that exists and checks it before mkpath, so a link already on
    // disk that points outside is refused before anything is created through it. The created
    // folder is checked again afterwards.
    QString existing = folder;
    while (!QFileInfo::exists(existing))
        existing = QFileInfo(existing).absolutePath();
    if (!inside(existing))
        Falha(zipName, QStringLiteral("o item \"%1\" sairia da pasta de destino").arg(entry.Name));
    if (!QDir().mkpath(folder))
        Falha(zipName, QStringLiteral("não foi possível criar a pasta %1").arg(folder));
    if (!inside(folder))
        Falha(zipName, QStringLiteral("o item \"%1\" sairia da pasta de destino").arg(entry.Name));
}

void ExtractFile(unzFile zip, const QString &zipName, const QString &target, const Entry &entry)
{
    // An existing link of the same name is replaced, never written through.
    if (QFileInfo(target).isSymLink())
        QFile::remove(target);
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        Falha(zipName, QStringLiteral("não foi possível gravar %1: %2").arg(target, out.errorString()));
    if (unzOpenCurrentFile(zip) != UNZ_OK)
        Falha(zipName, QStringLiteral("não foi possível ler o item \"%1\"").arg(entry.Name));
    QByteArray buffer(64 * 1024, Qt::Uninitialized);
    int read = 0;
    // minizip returns a byte count, 0 at the end and a negative code on error; the loop stops on
    // either, and the error is judged after the entry is closed.
    while ((read = unzReadCurrentFile(zip, buffer.data(), static_cast<unsigned>(buffer.size()))) > 0) {
        if (out.write(buffer.constData(), read) != read) {
            // The entry is closed before the exception leaves.
            unzCloseCurrentFile(zip);
            Falha(zipName, QStringLiteral("não foi possível gravar %1: %2").arg(target, out.errorString()));
        }
    }
    const int closed = unzCloseCurrentFile(zip);
    if (read < 0 || closed != UNZ_OK)
        Falha(zipName, QStringLiteral("o item \"%1\" está danificado").arg(entry.Name));
    if (!out.flush())
        Falha(zipName, QStringLiteral("não foi possível gravar %1: %2").arg(target, out.errorString()));
    out.close();
    // Permissions are set only when the archive kept a Unix mode.
    if (entry.Permissions)
        out.setPermissions(entry.Permissions);
}

} // namespace

bool UnZip(const QString &ZipName, const QString &Destination)
{
    // A missing archive counts as success and touches nothing.
    if (!QFileInfo::exists(ZipName))
        return true;
    // encodeName gives the path in the local 8-bit encoding that unzOpen64 expects.
    ZipHandle zip(unzOpen64(QFile::encodeName(ZipName).constData()));
    if (!zip)
        Falha(ZipName, QStringLiteral("não é um arquivo ZIP válido"));

    // Every name is checked before anything is written, so a hostile archive writes nothing.
    const std::vector<Entry> entries = ReadEntries(zip.get(), ZipName);

    QDir destination(Destination);
    if (!destination.mkpath(QStringLiteral(".")))
        Falha(ZipName, QStringLiteral("não foi possível criar a pasta %1").arg(Destination));
    // The root is canonical so that links in the destination's own path do not make
    // MakeFolderInside refuse every entry.
    const QString root = QFileInfo(destination.absolutePath()).canonicalFilePath();

    std::size_t index = 0;
    // The second walk follows the same order as ReadEntries, so index matches position, and it
    // stops at whichever ends first.
    for (int rc = unzGoToFirstFile(zip.get()); rc == UNZ_OK && index < entries.size();
         rc = unzGoToNextFile(zip.get()), ++index) {
        const Entry &entry = entries[index];
        const QString target = destination.absoluteFilePath(entry.Relative);
        // A file's folder is its parent; a folder entry is its own folder.
        const QString folder = entry.Folder ? target : QFileInfo(target).absolutePath();
        MakeFolderInside(ZipName, root, folder, entry);
        if (!entry.Folder)
            ExtractFile(zip.get(), ZipName, target, entry);
    }
    return true;
}
