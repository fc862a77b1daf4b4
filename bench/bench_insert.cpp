// Inserting salary-change rows: through the statement builder and the database wrapper, against
// the same rows through one bare prepared statement of the C API. Both in one transaction.
#include "Db.h"
#include "Generator.h"
#include "SqlBuild.h"
#include "Values.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>

using namespace kav;

namespace {

// Twenty-three columns; bare() builds 23 placeholders, and rowValues returns 23 values in this
// order.
const QString kColumns = QStringLiteral(
    "序号,单位编号,所属单位,变化原因,执行年月,职务类别,职务,非领导,特殊岗位,级别,档次,岗位工资,薪级工资,教护,"
    "房贴,津贴补贴,特殊津贴1,特殊津贴2,特殊津贴3,边远津贴,合计,月增资,审批年月");

// Every value follows from i. The key is i/10+1 padded to five digits, so ten rows share a key (i
// 25 gives 00003). Post wage cycles 380 to 830 in steps of 50, grade wage is 290 + (i%27)*26, and
// 合计 is their sum.
QVariantList rowValues(int i) {
    const Amount post = Amount::fromInt(380 + (i % 10) * 50);
    const Amount grade = Amount::fromInt(290 + (i % 27) * 26);
    return {QStringLiteral("%1").arg(i / 10 + 1, 5, 10, QLatin1Char('0')),
            QStringLiteral("12"),
            QStringLiteral("第1局第1处科1"),
            QStringLiteral("正常晋档"),
            MakeMonth(2007 + i % 10, 1),
            QStringLiteral("公务员"),
            QStringLiteral("科员"),
            QStringLiteral("否"),
            QString(""),
            QString::number(26 - i % 5),
            QString::number(1 + i % 6),
            post.toFixed2(),
            grade.toFixed2(),
            QString(""),
            QString(""),
            QStringLiteral("100.00"),
            QString(""),
            QString(""),
            QString(""),
            QString(""),
            (post + grade).toPlain(),
            QStringLiteral("26.00"),
            QString("")};
}

// Each row becomes a full statement text from BuildInsertSql and is run through db.exec. The time
// covers building the texts and the single transaction's commit.
double viaBuilder(Db& db, int rows) {
    QElapsedTimer t;
    t.start();
    Transaction tx(db);
    for (int i = 0; i < rows; ++i)
        db.exec(BuildInsertSql(QStringLiteral("gzbd"), kColumns, rowValues(i)));
    tx.commit();
    return t.nsecsElapsed() / 1e6;
}

// One statement prepared once, with every value bound as text. Empty strings stay empty text, as
// in the builder's rows.
double bare(Db& db, int rows) {
    QElapsedTimer t;
    t.start();
    sqlite3* h = db.handle();
    sqlite3_exec(h, "begin", nullptr, nullptr, nullptr);
    QStringList marks;
    for (int i = 0; i < 23; ++i)
        marks << QStringLiteral("?");
    const QByteArray sql =
        QStringLiteral("insert into gzbd (%1) values (%2)").arg(kColumns, marks.join(',')).toUtf8();
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(h, sql.constData(), -1, &st, nullptr);
    for (int i = 0; i < rows; ++i) {
        const QVariantList v = rowValues(i);
        for (int c = 0; c < v.size(); ++c) {
            const QByteArray b = v[c].toString().toUtf8();
            sqlite3_bind_text(st, c + 1, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        }
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(h, "commit", nullptr, nullptr, nullptr);
    return t.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
    QTemporaryDir dir;
    double best[2] = {1e18, 1e18};
    // Three rounds, each on fresh files, alternating the order; the best of each is kept.
    for (int round = 0; round < 3; ++round) {
        for (int which = 0; which < 2; ++which) {
            // Rounds 0 and 2 run the builder first and round 1 runs the bare inserts first, so the
            // order is not always the same.
            const int k = (round % 2 == 0) ? which : 1 - which;
            // Each run gets its own fresh file, named by round and method.
            const QString path = dir.filePath(QStringLiteral("b%1_%2.mdb").arg(round).arg(k));
            bench::GenerateProvince(path, QStringLiteral("bench"), {.persons = 0});
            Db db;
            db.open(path, QStringLiteral("bench"));
            const double ms = k == 0 ? viaBuilder(db, rows) : bare(db, rows);
            // A run that did not insert every row stops the benchmark, since its time would cover
            // less work.
            if (db.scalar(QStringLiteral("select count(*) from gzbd")).toInt() != rows) {
                std::fprintf(stderr, "row count mismatch\n");
                return 1;
            }
            best[k] = std::min(best[k], ms);
        }
    }
    std::printf("rows inserted:            %d\n", rows);
    std::printf("builder + Db:             %.1f ms\n", best[0]);
    std::printf("bare prepared statement:  %.1f ms\n", best[1]);
    // The builder's best time over the bare statement's best time, each the minimum of three
    // rounds.
    std::printf("ratio:                    %.2f (target <= 1.5)\n", best[0] / best[1]);
    return 0;
}
