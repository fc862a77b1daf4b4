// A program that does one writing action on a database file and is killed, by itself, just before
// the N-th call that changes a folder or brings a file to the disk (rename, link, unlink, fsync),
// as a kill or a power cut at that moment would stop it. The action is the program's own code,
// unchanged: the calls are caught on their way to the C library, and counted only from the
// moment the action starts (the program's own start is not counted).
//
//   kavlor_killed_at N ACTION DATABASE ARGUMENT
//
//   restore   ARGUMENT (an exchange file) restored over DATABASE, the clerk agreeing
//   backup    DATABASE backed up to ARGUMENT
//   migration ARGUMENT (an earlier installation's file) copied to DATABASE, which is not there
//   merge     the unit 测试局 of ARGUMENT (a reported file) merged into DATABASE
//   import    the organ sheet ARGUMENT imported into DATABASE's unit 8 (第八中学)
//
// Exits 0 when the action ran to its end without reaching call N, 2 when it failed; killed
// otherwise, after saying on stderr which call it was to be. The database key is the tests' one.

#include "DatabaseBackup.h"
#include "DatabaseMigration.h"
#include "Db.h"
#include "ReportMerge.h"
#include "StaffSheetImport.h"
#include "TestDb.h"

#include <QCoreApplication>
#include <QDateTime>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

std::atomic<long> g_calls{0};
std::atomic<long> g_killAt{0}; // 0 until the action starts

template <class F> F next(const char* name) {
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

QByteArray fdPath(int fd) {
    char buffer[4096];
    const ssize_t n = ::readlink(QByteArray("/proc/self/fd/" + QByteArray::number(fd)).constData(), buffer,
                                 sizeof buffer - 1);
    return n > 0 ? QByteArray(buffer, int(n)) : QByteArray("?");
}

void call(const char* what, const QByteArray& a, const QByteArray& b = {}) {
    const long at = g_killAt.load();
    if (at <= 0 || ++g_calls != at) return;
    std::fprintf(stderr, "killed before %s %s %s\n", what, a.constData(), b.constData());
    std::fflush(stderr);
    ::kill(::getpid(), SIGKILL);
}

} // namespace

extern "C" {

int rename(const char* from, const char* to) noexcept {
    call("rename", from, to);
    static const auto f = next<int (*)(const char*, const char*)>("rename");
    return f(from, to);
}

int renameat(int fromFd, const char* from, int toFd, const char* to) noexcept {
    call("renameat", from, to);
    static const auto f = next<int (*)(int, const char*, int, const char*)>("renameat");
    return f(fromFd, from, toFd, to);
}

int renameat2(int fromFd, const char* from, int toFd, const char* to, unsigned int flags) noexcept {
    call("renameat2", from, to);
    static const auto f = next<int (*)(int, const char*, int, const char*, unsigned int)>("renameat2");
    return f(fromFd, from, toFd, to, flags);
}

int link(const char* from, const char* to) noexcept {
    call("link", from, to);
    static const auto f = next<int (*)(const char*, const char*)>("link");
    return f(from, to);
}

int linkat(int fromFd, const char* from, int toFd, const char* to, int flags) noexcept {
    call("linkat", from, to);
    static const auto f = next<int (*)(int, const char*, int, const char*, int)>("linkat");
    return f(fromFd, from, toFd, to, flags);
}

int unlink(const char* name) noexcept {
    call("unlink", name);
    static const auto f = next<int (*)(const char*)>("unlink");
    return f(name);
}

int unlinkat(int fd, const char* name, int flags) noexcept {
    call("unlinkat", name);
    static const auto f = next<int (*)(int, const char*, int)>("unlinkat");
    return f(fd, name, flags);
}

int fsync(int fd) {
    call("fsync", fdPath(fd));
    static const auto f = next<int (*)(int)>("fsync");
    return f(fd);
}

int fdatasync(int fd) {
    call("fdatasync", fdPath(fd));
    static const auto f = next<int (*)(int)>("fdatasync");
    return f(fd);
}

} // extern "C"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 5) return 3;
    const long killAt = args.at(1).toLong();
    const QString action = args.at(2), database = args.at(3), argument = args.at(4);
    const QString key = kav::test::kTestKey;
    kav::RecordingNotifier clerk; // answers every question yes
    bool done = false;
    try {
        kav::Db db;
        if (action != QLatin1String("migration")) db.openLocked(database, key, &clerk);
        g_killAt = killAt;
        if (action == QLatin1String("restore")) {
            done = kav::exchange::RestoreDatabase({db, database, key}, argument, QDateTime::currentDateTime(),
                                                  clerk) == kav::exchange::ExchangeOutcome::Done;
        } else if (action == QLatin1String("backup")) {
            done = kav::exchange::BackupDatabase({db, database, key}, argument, clerk) ==
                   kav::exchange::ExchangeOutcome::Done;
        } else if (action == QLatin1String("migration")) {
            done = kav::MigrateDatabaseFile(db, database, argument, key, &clerk).outcome ==
                   kav::MigrationResult::Outcome::Placed;
        } else if (action == QLatin1String("merge")) {
            kav::exchange::ReportMerge merge(db, database, key, clerk);
            done = merge.run(argument, QStringLiteral("测试局"));
        } else if (action == QLatin1String("import")) {
            kav::exchange::StaffSheetImport import(db, clerk);
            done = import
                       .run(argument, kav::exchange::StaffSheetLayout::Organ, QStringLiteral("第八中学"),
                            QStringLiteral("8"))
                       .status == kav::exchange::StaffImportOutcome::Status::Imported;
        }
        db.closeAndRelease();
    } catch (const kav::DbError& e) {
        std::fprintf(stderr, "%s\n", e.text().toUtf8().constData());
        return 2;
    }
    if (!done) std::fprintf(stderr, "%s\n", clerk.texts().join(QLatin1Char('|')).toUtf8().constData());
    return done ? 0 : 2;
}
