#include "NamePlaces.h"

#include "FileCalls.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <deque>
#include <optional>

#include <sys/stat.h>
#include <unistd.h>

namespace kav {

using namespace files;

namespace {

// How the system follows a path, walked name by name so that where it stops, and why, can be
// said. Each link is read and its target taken from the real folder the link lies in, as the
// system takes it ("sub/../a.mdb" beside a linked folder "sub" leads beside the folder "sub" leads
// to, not beside the link). Only ever asked after the system's own answer, to explain it.
struct LinkWalk {
    QByteArray at;          // the real place reached, or where following stopped
    int error = 0;          // 0: reached; else the system's reason it stopped at `at`
    QList<QByteArray> ring; // for links that lead round: the links of the ring, in order
};

// The text of the link at `link`, whose status `st` is: none when it cannot be read (errno says
// why).
std::optional<QByteArray> linkText(const QByteArray& link, const struct stat& st) {
    QByteArray text(qsizetype(st.st_size > 0 ? st.st_size : PATH_MAX) + 1, Qt::Uninitialized);
    const ssize_t n = ::readlink(link.constData(), text.data(), size_t(text.size()));
    if (n < 0) return std::nullopt;
    text.truncate(n);
    return text;
}

QByteArray joined(const QByteArray& folder, const QByteArray& name) {
    return folder.endsWith('/') ? folder + name : folder + '/' + name;
}

LinkWalk walkLinks(const QByteArray& path) {
    LinkWalk walk;
    std::deque<QByteArray> pending;
    const auto prepend = [&pending](const QByteArray& p) {
        // A "/" at the end asks for a folder, as "." after it does: a file there stops the walk.
        if (p.endsWith('/') && p.size() > 1) pending.push_front(".");
        const QList<QByteArray> names = p.split('/');
        for (auto n = names.crbegin(); n != names.crend(); ++n)
            if (!n->isEmpty()) pending.push_front(*n);
    };
    prepend(path);
    if (!path.startsWith('/')) prepend(QFile::encodeName(QDir::currentPath()));
    QByteArray folder = "/";
    // Each link met, with what was still to follow after it: met twice so, the links lead round.
    QList<QByteArray> met, links;
    for (;;) {
        if (pending.empty()) {
            walk.at = folder;
            return walk;
        }
        const QByteArray name = pending.front();
        pending.pop_front();
        if (name == ".") continue;
        if (name == "..") {
            folder = folder.left(std::max<qsizetype>(folder.lastIndexOf('/'), 1));
            continue;
        }
        const QByteArray next = joined(folder, name);
        struct stat st {};
        if (::lstat(next.constData(), &st) != 0) {
            walk.error = errno;
            walk.at = next;
            // What was still to follow, as far as it names places, to say which file was sought.
            if (walk.error == ENOENT)
                for (const QByteArray& n : pending) {
                    if (n == "." || n == "..") break;
                    walk.at = joined(walk.at, n);
                }
            return walk;
        }
        if (S_ISLNK(st.st_mode)) {
            QByteArray key = next + '\0';
            for (const QByteArray& n : pending)
                key += n + '/';
            if (const qsizetype first = met.indexOf(key); first >= 0) {
                walk.error = ELOOP;
                walk.at = next;
                walk.ring = links.mid(first);
                return walk;
            }
            if (links.size() >= 40) {
                // Longer than the system follows, and no ring.
                walk.error = ELOOP;
                walk.at = next;
                return walk;
            }
            met << key;
            links << next;
            const std::optional<QByteArray> target = linkText(next, st);
            if (!target) {
                walk.error = errno;
                walk.at = next;
                return walk;
            }
            if (target->startsWith('/')) folder = "/";
            prepend(*target);
            continue;
        }
        if (!pending.empty() && !S_ISDIR(st.st_mode)) {
            // A file where a folder was to be: the place sought inside it is not there.
            walk.error = ENOTDIR;
            walk.at = pending.front() == "." ? next + '/' : joined(next, pending.front());
            return walk;
        }
        folder = next;
    }
}

// The name made absolute as it stands: nothing in it is taken as text ("a/sub/.." is not "a").
QByteArray absoluteName(const QString& name) {
    const QByteArray n = native(name);
    if (n.startsWith('/')) return n;
    return joined(native(QDir::currentPath()), n);
}

// The system's own answer to where an existing place is, or none (errno says why).
std::optional<QByteArray> realPlace(const QByteArray& name) {
    char* real = ::realpath(name.constData(), nullptr);
    if (!real) return std::nullopt;
    QByteArray place(real);
    ::free(real);
    return place;
}

// Where the system makes or opens a file at the absolute name `name`, `hops` links followed so far.
NamePlace placeAt(const QByteArray& name, LastName last, int hops) {
    NamePlace where;
    if (last == LastName::Followed) {
        if (const std::optional<QByteArray> real = realPlace(name)) {
            where.place = QFile::decodeName(*real);
            return where;
        }
        // Only a file not there yet (the last name missing, or a link to one) is made; any other
        // stop is the system's refusal.
        if (errno != ENOENT) {
            where.error = errno;
            return where;
        }
    }
    const qsizetype slash = name.lastIndexOf('/');
    const QByteArray folderName = slash == 0 ? QByteArray("/") : name.left(slash);
    const QByteArray lastName = name.mid(slash + 1);
    // A name ending in "/" names a folder, and "." and ".." are folders: no file is made there.
    if (lastName.isEmpty() || lastName == "." || lastName == "..") {
        where.error = EISDIR;
        return where;
    }
    const std::optional<QByteArray> folder = realPlace(folderName);
    if (!folder) {
        where.error = errno;
        return where;
    }
    struct stat st {};
    if (::stat(folder->constData(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        where.error = ENOTDIR;
        return where;
    }
    const QByteArray inFolder = joined(*folder, lastName);
    if (last == LastName::Followed && ::lstat(inFolder.constData(), &st) == 0 && S_ISLNK(st.st_mode)) {
        // A link to a file not there yet: the file is made where it leads, its text taken from the
        // real folder the link lies in.
        if (hops >= 40) {
            where.error = ELOOP;
            return where;
        }
        const std::optional<QByteArray> target = linkText(inFolder, st);
        if (!target) {
            where.error = errno;
            return where;
        }
        return placeAt(target->startsWith('/') ? *target : joined(*folder, *target), last, hops + 1);
    }
    where.place = QFile::decodeName(inFolder);
    return where;
}

} // namespace

NamePlace WhereNameLeads(const QString& name, LastName last) {
    if (name.isEmpty()) {
        NamePlace nowhere;
        nowhere.error = ENOENT;
        return nowhere;
    }
    const QByteArray absolute = absoluteName(name);
    NamePlace where = placeAt(absolute, last, 0);
    struct stat st {};
    where.link = ::lstat(absolute.constData(), &st) == 0 && S_ISLNK(st.st_mode);
    // Where following stopped is said only of a link, found by walking it after the system's
    // answer.
    if (!where.leads() && where.link && last == LastName::Followed)
        where.stoppedAt = QFile::decodeName(walkLinks(absolute).at);
    return where;
}

QString NotFollowedReason(int error) {
    switch (error) {
    case ENOTDIR:
        return QStringLiteral("路径中的一个文件被当作了文件夹，也许名称后面多打了“/”");
    case EISDIR:
        return QStringLiteral("名称以“/”结尾，指的是文件夹，不是文件");
    case ELOOP:
        return QStringLiteral("链接太多或链接成环");
    case EACCES:
    case EPERM:
        return QStringLiteral("这个用户没有进入路径中一个文件夹的权限");
    default:
        return reasonOf(error);
    }
}

QString NotFollowedText(const QString& name, const NamePlace& where) {
    if (where.link && !where.stoppedAt.isEmpty())
        return QStringLiteral("%1 是一个链接，它指向的 %2 到不了（%3）")
            .arg(name, where.stoppedAt, NotFollowedReason(where.error));
    return QStringLiteral("%1 不能作为文件名（%2）").arg(name, NotFollowedReason(where.error));
}

const QStringList& DatabaseCompanions() {
    static const QStringList c = {QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")};
    return c;
}

QString ProgramLockFileOf(const QString& database) {
    return RealPathOf(database) + QStringLiteral(".lock");
}

QString RealPathOf(const QString& path) {
    const NamePlace where = WhereNameLeads(path);
    return where.leads() ? where.place : QFile::decodeName(absoluteName(path));
}

std::optional<FileId> FileIdOf(const QString& path) {
    struct stat st {};
    if (path.isEmpty() || ::stat(native(path).constData(), &st) != 0) return std::nullopt;
    return FileId{st.st_dev, st.st_ino};
}

bool SameFile(const QString& a, const QString& b) {
    if (absoluteName(a) == absoluteName(b)) return true;
    const NamePlace pa = WhereNameLeads(a), pb = WhereNameLeads(b);
    if (!pa.leads() || !pb.leads()) return false;
    if (pa.place == pb.place) return true;
    // A second name of the same file (a hard link).
    struct stat sa {
    }, sb{};
    return ::stat(native(pa.place).constData(), &sa) == 0 && ::stat(native(pb.place).constData(), &sb) == 0 &&
           sameStat(sa, sb);
}

bool IsDatabaseFileOrCompanion(const QString& path, const QString& database) {
    const NamePlace where = WhereNameLeads(path);
    // A name that leads nowhere reaches no file of the database.
    if (!where.leads()) return false;
    const QString db = RealPathOf(database);
    QStringList files = {db};
    for (const QString& c : DatabaseCompanions())
        files << db + c;
    files << ProgramLockFileOf(db);
    if (files.contains(where.place)) return true;
    // A second name of one of them that is there.
    for (const QString& f : std::as_const(files))
        if (SameFile(where.place, f)) return true;
    return false;
}

DatabaseFileLook LookAtDatabaseFile(const QString& path) {
    using Kind = DatabaseFileLook::Kind;
    DatabaseFileLook look;
    const QByteArray name = native(QFileInfo(path).absoluteFilePath());
    struct stat st {};
    if (::lstat(name.constData(), &st) != 0) {
        if (errno == ENOENT) return look;
        look.kind = Kind::Unreadable;
        look.error = errno;
        return look;
    }
    if (!S_ISLNK(st.st_mode)) {
        look.kind = S_ISREG(st.st_mode) ? Kind::File : Kind::NotAFile;
        return look;
    }
    // A link: the system's own answer decides. What it follows to a file is that file, whatever
    // folders its links pass through.
    if (::stat(name.constData(), &st) == 0) {
        look.kind = S_ISREG(st.st_mode) ? Kind::File : Kind::NotAFile;
        look.leadsTo = RealPathOf(path);
        return look;
    }
    const int refused = errno;
    // Where it stopped, and through which links, is found by walking them.
    const LinkWalk walk = walkLinks(name);
    look.leadsTo = QFile::decodeName(walk.at);
    if (refused == ENOENT || refused == ENOTDIR) {
        look.kind = Kind::LinkToNothing;
    } else if (refused == ELOOP && !walk.ring.isEmpty()) {
        look.kind = Kind::LinkRing;
        for (const QByteArray& link : walk.ring)
            look.ring << QFile::decodeName(link);
    } else {
        // A folder it may not enter, a mount that does not answer, links longer than the system
        // follows.
        look.kind = Kind::LinkUnfollowed;
        look.error = refused;
    }
    return look;
}

} // namespace kav
