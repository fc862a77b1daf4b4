// Stored operator passwords: the derivation against published vectors, the stored text, the
// trimming of blanks, and the refusal of anything that is not a well-formed hash.
#include "Passwords.h"

#include <gtest/gtest.h>

#include <QSet>
#include <QStringList>

using namespace kav;

namespace {

// One derivation check: length is the number of output bytes asked for, and hex is the expected
// output as lowercase hex, the form QByteArray::toHex produces.
struct Pbkdf2Case {
    QByteArray password;
    QByteArray salt;
    int iterations;
    int length;
    const char* hex;
};

} // namespace

// The first three cases differ only in the count, so the iteration loop is checked at 1, 2 and
// 4096 rounds with everything else fixed.
TEST(Pbkdf2Sha256, MatchesPublishedVectors) {
    const Pbkdf2Case cases[] = {
        {"password", "salt", 1, 32, "1205e6fc161dddfb14f8287977a37bcd63783cab6d92f937beb974ae29ac28af"},
        {"password", "salt", 2, 32, "ae47278a53b4057655595c429dcdabb20d3bd8ece4dcaa1d80193424c1e15c69"},
        {"password", "salt", 4096, 32, "c5e99f135ad1f1ab1a7a8b1647f2e6c444cbc2788dc83cdd2b05aa5405d79f43"},
        // Longer than one block: the second block's counter must be 2.
        {"passwordPASSWORDpassword", "saltSALTsaltSALTsaltSALTsaltSALTsalt", 4096, 40,
         "348c89dbcbd32b2f32d814b8116e84cf2b17347ebc1800181c4e2a1fb8dd53e1c635518c7dac47e9"},
        // NUL bytes inside password and salt are data, not terminators.
        {QByteArray("pass\0word", 9), QByteArray("sa\0lt", 5), 4096, 16, "89b69d0516f829893c696226650a8687"},
        // Chinese text is hashed as UTF-8.
        {QStringLiteral("管理员904").toUtf8(), "kavlor", 3, 32,
         "d8923aa344e0a785c48c14848ca6736d0657fdc161784fe7089da1a66c56d148"},
    };
    for (const auto& c : cases) {
        // Names the failing case by its password, since every case reports from the same
        // expectation line.
        SCOPED_TRACE(c.password.toStdString());
        EXPECT_EQ(Pbkdf2Sha256(c.password, c.salt, c.iterations, c.length).toHex().toStdString(), c.hex);
    }
}

// A count of zero or an output length of zero yields an empty array instead of a key, so isEmpty
// tells a refused call apart.
TEST(Pbkdf2Sha256, RefusesNonsenseParameters) {
    EXPECT_TRUE(Pbkdf2Sha256("pw", "salt", 0, 32).isEmpty());
    EXPECT_TRUE(Pbkdf2Sha256("pw", "salt", 1, 0).isEmpty());
}

// The stored text is four fields joined by '$': scheme name, count in decimal, salt in base64 and
// derived key in base64. With salt "salt" and count 2, the key must equal the second vector above,
// which ties the text form to the raw derivation.
TEST(HashPassword, StoredTextHasSchemeCountSaltAndHash) {
    const QString stored = HashPasswordWithSalt(QStringLiteral("password"), "salt", 2);
    const QStringList parts = stored.split(QLatin1Char('$'));
    ASSERT_EQ(parts.size(), 4);
    EXPECT_EQ(parts[0], QStringLiteral("pbkdf2-sha256"));
    EXPECT_EQ(parts[1], QStringLiteral("2"));
    EXPECT_EQ(QByteArray::fromBase64(parts[2].toLatin1()), QByteArray("salt"));
    EXPECT_EQ(QByteArray::fromBase64(parts[3].toLatin1()).toHex(),
              QByteArray("ae47278a53b4057655595c429dcdabb20d3bd8ece4dcaa1d80193424c1e15c69"));
    // Text produced by the hashing call must pass the same format check that the malformed texts
    // below fail.
    EXPECT_TRUE(IsPasswordHash(stored));
}

