#pragma once
// Expansion of the file patterns handed to a backup into the list of
// files to store.
//
// A file pattern is a path whose last part may hold the wildcards of fnmatch
// ("*", "?", "[...]"), optionally followed by " /s" to take the matching files
// of every sub-folder too (sub-folders reached through symbolic links are not
// entered). Only regular files are taken, hidden ones included. Names are made
// absolute and normal. A file reached by two file patterns (or two spellings of
// one path) is listed once, at its first place; the archive itself is never
// listed.

#include <string>
#include <vector>

namespace qb::backup {

// The files of every pattern in order. `archiveName` is the archive
// being written ("" or ":STREAM" when none).
std::vector<std::string> expandFilePatterns(const std::vector<std::string>& patterns, const std::string& archiveName);

// The text with leading and trailing blanks (spaces, tabs) removed.
std::string trimBlanks(const std::string& s);

}  // namespace qb::backup
