// The cost of one look-up of each kind, against one bare indexed query through a prepared
// statement of the C API (the least any look-up must pay), on a generated province. Each
// look-up is timed as the engine asks it: the standards' answers kept (one Standards for the
// whole run, nothing else written meanwhile) and the person's history loaded once before the
// timed calls; only the look-up itself is timed. Each is judged inside a transaction (as the
// engine calls them) against its target: at most kTarget times the bare query, or kTarget times
// as many bare queries as its rule itself runs (a look-up read from the tables outside a
// computation); one over it is named with the file that answers it.
//
// Usage: bench_lookups [persons] [calls per kind]
#include "AllowanceLookups.h"
#include "Db.h"
#include "EntryPosts.h"
#include "Generator.h"
#include "PersonHistory.h"
#include "PlacementCodes.h"
#include "RecordQueries.h"
#include "StandardLookups.h"
#include "Standards.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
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
    // A look-up that reads all of a person's rows of several tables is floored by its own
    // statements, run bare the same way: every row stepped, every column read as text.
    const char* rowStatements[] = {
        "select * from jlb where 序号=? order by trim(ifnull(变化年月, '')), rowid",
        "select * from dab where 序号=? limit 1",
        "select * from xlb where 序号=? order by trim(ifnull(毕业年月, '')), rowid",
        "select 考核结果 from khb where 序号=? and 考核年度 is not null and trim(考核年度)<?",
    };
    std::vector<sqlite3_stmt*> rowSts;
    for (const char* text : rowStatements) {
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db.handle(), text, -1, &s, nullptr);
        rowSts.push_back(s);
    }

    struct Kind {
        const char* name;
        std::function<void(int)> call;
        const char* home = ""; // the file whose code answers it
        // The kind it is judged against: the bare query, or for a look-up that by its rule reads
        // several statements' rows, those statements run bare (a floor itself, judged by nothing).
        size_t floor = 0;
        const char* why = ""; // why its floor is not the bare query
    };
    // One set of the standards' answers for every call, as a run keeps it while nothing else is
    // written; the histories of the persons asked about are loaded before anything is timed, as
    // a computation loads its person's once.
    Standards standards(db);
    std::vector<PersonHistory> histories;
    const size_t loaded = std::min(keys.size(), size_t(calls));
    histories.reserve(loaded);
    for (size_t i = 0; i < loaded; ++i)
        histories.push_back(PersonHistory::load(db, keys[i]));
    auto history = [&](int i) -> const PersonHistory& { return histories[size_t(i) % histories.size()]; };
    auto historyKey = [&](int i) { return keys[size_t(i) % histories.size()]; };
    const auto bareRows = [&](int i) {
        const QByteArray personKey = historyKey(i).toUtf8();
        for (sqlite3_stmt* s : rowSts) {
            sqlite3_bind_text(s, 1, personKey.constData(), int(personKey.size()), SQLITE_TRANSIENT);
            if (sqlite3_bind_parameter_count(s) > 1) sqlite3_bind_text(s, 2, "2006", 4, SQLITE_STATIC);
            while (sqlite3_step(s) == SQLITE_ROW)
                for (int c = 0, n = sqlite3_column_count(s); c < n; ++c)
                    if (const auto* text = sqlite3_column_text(s, c))
                        keep(QString::fromUtf8(reinterpret_cast<const char*>(text)));
            sqlite3_reset(s);
        }
    };

    const char* standardFiles = "engine/standards/StandardLookups.cpp";
    const char* allowances = "engine/standards/AllowanceLookups.cpp";
    const char* records = "engine/history/RecordQueries.cpp (asked of the loaded history)";
    const char* placements = "engine/standards/PlacementCodes.cpp";
    const char* entryPosts = "engine/standards/EntryPosts.cpp";
    // A kind that is a floor itself, and one judged against the floor listed just before it.
    constexpr size_t kSelf = size_t(-1), kPrevious = size_t(-2);
    const std::vector<Kind> kinds = {
        {"bare indexed query", bareCall},
        {"GetPostWage",
         [&](int i) { keep(GetPostWage(standards, u"公务员"_s, post(i), u"否"_s, u"本科"_s)); },
         standardFiles},
        {"GetGradeWage", [&](int i) { keep(GetGradeWage(standards, u"公务员"_s, u""_s, grade(i))); },
         standardFiles},
        {"GetGradeWage 事业",
         [&](int i) { keep(GetGradeWage(standards, u"事业专技"_s, u""_s, QString::number(1 + i % 65))); },
         standardFiles},
        {"GetPostStartingGrade", [&](int i) { keep(GetPostStartingGrade(standards, u"公务员"_s, post(i))); },
         standardFiles},
        {"GetPostGradeCeiling", [&](int i) { keep(GetPostGradeCeiling(standards, post(i))); }, standardFiles},
        {"GetStepIncrement 机关技工",
         [&](int i) {
             keep(GetStepIncrement(standards, u"机关技工"_s, u"技师"_s, QString::number(1 + i % 14)));
         },
         standardFiles},
        {"GetAllowanceAmount",
         [&](int i) {
             keep(GetAllowanceAmount(standards, historyKey(i), u"公务员"_s, post(i), u""_s, u"2012.01"_s));
         },
         allowances},
        {"GetRemoteAreaAllowance",
         [&](int i) { keep(GetRemoteAreaAllowance(standards, u"公务员"_s, post(i), u"2012.01"_s)); },
         allowances},
        {"GetSpecialPostAllowance",
         [&](int i) {
             keep(GetSpecialPostAllowance(standards, history(i), u"380"_s, u"686"_s, u"20.4"_s, u""_s));
         },
         allowances},
        {"GetProfessionalPostLevel", [&](int i) { keep(GetProfessionalPostLevel(history(i))); },
         standardFiles},
        {"GetLatestEducation", [&](int i) { keep(GetLatestEducation(history(i))); }, records},
        {"GetEducationAt", [&](int i) { keep(GetEducationAt(history(i), u"2006.07"_s)); }, records},
        {"GetCreditedServiceYears", [&](int i) { keep(GetCreditedServiceYears(history(i), u"2006"_s)); },
         records},
        {"bare: the 4 statements below", bareRows, "", kSelf},
        {"GetCreditedServiceYears (tables)",
         [&](int i) { keep(GetCreditedServiceYears(db, historyKey(i), u"2006"_s)); },
         "engine/history/RecordQueries.cpp (read from the tables)", kPrevious,
         "outside a computation its rule reads all of the person's career, staff, education and "
         "appraisal rows: judged against those four statements run bare"},
        {"GetLastChangeMonth", [&](int i) { keep(GetLastChangeMonth(history(i))); }, records},
        {"GetHighPlacementRaise", [&](int i) { g_sink += GetHighPlacementRaise(history(i)).tenths; },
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
    for (sqlite3_stmt* s : rowSts)
        sqlite3_finalize(s);

    std::printf("persons: %zu (histories loaded: %zu), calls per kind: %d; ns per call, the ratio to the "
                "bare query, and the ratio in a transaction (to the bare query, or to its own floor where "
                "named) judged against its target (%.0fx)\n",
                keys.size(), histories.size(), calls, kTarget);
    std::printf("%-34s %10s %7s %14s %7s %7s  %s\n", "look-up", "alone", "ratio", "in transaction", "ratio",
                "target", "judged");
    int over = 0, judged = 0;
    for (size_t i = 0; i < kinds.size(); ++i) {
        const bool isFloor = i == 0 || kinds[i].floor == kSelf;
        const size_t floor = isFloor ? i : kinds[i].floor == kPrevious ? i - 1 : kinds[i].floor;
        const double ratio = inTx[i] / inTx[floor];
        QByteArray verdict = isFloor ? QByteArray("(a floor)") : QByteArray("ok");
        if (!isFloor) {
            ++judged;
            if (ratio > kTarget) {
                ++over;
                verdict = "OVER: answered by " + QByteArray(kinds[i].home);
            }
            if (floor != 0) verdict += QByteArray("; exempt from the single query: ") + kinds[i].why;
        }
        std::printf("%-34s %10.0f %7.2f %14.0f %7.2f %7s  %s\n", kinds[i].name, alone[i],
                    alone[i] / alone[floor], inTx[i], ratio,
                    isFloor ? "" : QByteArray::number(kTarget, 'f', 1).constData(), verdict.constData());
    }
    std::printf("%d of %d look-ups over the target\n", over, judged);
    std::printf("(sink %lld)\n", static_cast<long long>(g_sink));
    return 0;
}
