#include "Passwords.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QStringList>

#include <cmath>
#include <cstring>

namespace kav {

namespace {

const QString kScheme = QStringLiteral("pbkdf2-sha256");
constexpr int kSaltBytes = 16;
constexpr int kHashBytes = 32;
// A stored count above this is refused rather than run: a damaged or hostile file must not be
// able to stall the login.
constexpr int kMaxIterations = 5'000'000;

QByteArray toBytes(const QString& password) {
    return password.trimmed().toUtf8();
}

struct ParsedHash {
    int iterations = 0;
    QByteArray salt;
    QByteArray hash;
};

bool parse(const QString& stored, ParsedHash& out) {
    const QStringList parts = stored.split(QLatin1Char('$'));
    if (parts.size() != 4 || parts[0] != kScheme) return false;
    bool ok = false;
    const int iterations = parts[1].toInt(&ok);
    if (!ok || iterations < 1 || iterations > kMaxIterations) return false;
    const auto salt =
        QByteArray::fromBase64Encoding(parts[2].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    const auto hash =
        QByteArray::fromBase64Encoding(parts[3].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!salt || !hash || salt.decoded.isEmpty() || hash.decoded.size() != kHashBytes) return false;
    out.iterations = iterations;
    out.salt = salt.decoded;
    out.hash = hash.decoded;
    return true;
}

// Every byte is looked at whatever the earlier ones held.
bool equalConstantTime(const QByteArray& a, const QByteArray& b) {
    if (a.size() != b.size()) return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

// The Basic runtime's generator: a 24-bit linear congruential sequence, re-seeded the way its
// "Rnd -1" and "Randomize n" re-seed it, so the same seed gives the same draws as it gave there.
class BasicRandom {
  public:
    // Rnd with a negative argument: the state comes from the bits of the single-precision value.
    void resetWith(float negative) {
        quint32 bits = 0;
        std::memcpy(&bits, &negative, sizeof bits);
        m_state = ((bits >> 24) + bits) & 0xffffff;
        step();
    }
    // Randomize n: the upper half of the double's bits is folded into the middle of the state.
    void randomize(double n) {
        quint64 bits = 0;
        std::memcpy(&bits, &n, sizeof bits);
        const auto high = quint32(bits >> 32);
        m_state = (((high & 0xffff) << 8) ^ ((high >> 8) & 0xffff00)) | (m_state & 0xff0000ffu);
    }
    // Rnd: the next value in [0, 1).
    double next() {
        step();
        return double(m_state) / 16777216.0;
    }

  private:
    void step() { m_state = (m_state * 0xfd43fdu + 0xc39ec3u) & 0xffffff; }
    quint32 m_state = 0x50000;
};

} // namespace

QString ScramblePassword(const QString& text, int seed) {
    BasicRandom rnd;
    rnd.resetWith(-1.0f);
    rnd.randomize(std::abs(double(seed)));
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        int a = 0;
        do {
            a = int(rnd.next() * 256.0);
        } while (a < 1 || a > 31);
        out.append(QChar(char16_t(c.unicode() ^ a)));
    }
    return out;
}

PasswordMatch CheckPassword(const QString& password, const QString& stored) {
    ParsedHash p;
    if (parse(stored, p)) {
        const QByteArray candidate = Pbkdf2Sha256(toBytes(password), p.salt, p.iterations, kHashBytes);
        if (!equalConstantTime(candidate, p.hash)) return PasswordMatch::No;
        return p.iterations < kPasswordIterations ? PasswordMatch::YesReplace : PasswordMatch::Yes;
    }
    // An emptied field would otherwise let anyone in with an empty password.
    if (stored.isEmpty()) return PasswordMatch::No;
    const QString scrambled = ScramblePassword(password.trimmed());
    return equalConstantTime(scrambled.toUtf8(), stored.toUtf8()) ? PasswordMatch::YesReplace
                                                                  : PasswordMatch::No;
}

QByteArray Pbkdf2Sha256(const QByteArray& password, const QByteArray& salt, int iterations, int length) {
    if (iterations < 1 || length < 1) return {};
    QMessageAuthenticationCode mac(QCryptographicHash::Sha256, password);
    QByteArray out;
    for (quint32 block = 1; out.size() < length; ++block) {
        QByteArray counter(4, '\0');
        counter[0] = char((block >> 24) & 0xff);
        counter[1] = char((block >> 16) & 0xff);
        counter[2] = char((block >> 8) & 0xff);
        counter[3] = char(block & 0xff);
        mac.reset();
        mac.addData(salt);
        mac.addData(counter);
        QByteArray u = mac.result();
        QByteArray t = u;
        for (int i = 1; i < iterations; ++i) {
            mac.reset();
            mac.addData(u);
            u = mac.result();
            for (qsizetype j = 0; j < t.size(); ++j)
                t[j] = char(t[j] ^ u[j]);
        }
        out += t;
    }
    out.truncate(length);
    return out;
}

QString HashPasswordWithSalt(const QString& password, const QByteArray& salt, int iterations) {
    const QByteArray hash = Pbkdf2Sha256(toBytes(password), salt, iterations, kHashBytes);
    return QStringLiteral("%1$%2$%3$%4")
        .arg(kScheme)
        .arg(iterations)
        .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(hash.toBase64()));
}

QString HashPassword(const QString& password, int iterations) {
    QByteArray salt(kSaltBytes, '\0');
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(salt.data()), kSaltBytes / 4);
    return HashPasswordWithSalt(password, salt, iterations);
}

bool IsPasswordHash(const QString& stored) {
    ParsedHash p;
    return parse(stored, p);
}

bool VerifyPassword(const QString& password, const QString& stored) {
    ParsedHash p;
    if (!parse(stored, p)) return false;
    const QByteArray candidate = Pbkdf2Sha256(toBytes(password), p.salt, p.iterations, kHashBytes);
    return equalConstantTime(candidate, p.hash);
}

} // namespace kav
