// Backup, restore and the merge of a reported file on generated databases:
//   1. a reported file of 5,000 persons (all in its top unit, with their records and salary
//      histories) merged into the empty top unit of another file, then the same file again,
//      against the bare inserts of the same rows (read beforehand) in one transaction;
//   2. the backup and the restore of a 100,000-person file against a plain copy of the file
//      (read, written and synced to disk, as a backup must be) and against the whole-file check
//      alone, which both run on every file they copy; and for each, the longest stretch in
//      which the window's thread got no turn (no call of the connection's busy handler);
//   3. what a start does with the database before the login window (open and start-up
//      upgrade) on that file, once as the first start after it came from elsewhere (the full
//      upgrade) and once as every later start, against the same on the shipped file.
//
// Usage: bench_backup [persons of the large file, 0 to skip; default 99999]
//        bench_backup FILE [KEY]   the large file is a copy of FILE (a generated province), opened
//                                  with KEY (default: the program's database key)
#include "DatabaseBackup.h"
#include "DatabaseCopies.h"
#include "Db.h"
#include "Generator.h"
#include "ReportMerge.h"
#include "Schema.h"
#include "Settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

using namespace kav;

namespace {

const QString kKey = QStringLiteral("bench");

class SilentNotifier : public Notifier {
  public:
    void message(const QString&, const QString& text, MsgIcon) override { last = text; }
    bool ask(const QString&, const QString&, MsgButtons, MsgIcon) override { return true; }
    QString last;
};

double msSince(const QElapsedTimer& t) {
    return double(t.nsecsElapsed()) / 1e6;
}

QString topUnit(Db& db, QString* code) {
    const Row r =
        db.query(QStringLiteral("select 编号, 单位名称 from dwmc where 层次='一' order by rowid")).first();
    *code = r.text(QStringLiteral("编号"));
    return r.text(QStringLiteral("单位名称"));
}

struct TableRows {
    QString table;
    QStringList columns;
    std::vector<QVariantList> rows;
};

// Every row of the person tables, to be inserted bare.
std::vector<TableRows> readAll(Db& db) {
    std::vector<TableRows> out;
    for (const char* table : {"dab", "xlb", "khb", "jlb", "gzbd"}) {
        TableRows t{QString::fromUtf8(table), {}, {}};
        const RecordSet rs = db.query(QStringLiteral("select * from %1").arg(t.table));
        t.columns = rs.columns();
        for (const Row& r : rs) {
            QVariantList values;
            for (int i = 0; i < r.size(); ++i)
                values << r.at(i);
            t.rows.push_back(values);
        }
        out.push_back(std::move(t));
    }
    return out;
}

void mergeBench(const QString& folder) {
    const QString reported = QDir(folder).filePath(QStringLiteral("report-jbk.mdb"));
    bench::ProvinceShape shape;
    shape.persons = 5000;
    shape.firstUnitPersons = 5000;
    bench::GenerateProvince(reported, kKey, shape);
    QString reportedTop;
    {
        Db db;
        db.open(reported, kKey);
        bench::AddPayHistories(db, 7);
        topUnit(db, &reportedTop);
        db.exec(QStringLiteral("update dab set 单位编号=?"), {reportedTop});
        db.close();
    }
    auto emptyTarget = [&](const QString& name) {
        const QString path = QDir(folder).filePath(name);
        bench::ProvinceShape none;
        none.persons = 0;
        bench::GenerateProvince(path, kKey, none);
        return path;
    };

    // The floor: the same rows inserted bare into an empty file, in one transaction.
    std::vector<TableRows> rows;
    {
        Db src;
        src.openReadOnly(reported, kKey);
        rows = readAll(src);
    }
    size_t total = 0;
    for (const TableRows& t : rows)
        total += t.rows.size();
    Db bare;
    bare.open(emptyTarget(QStringLiteral("bare.mdb")), kKey);
    QElapsedTimer timer;
    timer.start();
    {
        Transaction tx(bare);
        for (const TableRows& t : rows) {
            QStringList marks;
            for (int i = 0; i < t.columns.size(); ++i)
                marks << QStringLiteral("?");
            const QString sql =
                QStringLiteral("insert into %1 (%2) values (%3)")
                    .arg(t.table, t.columns.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
            for (const QVariantList& values : t.rows)
                bare.exec(sql, values);
        }
        tx.commit();
    }
    const double bareMs = msSince(timer);
    bare.close();

    const QString targetPath = emptyTarget(QStringLiteral("jbk.mdb"));
    Db target;
    target.open(targetPath, kKey);
    QString targetTop;
    const QString name = topUnit(target, &targetTop);
    SilentNotifier notifier;
    double runs[2] = {0, 0};
    exchange::MergeCounts counts[2];
    for (int i = 0; i < 2; ++i) {
        exchange::ReportMerge merge(target, targetPath, kKey, notifier);
        timer.restart();
        const bool ok = merge.run(reported, name);
        runs[i] = msSince(timer);
        counts[i] = merge.counts();
        if (!ok) std::printf("merge %d failed: %s\n", i + 1, qPrintable(notifier.last));
    }
    std::printf("merge of a reported file: %zu rows of 5,000 persons\n", total);
    std::printf("  bare inserts            %9.1f ms\n", bareMs);
    std::printf("  merge into empty unit   %9.1f ms  ratio %.2f  (added %d)\n", runs[0], runs[0] / bareMs,
                counts[0].added);
    std::printf("  the same file again     %9.1f ms  ratio %.2f  (equal %d, no reform %d, differ %d)\n",
                runs[1], runs[1] / bareMs, counts[1].equal, counts[1].noReform, counts[1].differ);
}

// A plain copy: read, written and synced.
double plainCopy(const QString& from, const QString& to) {
    QElapsedTimer timer;
    timer.start();
    QFile::remove(to);
    QFile::copy(from, to);
    const int fd = ::open(QFile::encodeName(to).constData(), O_WRONLY);
    ::fsync(fd);
    ::close(fd);
    return msSince(timer);
}

// The turns a window's thread gets while an operation runs: the window is drawn only when the
// operation calls the connection's busy handler. The longest stretch without a call, from the
// start to the first call, between two calls, and from the last call to the end.
class Turns {
  public:
    void start() {
        m_clock.start();
        m_last = 0;
        m_longest = 0;
        m_calls = 0;
    }
    void turn() {
        note();
        ++m_calls;
    }
    void stop() { note(); }
    double longestMs() const { return double(m_longest) / 1e6; }
    int calls() const { return m_calls; }

  private:
    void note() {
        const qint64 now = m_clock.nsecsElapsed();
        m_longest = std::max(m_longest, now - m_last);
        m_last = now;
    }
    QElapsedTimer m_clock;
    qint64 m_last = 0, m_longest = 0;
    int m_calls = 0;
};

// Opening the file as the program does and the start-up upgrade: the database's share of a
// start before the login window shows.
double startOn(const QString& path, const QString& key) {
    QElapsedTimer timer;
    timer.start();
    Db db;
    db.openLocked(path, key);
    RunStartupUpgrade(db);
    db.close();
    return msSince(timer);
}

QString shippedFile(const QString& folder, const QString& key) {
    const QString path = QDir(folder).filePath(QStringLiteral("shipped.mdb"));
    Db db;
    db.create(path, key);
    db.execScript(SchemaScript());
    db.execScript(IndexScript());
    QFile standards(QStringLiteral(":/kavlor/standards.sql"));
    if (standards.open(QIODevice::ReadOnly)) db.execScript(QString::fromUtf8(standards.readAll()));
    db.close();
    return path;
}

// The large file: `source` copied in when given, else a province of `persons` generated.
void backupBench(const QString& folder, int persons, const QString& source, const QString& key) {
    const QString program = QDir(folder).filePath(QStringLiteral("program"));
    QDir().mkpath(program);
    const QString live = QDir(program).filePath(QStringLiteral("jbk.mdb"));
    if (!source.isEmpty()) {
        if (!QFile::copy(source, live)) {
            std::printf("cannot copy %s\n", qPrintable(source));
            return;
        }
        Db db;
        db.open(live, key);
        persons = db.scalar(QStringLiteral("select count(*) from dab")).toInt();
        db.close();
    } else {
        bench::ProvinceShape shape;
        shape.persons = persons;
        bench::GenerateProvince(live, key, shape);
        Db db;
        db.open(live, key);
        bench::AddPayHistories(db, 11);
        db.close();
    }
    // The first start on the generated file runs the full upgrade; every later start does not.
    const QString shipped = shippedFile(folder, key);
    startOn(shipped, key);
    const double firstStartMs = startOn(live, key);
    double shippedStartMs = 1e12, startMs = 1e12;
    for (int i = 0; i < 3; ++i) {
        shippedStartMs = std::min(shippedStartMs, startOn(shipped, key));
        startMs = std::min(startMs, startOn(live, key));
    }
    const QString target = QDir(folder).filePath(QStringLiteral("backup-jbk.mdb"));
    const double copyMs = plainCopy(live, QDir(folder).filePath(QStringLiteral("plain.mdb")));
    QElapsedTimer timer;
    timer.start();
    const QString unsound = CheckDatabaseFile(live, key);
    const double checkMs = msSince(timer);

    Db db;
    db.openLocked(live, key);
    SilentNotifier notifier;
    exchange::LiveDatabase link{db, live, key};
    // Run as the window runs them: with a busy handler set, which is where it would be redrawn.
    Turns turns;
    db.setBusyHandler([&turns] { turns.turn(); });
    timer.restart();
    turns.start();
    const auto backup = exchange::BackupDatabase(link, target, notifier);
    turns.stop();
    const double backupMs = msSince(timer);
    const Turns backupTurns = turns;
    timer.restart();
    turns.start();
    const auto restore = exchange::RestoreDatabase(link, target, QDateTime::currentDateTime(), notifier);
    turns.stop();
    const double restoreMs = msSince(timer);
    const Turns restoreTurns = turns;
    db.setBusyHandler({});
    // The restore ends with the start-up upgrade, which reads the whole file once: its own cost.
    db.close();
    db.openLocked(live, key);
    timer.restart();
    RunStartupUpgrade(db);
    const double upgradeMs = msSince(timer);
    std::printf("backup and restore of a %d-person file (%.1f MB)\n", persons,
                double(QFileInfo(live).size()) / 1048576.0);
    std::printf("  plain copy              %9.1f ms\n", copyMs);
    std::printf("  whole-file check alone  %9.1f ms%s\n", checkMs, unsound.isEmpty() ? "" : "  UNSOUND");
    std::printf("  backup                  %9.1f ms  ratio %.2f, %.2f against the check%s\n", backupMs,
                backupMs / copyMs, backupMs / checkMs,
                backup == exchange::ExchangeOutcome::Done ? "" : "  FAILED");
    // A restore copies the file, then checks the copy it puts in place: the copy and the check.
    std::printf("  restore                 %9.1f ms  ratio %.2f, %.2f against the check%s\n", restoreMs,
                restoreMs / copyMs, restoreMs / checkMs,
                restore == exchange::ExchangeOutcome::Done ? "" : "  FAILED");
    std::printf("  of which the upgrade    %9.1f ms  (restore without it: ratio %.2f)\n", upgradeMs,
                (restoreMs - upgradeMs) / copyMs);
    // The window's thread, busy with the work, gets a turn (the window drawn) at each call of
    // the busy handler: the longest stretch it waited for one.
    std::printf("  longest without a turn  backup %.1f ms (%d turns), restore %.1f ms (%d turns)\n",
                backupTurns.longestMs(), backupTurns.calls(), restoreTurns.longestMs(), restoreTurns.calls());
    std::printf("start before the login window (open and start-up upgrade, best of three)\n");
    std::printf("  shipped file            %9.1f ms\n", shippedStartMs);
    std::printf("  this file, first start  %9.1f ms  (the full upgrade)\n", firstStartMs);
    std::printf("  this file, later starts %9.1f ms  (%+.1f ms against the shipped file; target <= +300)\n",
                startMs, startMs - shippedStartMs);
    if (!notifier.last.isEmpty()) std::printf("  last message: %s\n", qPrintable(notifier.last));
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QString first = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    const bool fromFile = !first.isEmpty() && QFileInfo(first).isFile();
    const int persons = fromFile ? 0 : !first.isEmpty() ? first.toInt() : bench::kMaxPersons;
    const QString key = fromFile && argc > 2 ? QString::fromLocal8Bit(argv[2])
                        : fromFile           ? Settings::defaultDatabasePassword()
                                             : kKey;
    QTemporaryDir dir(QDir::current().filePath(QStringLiteral("bench-backup-XXXXXX")));
    mergeBench(dir.path());
    if (fromFile || persons > 0) backupBench(dir.path(), persons, fromFile ? first : QString(), key);
    return 0;
}
