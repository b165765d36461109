/*
 * Makes and checks password hashes in libsodium's Argon2id string form, followed, when a key is
 * available, by a short tag made under an installation key. The key lives in a private file named
 * by setTagKeyFile; installationKey reads or creates it once and caches it under keyMutex until
 * the path changes. A tag is '#' plus the hex of a random nonce, a keyed check of that nonce that
 * shows whether the tag was made under this key, and one keyed byte of the password. matches uses
 * that byte to refuse most wrong passwords before the slow crypto_pwhash_str_verify, while a tag
 * under another key, or none, goes to the full verify. needsTag and withTag give a stored hash a
 * tag under the current key.
 */
#include "shell/rules/password_hash.h"

#include <fcntl.h>
#include <pwd.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <optional>
#include <stdexcept>

#include "platform/files/replacing_file.h"

namespace password {

namespace {

// Read only by hash: Minimum picks libsodium's lowest limits, anything else the interactive ones.
Cost currentCost = Cost::Interactive;

constexpr char kTagMark = '#';
constexpr std::size_t kNonceBytes = 8;
constexpr std::size_t kCheckBytes = 8;
// 8 + 8 + 1 = 17 bytes, so a tag is 34 hex digits after the '#'.
constexpr std::size_t kTagBytes = kNonceBytes + kCheckBytes + 1;  // nonce, key check, tag byte
constexpr std::size_t kTagDigits = 2 * kTagBytes;
constexpr std::size_t kKeyBytes = crypto_generichash_KEYBYTES;

void startLibrary() {
  // The function-local static runs sodium_init once; a failure is kept and throws on every call.
  static const int ready = sodium_init();
  if (ready < 0) throw std::runtime_error("password hashing is not available");
}

// ---- the installation's key

struct Key {
  unsigned char bytes[kKeyBytes];
};

std::mutex keyMutex;
std::string keyFile;           // guarded by keyMutex
std::optional<Key> cachedKey;  // the key of keyFile, once read or made
// Kept apart from cachedKey because a failed load leaves cachedKey empty yet must not be retried
// until setTagKeyFile resets it.
bool keyLoaded = false;

std::string hex(const unsigned char* bytes, std::size_t n) {
  // sodium_bin2hex writes a terminating NUL, so one byte more is allocated and then dropped.
  std::string out(2 * n + 1, '\0');
  sodium_bin2hex(out.data(), out.size(), bytes, n);
  out.pop_back();
  return out;
}

bool fromHex(std::string_view digits, unsigned char* out, std::size_t n) {
  std::size_t got = 0;
  // Needs exactly 2n digits and all n bytes decoded; any other length fails.
  return digits.size() == 2 * n && sodium_hex2bin(out, n, digits.data(), digits.size(), nullptr, &got, nullptr) == 0 &&
         got == n;
}

// The key held by `path`: only a file of this user that nobody else may read, holding the key's
// hex digits and a line feed.
std::optional<Key> readKey(const std::string& path) {
  // O_NOFOLLOW refuses a symbolic link at the path itself.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  char text[2 * kKeyBytes + 2] = {};
  // Only a regular file owned by the effective user, with no group or other permission bits, is
  // read.
  const bool private_ = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
                        (st.st_mode & 077) == 0;
  // The buffer is one byte longer than the digits plus line feed, so a longer file reads the full
  // buffer and is refused by the count check.
  const ssize_t n = private_ ? ::read(fd, text, sizeof text) : -1;
  ::close(fd);
  Key key;
  if (n != ssize_t(sizeof text - 1) || text[2 * kKeyBytes] != '\n' ||
      !fromHex(std::string_view(text, 2 * kKeyBytes), key.bytes, kKeyBytes))
    return std::nullopt;
  return key;
}

// Reads the key of `path`, or makes a new one there. A missing file is made only when no other
// process made it meanwhile; a file that is not a private key is replaced.
std::optional<Key> loadOrMakeKey(const std::string& path) {
  // An empty path, which defaultTagKeyFile gives without a usable home, means no key, so hashes
  // get no tag.
  if (path.empty()) return std::nullopt;
  if (auto key = readKey(path)) return key;
  std::error_code ec;
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  if (!folder.empty() && !std::filesystem::exists(folder, ec)) {
    // The parents are created first and the last folder alone with mode 0700.
    std::filesystem::create_directories(folder.parent_path(), ec);
    ::mkdir(folder.c_str(), 0700);
  }
  Key key;
  randombytes_buf(key.bytes, sizeof key.bytes);
  const std::string text = hex(key.bytes, sizeof key.bytes) + "\n";
  qb::ReplacingFile file;
  // The key text is written through a ReplacingFile opened with mode 0600; a failed open or short
  // write gives no key.
  if (!file.open(path, 0600) || std::fwrite(text.data(), 1, text.size(), file.file()) != text.size()) return std::nullopt;
  struct stat st {};
  // lstat chooses between replacing an existing file that was not a readable key and creating the
  // file only if it is still absent.
  const bool exists = ::lstat(path.c_str(), &st) == 0;
  if (exists ? file.commit() : file.commitIfAbsent()) return key;
  if (!exists && errno == EEXIST) return readKey(path);  // another process made it first
  return std::nullopt;
}

std::optional<Key> installationKey() {
  std::lock_guard<std::mutex> lock(keyMutex);
  if (!keyLoaded) {
    startLibrary();
    // Loaded once per key path; later calls reuse cachedKey even when it is empty.
    cachedKey = loadOrMakeKey(keyFile);
    keyLoaded = true;
  }
  return cachedKey;
}

// ---- tags

// BLAKE2b under the key of the domain text and the parts, `n` bytes of it.
void keyedHash(unsigned char* out, std::size_t n, const Key& key, std::string_view domain, const unsigned char* nonce,
               std::string_view plain) {
  crypto_generichash_state state;
  crypto_generichash_init(&state, key.bytes, sizeof key.bytes, n);
  // The + 1 takes in the NUL that ends each literal domain passed here, separating the domain from
  // the nonce.
  crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(domain.data()), domain.size() + 1);
  crypto_generichash_update(&state, nonce, kNonceBytes);
  crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(plain.data()), plain.size());
  crypto_generichash_final(&state, out, n);
}