// HashPassword draws a new salt on each call: five hashes of one password at one count must be
// five distinct texts, and each must still verify.
TEST(HashPassword, FreshSaltEveryTimeAndNoClearText) {
    QSet<QString> seen;
    for (int i = 0; i < 5; ++i) {
        const QString stored = HashPassword(QStringLiteral("904"), 10);
        // The typed password must not appear as a field of the stored text, either before a '$' or
        // as the last field.
        EXPECT_FALSE(stored.contains(QStringLiteral("904$")));
        EXPECT_FALSE(stored.endsWith(QStringLiteral("904")));
        seen.insert(stored);
        EXPECT_TRUE(VerifyPassword(QStringLiteral("904"), stored));
    }
    EXPECT_EQ(seen.size(), 5) << "two hashes of one password share a salt";
}

TEST(HashPassword, DefaultCountIsUsedAndStored) {
    const QString stored = HashPassword(QStringLiteral("abc"));
    // Field 1 records the count actually used, so a hash made without an explicit count carries
    // kPasswordIterations and can later be judged against it.
    EXPECT_EQ(stored.split(QLatin1Char('$')).value(1), QString::number(kPasswordIterations));
    EXPECT_TRUE(VerifyPassword(QStringLiteral("abc"), stored));
}

// Blanks around the password, tabs included, are dropped both when hashing and when checking, so "
// 口令 123 " is stored as the hash of "口令 123". Blanks inside stay significant, and a null typed
// text never matches.
TEST(VerifyPassword, TrimsBlanksAndComparesTheRest) {
    const QString stored = HashPassword(QStringLiteral("  口令 123 "), 10);
    struct Case {
        QString typed;
        bool match;
    };
    const Case cases[] = {
        {QStringLiteral("口令 123"), true},
        {QStringLiteral("   口令 123"), true},
        {QStringLiteral("口令 123\t "), true},
        {QStringLiteral("口令123"), false}, // inner blanks count
        {QStringLiteral("口令 124"), false},
        {QStringLiteral("口令 12"), false},
        {QString(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        EXPECT_EQ(VerifyPassword(c.typed, stored), c.match);
    }
}

// Three blanks trim to the empty password, which is hashed like any other: a null typed text then
// matches, and any non-blank text does not.
TEST(VerifyPassword, EmptyPasswordHashesLikeAnyOther) {
    const QString stored = HashPassword(QStringLiteral("   "), 10);
    EXPECT_TRUE(VerifyPassword(QString(), stored));
    EXPECT_FALSE(VerifyPassword(QStringLiteral("x"), stored));
}

// Each variant keeps the good salt and hash but breaks one field: the scheme; a count that is
// zero, negative, not a number or too large; an empty salt or hash; a truncated or non-base64
// hash; or an extra fifth field.
TEST(VerifyPassword, MalformedStoredTextsNeverMatch) {
    const QString good = HashPasswordWithSalt(QStringLiteral("904"), "salt", 3);
    const QStringList parts = good.split(QLatin1Char('$'));
    const QString bad[] = {
        QString(),
        QStringLiteral("904"),          // clear text from a hand-edited row
        QStringLiteral("\x01\x02\x03"), // what an older scrambler left
        QStringLiteral("pbkdf2-sha1$%1$%2$%3").arg(parts[1], parts[2], parts[3]),
        QStringLiteral("pbkdf2-sha256$0$%1$%2").arg(parts[2], parts[3]),
        QStringLiteral("pbkdf2-sha256$-3$%1$%2").arg(parts[2], parts[3]),
        QStringLiteral("pbkdf2-sha256$abc$%1$%2").arg(parts[2], parts[3]),
        QStringLiteral("pbkdf2-sha256$999999999$%1$%2").arg(parts[2], parts[3]),
        QStringLiteral("pbkdf2-sha256$3$$%1").arg(parts[3]),
        QStringLiteral("pbkdf2-sha256$3$%1$").arg(parts[2]),
        QStringLiteral("pbkdf2-sha256$3$%1$%2").arg(parts[2], parts[3].left(20)), // short hash
        QStringLiteral("pbkdf2-sha256$3$%1$%2!").arg(parts[2], parts[3]),         // not base64
        good + QStringLiteral("$extra"),
    };
    // The unbroken text verifies, so each failure in the loop comes from the broken field and not
    // from the password.
    ASSERT_TRUE(VerifyPassword(QStringLiteral("904"), good));
    for (const QString& s : bad) {
        SCOPED_TRACE(s.toStdString());
        EXPECT_FALSE(IsPasswordHash(s));
        EXPECT_FALSE(VerifyPassword(QStringLiteral("904"), s));
    }
}

// Flips the lowest bit of bytes 0, 15 and 31 (the first, a middle and the last byte of the 32-byte
// key) and rebuilds the text with the other fields unchanged. Each must fail, so the comparison
// covers the whole key.
TEST(VerifyPassword, AnyChangedByteOfTheHashIsNoticed) {
    const QString good = HashPasswordWithSalt(QStringLiteral("secret"), "0123456789abcdef", 3);
    const QStringList parts = good.split(QLatin1Char('$'));
    const QByteArray hash = QByteArray::fromBase64(parts[3].toLatin1());
    for (int i : {0, 15, 31}) {
        QByteArray changed = hash;
        changed[i] = char(changed[i] ^ 0x01);
        const QString stored =
            QStringList{parts[0], parts[1], parts[2], QString::fromLatin1(changed.toBase64())}.join('$');
        EXPECT_FALSE(VerifyPassword(QStringLiteral("secret"), stored)) << "byte " << i;
    }
}

// Each UTF-16 unit is XORed with a generated value from 1 to 31. Length is kept, every unit
// changes, and only its five low bits can differ.
TEST(ScramblePassword, OldFormKeepsLengthAndFlipsOnlyLowBits) {
    const QString texts[] = {QStringLiteral("904"), QStringLiteral("abcXYZ 09~"), QStringLiteral("开门123"),
                             QStringLiteral("aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa")};
    for (const QString& t : texts) {
        SCOPED_TRACE(t.toStdString());
        const QString s = ScramblePassword(t);
        ASSERT_EQ(s.size(), t.size());
        EXPECT_NE(s, t);
        for (qsizetype i = 0; i < t.size(); ++i) {
            const int a = t[i].unicode() ^ s[i].unicode();
            EXPECT_GE(a, 1);
            EXPECT_LE(a, 31);
        }
        // Every call starts the generator afresh: the same text gives the same form, and the
        // XOR undoes itself.
        EXPECT_EQ(ScramblePassword(t), s);
        EXPECT_EQ(ScramblePassword(s), t);
        // A different seed must give a different form, so the seed feeds the generator.
        EXPECT_NE(ScramblePassword(t, kScrambleSeed + 1), s);
    }
    EXPECT_EQ(ScramblePassword(QString()), QString());
    // The draws are not one repeated number.
    const QString zeros = ScramblePassword(QString(12, QChar(u'\0')));
    // Scrambling NUL units yields the generated values themselves, since x XOR 0 is x. More than
    // three distinct values among twelve shows the draws vary.
    EXPECT_GT(QSet<QChar>(zeros.begin(), zeros.end()).size(), 3);
}

// CheckPassword grades a typed password against any stored form. A hash at the current count gives
// Yes. A hash at a lower count or a scrambled text gives YesReplace. A wrong password, clear text
// or an empty field gives No.
TEST(CheckPassword, AcceptsEveryStoredFormAndAsksToReplaceTheWeakOnes) {
    const QString current = HashPassword(QStringLiteral("904"));
    // One below the default count is enough to count as weak.
    const QString weak = HashPasswordWithSalt(QStringLiteral("904"), "salt", kPasswordIterations - 1);
    const QString old = ScramblePassword(QStringLiteral("904"));
    struct Case {
        const char* name;
        QString stored;
        QString typed;
        PasswordMatch expected;
    };
    const Case cases[] = {
        {"current hash", current, " 904 ", PasswordMatch::Yes},
        {"current hash, wrong", current, "905", PasswordMatch::No},
        {"fewer iterations", weak, "904", PasswordMatch::YesReplace},
        {"fewer iterations, wrong", weak, "90", PasswordMatch::No},
        {"old scrambled form", old, "904 ", PasswordMatch::YesReplace},
        {"old scrambled form, wrong", old, "9040", PasswordMatch::No},
        {"old form is not clear text", "904", "904", PasswordMatch::No},
        {"empty field", "", "", PasswordMatch::No},
        {"empty field, blanks typed", "", "   ", PasswordMatch::No},
    };
    // Unlike VerifyPassword on a hash of blanks, an empty stored field refuses even typed blanks,
    // although they trim to the same empty password.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CheckPassword(c.typed, c.stored), c.expected);
    }
}
