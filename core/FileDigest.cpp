#include "FileDigest.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <openssl/evp.h>

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace kav {

struct Sha256::State {
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    ~State() { EVP_MD_CTX_free(ctx); }
};

Sha256::Sha256() : m_state(std::make_unique<State>()) {
    EVP_DigestInit_ex(m_state->ctx, EVP_sha256(), nullptr);
}

Sha256::~Sha256() = default;

void Sha256::add(const char* data, qsizetype size) {
    EVP_DigestUpdate(m_state->ctx, data, size_t(size));
}

QByteArray Sha256::hex() {
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    EVP_DigestFinal_ex(m_state->ctx, md, &n);
    return QByteArray(reinterpret_cast<const char*>(md), int(n)).toHex();
}

QByteArray FileDigest(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    Sha256 digest;
    QByteArray buffer(4 << 20, Qt::Uninitialized);
    for (;;) {
        const ssize_t n = ::read(fd, buffer.data(), size_t(buffer.size()));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            return {};
        }
        if (n == 0) break;
        digest.add(buffer.constData(), n);
    }
    ::close(fd);
    return digest.hex();
}

QString DigestPathBeside(const QString& file) {
    return file + QStringLiteral(".sha256");
}

QByteArray ReadDigestBeside(const QString& file) {
    QFile f(DigestPathBeside(file));
    if (f.size() > 4096 || !f.open(QIODevice::ReadOnly)) return {};
    const QByteArray line = f.readLine(4096).trimmed();
    const QByteArray hex = line.left(64).toLower();
    // 64 hexadecimal digits, then (sha256sum's form) blanks and a name, or nothing.
    if (hex.size() != 64) return {};
    for (char c : hex)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return {};
    if (line.size() > 64 && line.at(64) != ' ' && line.at(64) != '\t') return {};
    return hex;
}

bool WriteDigestBeside(const QString& file, const QByteArray& hex) {
    QSaveFile out(DigestPathBeside(file));
    const QByteArray line = hex + "  " + QFileInfo(file).fileName().toUtf8() + '\n';
    if (hex.size() == 64 && out.open(QIODevice::WriteOnly) && out.write(line) == line.size() && out.commit())
        return true;
    QFile::remove(DigestPathBeside(file));
    return false;
}

} // namespace kav
