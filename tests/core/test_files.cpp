#include "BackgroundWork.h"
#include "Files.h"
#include "Notifier.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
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
    EXPECT_FALSE(GetDriveKind(dir.path()).isEmpty());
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
    struct Case {
        QString path;
        bool ofTheDatabase;
    };
    const std::vector<Case> cases = {
        {database, true},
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
