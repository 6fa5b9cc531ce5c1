#pragma once

#include <QString>
#include <QStringList>

namespace PackageArchive {

struct Entry
{
    QString name;
    bool symbolicLink = false;
};

// Reads the entry names of a zip archive from its central directory; false with the reason
// in `why` when the file is not a zip archive this reader understands.
bool listEntries(const QString &archivePath, QList<Entry> *entries, QString *why = nullptr);

// True when every entry stays inside the folder it is unpacked into: no absolute path, no
// ".." component, no backslash and no symbolic link. The reason is given in `why`.
bool entriesAreSafe(const QList<Entry> &entries, QString *why = nullptr);

} // namespace PackageArchive
