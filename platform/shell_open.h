#pragma once
// Checked uses of the desktop shell's "open". Everything goes through qb::seam().shellOpen, so a
// test sees what would have been opened.

#include <QString>

class QWidget;

namespace qb {

// Opens `relative` below the root path (written "\help\login.htm" or "help/login.htm") when that
// file exists; true when it was handed to the shell. A relative path that is absolute or climbs
// out of the root with ".." is refused.
bool openUnderRoot(const QString& rootPath, const QString& relative, QWidget* parent = nullptr);

// Opens an existing local file (an exported workbook, a drawer program); false when it does not
// exist or the shell refused.
bool openDocument(const QString& path, QWidget* parent = nullptr);

// Opens a mail or web link; only mailto:, http: and https: links are handed to the shell.
bool openLink(const QString& link, QWidget* parent = nullptr);

// The local path for `relative` below `rootPath`, or an empty text when it would leave the root.
QString pathUnderRoot(const QString& rootPath, const QString& relative);

}  // namespace qb
