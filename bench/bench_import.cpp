// Importing an organ sheet of many staff: the whole import (its reading timed apart) against
// bare inserts of the rows it wrote, through prepared statements of the C API, in one
// transaction. The sheet is written by the fixture script under Debian's own interpreter.
#include "Db.h"
#include "Generator.h"
#include "SheetReader.h"
#include "StaffSheetImport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>

using namespace kav;

namespace {

// The key of every database file this run generates and opens.
const QString kKey = QStringLiteral("bench");
// The tables copied after the first import and replayed into the bare database in this order.
const QStringList kTables = {"dab", "xlb", "jlb", "gzbd", "khb"};

// One table as the import left it: its column names, and each row's values in the same column
// order.
struct TableRows {
    QString table;
    QStringList columns;
    std::vector<std::vector<QVariant>> rows;
};

// Both the import database and the bare one get unit 900, the unit run() imports into, so they
// start alike.
void addUnit(Db& db) {
    db.exec(QStringLiteral("insert into dwmc(编号,单位名称,层次,排序) values('900','基准测试局','一',1)"));
}

// Builds one insert per table with one ? per column, binds each row and steps it. All tables go
// inside a single begin immediate/commit, and the elapsed time is returned in ms.
double bare(Db& db, const std::vector<TableRows>& tables) {
    QElapsedTimer t;
    t.start();
    sqlite3* h = db.handle();
    sqlite3_exec(h, "begin immediate", nullptr, nullptr, nullptr);
    for (const TableRows& tr : tables) {
        QStringList marks;
        for (int i = 0; i < tr.columns.size(); ++i)
            marks << QStringLiteral("?");
        const QByteArray sql = QStringLiteral("insert into %1(%2) values(%3)")
                                   .arg(tr.table, tr.columns.join(','), marks.join(','))
                                   .toUtf8();
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(h, sql.constData(), -1, &st, nullptr);
        for (const auto& row : tr.rows) {
            for (int i = 0; i < int(row.size()); ++i) {
                // An invalid QVariant is bound as NULL, so a column the import left null does not
                // become empty text.
                if (!row[size_t(i)].isValid()) {
                    sqlite3_bind_null(st, i + 1);
                } else {
                    const QByteArray v = row[size_t(i)].toString().toUtf8();
                    // SQLITE_TRANSIENT makes SQLite copy the bytes, because v is destroyed at the
                    // end of this iteration.
                    sqlite3_bind_text(st, i + 1, v.constData(), int(v.size()), SQLITE_TRANSIENT);
                }
            }
            sqlite3_step(st);
            // The reset lets the same prepared statement take the next row; the next row's binds
            // overwrite these.
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
    }
    sqlite3_exec(h, "commit", nullptr, nullptr, nullptr);
    return t.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int persons = argc > 1 ? std::atoi(argv[1]) : 5000;
    QTemporaryDir dir;
    QProcess script;
    // Runs the fixture script with the bench mode, the temporary directory and the person count,
    // then waits up to 300000 ms (five minutes). The script writes organ_bench.xls.
    script.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral(KAVLOR_XLS_FIXTURE_SCRIPT), QStringLiteral("bench"), dir.path(),
                  QString::number(persons)});
    if (!script.waitForFinished(300000) || script.exitCode() != 0) {
        std::fprintf(stderr, "the fixture script failed: %s\n", script.readAllStandardError().constData());
        return 1;
    }
    const QString sheet = dir.filePath(QStringLiteral("organ_bench.xls"));

    // Five rounds on fresh files; the best of each is kept.
    double best[3] = {1e18, 1e18, 1e18}; // import, reading, bare inserts
    std::vector<TableRows> written;
    int rowsWritten = 0;
    // Each round times opening the sheet alone, then a full import into a fresh empty province. It
    // then times bare inserts of the captured rows into another fresh file, so no round sees an
    // earlier round's data.
    for (int round = 0; round < 5; ++round) {
        {
            QElapsedTimer t;
            t.start();
            SheetReader r;
            if (!r.open(sheet)) return 1;
            best[1] = std::min(best[1], t.nsecsElapsed() / 1e6);
        }
        const QString path = dir.filePath(QStringLiteral("i%1.mdb").arg(round));
        // With persons 0 the generator gives the schema with no staff, so the only rows are the
        // unit added next and whatever is imported.
        bench::GenerateProvince(path, kKey, {.persons = 0});
        Db db;
        db.open(path, kKey);
        addUnit(db);
        RecordingNotifier quiet;
        exchange::StaffSheetImport import(db, quiet);
        QElapsedTimer t;
        t.start();
        const exchange::StaffImportOutcome out = import.run(
            sheet, exchange::StaffSheetLayout::Organ, QStringLiteral("基准测试局"), QStringLiteral("900"));
        best[0] = std::min(best[0], t.nsecsElapsed() / 1e6);
        // A short import would make the two timings compare different work, so the run stops.
        if (out.imported != persons) {
            std::fprintf(stderr, "imported %d of %d: %s\n", out.imported, persons, qPrintable(out.message));
            return 1;
        }
        // The rows are captured from the first round's import only; later rounds replay the same
        // copy.
        if (written.empty()) {
            for (const QString& table : kTables) {
                TableRows tr{table, {}, {}};
                const RecordSet rs = db.query(QStringLiteral("select * from %1").arg(table));
                tr.columns = rs.columns();
                for (const Row& row : rs) {
                    std::vector<QVariant> values;
                    for (int i = 0; i < row.size(); ++i)
                        values.push_back(row.at(i));
                    tr.rows.push_back(std::move(values));
                }
                rowsWritten += int(tr.rows.size());
                written.push_back(std::move(tr));
            }
        }

        const QString barePath = dir.filePath(QStringLiteral("b%1.mdb").arg(round));
        bench::GenerateProvince(barePath, kKey, {.persons = 0});
        Db bareDb;
        bareDb.open(barePath, kKey);
        addUnit(bareDb);
        best[2] = std::min(best[2], bare(bareDb, written));
        // The bare replay must leave as many dab rows as the import reported, or its time would
        // not be comparable.
        if (bareDb.scalar(QStringLiteral("select count(*) from dab")).toInt() != persons) {
            std::fprintf(stderr, "bare inserts lost rows\n");
            return 1;
        }
    }
    std::printf("persons in the sheet:        %d (%d rows written)\n", persons, rowsWritten);
    std::printf("whole import:                %.1f ms\n", best[0]);
    std::printf("  of it reading the sheet:   %.1f ms\n", best[1]);
    std::printf("bare inserts of its rows:    %.1f ms\n", best[2]);
    // The reading time is taken out of the import first: an import of 900 ms with 300 ms of
    // reading against 400 ms bare gives 1.50.
    std::printf("ratio, reading apart:        %.2f (target <= 2)\n", (best[0] - best[1]) / best[2]);
    return 0;
}
