/*
 * Wraps libsodium password hashing. hash produces an encoded hash string using the interactive
 * limits. isHash tells whether a stored value has that form. verify checks a plain password
 * against a stored hash.
 */
#include "shell/password_hash.h"

#include <sodium.h>

#include <stdexcept>

namespace password {

namespace {
void startLibrary() {
  // sodium_init runs once, through the function-local static. A failure is remembered and thrown
  // again on every later call.
  static const int ready = sodium_init();
  if (ready < 0) throw std::runtime_error("password hashing is not available");
}
}  // namespace

std::string hash(std::string_view plain) {
  startLibrary();
  char out[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str(out, plain.data(), plain.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                        crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
    throw std::runtime_error("password hashing ran out of memory");
  return out;
}

bool isHash(std::string_view stored) {
  return stored.substr(0, 10) == "$argon2id$" && stored.size() < crypto_pwhash_STRBYTES;
}

bool verify(const std::string& stored, std::string_view plain) {
  // A stored value that is not in hash form never verifies, whatever the plain text.
  if (!isHash(stored)) return false;
  startLibrary();
  return crypto_pwhash_str_verify(stored.c_str(), plain.data(), plain.size()) == 0;
}

}  // namespace password
