/*
 * Reads a zip archive's central directory without unpacking it and judges whether its entries
 * would stay inside the target folder. listEntries finds the end-of-central-directory record in
 * the file's tail and takes the entry count, size and offset from it. It then reads only the
 * directory and walks its fixed 46-byte headers, each followed by a variable name, extra field and
 * comment. entriesAreSafe checks the names and link flags collected this way. Both report failure
 * as false, with a reason passed through the shared fail helper.
 */
#include "packagearchive.h"

#include <QFile>

namespace PackageArchive {

namespace {

constexpr quint32 endOfDirectorySignature = 0x06054b50;
constexpr quint32 directoryEntrySignature = 0x02014b50;
constexpr int endOfDirectorySize = 22;
constexpr int directoryEntrySize = 46;
constexpr int madeOnUnix = 3;
constexpr quint32 fileTypeMask = 0170000;
constexpr quint32 symbolicLinkType = 0120000;

// Zip fields are little-endian, so bytes 0x50 0x4b read as 0x4b50.
quint16 read16(const QByteArray &data, int at)
{
    return quint16(uchar(data[at])) | quint16(uchar(data[at + 1])) << 8;
}

quint32 read32(const QByteArray &data, int at)
{
    return quint32(read16(data, at)) | quint32(read16(data, at + 2)) << 16;
}

// Stores the reason only when the caller asked for one, and returns false, so each check can end
// with return fail(...).
bool fail(QString *why, const QString &reason)
{
    if (why)
        *why = reason;
    return false;
}

} // namespace

bool listEntries(const QString &archivePath, QList<Entry> *entries, QString *why)
{
    QFile file(archivePath);
    if (!file.open(QIODevice::ReadOnly))
        return fail(why, QStringLiteral("cannot open %1").arg(archivePath));
    const qint64 fileSize = file.size();
    if (fileSize < endOfDirectorySize)
        return fail(why, QStringLiteral("%1 is not a zip archive").arg(archivePath));

    // Only the tail and the directory are read, not the whole package: the end record sits at
    // the very end, followed only by an archive comment of at most 64 KiB.
    const qint64 tailStart = qMax<qint64>(0, fileSize - endOfDirectorySize - 0xFFFF);
    const QByteArray tail = file.seek(tailStart) ? file.read(fileSize - tailStart) : QByteArray();
    if (tail.size() != fileSize - tailStart)
        return fail(why, QStringLiteral("cannot read %1").arg(archivePath));
    int endInTail = -1;
    // Searches backwards and accepts a signature only when its comment length (offset 20) ends
    // exactly at the file's end. A signature that merely appears inside a comment or file data
    // therefore does not match. Example: a 22-byte record with a 5-byte comment must start 27
    // bytes before the end.
    for (int at = tail.size() - endOfDirectorySize; at >= 0; --at) {
        if (read32(tail, at) == endOfDirectorySignature &&
            at + endOfDirectorySize + read16(tail, at + 20) == tail.size()) {
            endInTail = at;
            break;
        }
    }
    if (endInTail < 0)
        return fail(why, QStringLiteral("%1 is not a zip archive").arg(archivePath));
    // Turns the record's position in the tail into an offset in the whole file, which bounds where
    // the directory may end.
    const qint64 end = tailStart + endInTail;

    const quint16 count = read16(tail, endInTail + 10);
    const quint32 directorySize = read32(tail, endInTail + 12);
    const quint32 directoryOffset = read32(tail, endInTail + 16);
    // All-ones values mean the real count or offset is stored in zip64 records, which this reader
    // does not parse.
    if (count == 0xFFFF || directoryOffset == 0xFFFFFFFF)
        return fail(why, QStringLiteral("%1 is a zip64 archive").arg(archivePath));
    // The directory must end before the end record. The sum is done in 64 bits, so an offset near
    // 4 GiB cannot wrap.
    if (quint64(directoryOffset) + directorySize > quint64(end))
        return fail(why, QStringLiteral("%1 has a damaged directory").arg(archivePath));
    const QByteArray directory =
        file.seek(directoryOffset) ? file.read(directorySize) : QByteArray();
    if (directory.size() != int(directorySize))
        return fail(why, QStringLiteral("cannot read %1").arg(archivePath));

    QList<Entry> result;
    int at = 0;
    for (int i = 0; i < count; ++i) {
        if (at + directoryEntrySize > directory.size() ||
            read32(directory, at) != directoryEntrySignature)
            return fail(why, QStringLiteral("%1 has a damaged directory").arg(archivePath));
        // The high byte of "version made by" is the host system. Only Unix hosts store the file
        // mode in the upper 16 bits of the external attributes, where the link type is checked.
        const int madeBy = read16(directory, at + 4) >> 8;
        const int nameLength = read16(directory, at + 28);
        const int extraLength = read16(directory, at + 30);
        const int commentLength = read16(directory, at + 32);
        const quint32 attributes = read32(directory, at + 38);
        // next must lie inside the directory before the name is read from it.
        const int next = at + directoryEntrySize + nameLength + extraLength + commentLength;
        if (next > directory.size())
            return fail(why, QStringLiteral("%1 has a damaged directory").arg(archivePath));
        Entry entry;
        entry.name = QString::fromUtf8(directory.mid(at + directoryEntrySize, nameLength));
        entry.symbolicLink =
            madeBy == madeOnUnix && ((attributes >> 16) & fileTypeMask) == symbolicLinkType;
        result.append(entry);
        at = next;
    }
    *entries = result;
    return true;
}

// Stops at the first refused entry; an empty list passes.
bool entriesAreSafe(const QList<Entry> &entries, QString *why)
{
    for (const Entry &entry : entries) {
        if (entry.name.isEmpty())
            return fail(why, QStringLiteral("an entry has no name"));
        if (entry.name.startsWith(QLatin1Char('/')))
            return fail(why, QStringLiteral("absolute entry %1").arg(entry.name));
        // Names holding a NUL character are refused under the same message as backslashes.
        if (entry.name.contains(QLatin1Char('\\')) || entry.name.contains(QChar(0)))
            return fail(why, QStringLiteral("entry %1 has a backslash").arg(entry.name));
        // Splitting on '/' catches ".." as any whole component, e.g. "a/../../x", while a name
        // like "a..b" passes.
        if (entry.name.split(QLatin1Char('/')).contains(QStringLiteral("..")))
            return fail(why, QStringLiteral("entry %1 leaves its folder").arg(entry.name));
        if (entry.symbolicLink)
            return fail(why, QStringLiteral("entry %1 is a link").arg(entry.name));
    }
    return true;
}

} // namespace PackageArchive
