#pragma once
// Login passwords are stored as salted slow hashes (argon2id, the self-describing
// "$argon2id$..." text of libsodium), never in the clear, in the employee's `barcode` field. A
// typed or scanned password is checked against it.
//
// Password tags: a login does not know whose password was typed, and checking the slow hash of
// every employee in turn costs about 80 ms each. So the stored text carries, after the hash, a
// one-byte tag of the password: "#" + 32 hex digits (a random nonce of this hash and a check of
// the key it was made under) + 2 hex digits (the first byte of a keyed hash, BLAKE2b, of the
// nonce and the password). The key is the installation's, kept outside the database in a file
// only the user can read (setTagKeyFile), never in the database or its backups. A typed password
// whose tag differs cannot match and costs no slow hash; one in 256 wrong passwords passes the
// tag and is refused by the slow hash.
//
// Who holds the database file or a backup alone cannot compute any tag, so every guess still
// costs a slow hash of its own; the tags tell such a reader nothing about the passwords (equal
// passwords have different nonces, hence unrelated tags), only which stored hashes were tagged.
// Who also holds the key file skips the slow hash for 255 of 256 wrong guesses.
//
// A stored hash without a tag, or with a tag made under another key (the database was restored
// on another installation, the key file was lost, or the tag is of the older form that kept its
// key beside it), is always checked by its slow hash, so no stale tag can lock anyone out; it
// gains a tag under this installation's key at the employee's next login (withTag). Without a
// key file (none configured, or it cannot be read or made) nothing is tagged and every hash is
// checked.

#include <cstddef>
#include <string>
#include <string_view>

namespace password {

// The cost of new hashes: the interactive limits of libsodium (the default), or its minimum
// limits (tests and benchmarks that make many hashes). Checking a hash costs what it was made with.
enum class Cost { Interactive, Minimum };
void setCost(Cost cost);

// The file that holds the installation's tag key (empty: no key, nothing is tagged; the start
// value). The program names defaultTagKeyFile(); tests a file in their own folder. The file is made
// when first needed, with mode 0600 in a folder made with mode 0700. A key file that others may
// read, or that does not hold a key, is replaced by a new key.
void setTagKeyFile(std::string path);
// "$XDG_CONFIG_HOME/quillbay/password-tag.key", or "~/.config/quillbay/password-tag.key"; empty
// when neither folder is known.
std::string defaultTagKeyFile();

// The stored text of `plain`: its hash (a fresh random salt each call) and, with a key, its tag.
// Throws std::runtime_error when the library cannot start or runs out of memory.
std::string hash(std::string_view plain);

// True when `stored` (a stored text made by hash(), with or without its tag) is the hash of
// `plain`. A stored text that is not a hash (an old clear password before the data upgrade
// converted it) never matches.
bool verify(const std::string& stored, std::string_view plain);

// The cheap check first: false when `stored` has a tag made under this installation's key and the
// tag of `plain` differs (then verify() would be false too); otherwise verify().
bool matches(const std::string& stored, std::string_view plain);

// True when `stored` has the form of a text made by hash() (with or without a tag).
bool isHash(std::string_view stored);
// True when `stored` carries a tag of the stored form (made under any key).
bool hasTag(std::string_view stored);
// True when `stored` is a hash that has no tag made under this installation's key, while there
// is a key: withTag() would change it.
bool needsTag(std::string_view stored);

// `stored` (a hash of `plain`) with a tag of `plain` under this installation's key in place of
// none or of one made under another key; anything else unchanged.
std::string withTag(const std::string& stored, std::string_view plain);

}  // namespace password
