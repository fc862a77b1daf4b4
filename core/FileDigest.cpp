/*
 * Computes SHA-256 digests through OpenSSL's EVP calls, fed either by hand or from a file
 * descriptor read by position. FileDigest opens a file, feeds its whole length through
 * Sha256::addFile and gives hex(); ReadDigestBeside and WriteDigestBeside handle the one-line
 * record at the name DigestPathBeside gives.
 */
#include "FileDigest.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <openssl/evp.h>

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kav {

struct Sha256::State {
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    QByteArray buffer; // for reading files, made at the first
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

bool Sha256::addFile(int fd, qint64 from, qint64 to) {
    QByteArray& buffer = m_state->buffer;
    // The 4 MiB buffer (4 << 20 = 4194304 bytes) is made at the first file only and kept for later
    // files fed to the same digest.
    if (buffer.isEmpty()) buffer = QByteArray(4 << 20, Qt::Uninitialized);
    while (from < to) {
        const ssize_t n =
            ::pread(fd, buffer.data(), size_t(std::min<qint64>(buffer.size(), to - from)), from);
        if (n < 0 && errno == EINTR) continue;
        // A read of zero bytes means the file ended before `to`, so a file that shrank while being
        // read gives false rather than a digest of fewer bytes.
        if (n <= 0) return false;
        add(buffer.constData(), n);
        from += n;
    }
    return true;
}

QByteArray FileDigest(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    struct stat st {};
    Sha256 digest;
    // An empty file skips the read loop and still counts as read, giving the digest of no bytes.
    const bool read = ::fstat(fd, &st) == 0 && digest.addFile(fd, 0, st.st_size);
    ::close(fd);
    return read ? digest.hex() : QByteArray();
}

QString DigestPathBeside(const QString& file) {
    return file + QStringLiteral(".sha256");
}

QByteArray ReadDigestBeside(const QString& file) {
    QFile f(DigestPathBeside(file));
    // A record over 4 KB is refused unread; a missing one has size 0 and then fails to open.
    if (f.size() > 4096 || !f.open(QIODevice::ReadOnly)) return {};
    const QByteArray line = f.readLine(4096).trimmed();
    const QByteArray hex = line.left(64).toLower();
    // 64 hexadecimal digits, then (sha256sum's form) blanks and a name, or nothing.
    if (hex.size() != 64) return {};
    for (char c : hex)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return {};
    // Only a blank or tab may follow the digits, so "<64 digits>  name" passes while a run of 65
    // digits is refused.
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
