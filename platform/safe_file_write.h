#pragma once
// Replacing a file only once its new content is complete: the Qt face of
// platform/files/replacing_file.h (names as QString, the file written by its name).
//
// replaceFileSafely(target, write, error): `write` is called with the name of a new temporary
// file in the target's folder and must fill it, returning false (with a reason in its error text)
// when it could not. Only then is the file synced and renamed over `target`, and the folder
// synced; on any failure the temporary file is removed and an existing `target` is left exactly
// as it was. A replacement keeps the permissions of the file it replaces. Returns true when
// `target` now holds the new content; otherwise false with a reason in `*error` (when given).
#include <QString>
#include <functional>

namespace qb {

bool replaceFileSafely(const QString& target, const std::function<bool(const QString& tempPath, QString* error)>& write,
                       QString* error = nullptr);

}  // namespace qb
