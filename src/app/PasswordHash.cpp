/*
 * Turns passwords into argon2id strings and compares typed passwords with stored values, trimming
 * on both paths so that surrounding blanks do not count.
 */
#include "app/PasswordHash.h"

#include <sodium.h>

#include <stdexcept>

namespace ostrel::PasswordHash {

namespace {
void ensureSodium()
{
    // The static makes sodium_init() run once per process; it returns 1 when the library is
    // already initialised, so a negative result alone means failure.
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw std::runtime_error("libsodium could not be initialised");
}
const QLatin1String prefix("$argon2id$");
} // namespace

QString hash(const QString& password)
{
    ensureSodium();
    const QByteArray utf8 = password.trimmed().toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(out, utf8.constData(), static_cast<unsigned long long>(utf8.size()),
                              crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE,
                              crypto_pwhash_ALG_ARGON2ID13)
        != 0)
        throw std::runtime_error("out of memory while hashing a password");
    // The string is zero-terminated ASCII and carries its own salt and cost limits, so matches()
    // needs nothing else.
    return QString::fromLatin1(out);
}

bool isHash(const QString& stored)
{
    return stored.startsWith(prefix);
}

bool matches(const QString& stored, const QString& typed)
{
    if (!isHash(stored))
        return stored.trimmed() == typed.trimmed();
    ensureSodium();
    const QByteArray h = stored.toLatin1();
    const QByteArray utf8 = typed.trimmed().toUtf8();
    return crypto_pwhash_str_verify(h.constData(), utf8.constData(), static_cast<unsigned long long>(utf8.size())) == 0;
}

} // namespace ostrel::PasswordHash
