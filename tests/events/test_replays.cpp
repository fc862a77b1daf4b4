// Replays: a person of each staff category, hired before, in and after the reform month, with
// a post change and a disciplinary event, computed event by event under a fixed date; the
// replays must give the same history, and a failing replay must leave everything as it was.

#include "Drivers.h"
#include "Replays.h"

#include "TestDb.h"
#include "Values.h"

#include <functional>

using namespace kav;
using namespace kav::test;

namespace {

// Every column of the person's salary rows, career events and staff row.
QStringList StateLines(Db& db, const QString& key) {
    QStringList out;
    const auto dump = [&](const QString& sql) {
        for (const Row& r : db.query(sql, {key})) {
            QStringList cells;
            for (int i = 0; i < r.size(); ++i)
                cells << (r.at(i).isValid() ? r.at(i).toString() : "<null>");
            out << cells.join('|');
        }
    };
    dump("select * from gzbd where 序号=? order by 执行年月, val(合计), 变化原因");
    dump("select * from jlb where 序号=? order by 变化年月, 变化原因");
    dump("select * from dab where 序号=?");
    return out;
}
std::string FullState(Db& db, const QString& key) {
    return StateLines(db, key).join('\n').toStdString();
}

int Count(Db& db, const QString& sql, const QVariantList& values = {}) {
    return db.scalar(sql, values).toInt();
}

// The organ technical grades ship without amounts; these stand in for them.
void AddTechnicianWages(Db& db) {
    db.exec("update jggrzw set 等级工资=cast(400 + 60 * cast(编号 as integer) as text)");
    db.exec("update jggrgw set 工资=cast(300 + 20 * cast(标准 as integer) as text) where 技术等级<>'普工'");
}

struct Person {
    const char* category;
    const char* hire;      // month of the 新参加工作 event
    const char* education; // graduated in the hire month
    const char* newPost;   // the post of the 2010.03 change
    const char* newGrade;  // its 岗位等级
    const char* changeReason;
    const char* changeRow; // the reason of the row it writes, nullptr for none
    const char* hireRow;   // "执行年月 变化原因" of the first row
    const char* discipline = "拘役、缓刑";
};

void PrintTo(const Person& p, std::ostream* os) {
    *os << p.category << " hired " << p.hire;
}

const QString kChangeMonth = QStringLiteral("2010.03");
const QString kDisciplineMonth = QStringLiteral("2011.05");

class ReplayTimeline : public ::testing::TestWithParam<Person> {
  protected:
    TempDb t;
    FixedClock clock{QDate(2013, 6, 15)};
    RecordingNotifier notifier;
    EngineContext ctx{t.db(), clock, notifier, QStringLiteral("1"), nullptr};

    void SetUp() override {
        AddUnit(t.db(), "1", "测试单位");
        AddTechnicianWages(t.db());
    }

