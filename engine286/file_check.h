#pragma once
// Checks of a database image before the engine trusts it. An open (and a
// restore, before it puts a file in place) runs them; each returns what it
// found wrong, in the words that follow "Database file was corrupted: ", or an
// empty string.
//
// They read only the header, the root records, the object index arrays, the
// bitmap pages and the stored table descriptions, never the rows, so that an
// open stays quick whatever the size of the file. Rows are checked where they are read: every
// object address against the file size, every row-list walk against the
// table's row count.

#include <cstddef>
#include <string>

namespace dbFileCheck {

// An existing file too short to hold a header (an empty one included): what
// is wrong with it, or an empty string.
std::string checkLength(size_t size);

// The header fields an initialised image of `size` bytes must hold: the
// current root, the flags, this engine's format version, and a header file
// size that the file reaches (equal to it when the file was closed cleanly).
std::string checkHeader(const char* base, size_t size);

// The committed state: its root record, every entry of its object index
// (objects lie inside the file, the bitmap pages are pages, the free-id list
// stays in the index), the space bitmap (it shows the header, both index
// arrays, every internal object and the first quantum of every row in use),
// the metatable and every table description with its strings, field
// entries, indexes and row-list ends. For a cleanly closed image the working
// root must also equal the committed one.
// `fd`, when not -1, is the open file of the image: the index arrays and the
// bitmap pages are then read through it, in order, instead of the mapping.
std::string checkCommitted(const char* base, size_t size, bool clean, int fd = -1);

// True when an image whose initialised flag is clear holds nothing but an
// unfinished creation (the provisional header alone, or a layout in which no
// object beyond the reserved ones was ever made): only such a file may be
// initialised again.
bool isUnfinishedCreation(const char* base, size_t size);

}  // namespace dbFileCheck

// Maps `fileName` read-only and checks it as an open would check an
// initialised file, and the space of every row against the bitmap as the
// first changes would: empty when it may be opened, else "Database file was
// corrupted: ..." (or why it could not be read). Reads the whole file.
std::string dbCheckDatabaseFile(const std::string& fileName);
