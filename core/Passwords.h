#pragma once
// Operator passwords are kept as salted PBKDF2-SHA256 hashes, never in the clear:
//     pbkdf2-sha256$<iterations>$<salt, base64>$<hash, base64>
// The password is trimmed of blanks at both ends before hashing, so " 904 " and "904" are the
// same password, as operators have always been able to type it.

#include <QByteArray>
#include <QString>

namespace kav {

// Iterations used for new hashes. Stored hashes carry their own count, so raising this later
// keeps older hashes valid.
inline constexpr int kPasswordIterations = 60000;

// PBKDF2 with HMAC-SHA256 (RFC 8018), the derivation behind every stored hash. Built on
// QMessageAuthenticationCode so the core needs nothing beyond Qt Core; its output equals
// QPasswordDigestor::deriveKeyPbkdf2 with QCryptographicHash::Sha256.
QByteArray Pbkdf2Sha256(const QByteArray& password, const QByteArray& salt, int iterations, int length);

// A new stored text for the password, with a fresh random salt.
QString HashPassword(const QString& password, int iterations = kPasswordIterations);
// The same with a given salt (for reproducible results).
QString HashPasswordWithSalt(const QString& password, const QByteArray& salt, int iterations);

// Whether the password matches the stored text. The comparison of the hashes takes the same
// time wherever they differ. Anything that is not a well-formed hash text (an empty field, a
// password scrambled by an older build, an absurd iteration count) never matches.
bool VerifyPassword(const QString& password, const QString& stored);

// Whether the text has the shape of a stored hash.
bool IsPasswordHash(const QString& stored);

// The form in which earlier installations kept operator passwords: every character's code
// XOR a number drawn from the Basic runtime's generator (Rnd after Rnd -1 and Randomize of
// the seed), drawn again until it falls in 1..31. Only read now, to let those operators in once.
inline constexpr int kScrambleSeed = 7315;
QString ScramblePassword(const QString& text, int seed = kScrambleSeed);

enum class PasswordMatch {
    No,
    Yes,
    // Right, but stored in the old scrambled form or with fewer iterations than new hashes get:
    // the caller stores HashPassword of it in place of the old text.
    YesReplace,
};
// Checks a typed password against a stored text of either form. An empty stored text never
// matches.
PasswordMatch CheckPassword(const QString& password, const QString& stored);

} // namespace kav
