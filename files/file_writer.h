#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

#include "files/rows.h"

namespace numora {

// Every file the program writes goes through here, and every write works the same way: the
// destination's folder is opened once, the bytes are written whole to a new temporary file
// in it and flushed to disk, and the file is then put in place under its name in one step on
// that folder. A failed save therefore leaves nothing half-written and the old file whole.
//
// Folders that another account can write (group or other write permission, the sticky bit
// with either, or a folder owned by another account) may hold links that account planted:
// in them no symbolic link is ever followed, neither on the way to the folder nor at the
// name, and a link at the name gives "Cannot create file <path>". Links in folders that only
// root or this account can write are the installation's own (the package's data/make.tm
// leads into make/) and are resolved first, so the file is written where they lead.

// Replaces the file at path by the bytes; a new file is made when there is none. A file
// that is replaced keeps its permission bits (with write access for its owner added); a new
// one gets 0666 less the umask. Throws "Cannot create file <path>".
void writeFileAtomically(const QString& path, const QByteArray& bytes);

// writeFileAtomically(path, joinRows(rows)).
void writeRowsFile(const QString& path, const Rows& rows);

// Writes the bytes to a new file under the first name, in turn, that nothing in the folder
// has yet: path first, then nextName(the name just found taken), which stays in the same
// folder or throws. Nothing is ever replaced or written through: a file, a folder, a link
// (dangling or not) at a name all count as taken. Returns the name used. Throws "Cannot
// create file <name being tried>" when the folder cannot be opened or written.
QString writeNewFile(const QString& path, const QByteArray& bytes,
                     const std::function<QString(const QString& taken)>& nextName);

}  // namespace numora
