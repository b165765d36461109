#pragma once
// Expansion of the file specifications handed to a backup into the list of
// files to store.
//
// A specification is a path whose last part may hold the wildcards of fnmatch
// ("*", "?", "[...]"), optionally followed by " /s" to take the matching files
// of every sub-folder too (sub-folders reached through symbolic links are not
// entered). Only regular files are taken, hidden ones included. Names are made
// absolute and normal. A file reached by two specifications (or two spellings of
// one path) is listed once, at its first place; the archive itself is never
// listed.

#include <string>
#include <vector>

namespace qb::backup {

// The files of every specification in order. `archiveName` is the archive
// being written ("" or ":STREAM" when none).
std::vector<std::string> expandFileSpecs(const std::vector<std::string>& specs, const std::string& archiveName);

// The text with leading and trailing blanks (spaces, tabs) removed.
std::string trimBlanks(const std::string& s);

}  // namespace qb::backup
