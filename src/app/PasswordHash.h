#pragma once
#include <QString>

namespace ostrel {

// Passwords are kept as argon2id hashes of the trimmed text; an empty password
// stays empty (null). A stored value that is not one of our hashes came from
// imported data and is compared as plain text until it is replaced.
namespace PasswordHash {
QString hash(const QString& password); // of password.trimmed()
bool isHash(const QString& stored);
// True when `typed` matches `stored`, which may be a hash or legacy plain text.
bool matches(const QString& stored, const QString& typed);
} // namespace PasswordHash

} // namespace ostrel
