#pragma once
// The SHA-256 digest of a file's bytes, and the record of it kept beside a file that has passed
// the whole-file check: "<file>.sha256", one line as sha256sum writes and reads it. A later copy
// of that file with the same digest holds the very bytes that passed, so it needs no second
// check; a copy with any other digest (a damaged stick, a file changed since) is checked whole.

#include <QByteArray>
#include <QString>

#include <memory>

namespace kav {

// A digest fed piece by piece.
class Sha256 {
  public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;
    void add(const char* data, qsizetype size);
    // Adds bytes `from` to `to` of the open file `fd` (read where they stand, the file's offset
    // untouched). False when they could not all be read.
    bool addFile(int fd, qint64 from, qint64 to);
    // The digest of everything added, as 64 lower-case hexadecimal digits; ends the digest.
    QByteArray hex();

  private:
    struct State;
    std::unique_ptr<State> m_state;
};

// The digest of a whole file in hexadecimal; empty when it cannot be read.
QByteArray FileDigest(const QString& path);

// Where the digest of a file is kept.
QString DigestPathBeside(const QString& file);
// The digest kept beside a file; empty when there is none or it is not one.
QByteArray ReadDigestBeside(const QString& file);
// Keeps the digest beside the file (written whole under another name, then renamed). False when
// it could not be written; whatever digest stood there before is then removed, so none is left
// that could describe other bytes.
bool WriteDigestBeside(const QString& file, const QByteArray& hex);

} // namespace kav