void keyCheck(unsigned char* out, const Key& key, const unsigned char* nonce) {
  // With empty plain text the check depends only on key and nonce, so it can be recomputed from a
  // stored nonce to recognise the key.
  keyedHash(out, kCheckBytes, key, "quillbay password tag key", nonce, {});
}

unsigned char tagByte(const Key& key, const unsigned char* nonce, std::string_view plain) {
  // Hashed at libsodium's minimum output length; only the first byte is kept.
  unsigned char out[crypto_generichash_BYTES_MIN];
  keyedHash(out, sizeof out, key, "quillbay password tag", nonce, plain);
  return out[0];
}

// "#" + nonce + key check + tag of `plain` under a fresh nonce.
std::string newTag(const Key& key, std::string_view plain) {
  unsigned char bytes[kTagBytes];
  randombytes_buf(bytes, kNonceBytes);
  // Nonce, then key check, then the password byte: the layout tagUnder reads back.
  keyCheck(bytes + kNonceBytes, key, bytes);
  bytes[kTagBytes - 1] = tagByte(key, bytes, plain);
  return kTagMark + hex(bytes, sizeof bytes);
}

// The hash part of a stored text (before the tag mark).
std::string_view hashPart(std::string_view stored) { return stored.substr(0, stored.find(kTagMark)); }

bool isHex(std::string_view s) { return s.find_first_not_of("0123456789abcdef") == std::string_view::npos; }

// The bytes of a stored tag made under `key`; false for none or one made under another key.
bool tagUnder(const Key& key, std::string_view stored, unsigned char* bytes) {
  if (!hasTag(stored)) return false;
  // Decodes the digits after the first '#'; hasTag has already required 34 lowercase hex digits
  // there.
  if (!fromHex(stored.substr(stored.find(kTagMark) + 1), bytes, kTagBytes)) return false;
  unsigned char check[kCheckBytes];
  keyCheck(check, key, bytes);
  // sodium_memcmp takes the same time wherever the bytes differ.
  return sodium_memcmp(check, bytes + kNonceBytes, kCheckBytes) == 0;
}

}  // namespace

