#include "NamePlaces.h"

#include "FileCalls.h"
#include "Files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <deque>

#include <sys/stat.h>
#include <unistd.h>

namespace kav {

namespace files {

QByteArray joined(const QByteArray& folder, const QByteArray& name) {
    return folder.endsWith('/') ? folder + name : folder + '/' + name;
}

LinkWalk walkLinks(const QByteArray& path) {
    LinkWalk walk;
    std::deque<QByteArray> pending;
    const auto prepend = [&pending](const QByteArray& p) {
        const QList<QByteArray> names = p.split('/');
        for (auto n = names.crbegin(); n != names.crend(); ++n)
            if (!n->isEmpty()) pending.push_front(*n);
    };
    prepend(path);
    if (!path.startsWith('/')) prepend(QFile::encodeName(QDir::currentPath()));
    QByteArray folder = "/";
    // Each link met, with what was still to follow after it: met twice so, the
    // links lead round.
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
            walk.lastNameMissing = walk.error == ENOENT && pending.empty();
            // What was still to follow, as far as it names places, to say which file
            // was sought.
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
            QByteArray target(qsizetype(st.st_size > 0 ? st.st_size : PATH_MAX) + 1, Qt::Uninitialized);
            const ssize_t n = ::readlink(next.constData(), target.data(), size_t(target.size()));
            if (n < 0) {
                walk.error = errno;
                walk.at = next;
                return walk;
            }
            target.truncate(n);
            if (target.startsWith('/')) folder = "/";
            prepend(target);
            continue;
        }
        if (!pending.empty() && !S_ISDIR(st.st_mode)) {
            // A file where a folder was to be: the place sought inside it is not
            // there.
            walk.error = ENOTDIR;
            walk.at = joined(next, pending.front());
            return walk;
        }
        folder = next;
    }
}

} // namespace files

using namespace files;

bool SameFile(const QString& a, const QString& b) {
    const QFileInfo fa(a), fb(b);
    if (fa.absoluteFilePath() == fb.absoluteFilePath()) return true;
    if (!fa.exists() || !fb.exists()) return false;
    if (fa.canonicalFilePath() == fb.canonicalFilePath()) return true;
    struct stat sa {
    }, sb{};
    if (::stat(native(a).constData(), &sa) != 0 || ::stat(native(b).constData(), &sb) != 0) return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

namespace {

// The path with its folder followed through links, its own name kept: every
// path that reaches a place through a linked folder gives the same text, also
// for a file not there yet.
QString placeOf(const QString& path) {
    const QFileInfo fi(path);
    const QString folder = QFileInfo(fi.absolutePath()).canonicalFilePath();
    return folder.isEmpty() ? fi.absoluteFilePath() : QDir(folder).filePath(fi.fileName());
}

} // namespace

QString RealPathOf(const QString& path) {
    const QString real = QFileInfo(path).canonicalFilePath();
    if (!real.isEmpty()) return real;
    // A link to a file not there yet leads to where that file will be made, when
    // its folder is there.
    if (QFileInfo(path).isSymLink()) {
        const LinkWalk walk = walkLinks(native(QFileInfo(path).absoluteFilePath()));
        if (walk.lastNameMissing) return QFile::decodeName(walk.at);
    }
    return placeOf(path);
}

bool IsDatabaseFileOrCompanion(const QString& path, const QString& database) {
    if (SameFile(path, database)) return true;
    const QFileInfo db(database);
    QStringList names = {placeOf(database)};
    if (db.exists()) names << db.canonicalFilePath();
    QStringList files;
    for (const QString& n : std::as_const(names)) {
        files << n;
        for (const QString& c : DatabaseCompanions())
            files << n + c;
        files << ProgramLockFileOf(n);
    }
    // Where a file is there, a second name of it or a link to it is that file.
    for (const QString& f : std::as_const(files))
        if (SameFile(path, f)) return true;
    // A link to a file that is not there yet but will be one of them once
    // followed, as the system follows it.
    return files.contains(placeOf(path)) || files.contains(RealPathOf(path));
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
    // A link: the system's own answer decides. What it follows to a file is that
    // file, whatever folders its links pass through.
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
        // A folder it may not enter, a mount that does not answer, links longer
        // than the system follows.
        look.kind = Kind::LinkUnfollowed;
        look.error = refused;
    }
    return look;
}

} // namespace kav