    // Enters the history one event at a time, computing after each, as an operator would.
    void EnterHistory(const Person& p) {
        const QString category = QString::fromUtf8(p.category);
        PersonBuilder b(t.db(), "00001");
        b.category(category, "").education(p.hire, p.education).career(p.hire, "新参加工作", category, "");
        const int firstYear = QString::fromUtf8(p.hire).left(4).toInt();
        for (int y = firstYear; y < 2013; ++y)
            b.appraisal(QString::number(y), category.startsWith("事业") ? "合格" : "称职");
        b.save();
        CalcPersonSalary(ctx, "00001");
        PersonBuilder(t.db(), "00001")
            .career(kChangeMonth, p.changeReason, category, p.newPost,
                    {{"岗位等级", QString::fromUtf8(p.newGrade)}});
        CalcPersonSalary(ctx, "00001");
        PersonBuilder(t.db(), "00001")
            .career(kDisciplineMonth, p.discipline, category, p.newPost,
                    {{"岗位等级", QString::fromUtf8(p.newGrade)}});
        CalcPersonSalary(ctx, "00001");
    }
};

TEST_P(ReplayTimeline, ReplaysRebuildTheSameHistory) {
    const Person& p = GetParam();
    EnterHistory(p);
    const std::string computed = FullState(t.db(), "00001");

    // The history as entered.
    EXPECT_EQ(Count(t.db(), "select count(*) from jlb where 处理<>'是'"), 0);
    const RecordSet first = t->query("select * from gzbd order by 执行年月, val(合计) limit 1");
    ASSERT_EQ(first.size(), 1);
    EXPECT_EQ(first.first().text("执行年月") + " " + first.first().text("变化原因"),
              QString::fromUtf8(p.hireRow));
    EXPECT_EQ(Count(t.db(), "select count(*) from gzbd where 执行年月='2010.04' and 变化原因=?",
                    {p.changeRow ? QString::fromUtf8(p.changeRow) : QString()}),
              p.changeRow ? 1 : 0);
    EXPECT_EQ(Count(t.db(), "select count(*) from gzbd where 执行年月='2011.06' and 变化原因=?",
                    {QString::fromUtf8(p.discipline)}),
              1);
    // The staff summary mirrors the newest row.
    const Row newest = t->query("select * from gzbd order by 执行年月 desc, val(合计) desc limit 1").first();
    const Row staff = t->query("select * from dab").first();
    for (const char* column : {"职务类别", "级别", "档次"})
        EXPECT_EQ(staff.text(column), newest.text(column)) << column;
    EXPECT_EQ(Val(staff.text("合计")), Val(newest.text("合计")));
    EXPECT_TRUE(notifier.entries.isEmpty());

    // Computing again changes nothing.
    CalcPersonSalary(ctx, "00001");
    EXPECT_EQ(FullState(t.db(), "00001"), computed);

    ReplayAfterReform(ctx, "00001");
    EXPECT_EQ(FullState(t.db(), "00001"), computed) << "after the reform";

    ReplayAll(ctx, "00001");
    EXPECT_EQ(FullState(t.db(), "00001"), computed) << "whole history";
    EXPECT_TRUE(notifier.entries.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Categories, ReplayTimeline,
    ::testing::Values(
        Person{"公务员", "1995.07", "本科", "副乡科级", "", "职务变动", "职务变动", "2006.07 2006套改",
               "降级降职"},
        Person{"公务员", "2006.07", "本科", "副乡科级", "", "职务变动", "职务变动", "2006.07 新参加工作",
               "降级降职"},
        Person{"公务员", "2008.03", "本科", "副乡科级", "", "职务变动", "职务变动", "2008.03 新参加工作",
               "降级降职"},
        Person{"机关技工", "1995.07", "高中", "中级工", "", "职务变动", "职务变动", "2006.07 2006套改"},
        Person{"机关技工", "2006.07", "高中", "中级工", "", "职务变动", "职务变动", "2006.07 新参加工作"},
        Person{"机关技工", "2008.03", "高中", "中级工", "", "职务变动", "职务变动", "2008.03 新参加工作"},
        Person{"机关普工", "1995.07", "高中", "普工", "", "职务变动", nullptr, "2006.07 2006套改"},
        Person{"机关普工", "2006.07", "高中", "普工", "", "职务变动", nullptr, "2006.07 新参加工作"},
        Person{"机关普工", "2008.03", "高中", "普工", "", "职务变动", nullptr, "2008.03 新参加工作"},
        Person{"事业管理", "1995.07", "本科", "乡科级", "", "聘用岗位", "聘用岗位", "2006.07 2006套改"},
        Person{"事业管理", "2006.07", "本科", "乡科级", "", "聘用岗位", "聘用岗位", "2006.07 新参加工作"},
        Person{"事业管理", "2008.03", "本科", "乡科级", "", "聘用岗位", "聘用岗位", "2008.03 新参加工作"},
        Person{"事业专技", "1995.07", "本科", "中级", "10", "聘用岗位", "聘用岗位", "2006.07 2006套改"},
        Person{"事业专技", "2006.07", "本科", "中级", "10", "聘用岗位", "聘用岗位", "2006.07 新参加工作"},
        Person{"事业专技", "2008.03", "本科", "中级", "10", "聘用岗位", "聘用岗位", "2008.03 新参加工作"},
        Person{"事业技工", "1995.07", "高中", "中级工", "", "聘用岗位", "聘用岗位", "2006.07 2006套改"},
        Person{"事业技工", "2006.07", "高中", "中级工", "", "聘用岗位", "聘用岗位", "2006.07 新参加工作"},
        Person{"事业技工", "2008.03", "高中", "中级工", "", "聘用岗位", "聘用岗位", "2008.03 新参加工作"},
        Person{"事业普工", "1995.07", "高中", "普工", "", "聘用岗位", nullptr, "2006.07 2006套改"},
        Person{"事业普工", "2006.07", "高中", "普工", "", "聘用岗位", nullptr, "2006.07 新参加工作"},
        Person{"事业普工", "2008.03", "高中", "普工", "", "聘用岗位", nullptr, "2008.03 新参加工作"}),
    [](const ::testing::TestParamInfo<Person>& info) {
        return "p" + std::to_string(info.index) + "_" +
               QString::fromUtf8(info.param.hire).left(4).toStdString();
    });

// ---------------------------------------------------------------------------------------------

class ReplayTest : public ::testing::Test {
  protected:
    TempDb t;
    FixedClock clock{QDate(2013, 6, 15)};
    RecordingNotifier notifier;
    EngineContext ctx{t.db(), clock, notifier, QStringLiteral("1"), nullptr};

    void SetUp() override { AddUnit(t.db(), "1", "测试单位"); }

    // A civil servant hired in 1995 with the given later events, computed one at a time.
    static void Enter(Db& db, EngineContext& c, const QList<QStringList>& events) {
        PersonBuilder p(db, "00001");
        p.category("公务员", "").education("1995.07", "本科").career("1995.07", "新参加工作", "公务员", "");
        for (int y = 1995; y < 2013; ++y)
            p.appraisal(QString::number(y), "称职");
        p.save();
        CalcPersonSalary(c, "00001");
        for (const QStringList& e : events) {
            PersonBuilder(db, "00001").career(e[0], e[1], "公务员", e[2]);
            CalcPersonSalary(c, "00001");
        }
    }
};

TEST_F(ReplayTest, ReplayAfterAnEditEqualsComputingFromScratch) {
    Enter(t.db(), ctx,
          {{"2003.07", "职务变动", "科员"},
           {"2008.03", "职务变动", "副乡科级"},
           {"2011.03", "奖励", "副乡科级"}});
    // The 2008 promotion really came in 2009 and to 乡科级: the event is edited in the grid,
    // which computes nothing, then the history after the reform is replayed.
    t->exec("update jlb set 变化年月='2009.03', 职务='乡科级' where 变化年月='2008.03'");
    ReplayAfterReform(ctx, "00001");

    TempDb fresh;
    AddUnit(fresh.db(), "1", "测试单位");
    EngineContext freshCtx{fresh.db(), clock, notifier, QStringLiteral("1"), nullptr};
    Enter(
        fresh.db(), freshCtx,
        {{"2003.07", "职务变动", "科员"}, {"2009.03", "职务变动", "乡科级"}, {"2011.03", "奖励", "乡科级"}});
    // The fresh history has the edited post on its 2011 event too; make the edited one match.
    t->exec("update jlb set 职务='乡科级' where 变化年月='2011.03'");
    ReplayAfterReform(ctx, "00001");
    EXPECT_EQ(FullState(t.db(), "00001"), FullState(fresh.db(), "00001"));
    EXPECT_EQ(Count(t.db(), "select count(*) from gzbd where 执行年月='2009.04' and 职务='乡科级'"), 1);
    EXPECT_EQ(Count(t.db(), "select count(*) from gzbd where 执行年月='2008.04'"), 0);
}

TEST_F(ReplayTest, ReplayAllPlacesFromTheLastPostBeforeTheReform) {
    Enter(t.db(), ctx, {{"2003.07", "职务变动", "副乡科级"}, {"2009.03", "职务变动", "乡科级"}});
    const std::string computed = FullState(t.db(), "00001");
    ReplayAll(ctx, "00001");
    EXPECT_EQ(FullState(t.db(), "00001"), computed);
    EXPECT_EQ(t->scalar("select 职务 from gzbd where 变化原因='2006套改'").toString(), "副乡科级");
    EXPECT_EQ(Count(t.db(), "select count(*) from jlb where 处理='是'"), 3);
}

TEST_F(ReplayTest, AllEventsBeforeTheReform) {
    Enter(t.db(), ctx, {{"2003.07", "职务变动", "副乡科级"}});
    const std::string computed = FullState(t.db(), "00001");
    ReplayAll(ctx, "00001");
    EXPECT_EQ(FullState(t.db(), "00001"), computed);
    ReplayAfterReform(ctx, "00001");
    EXPECT_EQ(FullState(t.db(), "00001"), computed);
}

TEST_F(ReplayTest, FailureLeavesEverythingAsItWas) {
    Enter(t.db(), ctx, {{"2008.03", "职务变动", "副乡科级"}, {"2010.03", "奖励", "副乡科级"}});
    // tempjl holds an earlier replay's rows; they are part of what must survive too.
    ReplayAll(ctx, "00001");
    const std::string before = FullState(t.db(), "00001");
    const int scratch = Count(t.db(), "select count(*) from tempjl");
    ASSERT_GT(scratch, 0);
    t->exec("create trigger boom before insert on gzbd when new.执行年月='2010.04' "
            "begin select raise(abort,'boom'); end");
    for (const char* which : {"after the reform", "whole history"}) {
        SCOPED_TRACE(which);
        if (QString::fromUtf8(which) == "whole history")
            EXPECT_THROW(ReplayAll(ctx, "00001"), DbError);
        else
            EXPECT_THROW(ReplayAfterReform(ctx, "00001"), DbError);
        EXPECT_EQ(FullState(t.db(), "00001"), before);
        EXPECT_EQ(Count(t.db(), "select count(*) from jlb"), 3);
        EXPECT_EQ(Count(t.db(), "select count(*) from tempjl"), scratch);
        EXPECT_EQ(t->transactionDepth(), 0);
    }
    t->exec("drop trigger boom");
    ReplayAll(ctx, "00001");
    EXPECT_EQ(FullState(t.db(), "00001"), before);
}

TEST_F(ReplayTest, EventsWithoutAReadableMonthAreKeptAndNotComputed) {
    Enter(t.db(), ctx, {{"2009.03", "职务变动", "副乡科级"}});
    const int rows = Count(t.db(), "select count(*) from gzbd");
    const std::string rowsBefore = StateLines(t.db(), "00001").mid(0, rows).join('\n').toStdString();
    // Two awards whose month is no number: they sort after every real month.
    PersonBuilder(t.db(), "00001")
        .career("2010.xx", "奖励", "公务员", "副乡科级", {{"处理", "是"}})
        .career("abc", "奖励", "公务员", "副乡科级", {{"处理", "是"}});
    for (const char* which : {"after the reform", "whole history"}) {
        SCOPED_TRACE(which);
        if (QString::fromUtf8(which) == "whole history")
            EXPECT_NO_THROW(ReplayAll(ctx, "00001"));
        else
            EXPECT_NO_THROW(ReplayAfterReform(ctx, "00001"));
        EXPECT_EQ(Count(t.db(), "select count(*) from jlb"), 4);
        EXPECT_EQ(Count(t.db(), "select count(*) from jlb where 处理='是'"), 4);
        EXPECT_EQ(Count(t.db(), "select count(*) from gzbd where 变化原因='奖励'"), 0);
        EXPECT_EQ(StateLines(t.db(), "00001")
                      .mid(0, Count(t.db(), "select count(*) from gzbd"))
                      .join('\n')
                      .toStdString(),
                  rowsBefore);
    }
}

TEST_F(ReplayTest, ReplayOfEveryEventNamesTheEventsItMarksDoneWithoutPricing) {
    // The events the replay puts back as done that neither the reform placement (the events
    // before 2006.07) nor a computation takes in: the box names them and says why.
    struct Case {
        const char* what;
        QList<QStringList> events; // month, reason, post, 处理 as typed
        QString named;             // the lines naming the events, empty for no box
        QString why;
    };
    const QString head = "“张三”（00001）的以下简历已标记为已处理（处理为“是”），但没有计算工资：\n";
    const QString reformWhy =
        "2006套改工资按2006.07以前的简历计算，2006.07的简历（参加工作除外）不另行计算工资。";
    const QString monthWhy = "年月不是“年.月”的简历排不进工资历史，不计算工资。";
    const std::vector<Case> cases = {
        {"a post change in the reform month, priced when it was the newest",
         {{"2006.07", "职务变动", "副乡科级", ""}},
         head + "2006.07 职务变动",
         reformWhy},
        {"an award whose month is no month",
         {{"2009.03", "职务变动", "副乡科级", ""}, {"abc", "奖励", "副乡科级", "是"}},
         head + "abc 奖励",
         monthWhy},
        {"both",
         {{"2006.07", "职务变动", "副乡科级", ""}, {"", "奖励", "副乡科级", "是"}},
         head + "（无年月） 奖励\n2006.07 职务变动",
         reformWhy + "\n" + monthWhy},
        {"events the replay prices or places",
         {{"2003.07", "职务变动", "科员", ""}, {"2009.03", "职务变动", "副乡科级", ""}},
         "",
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDb db;
        AddUnit(db.db(), "1", "测试单位");
        RecordingNotifier told;
        EngineContext local{db.db(), clock, told, QStringLiteral("1"), nullptr};
        PersonBuilder p(db.db(), "00001");
        p.name("张三")
            .category("公务员", "")
            .education("1995.07", "本科")
            .career("1995.07", "新参加工作", "公务员", "");
        for (int y = 1995; y < 2013; ++y)
            p.appraisal(QString::number(y), "称职");
        p.save();
        CalcPersonSalary(local, "00001");
        for (const QStringList& e : c.events) {
            if (e[3].isEmpty()) {
                PersonBuilder(db.db(), "00001").career(e[0], e[1], "公务员", e[2]);
                CalcPersonSalary(local, "00001");
            } else {
                PersonBuilder(db.db(), "00001").career(e[0], e[1], "公务员", e[2], {{"处理", e[3]}});
            }
        }
        told.clear();
        ReplayAll(local, "00001");
        if (c.named.isEmpty()) {
            EXPECT_TRUE(told.entries.isEmpty()) << told.texts().join('\n').toStdString();
            continue;
        }
        ASSERT_EQ(told.entries.size(), 1);
        EXPECT_EQ(told.entries[0].text, c.named + "\n" + c.why);
        EXPECT_EQ(Count(db.db(), "select count(*) from jlb where 处理='否'"), 0);
        // Not priced: the reform row comes from the start of work and nothing follows the event.
        EXPECT_EQ(Count(db.db(), "select count(*) from gzbd where 变化原因 in ('职务变动','奖励')"),
                  c.events.first()[0] == "2009.03" ? 1 : 0);
    }
}

TEST_F(ReplayTest, EventWithoutAMonthIsKept) {
    Enter(t.db(), ctx, {{"2009.03", "职务变动", "副乡科级"}});
    PersonBuilder(t.db(), "00001")
        .career("", "奖励", "公务员", "副乡科级", {{"处理", "是"}})
        .career("", "奖励", "公务员", "副乡科级", {{"处理", "否"}, {"变化年月", QVariant()}});
    EXPECT_NO_THROW(ReplayAll(ctx, "00001"));
    EXPECT_EQ(Count(t.db(), "select count(*) from jlb"), 4);
    EXPECT_EQ(Count(t.db(), "select count(*) from jlb where 处理='是'"), 4);
    EXPECT_EQ(Count(t.db(), "select count(*) from gzbd where 变化原因='奖励'"), 0);
    EXPECT_EQ(Count(t.db(), "select count(*) from gzbd where 变化原因='职务变动' and 执行年月='2009.04'"), 1);
}

// The career rows a replay puts back are written over the rows read, in their order (rowids
// kept, only changed columns written, bound as an insert binds them): the person's rows then run
// in the same order, with the same values, as deleting and inserting them again would leave them.
// A table with a column the rows do not carry has them deleted and inserted as before.
TEST_F(ReplayTest, CareerRowsPutBackInPlaceOrWrittenAgain) {
    const auto rowsAsEntered = [&](Db& db) {
        std::vector<std::string> rows;
        for (const Row& r :
             db.query("select rowid as n, 变化年月, 变化原因, 职务, 处理, quote(特殊岗位) as s from jlb "
                      "where 序号='00001' order by rowid"))
            rows.push_back((r.text("n") + u'|' + r.text("变化年月") + u'|' + r.text("变化原因") + u'|' +
                            r.text("职务") + u'|' + r.text("处理") + u'|' + r.text("s"))
                               .toStdString());
        return rows;
    };
    Enter(t.db(), ctx, {{"2003.07", "职务变动", "副乡科级"}, {"2009.03", "职务变动", "乡科级"}});
    // Marked pending by hand, with a trailing blank the insert would cut.
    t->exec("update jlb set 处理='否', 特殊岗位='甲 ' where 变化年月='2009.03'");
    const std::vector<std::string> before = rowsAsEntered(t.db());
    ReplayAll(ctx, "00001");
    const std::vector<std::string> inPlace = rowsAsEntered(t.db());
    ASSERT_EQ(inPlace.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(inPlace[i].substr(0, inPlace[i].find('|')), before[i].substr(0, before[i].find('|')))
            << "rowid kept";
    EXPECT_EQ(inPlace.back().substr(inPlace.back().find('|')), "|2009.03|职务变动|乡科级|是|'甲'");

    // Entered out of month order: put back in month order, as an insert in that order would.
    t->exec("update jlb set 变化年月='2012.05' where 变化年月='2003.07'");
    ReplayAll(ctx, "00001");
    std::vector<std::string> months;
    for (const Row& r : t->query("select 变化年月 from jlb where 序号='00001' order by rowid"))
        months.push_back(r.text("变化年月").toStdString());
    EXPECT_EQ(months, (std::vector<std::string>{"1995.07", "2009.03", "2012.05"}));

    // A column the rows do not carry: emptied by the insert as it always was.
    t->exec("alter table jlb add column 备注 text");
    t->exec("update jlb set 备注='x'");
    ReplayAll(ctx, "00001");
    EXPECT_EQ(Count(t.db(), "select count(*) from jlb where 备注 is not null"), 0);
    EXPECT_EQ(rowsAsEntered(t.db()).size(), before.size());
}

TEST_F(ReplayTest, ReplayAfterTheReformRefusesEventsUpToItNeverComputed) {
    // The replay after the reform keeps the history up to 2006.07 as it stands: an event up to
    // then that was never computed would be left out of it. It refuses, changing nothing, and
    // names the replay of every event, which computes it.
    struct Case {
        const char* what;
        std::function<void(Db&, EngineContext&)> enter;
        QStringList named; // the events the box names; none: the replay runs
    };
    const auto typedWhole = [](Db& db, EngineContext&) {
        PersonBuilder p(db, "00001");
        p.name("张三")
            .category("公务员", "")
            .education("1997.08", "本科")
            .career("1997.08", "新参加工作", "公务员", "")
            .career("1998.08", "转正定级", "公务员", "科员")
            .career("2008.03", "职务变动", "公务员", "副乡科级");
        for (int y = 1997; y < 2013; ++y)
            p.appraisal(QString::number(y), "称职");
        p.save();
    };
    const auto computedThen = [](QStringList added) {
        return [added](Db& db, EngineContext& c) {
            Enter(db, c, {{"2009.03", "职务变动", "副乡科级"}});
            PersonBuilder(db, "00001").career(added[0], added[1], "公务员", added[2]);
        };
    };
    const std::vector<Case> cases = {
        {"typed whole, never computed", typedWhole, {"1997.08 新参加工作", "1998.08 转正定级"}},
        {"an older post change added", computedThen({"2003.07", "职务变动", "科员"}), {"2003.07 职务变动"}},
        {"a post change in the reform month added",
         computedThen({"2006.07", "职务变动", "科员"}),
         {"2006.07 职务变动"}},
        {"an award after the reform added", computedThen({"2011.03", "奖励", "副乡科级"}), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDb db;
        AddUnit(db.db(), "1", "测试单位");
        RecordingNotifier told;
        EngineContext local{db.db(), clock, told, QStringLiteral("1"), nullptr};
        c.enter(db.db(), local);
        // tempjl holds an earlier replay's rows: a refusal leaves them too.
        db->exec("insert into tempjl (序号, 变化年月) values ('00009', '2010.01')");
        told.clear();
        const std::string before = FullState(db.db(), "00001");
        const bool ran = ReplayAfterReform(local, "00001");
        if (c.named.isEmpty()) {
            EXPECT_TRUE(ran);
            EXPECT_TRUE(told.entries.isEmpty()) << told.texts().join(" / ").toStdString();
            EXPECT_EQ(Count(db.db(), "select count(*) from jlb where 处理='否'"), 0);
            continue;
        }
        EXPECT_FALSE(ran);
        ASSERT_EQ(told.entries.size(), 1);
        const RecordingNotifier::Entry& e = told.entries[0];
        EXPECT_EQ(e.icon, MsgIcon::Warning);
        for (const QString& event : c.named)
            EXPECT_TRUE(e.text.contains("\n" + event + "\n")) << e.text.toStdString();
        EXPECT_TRUE(e.text.contains("“重新核算全部工资”")) << e.text.toStdString();
        EXPECT_EQ(FullState(db.db(), "00001"), before);
        EXPECT_EQ(Count(db.db(), "select count(*) from tempjl where 序号='00009'"), 1);

        // The replay it names computes every event, the reform placement first.
        told.clear();
        ReplayAll(local, "00001");
        EXPECT_EQ(Count(db.db(), "select count(*) from jlb where 处理='否'"), 0);
        EXPECT_EQ(db->scalar("select 变化原因 from gzbd order by 执行年月, val(合计) limit 1").toString(),
                  "2006套改");
        EXPECT_TRUE(ReplayAfterReform(local, "00001"));
    }
}

TEST_F(ReplayTest, PersonWithoutEvents) {
    PersonBuilder(t.db(), "00001").category("公务员", "科员").save();
    EXPECT_NO_THROW(ReplayAfterReform(ctx, "00001"));
    EXPECT_NO_THROW(ReplayAll(ctx, "00001"));
    EXPECT_EQ(Count(t.db(), "select count(*) from gzbd"), 0);
    EXPECT_EQ(Count(t.db(), "select count(*) from jlb"), 0);
}

TEST(ReplayMonthTest, HowTheLoopReadsAMonth) {
    struct Case {
        const char* month;
        ReplayMonthKind kind;
        bool pendingPostChange;
        bool pendingNewHire;
    };
    const Case cases[] = {
        {"2006.08", ReplayMonthKind::AfterReform, true, true},
        {"2006.1", ReplayMonthKind::AfterReform, true, true}, // an unpadded October
        {"2006.10", ReplayMonthKind::AfterReform, true, true},
        {"2013.01", ReplayMonthKind::AfterReform, true, true},
        {" 2009.03 ", ReplayMonthKind::AfterReform, true, true},
        {"2006.07", ReplayMonthKind::NotAfter, false, true}, // a start of work in the reform month
        {"2006.070", ReplayMonthKind::NotAfter, false, true},
        {"2006.06", ReplayMonthKind::NotAfter, false, false},
        {"1995.07", ReplayMonthKind::NotAfter, false, false},
        {"", ReplayMonthKind::NotANumber, false, false},
        {"  ", ReplayMonthKind::NotANumber, false, false},
        {"2010.xx", ReplayMonthKind::NotANumber, false, false},
        {"2010-03", ReplayMonthKind::NotANumber, false, false},
        {"2050-01-01", ReplayMonthKind::NotANumber, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.month);
        EXPECT_EQ(ClassifyReplayMonth(c.month), c.kind);
        EXPECT_EQ(IsReplayedAsPending(c.month, "职务变动"), c.pendingPostChange);
        EXPECT_EQ(IsReplayedAsPending(c.month, "新参加工作"), c.pendingNewHire);
    }
}

} // namespace
