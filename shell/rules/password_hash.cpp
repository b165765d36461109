#include "shell/rules/password_hash.h"

#include <sodium.h>

#include <stdexcept>

namespace password {

namespace {

Cost currentCost = Cost::Interactive;

constexpr char kTagMark = '#';
constexpr std::size_t kKeyDigits = 2 * crypto_shorthash_KEYBYTES;
constexpr std::size_t kTagDigits = kKeyDigits + 2;  // the key, then the tag byte

void startLibrary() {
  static const int ready = sodium_init();
  if (ready < 0) throw std::runtime_error("password hashing is not available");
}

// The hash part of a stored text (before the tag mark).
std::string_view hashPart(std::string_view stored) { return stored.substr(0, stored.find(kTagMark)); }

bool isHex(std::string_view s) {
  return s.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

unsigned char tagByte(const unsigned char* key, std::string_view plain) {
  unsigned char out[crypto_shorthash_BYTES];
  crypto_shorthash(out, reinterpret_cast<const unsigned char*>(plain.data()), plain.size(), key);
  return out[0];
}

std::string hex(const unsigned char* bytes, std::size_t n) {
  std::string out(2 * n + 1, '\0');
  sodium_bin2hex(out.data(), out.size(), bytes, n);
  out.pop_back();
  return out;
}

// "#" + key + tag of `plain` under a fresh random key.
std::string newTag(std::string_view plain) {
  unsigned char key[crypto_shorthash_KEYBYTES];
  randombytes_buf(key, sizeof key);
  const unsigned char tag = tagByte(key, plain);
  return kTagMark + hex(key, sizeof key) + hex(&tag, 1);
}

}  // namespace

void setCost(Cost cost) { currentCost = cost; }

std::string hash(std::string_view plain) {
  startLibrary();
  char out[crypto_pwhash_STRBYTES];
  const bool minimum = currentCost == Cost::Minimum;
  if (crypto_pwhash_str(out, plain.data(), plain.size(),
                        minimum ? crypto_pwhash_OPSLIMIT_MIN : crypto_pwhash_OPSLIMIT_INTERACTIVE,
                        minimum ? crypto_pwhash_MEMLIMIT_MIN : crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
    throw std::runtime_error("password hashing ran out of memory");
  return out + newTag(plain);
}

bool isHash(std::string_view stored) {
  const std::string_view h = hashPart(stored);
  if (h.substr(0, 10) != "$argon2id$" || h.size() >= crypto_pwhash_STRBYTES) return false;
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
  const std::string h(hashPart(stored));
  return crypto_pwhash_str_verify(h.c_str(), plain.data(), plain.size()) == 0;
}

bool matches(const std::string& stored, std::string_view plain) {
  if (hasTag(stored) && isHash(stored)) {
    startLibrary();
    const std::string_view digits = std::string_view(stored).substr(stored.find(kTagMark) + 1);
    unsigned char key[crypto_shorthash_KEYBYTES + 1];
    std::size_t n = 0;
    if (sodium_hex2bin(key, sizeof key, digits.data(), digits.size(), nullptr, &n, nullptr) != 0 ||
        n != sizeof key)
      return false;
    if (tagByte(key, plain) != key[crypto_shorthash_KEYBYTES]) return false;
  }
  return verify(stored, plain);
}

std::string withTag(const std::string& stored, std::string_view plain) {
  if (hasTag(stored) || !isHash(stored)) return stored;
  startLibrary();
  return stored + newTag(plain);
}

}  // namespace password
