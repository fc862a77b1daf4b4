#pragma once
// A file's access ACL, as `setfacl -m u:<login>:rw` leaves it, read and written through the
// system's attribute without any library: the tests lay a file shared with one more login, and
// compare what a placed file keeps.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cerrno>
#include <cstdint>

#include <sys/stat.h>
#include <sys/types.h>
#include <sys/xattr.h>

namespace kav::test {

inline constexpr const char* kAccessAclAttribute = "system.posix_acl_access";

// The file's access ACL as the system keeps it; empty when it has none.
inline QByteArray AccessAclOf(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    const ssize_t size = ::getxattr(name.constData(), kAccessAclAttribute, nullptr, 0);
    if (size <= 0) return {};
    QByteArray acl(size, Qt::Uninitialized);
    return ::getxattr(name.constData(), kAccessAclAttribute, acl.data(), size_t(size)) == size ? acl
                                                                                               : QByteArray();
}

// Gives `login` read and write on the file beside its mode's owner, group and others, as
// `setfacl -m u:<login>:rw` does (the mask then allows read and write). The system's error number,
// 0 when it was given (ENOTSUP: the disk keeps no ACL).
inline int GiveLoginReadWrite(const QString& path, uid_t login) {
    struct stat st {};
    const QByteArray name = QFile::encodeName(path);
    if (::stat(name.constData(), &st) != 0) return errno;
    // The kernel's form: a version, then entries of tag, permissions and id, in tag order.
    QByteArray acl;
    const auto put32 = [&acl](std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            acl.append(char((v >> (8 * i)) & 0xff));
    };
    const auto entry = [&](std::uint16_t tag, std::uint16_t perm, std::uint32_t id) {
        acl.append(char(tag & 0xff)).append(char(tag >> 8));
        acl.append(char(perm & 0xff)).append(char(perm >> 8));
        put32(id);
    };
    constexpr std::uint32_t none = 0xffffffffu;
    put32(2);
    entry(0x01, (st.st_mode >> 6) & 7, none); // owner
    entry(0x02, 6, login);                    // the login given read and write
    entry(0x04, (st.st_mode >> 3) & 7, none); // group
    entry(0x10, 6, none);                     // mask
    entry(0x20, st.st_mode & 7, none);        // others
    return ::setxattr(name.constData(), kAccessAclAttribute, acl.constData(), size_t(acl.size()), 0) == 0
               ? 0
               : errno;
}

} // namespace kav::test
