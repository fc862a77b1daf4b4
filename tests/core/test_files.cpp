#include "AccessAcl.h"
#include "AnotherUser.h"
#include "BackgroundWork.h"
#include "Files.h"
#include "LockFile.h"
#include "NamePlaces.h"
#include "Notifier.h"
#include "PlaceFile.h"
#include "SharedTempDir.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <dlfcn.h>
#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

using namespace kav;

namespace {
void writeFile(const QString& path, const QByteArray& data) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Run once, just before the next flock of this process: what another program does between a
// caller's opening of a file and its locking it.
std::function<void(int fd)> beforeNextFlock;
} // namespace

// The system's flock, with room for another program's steps before it (see above).
extern "C" int flock(int fd, int operation) noexcept {
    using Flock = int (*)(int, int);
    static const Flock system = reinterpret_cast<Flock>(::dlsym(RTLD_NEXT, "flock"));
    if (beforeNextFlock) std::exchange(beforeNextFlock, {})(fd);
    return system(fd, operation);
}

TEST(Files, FileExistsOnlyForRealFilesByFullPath) {
    QTemporaryDir dir;
    const QString file = dir.filePath("jbk.mdb");
    writeFile(file, "x");
    EXPECT_TRUE(FileExists(file));
    EXPECT_FALSE(FileExists(""));
    EXPECT_FALSE(FileExists("   "));
    EXPECT_FALSE(FileExists("jbk.mdb"));                        // relative
    EXPECT_FALSE(FileExists(dir.filePath("nofolder/jbk.mdb"))); // folder missing
    EXPECT_FALSE(FileExists(dir.path()));                       // a folder, not a file
}

TEST(Files, DriveInfoNeedsAnAbsolutePath) {
    CurrentDriveInfo().VolumeName = "unchanged";
    EXPECT_FALSE(GetDriveInfo("relative/path"));
    EXPECT_EQ(CurrentDriveInfo().VolumeName, "unchanged");
    QTemporaryDir dir;
    ASSERT_TRUE(GetDriveInfo(dir.path()));
    EXPECT_EQ(CurrentDriveInfo().IsReady, "1");
    EXPECT_EQ(CurrentDriveInfo().SerialNumber.size(), 9);
    EXPECT_EQ(CurrentDriveInfo().SerialNumber[4], '.');
    // The kind the type number gives: a RAM disk (TMPDIR on many machines) has none of its own.
    const QHash<QString, QString> kinds = {{"1", "软盘"}, {"2", "硬盘"}, {"3", "网络"}, {"4", "光驱"}};
    const QString type = CurrentDriveInfo().DriveType;
    ASSERT_FALSE(type.isEmpty());
    EXPECT_EQ(GetDriveKind(dir.path()), kinds.value(type)) << type.toStdString();
    EXPECT_EQ(GetDriveKind("nowhere"), "");
}

TEST(Files, DriveKindsFromTheMount) {
    struct Case {
        const char* fs;
        bool removable;
        int type;
    } cases[] = {{"ext4", false, 2}, {"vfat", true, 1},   {"ext4", true, 1},
                 {"nfs4", false, 3}, {"cifs", false, 3},  {"iso9660", true, 4},
                 {"udf", false, 4},  {"tmpfs", false, 5}, {"", false, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(DriveTypeOf(c.fs, c.removable, false), c.type) << c.fs;
}

TEST(Files, CopyFileOverReplacesAndReportsFailures) {
    QTemporaryDir dir;
    const QString src = dir.filePath("a.mdb");
    const QString dst = dir.filePath("b.mdb");
    writeFile(src, "new");
    writeFile(dst, "old");
    RecordingNotifier n;
    EXPECT_TRUE(CopyFileOver(src, dst, n));
    EXPECT_EQ(readFile(dst), "new");
    EXPECT_TRUE(n.entries.isEmpty());
    // Into a folder ending in a separator, the copy keeps its name.
    QDir(dir.path()).mkdir("sub");
    EXPECT_TRUE(CopyFileOver(src, dir.filePath("sub") + "/", n));
    EXPECT_EQ(readFile(dir.filePath("sub/a.mdb")), "new");
    // Onto a folder that does not exist: the box, and false.
    EXPECT_FALSE(CopyFileOver(src, dir.filePath("nofolder/b.mdb"), n));
    ASSERT_EQ(n.entries.size(), 1);
    EXPECT_EQ(n.entries[0].title, "Errors detected");
    EXPECT_TRUE(n.entries[0].text.contains("Error while copying a file"));
    EXPECT_TRUE(n.entries[0].text.contains("FROM: " + src));
    // A file is never copied onto itself.
    EXPECT_FALSE(CopyFileOver(dst, dst, n));
    EXPECT_EQ(readFile(dst), "new");
    // No temporary file is left behind.
    EXPECT_FALSE(QFile::exists(dst + ".copying"));
}

TEST(PlaceFile, AFailureLeavesTheTargetAndItsCompanionsAsTheyWere) {
    struct Case {
        const char* what;
        FillFile fill;
        CheckFile check;
        bool targetIsFolder = false;
    };
    const FillFile goodFill = [](const QString& temp) {
        QFile f(temp);
        if (!f.open(QIODevice::WriteOnly)) return QStringLiteral("cannot write");
        f.write("new");
        return QString();
    };
    const std::vector<Case> cases = {
        {"the fill fails", [](const QString&) { return QStringLiteral("磁盘已满"); }, {}},
        {"the check refuses the copy", goodFill, [](const QString&) { return QStringLiteral("已损坏"); }},
        // The companions have already stepped aside when the rename itself fails.
        {"the rename fails", goodFill, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString target = dir.filePath("jbk.mdb");
        if (c.targetIsFolder) {
            ASSERT_TRUE(QDir(dir.path()).mkpath("jbk.mdb/inside"));
        } else {
            writeFile(target, "old");
        }
        writeFile(target + "-wal", "the old file's log");
        writeFile(target + "-shm", "the old file's index");
        QString error;
        EXPECT_FALSE(PlaceFile(target, c.fill, c.check, &error));
        EXPECT_FALSE(error.isEmpty());
        if (!c.targetIsFolder) {
            EXPECT_EQ(readFile(target), "old");
        }
        EXPECT_EQ(readFile(target + "-wal"), "the old file's log");
        EXPECT_EQ(readFile(target + "-shm"), "the old file's index");
        const QStringList left = c.targetIsFolder ? QStringList{"jbk.mdb-shm", "jbk.mdb-wal"}
                                                  : QStringList{"jbk.mdb", "jbk.mdb-shm", "jbk.mdb-wal"};
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), left)
            << "nothing of the attempt stays in the folder";
    }
}

TEST(PlaceFile, ReplacesTheTargetAndDropsTheOldCompanions) {
    QTemporaryDir dir;
    const QString source = dir.filePath("source.mdb");
    const QString target = dir.filePath("jbk.mdb");
    writeFile(source, "new");
    writeFile(target, "old");
    writeFile(target + "-wal", "the old file's log");
    QString checked;
    QString error;
    ASSERT_TRUE(CopyFileWhole(
        source, target,
        [&](const QString& temp) {
            checked = readFile(temp);
            return QString();
        },
        &error))
        << error.toStdString();
    EXPECT_EQ(checked, "new") << "the check sees the whole copy before it replaces anything";
    EXPECT_EQ(readFile(target), "new");
    EXPECT_FALSE(QFile::exists(target + "-wal"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"jbk.mdb", "source.mdb"}));
}