void setCost(Cost cost) { currentCost = cost; }

void setTagKeyFile(std::string path) {
  std::lock_guard<std::mutex> lock(keyMutex);
  keyFile = std::move(path);
  cachedKey.reset();
  keyLoaded = false;
}

std::string defaultTagKeyFile() {
  std::string base;
  // XDG_CONFIG_HOME counts only when absolute; otherwise HOME, then the password entry of the
  // effective user, each followed by "/.config".
  if (const char* config = std::getenv("XDG_CONFIG_HOME"); config != nullptr && config[0] == '/') {
    base = config;
  } else {
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] != '/') {
      const passwd* pw = ::getpwuid(::geteuid());
      home = pw != nullptr ? pw->pw_dir : nullptr;
    }
    // No absolute home gives an empty path, which loadOrMakeKey treats as no key.
    if (home == nullptr || home[0] != '/') return {};
    base = std::string(home) + "/.config";
  }
  return base + "/quillbay/password-tag.key";
}

std::string hash(std::string_view plain) {
  startLibrary();
  char out[crypto_pwhash_STRBYTES];
  const bool minimum = currentCost == Cost::Minimum;
  // The string holds its own salt and limits, so verify needs no cost setting.
  if (crypto_pwhash_str(out, plain.data(), plain.size(),
                        minimum ? crypto_pwhash_OPSLIMIT_MIN : crypto_pwhash_OPSLIMIT_INTERACTIVE,
                        minimum ? crypto_pwhash_MEMLIMIT_MIN : crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
    throw std::runtime_error("password hashing ran out of memory");
  const std::optional<Key> key = installationKey();
  // Without a key the bare hash is stored; needsTag later tells whether a tag can be added.
  return key ? out + newTag(*key, plain) : std::string(out);
}

bool isHash(std::string_view stored) {
  const std::string_view h = hashPart(stored);
  // The hash part must start with "$argon2id$" and be shorter than crypto_pwhash_STRBYTES, which
  // counts the NUL.
  if (h.substr(0, 10) != "$argon2id$" || h.size() >= crypto_pwhash_STRBYTES) return false;
  // Anything after the hash part must be a well-formed tag, e.g. a hash followed by "#zz" is
  // refused.
  return h.size() == stored.size() || hasTag(stored);
}

bool hasTag(std::string_view stored) {
  const std::size_t mark = stored.find(kTagMark);
  if (mark == std::string_view::npos) return false;
  const std::string_view tag = stored.substr(mark + 1);
  return tag.size() == kTagDigits && isHex(tag);
}

bool verify(const std::string& stored, std::string_view plain) {
  if (!isHash(stored)) return false;
  startLibrary();
  // The tag is cut off and the hash part copied so crypto_pwhash_str_verify gets a NUL-terminated
  // string.
  const std::string h(hashPart(stored));
  return crypto_pwhash_str_verify(h.c_str(), plain.data(), plain.size()) == 0;
}

bool matches(const std::string& stored, std::string_view plain) {
  if (!isHash(stored)) return false;
  unsigned char bytes[kTagBytes];
  // The key is fetched only when a tag is present.
  const std::optional<Key> key = hasTag(stored) ? installationKey() : std::nullopt;
  // A mismatched tag byte means a wrong password; a match, a tag under another key or no tag still
  // needs the full verify.
  if (key && tagUnder(*key, stored, bytes) && tagByte(*key, bytes, plain) != bytes[kTagBytes - 1]) return false;
  return verify(stored, plain);
}

bool needsTag(std::string_view stored) {
  if (!isHash(stored)) return false;
  const std::optional<Key> key = installationKey();
  unsigned char bytes[kTagBytes];
  // True only when a key exists and the stored text has no tag or one made under another key.
  return key && !tagUnder(*key, stored, bytes);
}

std::string withTag(const std::string& stored, std::string_view plain) {
  if (!needsTag(stored)) return stored;
  // needsTag has confirmed a key here; any old tag is dropped and a new one made from plain.
  return std::string(hashPart(stored)) + newTag(*installationKey(), plain);
}

}  // namespace password
