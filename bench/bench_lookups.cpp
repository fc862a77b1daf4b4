// The cost of one look-up of each kind, against one bare indexed query through a prepared
// statement of the C API (the least any look-up must pay), on a generated province. Each
// look-up is judged inside a transaction (as the engine calls them) against its target: at most
// kTarget times the bare query; one over it is named with the file that answers it.
//
// Usage: bench_lookups [persons] [calls per kind]
#include "AllowanceLookups.h"
#include "Db.h"
#include "EntryPosts.h"
#include "Generator.h"
#include "PlacementCodes.h"
#include "RecordQueries.h"
#include "StandardLookups.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>
#include <functional>
#include <vector>

using namespace kav;
using namespace Qt::StringLiterals;

namespace {

// Nanoseconds per call, the best of three rounds. The sink keeps the results alive.
double perCall(int calls, const std::function<void(int)>& call) {
    double best = 1e18;
    for (int round = 0; round < 3; ++round) {
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < calls; ++i)
            call(i);
        best = std::min(best, double(t.nsecsElapsed()) / calls);
    }
    return best;
}

// The most a look-up may cost inside a transaction, in bare indexed queries.
constexpr double kTarget = 3.0;

qint64 g_sink = 0;
void keep(const QString& s) {
    g_sink += s.size();
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int persons = argc > 1 ? std::atoi(argv[1]) : 5000;
    const int calls = argc > 2 ? std::atoi(argv[2]) : 20000;
    QTemporaryDir dir;
    const QString path = dir.filePath(u"lookups.mdb"_s);
    bench::GenerateProvince(path, u"bench"_s, {.persons = persons});
    Db db;
    db.open(path, u"bench"_s);
    // Allowance standards of a few months, as the allowance windows would have entered them.
    for (const QString& month : {u"2008.01"_s, u"2010.07"_s, u"2014.10"_s})
        for (const QString& post : {u"办事员"_s, u"科员"_s, u"副乡科级"_s, u"乡科级"_s, u"县处级"_s}) {
            db.exec(
                u"insert into jtbt (执行年月, 职务类别, 职务, 津贴金额, 岗位) values (?, '公务员', ?, '500', '')"_s,
                {month, post});
            db.exec(u"insert into byjt (执行日期, 职务类别, 职务, 金额) values (?, '公务员', ?, '80')"_s,
                    {month, post});
        }

    std::vector<QString> keys;
    for (const Row& r : db.query(u"select 序号 from dab order by 序号"_s))
        keys.push_back(r.text(u"序号"_s));
    if (keys.empty()) {
        std::fprintf(stderr, "no persons generated\n");
        return 1;
    }
    const QStringList posts = {u"办事员"_s, u"科员"_s, u"副乡科级"_s, u"乡科级"_s, u"县处级"_s};
    auto key = [&](int i) { return keys[size_t(i) % keys.size()]; };
    auto post = [&](int i) { return posts[i % posts.size()]; };
    auto grade = [](int i) { return QString::number(27 - i % 20) + u'.' + QString::number(1 + i % 6); };

    // The bare query: one prepared statement, bound, stepped, read and reset.
    sqlite3_stmt* st = nullptr;
    const QByteArray sql = u"select 工资 from gwyjbgz where 级别 = ? and 档次 = ?"_s.toUtf8();
    sqlite3_prepare_v2(db.handle(), sql.constData(), -1, &st, nullptr);
    const auto bareCall = [&](int i) {
        const QByteArray level = QByteArray::number(27 - i % 20), step = QByteArray::number(1 + i % 6);
        sqlite3_bind_text(st, 1, level.constData(), int(level.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, step.constData(), int(step.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(st) == SQLITE_ROW)
            keep(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))));
        sqlite3_reset(st);
    };

    struct Kind {
        const char* name;
        std::function<void(int)> call;
        const char* home = ""; // the file whose code answers it
    };
    const char* standards = "engine/standards/StandardLookups.cpp";
    const char* allowances = "engine/standards/AllowanceLookups.cpp";
    const char* records =
        "engine/standards/RecordQueries.cpp (the person's records, read through the engine)";
    const char* placements = "engine/standards/PlacementCodes.cpp";
    const char* entryPosts = "engine/standards/EntryPosts.cpp";
    const std::vector<Kind> kinds = {
        {"bare indexed query", bareCall},
        {"GetPostWage", [&](int i) { keep(GetPostWage(db, u"公务员"_s, post(i), u"否"_s, u"本科"_s)); },
         standards},
        {"GetGradeWage", [&](int i) { keep(GetGradeWage(db, u"公务员"_s, u""_s, grade(i))); }, standards},
        {"GetGradeWage 事业",
         [&](int i) { keep(GetGradeWage(db, u"事业专技"_s, u""_s, QString::number(1 + i % 65))); },
         standards},
        {"GetPostStartingGrade", [&](int i) { keep(GetPostStartingGrade(db, u"公务员"_s, post(i))); },
         standards},
        {"GetPostGradeCeiling", [&](int i) { keep(GetPostGradeCeiling(db, post(i))); }, standards},
        {"GetStepIncrement 机关技工",
         [&](int i) { keep(GetStepIncrement(db, u"机关技工"_s, u"技师"_s, QString::number(1 + i % 14))); },
         standards},
        {"GetAllowanceAmount",
         [&](int i) { keep(GetAllowanceAmount(db, key(i), u"公务员"_s, post(i), u""_s, u"2012.01"_s)); },
         allowances},
        {"GetRemoteAreaAllowance",
         [&](int i) { keep(GetRemoteAreaAllowance(db, u"公务员"_s, post(i), u"2012.01"_s)); }, allowances},
        {"GetSpecialPostAllowance",
         [&](int i) { keep(GetSpecialPostAllowance(db, key(i), u"380"_s, u"686"_s, u"20.4"_s, u""_s)); },
         allowances},
        {"GetProfessionalPostLevel", [&](int i) { keep(GetProfessionalPostLevel(db, key(i))); }, standards},
        {"GetLatestEducation", [&](int i) { keep(GetLatestEducation(db, key(i))); }, records},
        {"GetEducationAt", [&](int i) { keep(GetEducationAt(db, key(i), u"2006.07"_s)); }, records},
        {"GetCreditedServiceYears", [&](int i) { keep(GetCreditedServiceYears(db, key(i), u"2006"_s)); },
         records},
        {"GetLastChangeMonth", [&](int i) { keep(GetLastChangeMonth(db, key(i))); }, records},
        {"GetHighPlacementRaise", [&](int i) { g_sink += GetHighPlacementRaise(db, key(i)).tenths; },
         placements},
        {"GetEntryPost (no query)", [&](int i) { keep(GetEntryPost(u"事业专技"_s, u"本科"_s)); }, entryPosts},
    };

    // Each kind alone (every statement its own read transaction, as a window calls them) and
    // inside one transaction (as the engine calls them, a transaction per person).
    std::vector<double> alone, inTx;
    for (const Kind& k : kinds)
        alone.push_back(perCall(calls, k.call));
    {
        Transaction tx(db);
        for (const Kind& k : kinds)
            inTx.push_back(perCall(calls, k.call));
        tx.commit();
    }
    sqlite3_finalize(st);

    std::printf("persons: %zu, calls per kind: %d; ns per call, the ratio to the bare query, and the "
                "ratio in a transaction judged against its target (%.0fx)\n",
                keys.size(), calls, kTarget);
    std::printf("%-30s %10s %7s %14s %7s  %s\n", "look-up", "alone", "ratio", "in transaction", "ratio",
                "judged");
    int over = 0;
    for (size_t i = 0; i < kinds.size(); ++i) {
        const double ratio = inTx[i] / inTx[0];
        QByteArray verdict = i == 0 ? QByteArray("(the floor)") : QByteArray("ok");
        if (i > 0 && ratio > kTarget) {
            ++over;
            verdict = "OVER: answered by " + QByteArray(kinds[i].home);
        }
        std::printf("%-30s %10.0f %7.2f %14.0f %7.2f  %s\n", kinds[i].name, alone[i], alone[i] / alone[0],
                    inTx[i], ratio, verdict.constData());
    }
    std::printf("%d of %zu look-ups over the target\n", over, kinds.size() - 1);
    std::printf("(sink %lld)\n", static_cast<long long>(g_sink));
    return 0;
}