TEST(PlaceFile, OnlyTheLeftoverOfAKilledCopyToTheSameTargetIsRemoved) {
    QTemporaryDir dir;
    const QString source = dir.filePath("source.mdb");
    writeFile(source, QByteArray(100000, 'x'));
    const QString killed = dir.filePath("killed.mdb");
    // A program that dies between writing its copy and renaming it.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        QString error;
        CopyFileWhole(
            source, killed, [](const QString&) -> QString { ::_exit(0); }, &error);
        ::_exit(1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_TRUE(QFile::exists(killed + ".copying"));
    writeFile(killed + ".copying-journal", "what looking at the copy left");

    // Another program's copy on the same stick, which it may still be writing or not.
    const QString theirs = dir.filePath("工资表.xls.copying");
    writeFile(theirs, "someone else's");
    // Another copy, still running, holds its temporary file locked.
    const QString running = dir.filePath("running.mdb.copying");
    writeFile(running, "half");
    const int fd = ::open(QFile::encodeName(running).constData(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);

    QString error;
    ASSERT_TRUE(CopyFileWhole(source, dir.filePath("jbk.mdb"), {}, &error)) << error.toStdString();
    EXPECT_TRUE(QFile::exists(killed + ".copying")) << "the leftover of another target";
    EXPECT_EQ(readFile(theirs), "someone else's");
    EXPECT_EQ(readFile(running), "half");

    // The next copy to the killed one's target clears its leftover.
    ASSERT_TRUE(CopyFileWhole(source, killed, {}, &error)) << error.toStdString();
    EXPECT_EQ(readFile(killed), readFile(source));
    EXPECT_FALSE(QFile::exists(killed + ".copying"));
    EXPECT_FALSE(QFile::exists(killed + ".copying-journal"));
    EXPECT_EQ(readFile(theirs), "someone else's");

    // The target of the running copy is refused while it runs, and free again after.
    EXPECT_FALSE(CopyFileWhole(source, dir.filePath("running.mdb"), {}, &error));
    EXPECT_EQ(readFile(running), "half");
    ::close(fd);
    ASSERT_TRUE(CopyFileWhole(source, dir.filePath("running.mdb"), {}, &error)) << error.toStdString();
    EXPECT_FALSE(QFile::exists(running));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList({"jbk.mdb", "killed.mdb", "running.mdb", "source.mdb", "工资表.xls.copying"}));
}

TEST(PlaceFile, ASecondCopyToTheSameTargetNeverEmptiesTheFirstOnesPlacedFile) {
    QTemporaryDir dir;
    const QString target = dir.filePath("jbk.mdb");
    const QString temp = target + ".copying";
    // The first copy has written its file at the temporary name and holds it locked.
    writeFile(temp, "the first copy");
    const int first = ::open(QFile::encodeName(temp).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(first, 0);
    ASSERT_EQ(::flock(first, LOCK_EX | LOCK_NB), 0);
    // Between the second copy's opening of that name and its locking, the first renames its
    // file over the target and lets go of it.
    bool stepped = false;
    beforeNextFlock = [&](int) {
        stepped = ::rename(QFile::encodeName(temp).constData(), QFile::encodeName(target).constData()) == 0;
        ::close(first);
    };
    QString error;
    // The second copy fails at its check: nothing of it may reach the target.
    EXPECT_FALSE(PlaceFile(
        target,
        [](const QString& t) {
            QFile f(t);
            if (!f.open(QIODevice::WriteOnly)) return QStringLiteral("cannot write");
            f.write("the second copy");
            return QString();
        },
        [](const QString&) { return QStringLiteral("已损坏"); }, &error));
    beforeNextFlock = {};
    ASSERT_TRUE(stepped);
    EXPECT_EQ(readFile(target), "the first copy");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"jbk.mdb"});
}

namespace {

// What a login may do with a file: "writes", "reads" or "refused".
QString mayDoWith(const QString& path) {
    if (QFile f(path); f.open(QIODevice::ReadWrite)) return QStringLiteral("writes");
    if (QFile f(path); f.open(QIODevice::ReadOnly)) return QStringLiteral("reads");
    return QStringLiteral("refused");
}

// A login of one group, and what it may do with a file.
struct Access {
    uid_t uid;
    gid_t gid;
    std::string may;
};

} // namespace

