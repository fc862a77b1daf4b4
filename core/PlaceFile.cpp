#include "PlaceFile.h"

#include "BackgroundWork.h"
#include "FileCalls.h"
#include "LockFile.h"
#include "NamePlaces.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace kav {

using namespace files;

namespace {

bool renameFile(const QString& from, const QString& to) {
    return std::rename(native(from).constData(), native(to).constData()) == 0;
}

// The files beside a file put in place that belong to it: a database file's companions, nothing
// for any other file.
QStringList companionsOf(PlacedFile kind) {
    return kind == PlacedFile::Database ? DatabaseCompanions() : QStringList();
}

void removeWithCompanions(const QString& path, PlacedFile kind) {
    QFile::remove(path);
    for (const QString& c : companionsOf(kind))
        QFile::remove(path + c);
}

// Empty when the file's data reached the disk, else the reason.
QString syncFile(const QString& path) {
    const int fd = ::open(native(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return QStringLiteral("不能打开 %1：%2").arg(path, reasonOf(errno));
    QString failure;
    if (::fsync(fd) != 0) failure = QStringLiteral("写入 %1 时出错：%2").arg(path, reasonOf(errno));
    ::close(fd);
    return failure;
}

const QString kCopying = QStringLiteral(".copying");

// The temporary file of a copy in progress, locked for as long as the copy runs: the lock tells a
// copy that was killed (the system released its lock) from one that is running. What a killed copy
// to the same target left is emptied once the lock is had, and what looking at it left removed.
class CopyingLock {
  public:
    CopyingLock(const QString& path, PlacedFile kind) : m_file(path) {
        m_outcome = m_file.take();
        if (m_outcome == LockFile::Outcome::Taken && !m_file.write({})) {
            m_file.release();
            m_outcome = LockFile::Outcome::Failed;
        }
        if (!held()) return;
        for (const QString& c : companionsOf(kind))
            QFile::remove(path + c);
    }
    bool held() const { return m_file.held(); }
    // Whether another copy to the same target holds it now.
    bool heldByAnother() const { return m_outcome == LockFile::Outcome::Held; }
    // Why it is not held, as the end of a sentence naming the file.
    QString failure() const {
        if (heldByAnother()) return QStringLiteral("（另一个复制正在进行）");
        return QStringLiteral("：") + LockFileFailure(m_file.error());
    }

  private:
    LockFile m_file;
    LockFile::Outcome m_outcome = LockFile::Outcome::Failed;
};

QString copyBytes(const QString& source, const QString& temp) {
    const int in = ::open(native(source).constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return QStringLiteral("不能读取 %1：%2").arg(source, readReasonOf(errno));
    struct stat st {};
    ::fstat(in, &st);
    const int out = ::open(native(temp).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC,
                           (st.st_mode & 0666) | S_IWUSR | S_IRUSR);
    if (out < 0) {
        const int e = errno;
        ::close(in);
        return QStringLiteral("不能建立 %1：%2").arg(temp, reasonOf(e));
    }
    // A copy made from a read-only medium is a file the clerk may write.
    ::fchmod(out, (st.st_mode & 0666) | S_IWUSR | S_IRUSR);
    QString failure;
    // In the kernel where it can (no trip through this process); read and write where it cannot.
    bool inKernel = true;
    for (;;) {
        const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, size_t(1) << 30, 0);
        if (n > 0) continue;
        if (n == 0) break;
        if (errno == EINTR) continue;
        if (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP) {
            inKernel = false;
            break;
        }
        failure = QStringLiteral("写入 %1 时出错：%2").arg(temp, reasonOf(errno));
        break;
    }
    QByteArray buffer(inKernel ? 0 : 1 << 20, Qt::Uninitialized);
    while (!inKernel && failure.isEmpty()) {
        const ssize_t n = ::read(in, buffer.data(), size_t(buffer.size()));
        if (n < 0) {
            if (errno == EINTR) continue;
            failure = QStringLiteral("读取 %1 时出错：%2").arg(source, readReasonOf(errno));
            break;
        }
        if (n == 0) break;
        if (!writeAll(out, buffer.constData(), n)) {
            failure = QStringLiteral("写入 %1 时出错：%2").arg(temp, reasonOf(errno));
            break;
        }
    }
    if (::close(out) != 0 && failure.isEmpty())
        failure = QStringLiteral("写入 %1 时出错：%2").arg(temp, reasonOf(errno));
    ::close(in);
    return failure;
}

} // namespace

QString CopyBytes(const QString& source, const QString& temp, const std::function<void()>& tick) {
    // Writing a few hundred megabytes may wait on the disk for seconds at a time.
    QString failure;
    RunInBackground([&] { failure = copyBytes(source, temp); }, tick);
    return failure;
}

namespace {

// The system's attribute that holds a file's access ACL, copied as it stands.
const char* const kAccessAcl = "system.posix_acl_access";

// One entry of an access ACL as the system's attribute holds it (after a version of 4 bytes, each
// little-endian): the tag, the permissions (read 4, write 2, execute 1) and the login or group.
struct AclEntry {
    enum Tag : quint16 {
        Owner = 0x01,
        Login = 0x02,
        OwningGroup = 0x04,
        Group = 0x08,
        Mask = 0x10,
        Others = 0x20
    };
    quint16 tag;
    quint16 perm;
    quint32 id;
    // The entries the mask bounds.
    bool masked() const { return tag == Login || tag == OwningGroup || tag == Group; }
};
constexpr quint32 kAclVersion = 2;
constexpr quint32 kNoId = 0xffffffffu;
constexpr int kAclEntrySize = 8;

// The entries of an attribute, or none when it is not one the system writes.
std::vector<AclEntry> aclEntries(const QByteArray& acl) {
    const auto at16 = [&](qsizetype i) { return quint16(quint8(acl[i]) | quint8(acl[i + 1]) << 8); };
    const auto at32 = [&](qsizetype i) { return quint32(at16(i)) | quint32(at16(i + 2)) << 16; };
    if (acl.size() < 4 || (acl.size() - 4) % kAclEntrySize != 0 || at32(0) != kAclVersion) return {};
    std::vector<AclEntry> entries;
    for (qsizetype i = 4; i < acl.size(); i += kAclEntrySize)
        entries.push_back({at16(i), at16(i + 2), at32(i + 4)});
    return entries;
}

QByteArray aclAttribute(std::vector<AclEntry> entries) {
    // The system takes them in the order of their tags, and of their ids within one tag.
    std::sort(entries.begin(), entries.end(), [](const AclEntry& a, const AclEntry& b) {
        return a.tag != b.tag ? a.tag < b.tag : a.id < b.id;
    });
    QByteArray acl;
    const auto put = [&acl](quint32 v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            acl.append(char((v >> (8 * i)) & 0xff));
    };
    put(kAclVersion, 4);
    for (const AclEntry& e : entries) {
        put(e.tag, 2);
        put(e.perm, 2);
        put(e.id, 4);
    }
    return acl;
}

// The ACL that gives a file now owned by `owner` and of `group` what `old`, the file it replaced
// (its mode, and its access ACL `oldAcl`, empty when it had none), gave everyone else: a former
// owner that is not an administrator keeps its owner's permissions through an entry of its own,
// and a former group those of the file's group; the new group has what it had (its own entry, else
// what others had). Every entry the mask bounds keeps what it could do and no more: each is cut to
// what the old mask let it do, and the mask becomes what they together may. Empty when `oldAcl` is
// not one the system writes.
QByteArray aclKeepingFormerAccess(const struct stat& old, const QByteArray& oldAcl, uid_t owner,
                                  gid_t group) {
    std::vector<AclEntry> entries =
        oldAcl.isEmpty()
            ? std::vector<AclEntry>{{AclEntry::Owner, quint16((old.st_mode >> 6) & 7), kNoId},
                                    {AclEntry::OwningGroup, quint16((old.st_mode >> 3) & 7), kNoId},
                                    {AclEntry::Others, quint16(old.st_mode & 7), kNoId}}
            : aclEntries(oldAcl);
    if (entries.empty()) return {};
    // Without a mask nothing was bounded.
    quint16 oldMask = 7;
    for (const AclEntry& e : entries)
        if (e.tag == AclEntry::Mask) oldMask = e.perm;
    const auto entry = [&](quint16 tag, quint32 id = kNoId) -> AclEntry* {
        for (AclEntry& e : entries)
            if (e.tag == tag && e.id == id) return &e;
        return nullptr;
    };
    for (AclEntry& e : entries)
        if (e.masked()) e.perm &= oldMask;
    const quint16 ownerPerm = entry(AclEntry::Owner) ? entry(AclEntry::Owner)->perm : 0;
    const quint16 groupPerm = entry(AclEntry::OwningGroup) ? entry(AclEntry::OwningGroup)->perm : 0;
    const quint16 othersPerm = entry(AclEntry::Others) ? entry(AclEntry::Others)->perm : 0;
    const auto drop = [&](quint16 tag, quint32 id) {
        entries.erase(std::remove_if(entries.begin(), entries.end(),
                                     [&](const AclEntry& e) { return e.tag == tag && e.id == id; }),
                      entries.end());
    };
    if (owner != old.st_uid && old.st_uid != 0) {
        drop(AclEntry::Login, old.st_uid);
        entries.push_back({AclEntry::Login, ownerPerm, quint32(old.st_uid)});
    }
    if (group != old.st_gid) {
        const AclEntry* own = entry(AclEntry::Group, group);
        const quint16 newGroupPerm = own ? own->perm : othersPerm;
        drop(AclEntry::Group, group);
        drop(AclEntry::Group, old.st_gid);
        entries.push_back({AclEntry::Group, groupPerm, quint32(old.st_gid)});
        if (AclEntry* owning = entry(AclEntry::OwningGroup)) owning->perm = newGroupPerm;
    }
    drop(AclEntry::Mask, kNoId);
    quint16 mask = 0;
    for (const AclEntry& e : entries)
        if (e.masked()) mask |= e.perm;
    entries.push_back({AclEntry::Mask, mask, kNoId});
    return aclAttribute(entries);
}

// Gives the file at `temp` what decides who may read and write the file standing at `target`: its
// owner and group where this login may give them (the owner only an administrator may give), its
// access ACL where the disk keeps one, and its mode. Whoever could write the old file can write
// the new one, as far as this login may say so: where this login may not give the owner (or the
// group), the new file is this login's (of this login's group), and where the disk keeps ACLs the
// former owner (group) keeps its access through an entry of its own. Elsewhere the former owner
// has only what the group and others may.
void takePermissionsOf(const QString& target, const QString& temp) {
    struct stat old {};
    if (::stat(native(target).constData(), &old) != 0 || !S_ISREG(old.st_mode)) return;
    const QByteArray name = native(temp);
    struct stat now {};
    if (::stat(name.constData(), &now) != 0) return;
    if (now.st_uid != old.st_uid || now.st_gid != old.st_gid) {
        // A login that may not give the owner may still give a group it is a member of.
        if (::chown(name.constData(), old.st_uid, old.st_gid) != 0) {
            const int given = ::chown(name.constData(), uid_t(-1), old.st_gid);
            Q_UNUSED(given);
        }
    }
    // The new file may have been given its folder's default ACL: the old file's own stands instead,
    // or none where it had none.
    const QByteArray from = native(target);
    const ssize_t size = ::getxattr(from.constData(), kAccessAcl, nullptr, 0);
    // The disk keeps ACLs, and the old file has none of its own.
    const bool noAcl = size < 0 && errno == ENODATA;
    QByteArray acl(size > 0 ? size : 0, Qt::Uninitialized);
    const bool hadAcl =
        size > 0 && ::getxattr(from.constData(), kAccessAcl, acl.data(), size_t(acl.size())) == size;
    if (hadAcl)
        ::setxattr(name.constData(), kAccessAcl, acl.constData(), size_t(acl.size()), 0);
    else if (noAcl)
        ::removexattr(name.constData(), kAccessAcl);
    // With an ACL the mode's group bits are its mask: the old mode gives the old mask.
    ::chmod(name.constData(), old.st_mode & 0777);
    // A former owner or group this login could not give keeps its access through an entry of its
    // own, where the disk keeps ACLs. An administrator is refused nothing: a file of his needs no
    // entry for him.
    if (!hadAcl && !noAcl) return;
    if (::stat(name.constData(), &now) != 0 ||
        ((now.st_uid == old.st_uid || old.st_uid == 0) && now.st_gid == old.st_gid))
        return;
    const QByteArray keeping =
        aclKeepingFormerAccess(old, hadAcl ? acl : QByteArray(), now.st_uid, now.st_gid);
    if (!keeping.isEmpty())
        ::setxattr(name.constData(), kAccessAcl, keeping.constData(), size_t(keeping.size()), 0);
}

// Renames `from` to `to` only where nothing stands at `to`. Where the file system cannot say so
// in one step, the name is looked at just before: the program's own writers are kept off by the
// database file's lock, which its caller holds.
bool renameWhereNothingStands(const QString& from, const QString& to) {
    const QByteArray f = native(from), t = native(to);
    if (::renameat2(AT_FDCWD, f.constData(), AT_FDCWD, t.constData(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    struct stat st {};
    if (::lstat(t.constData(), &st) == 0) {
        errno = EEXIST;
        return false;
    }
    return ::rename(f.constData(), t.constData()) == 0;
}

} // namespace

QString OtherFileRefusal(const QString& place) {
    const QByteArray name = native(place);
    struct stat st {};
    if (::stat(name.constData(), &st) != 0 || ::faccessat(AT_FDCWD, name.constData(), W_OK, AT_EACCESS) == 0)
        return QString();
    const int refused = errno;
    if (refused == EROFS) return QStringLiteral("这个文件已经存在，它所在的磁盘是只读的，没有替换它");
    if (st.st_uid != ::geteuid())
        return QStringLiteral("这个文件已经存在，它属于%1，本用户没有写入它的权限，没有替换它")
            .arg(LoginCalled(st.st_uid));
    return QStringLiteral("这个文件已经存在，它是只读的，本用户没有写入它的权限，没有替换它");
}

bool PlaceFile(const QString& target, const FillFile& fill, const CheckFile& check, QString* error,
               const std::function<void()>& tick, Replace replace, PlacedFile kind) {
    // The name is read once, the system's way, and the place it leads to is what is written: a link
    // is the file it leads to, replaced beside itself while the link stays, and a link to a file not
    // there yet leads to where it is made. Where nothing may be replaced, a link is something
    // standing at the name, and the rename below leaves it. A name that leads nowhere a file can be
    // is not written.
    const NamePlace where =
        WhereNameLeads(target, replace == Replace::Allowed ? LastName::Followed : LastName::AsItStands);
    if (!where.leads()) {
        if (error) *error = NotFollowedText(target, where) + QStringLiteral("，没有写入");
        return false;
    }
    const QString dst = where.place;
    const QString temp = dst + kCopying;
    const bool database = kind == PlacedFile::Database;
    auto fail = [&](const QString& why) {
        removeWithCompanions(temp, kind);
        if (error) *error = why;
        return false;
    };
    const QString folder = QFileInfo(dst).absolutePath();
    // A copy to this very target that is still running (another program) is not trampled on; the
    // ".copying" files of other names are not this copy's to clear, whoever left them.
    CopyingLock lock(temp, kind);
    if (!lock.held()) {
        if (error)
            *error = !database && lock.heldByAnother()
                         ? QStringLiteral("这个文件正在由另一次保存写入（本程序的另一个窗口或另一个程序），"
                                          "请等那次保存完成以后再试")
                         : QStringLiteral("不能建立 %1").arg(temp) + lock.failure();
        return false;
    }
    if (QString why = fill(temp); !why.isEmpty()) return fail(why);
    // The copy must be on the disk before it replaces anything.
    QString synced;
    RunInBackground([&] { synced = syncFile(temp); }, tick);
    if (!synced.isEmpty()) return fail(synced);
    if (check) {
        if (QString why = check(temp); !why.isEmpty()) return fail(why);
    }
    // Whatever looking at the copy left at its temporary name is empty.
    for (const QString& c : companionsOf(kind))
        QFile::remove(temp + c);
    // A file other than a database file never replaces one this login may not write, though the
    // folder would let it rename over it: looked at just before the rename, as it stands then.
    if (!database) {
        if (const QString refusal = OtherFileRefusal(dst); !refusal.isEmpty()) return fail(refusal);
    }

    // The old target's companions step aside with it and come back if the rename fails.
    QStringList moved;
    auto putBack = [&] {
        for (const QString& m : std::as_const(moved))
            renameFile(m + QStringLiteral(".replaced"), m);
    };
    for (const QString& c : companionsOf(kind)) {
        const QString companion = dst + c;
        if (!QFileInfo::exists(companion)) continue;
        const QString aside = companion + QStringLiteral(".replaced");
        QFile::remove(aside);
        if (!renameFile(companion, aside)) {
            putBack();
            return fail(QStringLiteral("不能移走 %1").arg(companion));
        }
        moved << companion;
    }
    takePermissionsOf(dst, temp);
    const bool renamed =
        replace == Replace::Never ? renameWhereNothingStands(temp, dst) : renameFile(temp, dst);
    if (!renamed) {
        const int e = errno;
        putBack();
        if (e == EEXIST) return fail(QStringLiteral("%1 已经有了，没有替换它").arg(dst));
        return fail(QStringLiteral("不能替换 %1：%2").arg(dst, reasonOf(e)));
    }
    for (const QString& m : std::as_const(moved))
        QFile::remove(m + QStringLiteral(".replaced"));
    RunInBackground([&] { syncFolder(folder); }, tick);
    return true;
}

bool CopyFileWhole(const QString& source, const QString& target, const CheckFile& check, QString* error,
                   const std::function<void()>& tick) {
    return PlaceFile(
        target, [&](const QString& temp) { return CopyBytes(source, temp, tick); }, check, error, tick);
}

} // namespace kav