// The file put in place is written by whoever could write the file it replaces: on a shared
// folder one login's restore must not leave the file only that login may write. A login that may
// not give the owner (a colleague named in the file's ACL, or a member of its group) makes the file
// its own: the former owner keeps its access through an entry of its own in the file's ACL, and
// nobody else gains any.
TEST(PlaceFile, ThePlacedFileHasThePermissionsOfTheFileItReplaces) {
    // A group the old file may have that this login may give the new one: any for root, else one
    // of this login's other groups.
    gid_t otherGroup = ::getegid();
    if (::geteuid() == 0) {
        otherGroup = 4242;
    } else {
        std::vector<gid_t> groups(size_t(std::max(::getgroups(0, nullptr), 0)));
        groups.resize(size_t(std::max(::getgroups(int(groups.size()), groups.data()), 0)));
        for (const gid_t g : groups)
            if (g != ::getegid()) otherGroup = g;
    }
    // A colleague's login, given the file by an ACL (nobody's, whom a test run as root becomes in
    // SaidByAnotherUser); and a login the file may belong to, for an administrator's restore.
    const uid_t colleague = 65534;
    const bool administrator = ::geteuid() == 0;
    struct Case {
        const char* what;
        mode_t sourceMode;
        std::optional<mode_t> targetMode; // none: no file there
        bool otherGroup = false;
        bool sharedByAcl = false; // the colleague given read and write by the file's ACL
        bool othersFile = false;  // the file belongs to the colleague (laid by an administrator)
        // A default ACL on the folder, which the new file would take: only the old file's stands.
        bool folderDefaultAcl = false;
        // Placed by the colleague over www-data's file of `filesGroup`: a login that may not give
        // the owner, nor a group it is not a member of, whose file it becomes. What logins (of one
        // group each) may do with it after, as before.
        std::vector<Access> byColleague = {};
        gid_t filesGroup = 65534; // the colleague's group
    };
    const uid_t wwwData = 33; // a login every Debian system has
    const Case cases[] = {
        {"a shared file every login writes", 0644, 0666},
        {"a file of its group", 0644, 0660, true},
        {"a file its owner alone reads", 0644, 0600},
        {"a file from a write-protected stick over a shared file", 0444, 0666},
        {"a read-only target", 0644, 0444},
        {"nothing there: the copy's own mode", 0640, std::nullopt},
        {"a file shared with a colleague by its ACL", 0644, 0640, false, true},
        {"a file of the colleague's, its owner alone writing", 0644, 0600, false, false, true},
        {"a file without an ACL in a folder that gives one", 0644, 0640, false, false, false, true},
        {"www-data's file shared with the colleague by its ACL, replaced by the colleague",
         0644,
         0640,
         true,
         true,
         false,
         false,
         {{wwwData, wwwData, "writes"}, {4243, 65534, "reads"}, {4243, 4243, "refused"}}},
        {"www-data's file shared through its group, replaced by the colleague, a member",
         0644,
         0660,
         true,
         false,
         false,
         false,
         {{wwwData, wwwData, "writes"}, {4243, 65534, "writes"}, {4243, 4243, "refused"}}},
        {"www-data's file of a group the colleague is not in, shared with the colleague by its ACL",
         0644,
         0660,
         true,
         true,
         false,
         false,
         {{wwwData, wwwData, "writes"},
          {4243, 4242, "writes"},
          {4243, 65534, "refused"},
          {4243, 4243, "refused"}},
         4242},
    };
    // The rows where another login reaches the file lay it in a folder that login reaches.
    const kav::test::SharedTempDir shared;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const bool byColleague = !c.byColleague.empty();
        if ((c.othersFile || byColleague) && !administrator) continue; // only an administrator lays those
        const bool reachedByAnother = byColleague || c.sharedByAcl || c.othersFile;
        if (reachedByAnother && !shared.isValid()) {
            std::cout << "  (" << c.what << ": " << shared.whyNot() << ")\n";
            continue;
        }
        const std::unique_ptr<QTemporaryDir> made =
            reachedByAnother ? std::make_unique<QTemporaryDir>(shared.folderTemplate())
                             : std::make_unique<QTemporaryDir>();
        QTemporaryDir& dir = *made;
        const QString source = dir.filePath("source.mdb");
        const QString target = dir.filePath("jbk.mdb");
        writeFile(source, "new");
        ASSERT_EQ(::chmod(QFile::encodeName(source).constData(), c.sourceMode), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
        struct stat before {};
        if (c.targetMode) {
            writeFile(target, "old");
            ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), *c.targetMode), 0);
            if (c.otherGroup)
                ASSERT_EQ(::chown(QFile::encodeName(target).constData(), uid_t(-1),
                                  byColleague ? c.filesGroup : otherGroup),
                          0);
            if (byColleague) {
                ASSERT_EQ(::chown(QFile::encodeName(target).constData(), wwwData, uid_t(-1)), 0);
                // The former owner keeps its access through an ACL entry of its own.
                writeFile(dir.filePath("probe"), "");
                const int kept = kav::test::GiveLoginReadWrite(dir.filePath("probe"), colleague);
                if (kept == ENOTSUP) {
                    std::cout << "  (" << c.what << ": this disk keeps no ACL)\n";
                    continue;
                }
            }
            if (c.othersFile)
                ASSERT_EQ(::chown(QFile::encodeName(target).constData(), colleague, uid_t(-1)), 0);
            if (c.sharedByAcl || c.folderDefaultAcl) {
                const int given =
                    kav::test::GiveLoginReadWrite(c.sharedByAcl ? target : dir.path(), colleague);
                if (given == ENOTSUP) {
                    std::cout << "  (" << c.what << ": this disk keeps no ACL)\n";
                    continue;
                }
                ASSERT_EQ(given, 0) << std::strerror(given);
            }
            if (c.folderDefaultAcl) {
                // The folder's ACL made its default: what a new file in it is given.
                const QByteArray acl = kav::test::AccessAclOf(dir.path());
                const QByteArray name = QFile::encodeName(dir.path());
                ASSERT_EQ(::setxattr(name.constData(), "system.posix_acl_default", acl.constData(),
                                     size_t(acl.size()), 0),
                          0);
            }
            ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &before), 0);
        }
        const QByteArray aclBefore = kav::test::AccessAclOf(target);
        if (byColleague) {
            ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0777), 0);
            const QString placed = kav::test::SaidByLogin(colleague, 65534, [&] {
                QString error;
                return CopyFileWhole(source, target, {}, &error) ? QStringLiteral("placed") : error;
            });
            ASSERT_EQ(placed, "placed");
            EXPECT_EQ(readFile(target), "new");
            struct stat after {};
            ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &after), 0);
            EXPECT_EQ(after.st_uid, colleague);
            EXPECT_EQ(after.st_mode & 0707, before.st_mode & 0707);
            for (const Access& a : c.byColleague) {
                SCOPED_TRACE(testing::Message() << "login " << a.uid << " of group " << a.gid);
                EXPECT_EQ(
                    kav::test::SaidByLogin(a.uid, a.gid, [&] { return mayDoWith(target); }).toStdString(),
                    a.may);
            }
            continue;
        }
        QString error;
        ASSERT_TRUE(CopyFileWhole(source, target, {}, &error)) << error.toStdString();
        EXPECT_EQ(readFile(target), "new");
        struct stat after {};
        ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &after), 0);
        if (c.targetMode) {
            EXPECT_EQ(after.st_mode & 07777, before.st_mode & 07777);
            EXPECT_EQ(after.st_gid, before.st_gid);
            EXPECT_EQ(after.st_uid, before.st_uid);
            EXPECT_EQ(kav::test::AccessAclOf(target), aclBefore);
            // The colleague writes the new file exactly where he could write the old one.
            if (c.sharedByAcl || c.othersFile) {
                ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
                const QString said = kav::test::SaidByAnotherUser([&] {
                    QFile f(target);
                    return QString(f.open(QIODevice::ReadWrite) ? "writes" : "refused");
                });
                EXPECT_EQ(said, "writes");
            }
        } else {
            // A copy is always a file its maker may write.
            EXPECT_EQ(after.st_mode & 07777, c.sourceMode | S_IWUSR);
        }
    }
}

// A file other than a database file (a PDF) is put in place as a file of its own: what stands
// beside it named like a database's logs is left as it is, and a file at the name this login may not
// write is never replaced, though the folder would let the rename go through: not when it stood
// there from the start, nor when it was made read-only while the new file was filled.
TEST(PlaceFile, AFileOtherThanADatabaseFileNeverReplacesOneThisLoginMayNotWrite) {
    enum class Stands { LogsBeside, ReadOnly, MadeReadOnlyWhileFilled };
    struct Case {
        const char* what;
        Stands stands;
        bool placed;
    };
    const Case cases[] = {
        {"files named like a database's logs beside it", Stands::LogsBeside, true},
        {"a read-only file", Stands::ReadOnly, false},
        {"a file made read-only while the new one is filled", Stands::MadeReadOnlyWhileFilled, false},
    };
    // An administrator writes any file: the placing is then another login's, in a folder both reach.
    const kav::test::SharedTempDir shared;
    const bool administrator = ::geteuid() == 0;
    if (administrator && !shared.isValid()) GTEST_SKIP() << shared.whyNot();
    const QStringList suffixes = {"-wal", "-shm", "-journal"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir(administrator ? shared.folderTemplate() : QDir::temp().filePath("XXXXXX"));
        ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0777), 0);
        const QString target = dir.filePath("报表.pdf");
        const QByteArray name = QFile::encodeName(target);
        for (const QString& file : QStringList{""} + suffixes) {
            if (!file.isEmpty() && c.stands != Stands::LogsBeside) break;
            QFile f(target + file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("before" + file.toUtf8());
        }
        // The file is the placing login's own.
        if (administrator) ASSERT_EQ(::chown(name.constData(), 65534, 65534), 0);
        if (c.stands == Stands::ReadOnly) ASSERT_EQ(::chmod(name.constData(), 0444), 0);
        const QString said = kav::test::SaidInAChild(kav::test::Login::Another, [&] {
            QString error;
            const bool placed = PlaceFile(
                target,
                [&](const QString& temp) {
                    if (c.stands == Stands::MadeReadOnlyWhileFilled) ::chmod(name.constData(), 0444);
                    QFile f(temp);
                    return f.open(QIODevice::WriteOnly) && f.write("after") == 5 ? QString()
                                                                                 : f.errorString();
                },
                {}, &error, {}, Replace::Allowed, PlacedFile::Other);
            return placed ? QStringLiteral("placed") : error;
        });
        if (c.placed) {
            EXPECT_EQ(said.toStdString(), "placed");
            EXPECT_EQ(readFile(target), "after");
        } else {
            EXPECT_TRUE(said.contains("它是只读的，本用户没有写入它的权限")) << said.toStdString();
            EXPECT_EQ(readFile(target), "before");
        }
        for (const QString& suffix : suffixes) {
            if (c.stands != Stands::LogsBeside) break;
            EXPECT_EQ(readFile(target + suffix), "before" + suffix.toUtf8()) << suffix.toStdString();
        }
        QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
        left.sort();
        QStringList expected = {"报表.pdf"};
        for (const QString& suffix : suffixes)
            if (c.stands == Stands::LogsBeside) expected << "报表.pdf" + suffix;
        expected.sort();
        EXPECT_EQ(left, expected) << "something was left beside the file";
    }
}

// A target that is a link is the file it leads to: that file is replaced, beside itself (its log
// files step aside there), and the link stays as it was made, leading where it led. A link to a
// file not there yet leads to where the file is made; one into a folder that is not there is not
// replaced by a file.
TEST(PlaceFile, ATargetThatIsALinkIsTheFileItLeadsTo) {
    struct Case {
        const char* what;
        QString linkText; // the link at program/jbk.mdb, relative to the root or as it stands
        QString leadsTo;  // the file replaced or made, under the root; empty: none
        bool placed = true;
    };
    const Case cases[] = {
        {"a link to a shared file", "@shared/a.mdb", "shared/a.mdb"},
        {"a relative link", "../shared/a.mdb", "shared/a.mdb"},
        {"a link to a link", "@shared/current.mdb", "shared/a.mdb"},
        {"a link through a linked folder and up", "sub/../a.mdb", "shared/a.mdb"},
        {"a link to a file not there yet", "@shared/new.mdb", "shared/new.mdb"},
        {"a link into a folder not there", "@unplugged/a.mdb", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString root = QFileInfo(dir.path()).canonicalFilePath();
        ASSERT_TRUE(QDir(root).mkpath("program") && QDir(root).mkpath("shared/folder"));
        const auto symlink = [&](const QString& text, const QString& at) {
            const QString to = text.startsWith('@') ? root + "/" + text.mid(1) : text;
            ASSERT_EQ(
                ::symlink(QFile::encodeName(to).constData(), QFile::encodeName(root + "/" + at).constData()),
                0);
        };
        writeFile(root + "/shared/a.mdb", "the shared file");
        writeFile(root + "/shared/a.mdb-wal", "its log");
        symlink("@shared/a.mdb", "shared/current.mdb");
        symlink("@shared/folder", "program/sub");
        const QString link = root + "/program/jbk.mdb";
        symlink(c.linkText, "program/jbk.mdb");
        const QString text = QFileInfo(link).symLinkTarget();
        const QStringList programBefore =
            QDir(root + "/program")
                .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden);
        QString error;
        const bool placed = PlaceFile(
            link,
            [](const QString& temp) {
                writeFile(temp, "the backup");
                return QString();
            },
            {}, &error);
        EXPECT_EQ(placed, c.placed) << error.toStdString();
        EXPECT_TRUE(QFileInfo(link).isSymLink()) << "the link was replaced by a file";
        EXPECT_EQ(QFileInfo(link).symLinkTarget(), text);
        EXPECT_EQ(QDir(root + "/program")
                      .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden),
                  programBefore)
            << "something was left beside the link";
        if (!c.placed) {
            EXPECT_TRUE(error.contains(root + "/unplugged/a.mdb") && error.contains("文件或文件夹不存在"))
                << error.toStdString();
            EXPECT_FALSE(QFileInfo::exists(root + "/unplugged"));
            EXPECT_EQ(readFile(root + "/shared/a.mdb"), "the shared file");
            continue;
        }
        EXPECT_EQ(readFile(link), "the backup");
        EXPECT_EQ(readFile(root + "/" + c.leadsTo), "the backup");
        // The replaced file's log went with it; another file's stays.
        EXPECT_EQ(QFileInfo::exists(root + "/shared/a.mdb-wal"), c.leadsTo != "shared/a.mdb");
        EXPECT_FALSE(QFileInfo::exists(root + "/" + c.leadsTo + ".copying"));
    }
}

// A file put where nothing may be replaced: whatever appears at the name while the copy is made
// (another program's file, a link mended meanwhile, working or not) stays, and nothing of the copy
// is left.
TEST(PlaceFile, WhereNothingMayBeReplacedWhatAppearedAtTheNameStays) {
    struct Case {
        const char* what;
        // Puts something at `target`, with a folder elsewhere at hand; empty: nothing appears.
        std::function<void(const QString& target, const QString& elsewhere)> appears;
    };
    const auto symlink = [](const QString& to, const QString& at) {
        ASSERT_EQ(::symlink(QFile::encodeName(to).constData(), QFile::encodeName(at).constData()), 0);
    };
    const Case cases[] = {
        {"nothing appears", {}},
        {"another program's file",
         [](const QString& target, const QString&) { writeFile(target, "theirs"); }},
        {"a link to a shared file",
         [&](const QString& target, const QString& elsewhere) {
             writeFile(elsewhere + "/a.mdb", "theirs");
             symlink(elsewhere + "/a.mdb", target);
         }},
        {"a link to a file not there",
         [&](const QString& target, const QString& elsewhere) { symlink(elsewhere + "/none.mdb", target); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir, elsewhere;
        const QString target = dir.filePath("jbk.mdb");
        QString error;
        const bool placed = PlaceFile(
            target,
            [&](const QString& temp) {
                writeFile(temp, "ours");
                if (c.appears) c.appears(target, elsewhere.path());
                return QString();
            },
            {}, &error, {}, Replace::Never);
        if (!c.appears) {
            EXPECT_TRUE(placed) << error.toStdString();
            EXPECT_EQ(readFile(target), "ours");
            continue;
        }
        EXPECT_FALSE(placed);
        EXPECT_TRUE(error.contains("已经有了")) << error.toStdString();
        // What appeared is as it was made: the file reads its own bytes, the shared file too, and
        // nothing was made through a link to nothing.
        if (QFileInfo::exists(target)) EXPECT_EQ(readFile(target), "theirs");
        const bool linkToAFile = QFileInfo(target).isSymLink() && QFileInfo::exists(target);
        EXPECT_EQ(QDir(elsewhere.path()).entryList(QDir::Files),
                  linkToAFile ? QStringList{"a.mdb"} : QStringList{});
        EXPECT_EQ(
            QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
            QStringList{"jbk.mdb"})
            << "nothing of the copy is left";
    }
}

// What stands at a database file's name, as the start decides whether the file is missing: only
// nothing there is, and a link is followed to where it stops and why.
TEST(Files, WhatStandsAtADatabaseFilesNameIsLookedAtLinkByLink) {
    using Kind = DatabaseFileLook::Kind;
    QTemporaryDir dir;
    const auto at = [&](const QString& name) { return QFileInfo(dir.filePath(name)).absoluteFilePath(); };
    const auto symlink = [](const QString& to, const QString& name) {
        return ::symlink(QFile::encodeName(to).constData(), QFile::encodeName(name).constData()) == 0;
    };
    writeFile(at("a.mdb"), "a database");
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder"));
    // Each link by its name, and where it leads.
    const std::pair<const char*, const char*> links[] = {
        {"to-file", "a.mdb"},
        {"to-link-to-file", "to-file"},
        {"to-nothing", "none.mdb"},
        {"to-no-folder", "no-folder/a.mdb"},
        {"through-a-file", "a.mdb/x.mdb"},
        {"to-folder", "folder"},
        {"甲", "乙"},
        {"乙", "甲"},
        {"into-ring", "甲"},
        {"self", "self"},
        // Folders whose links lead round to each other, on the way to a file.
        {"d1", "d2"},
        {"d2", "d1"},
        {"through-ring", "d1/a.mdb"},
    };
    for (const auto& [name, to] : links)
        ASSERT_TRUE(symlink(at(to), at(name))) << name;
    struct Case {
        QString name;
        Kind kind;
        QString leadsTo;
        QStringList ring = {};
    };
    const std::vector<Case> cases = {
        {"nothing.mdb", Kind::Nothing, ""},
        {"a.mdb", Kind::File, ""},
        {"folder", Kind::NotAFile, ""},
        {"to-file", Kind::File, at("a.mdb")},
        {"to-link-to-file", Kind::File, at("a.mdb")},
        {"to-nothing", Kind::LinkToNothing, at("none.mdb")},
        {"to-no-folder", Kind::LinkToNothing, at("no-folder/a.mdb")},
        {"through-a-file", Kind::LinkToNothing, at("a.mdb/x.mdb")},
        {"to-folder", Kind::NotAFile, at("folder")},
        {"into-ring", Kind::LinkRing, at("甲"), {at("甲"), at("乙")}},
        {"self", Kind::LinkRing, at("self"), {at("self")}},
        // Folders in a ring on the way: the ring is named by its folders.
        {"through-ring", Kind::LinkRing, at("d1"), {at("d1"), at("d2")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const DatabaseFileLook look = LookAtDatabaseFile(at(c.name));
        EXPECT_EQ(int(look.kind), int(c.kind));
        EXPECT_EQ(look.leadsTo, c.leadsTo);
        EXPECT_EQ(look.ring, c.ring);
    }

    // A link into a folder this login may not enter is no missing file: the system's reason is
    // kept. Looked at by a login that modes bind (root gives up root in the child), in a folder
    // that login reaches.
    const kav::test::SharedTempDir shared;
    if (!shared.isValid()) {
        std::cout << "  (a link into a closed folder, looked at by another login: " << shared.whyNot()
                  << ")\n";
        return;
    }
    QTemporaryDir reached(shared.folderTemplate());
    const auto within = [&](const QString& name) {
        return QFileInfo(reached.filePath(name)).absoluteFilePath();
    };
    ASSERT_TRUE(QDir(reached.path()).mkdir("closed"));
    writeFile(within("closed/a.mdb"), "a database");
    ASSERT_TRUE(symlink(within("closed/a.mdb"), within("into-closed")));
    ASSERT_EQ(::chmod(QFile::encodeName(reached.path()).constData(), 0755), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(within("closed")).constData(), 0), 0);
    const QString said = kav::test::SaidByAnotherUser([&] {
        const DatabaseFileLook look = LookAtDatabaseFile(within("into-closed"));
        return QStringLiteral("%1 %2 %3").arg(int(look.kind)).arg(look.error).arg(look.leadsTo);
    });
    ::chmod(QFile::encodeName(within("closed")).constData(), 0755);
    EXPECT_EQ(
        said,
        QStringLiteral("%1 %2 %3").arg(int(Kind::LinkUnfollowed)).arg(EACCES).arg(within("closed/a.mdb")));
}

// A link the system follows to a file is that file, whatever folders its hops pass through: a
// relative hop is taken from the real folder its link lies in ("sub/../a.mdb" beside a linked
// folder "sub" leads beside the folder "sub" leads to), as the system takes it. Where following
// stops, the place named is where the system stopped, never a file standing where the link's text
// would lead if ".." were taken as text.
TEST(Files, ALinkIsFollowedAsTheSystemFollowsIt) {
    using Kind = DatabaseFileLook::Kind;
    QTemporaryDir dir;
    const QString root = QFileInfo(dir.path()).canonicalFilePath();
    const auto at = [&](const QString& name) { return root + "/" + name; };
    for (const char* folder : {"program", "elsewhere/folder", "mnt/share", "mnt/2026", "home", "home/2025"})
        ASSERT_TRUE(QDir(root).mkpath(folder)) << folder;
    writeFile(at("elsewhere/a.mdb"), "beside the folder the link leads to");
    writeFile(at("mnt/2026/jbk.mdb"), "this year's file");
    // Files where the links' texts would lead if ".." were taken as text: never named.
    writeFile(at("program/a.mdb"), "beside the link");
    writeFile(at("program/b.mdb"), "beside the link");
    writeFile(at("home/2025/jbk.mdb"), "beside the linked folder");
    // Each link by its name, and its text as a clerk (or a share) made it.
    const std::pair<QString, QString> links[] = {
        {"program/sub", at("elsewhere/folder")},
        {"home/share", at("mnt/share")},
        // The share's "this year" link, relative to the share itself.
        {"mnt/share/jbk.mdb", "../2026/jbk.mdb"},
        {"mnt/share/old.mdb", "../2025/jbk.mdb"},
        {"program/up", "sub/../a.mdb"},
        {"program/up-missing", "sub/../b.mdb"},
        {"program/this-year", at("home/share/jbk.mdb")},
        {"program/last-year", at("home/share/old.mdb")},
        {"program/relative-this-year", "../home/share/jbk.mdb"},
        {"program/up-to-folder", "sub/../folder"},
        {"program/through-file", "sub/../a.mdb/x.mdb"},
    };
    for (const auto& [name, to] : links)
        ASSERT_EQ(::symlink(QFile::encodeName(to).constData(), QFile::encodeName(at(name)).constData()), 0)
            << name.toStdString();
    struct Case {
        const char* name;
        Kind kind;
        QString leadsTo;
    };
    const Case cases[] = {
        {"program/up", Kind::File, at("elsewhere/a.mdb")},
        {"program/this-year", Kind::File, at("mnt/2026/jbk.mdb")},
        {"program/relative-this-year", Kind::File, at("mnt/2026/jbk.mdb")},
        {"program/up-to-folder", Kind::NotAFile, at("elsewhere/folder")},
        {"program/up-missing", Kind::LinkToNothing, at("elsewhere/b.mdb")},
        {"program/last-year", Kind::LinkToNothing, at("mnt/2025/jbk.mdb")},
        {"program/through-file", Kind::LinkToNothing, at("elsewhere/a.mdb/x.mdb")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DatabaseFileLook look = LookAtDatabaseFile(at(c.name));
        EXPECT_EQ(int(look.kind), int(c.kind));
        EXPECT_EQ(look.leadsTo, c.leadsTo);
        // The file the program then works on, and its lock beside it, are where the system leads.
        if (c.kind == Kind::File) {
            EXPECT_EQ(RealPathOf(at(c.name)), c.leadsTo);
            EXPECT_EQ(ProgramLockFileOf(at(c.name)), c.leadsTo + ".lock");
        }
    }
}

// What the work of a child process throws ends that child with a failure: it never unwinds into
// the test program's own frames, where the child would go on to run the rest of the tests as well.
TEST(AnotherUser, WhatTheWorkThrowsEndsTheChildWithAFailure) {
    for (const kav::test::Login login : {kav::test::Login::This, kav::test::Login::Another}) {
        SCOPED_TRACE(login == kav::test::Login::This ? "this login" : "another login");
        const pid_t parent = ::getpid();
        QString said;
        try {
            said = kav::test::SaidInAChild(login,
                                           []() -> QString { throw std::runtime_error("the work failed"); });
        } catch (...) {
            // Only a child the exception left the work of comes here: it ends at once, having said nothing.
            if (::getpid() != parent) ::_exit(0);
            throw;
        }
        EXPECT_EQ(said, "the other process failed");
    }
}

// Another login is nobody of nobody's group alone, whatever groups root holds (root's own, under
// sudo): none of them lets that login into what nobody may not enter. Root's groups are given in a
// child of this login's, so the test program's stay as they are.
TEST(AnotherUser, HoldsNoGroupOfThisLogins) {
    if (::geteuid() != 0) GTEST_SKIP() << "only an administrator acts as another login";
    const QString said = kav::test::SaidInAChild(kav::test::Login::This, [] {
        const gid_t roots[] = {0, 4};
        if (::setgroups(2, roots) != 0) return QStringLiteral("no groups given");
        return kav::test::SaidByAnotherUser([] {
            gid_t held[64];
            const int n = ::getgroups(64, held);
            QStringList ids{QString::number(::getuid()), QString::number(::getgid())};
            for (int i = 0; i < n; ++i)
                ids << QString::number(held[i]);
            return ids.join(' ');
        });
    });
    EXPECT_EQ(said.toStdString(), "65534 65534 65534");
}

// The shared folder lies where every login the tests act as makes files, whatever TMPDIR is: a
// folder no other login may enter, one that is not there, one the test refuses (a RAM disk where a
// backup goes). Where every place is refused, none is made and the reason names each place. Each
// case is looked at in a child of this login with its own TMPDIR, so the test program's stays.
TEST(SharedTempDir, LiesWhereEveryLoginTheTestsActAsMakesFiles) {
    using kav::test::SharedTempDir;
    QTemporaryDir closed; // this login's own, of mode 0700
    ASSERT_TRUE(closed.isValid());
    const bool administrator = ::geteuid() == 0;
    struct Case {
        const char* what;
        QString tmpdir;
        SharedTempDir::Refusal refusal;
        bool made;
        bool inTmpdir; // lies in TMPDIR; else elsewhere
    };
    const QString gone = closed.filePath("gone");
    const Case cases[] = {
        {"TMPDIR a folder no other login may enter", closed.path(), {}, true, !administrator},
        {"TMPDIR not there", gone, {}, true, false},
        {"TMPDIR refused", closed.path(),
         [&](const QString& folder) {
             return folder == closed.path() ? QStringLiteral("a RAM disk") : QString();
         },
         true, false},
        {"every place refused", closed.path(), [](const QString&) { return QStringLiteral("a RAM disk"); },
         false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString said = kav::test::SaidInAChild(kav::test::Login::This, [&] {
            ::setenv("TMPDIR", QFile::encodeName(c.tmpdir).constData(), 1);
            const SharedTempDir shared(c.refusal);
            QStringList out;
            if (!shared.isValid()) {
                out << QString::fromStdString(shared.whyNot());
                try {
                    out << shared.folderTemplate();
                } catch (const std::runtime_error&) {
                    out << "no folder";
                }
                return out.join('\n');
            }
            out << shared.path();
            // Each login makes a file of its own there: as root the logins it acts as, else itself.
            const auto makes = [&](const QString& name) {
                return [file = shared.filePath(name)] {
                    QFile f(file);
                    return QString(f.open(QIODevice::WriteOnly) ? "made" : "refused");
                };
            };
            if (!administrator) out << kav::test::SaidInAChild(kav::test::Login::This, makes("mine"));
            for (const kav::test::LoginOfGroup& login : kav::test::kLoginsTheTestsActAs)
                if (administrator)
                    out << kav::test::SaidByLogin(login.uid, login.gid,
                                                  makes(QStringLiteral("by-%1").arg(login.uid)));
            return out.join('\n');
        });
        const QStringList lines = said.split('\n');
        if (!c.made) {
            ASSERT_EQ(lines.size(), 2) << said.toStdString();
            for (const QString& place : {c.tmpdir, QStringLiteral("/tmp")})
                EXPECT_TRUE(lines[0].contains(place + ": a RAM disk")) << said.toStdString();
            EXPECT_EQ(lines[1], "no folder");
            continue;
        }
        ASSERT_GE(lines.size(), 2) << said.toStdString();
        EXPECT_EQ(lines[0].startsWith(c.tmpdir + "/"), c.inTmpdir) << said.toStdString();
        EXPECT_EQ(lines.mid(1).join(' ').toStdString(),
                  QStringList(lines.size() - 1, "made").join(' ').toStdString())
            << said.toStdString();
        EXPECT_EQ(lines.size(), administrator ? 1 + int(kav::test::kLoginsTheTestsActAs.size()) : 2);
    }
}

// One answer to where a name leads, the system's own: every link on the way followed as the system
// follows it (a ".." after a linked folder is taken from the folder it leads to), a file not there
// yet where the system would make it, and a name the system follows to no file leading nowhere, with
// the system's reason, read no other way. PlaceFile writes that very place, and nothing anywhere for
// a name that leads nowhere.
TEST(Files, WhereANameLeadsIsTheSystemsAnswerAndWhatIsWritten) {
    struct Case {
        const char* name;  // under the root
        const char* place; // under the root; empty: nowhere
        int error;
    };
    const Case cases[] = {
        {"program/a.mdb", "program/a.mdb", 0},
        {"program/sub/../a.mdb", "elsewhere/a.mdb", 0},
        {"program/sub/../b.mdb", "elsewhere/b.mdb", 0},
        {"program/./up", "elsewhere/a.mdb", 0},
        {"program/new", "share/new.mdb", 0},
        {"program/to-new", "share/new.mdb", 0},
        {"program/slash", "", ENOTDIR},
        {"share/file.mdb/", "", ENOTDIR},
        {"share/file.mdb/x.mdb", "", ENOTDIR},
        {"share/none/", "", EISDIR},
        {"program/unplugged", "", ENOENT},
        {"nofolder/x.mdb", "", ENOENT},
        {"program/ring", "", ELOOP},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString root = QFileInfo(dir.path()).canonicalFilePath();
        const auto at = [&](const QString& name) { return root + "/" + name; };
        for (const char* folder : {"program", "elsewhere/folder", "share"})
            ASSERT_TRUE(QDir(root).mkpath(folder));
        writeFile(at("elsewhere/a.mdb"), "beside the folder the link leads to");
        writeFile(at("program/a.mdb"), "beside the link");
        writeFile(at("share/file.mdb"), "the shared file");
        const std::pair<const char*, QString> links[] = {
            {"program/sub", at("elsewhere/folder")},
            {"program/up", "sub/../a.mdb"},
            {"program/slash", at("share/file.mdb/")},
            {"program/new", at("share/new.mdb")},
            {"program/to-new", "new"},
            {"program/unplugged", at("unplugged/x.mdb")},
            {"program/ring", "ring-back"},
            {"program/ring-back", "ring"},
        };
        for (const auto& [name, to] : links)
            ASSERT_EQ(::symlink(QFile::encodeName(to).constData(), QFile::encodeName(at(name)).constData()),
                      0);
        const auto tree = [&] {
            QStringList all;
            QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                            QDirIterator::Subdirectories);
            while (it.hasNext())
                all << it.next() + "=" + readFile(it.filePath());
            all.sort();
            return all;
        };
        const QStringList before = tree();
        const QString name = at(QString::fromUtf8(c.name));
        const NamePlace where = WhereNameLeads(name);
        EXPECT_EQ(where.error, c.error);
        EXPECT_EQ(where.place, *c.place ? at(QString::fromUtf8(c.place)) : QString());
        QString error;
        const bool placed = PlaceFile(
            name,
            [](const QString& temp) {
                writeFile(temp, "the copy");
                return QString();
            },
            {}, &error);
        EXPECT_EQ(placed, where.leads()) << error.toStdString();
        if (!where.leads()) {
            EXPECT_EQ(tree(), before) << "something was written for a name that leads nowhere";
            EXPECT_TRUE(error.contains(NotFollowedReason(c.error))) << error.toStdString();
            continue;
        }
        // What is checked of the name is that place too.
        EXPECT_EQ(readFile(where.place), "the copy");
        EXPECT_EQ(RealPathOf(name), where.place);
        EXPECT_TRUE(SameFile(name, where.place));
        EXPECT_TRUE(IsDatabaseFileOrCompanion(name, where.place));
        EXPECT_TRUE(IsDatabaseFileOrCompanion(where.place + "-wal", name));
        if (where.place != at("program/a.mdb")) EXPECT_EQ(readFile(at("program/a.mdb")), "beside the link");
        EXPECT_EQ(readFile(at("share/file.mdb")), "the shared file");
    }
}

// A lock file that cannot be made because its folder may not be written is said to be so, never
// to be a file that is not there.
TEST(LockFile, InAFolderThisLoginMayNotWriteTheFolderIsTheCause) {
    // A folder the other login reaches, so that only its mode refuses.
    const kav::test::SharedTempDir shared;
    if (!shared.isValid()) GTEST_SKIP() << shared.whyNot();
    QTemporaryDir dir(shared.folderTemplate());
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0555), 0);
    const QString said = kav::test::SaidByAnotherUser([&] {
        LockFile lock(dir.filePath("jbk.mdb.lock"));
        return QStringLiteral("%1 %2").arg(int(lock.take())).arg(lock.error());
    });
    ::chmod(QFile::encodeName(dir.path()).constData(), 0755);
    EXPECT_EQ(said, QStringLiteral("%1 %2").arg(int(LockFile::Outcome::Failed)).arg(EACCES));
}

TEST(Files, TheDatabasesFilesAreKnownByEveryPathThatReachesThem) {
    QTemporaryDir dir;
    QDir(dir.path()).mkdir("program");
    const QString folder = dir.filePath("program");
    const QString database = folder + "/jbk.mdb";
    writeFile(database, "the database");
    writeFile(database + ".lock", "4242\nkavlor\n");
    writeFile(database + "-wal", "the log");
    // The program folder reached through a link, as a clerk's shortcut or a share gives it.
    const QString linked = dir.filePath("linked");
    ASSERT_EQ(::symlink(QFile::encodeName(folder).constData(), QFile::encodeName(linked).constData()), 0);
    const QString hardLink = dir.filePath("second-name");
    ASSERT_EQ(
        ::link(QFile::encodeName(database + ".lock").constData(), QFile::encodeName(hardLink).constData()),
        0);
    const QString linkToLock = dir.filePath("link-to-lock");
    ASSERT_EQ(::symlink(QFile::encodeName(database + ".lock").constData(),
                        QFile::encodeName(linkToLock).constData()),
              0);
    // Links to a log not there yet, through a linked folder and up: the system takes ".." from the
    // folder the linked folder leads to, not from the link's text.
    ASSERT_TRUE(QDir(folder).mkpath("inner") && QDir(dir.path()).mkpath("x/y"));
    const auto symlink = [](const QString& to, const QString& at) {
        return ::symlink(QFile::encodeName(to).constData(), QFile::encodeName(at).constData()) == 0;
    };
    ASSERT_TRUE(symlink(folder + "/inner", dir.filePath("into-program")) &&
                symlink("into-program/../jbk.mdb-journal", dir.filePath("up-into-the-log")) &&
                symlink(dir.filePath("x/y"), dir.filePath("elsewhere")) &&
                symlink("elsewhere/../program/jbk.mdb-journal", dir.filePath("up-beside-another")));
    struct Case {
        QString path;
        bool ofTheDatabase;
    };
    const std::vector<Case> cases = {
        {database, true},
        {dir.filePath("up-into-the-log"), true},
        {dir.filePath("up-beside-another"), false},
        {linked + "/jbk.mdb", true},
        {database + ".lock", true},
        {linked + "/jbk.mdb.lock", true},
        {linked + "/jbk.mdb-wal", true},
        {linked + "/jbk.mdb-journal", true}, // not there now, SQLite's when it is
        {linked + "/./jbk.mdb-shm", true},
        {hardLink, true},
        {linkToLock, true},
        {linked + "/jbk.mdb.lock.pdf", false},
        {linked + "/jbk.mdb.copying", false},
        {linked + "/other.mdb", false},
        {dir.filePath("jbk.mdb.lock"), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsDatabaseFileOrCompanion(c.path, database), c.ofTheDatabase) << c.path.toStdString();
}

TEST(CopyBytes, CopiesEveryByte) {
    // Sizes around the kernel's stretches, from the same disk and (where there is one) from
    // another file system, where the kernel cannot copy and the bytes pass through the program.
    QTemporaryDir dir;
    QTemporaryDir other(QStringLiteral("/dev/shm/kavlor-copy-XXXXXX"));
    const qint64 stretch = qint64(16) << 20;
    QByteArray data(int(2 * stretch + 5), Qt::Uninitialized);
    QRandomGenerator rng(42);
    rng.fillRange(reinterpret_cast<quint32*>(data.data()), data.size() / 4);
    for (const qint64 size : {qint64(0), qint64(1), stretch - 1, stretch, stretch + 3, qint64(data.size())}) {
        for (const bool elsewhere : {false, true}) {
            if (elsewhere && !other.isValid()) continue;
            SCOPED_TRACE(std::to_string(size) + (elsewhere ? " from another file system" : ""));
            const QString source = (elsewhere ? QDir(other.path()) : QDir(dir.path())).filePath("source");
            const QString temp = dir.filePath("copy");
            const QByteArray bytes = data.left(size);
            writeFile(source, bytes);
            QFile::remove(temp);
            ASSERT_EQ(CopyBytes(source, temp), QString());
            EXPECT_EQ(readFile(temp), bytes);
        }
    }
    EXPECT_NE(CopyBytes(dir.filePath("none"), dir.filePath("copy2")), QString());
}

TEST(Files, FolderHelpers) {
    QTemporaryDir dir;
    EXPECT_TRUE(FolderExists(dir.path()));
    EXPECT_TRUE(FolderExists(dir.path() + "/"));
    EXPECT_TRUE(FolderExists(dir.filePath("data.old"))); // named like a file: its parent is tested
    EXPECT_FALSE(FolderExists(dir.filePath("nothere")));
    EXPECT_EQ(StripBackslash(" /a/b/ "), "/a/b");
    EXPECT_EQ(StripBackslash("/a/b"), "/a/b");
    EXPECT_EQ(AddBackslash(" /a/b "), "/a/b/");
    EXPECT_EQ(AddBackslash("/a/b/"), "/a/b/");
}

TEST(RunInBackground, TicksOnTheCallersThreadUntilTheWorkIsDone) {
    const std::thread::id caller = std::this_thread::get_id();
    // Without a tick the work runs here.
    std::thread::id ranOn;
    RunInBackground([&] { ranOn = std::this_thread::get_id(); }, {});
    EXPECT_EQ(ranOn, caller);

    // With one, the work runs aside and is done only after this thread has ticked: it waits
    // for three ticks (or gives up after a long while, which the count below shows).
    std::atomic<int> ticks{0};
    std::vector<std::thread::id> tickedOn;
    int ticksSeenByWork = 0;
    RunInBackground(
        [&] {
            ranOn = std::this_thread::get_id();
            for (int i = 0; i < 3000 && ticks.load() < 3; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            ticksSeenByWork = ticks.load();
        },
        [&] {
            tickedOn.push_back(std::this_thread::get_id());
            ++ticks;
        });
    EXPECT_NE(ranOn, caller);
    EXPECT_GE(ticksSeenByWork, 3);
    for (const std::thread::id& id : tickedOn)
        EXPECT_EQ(id, caller);
}

TEST(RunInBackground, WhatTheWorkThrowsReachesTheCallerAndATickThatThrowsIsIgnored) {
    for (const bool ticking : {false, true}) {
        SCOPED_TRACE(ticking ? "ticking" : "here");
        const std::function<void()> tick =
            ticking ? std::function<void()>([] { throw std::logic_error("tick"); }) : std::function<void()>();
        EXPECT_THROW(RunInBackground([] { throw std::runtime_error("work"); }, tick), std::runtime_error);
        bool done = false;
        RunInBackground(
            [&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(30));
                done = true;
            },
            tick);
        EXPECT_TRUE(done);
    }
}
