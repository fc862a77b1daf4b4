// The engine drivers: which rows a pending career event throws away, which handler it reaches,
// the marking of the event, the message, the progress bar, and what an error leaves behind.

#include "ClerkState.h"
#include "Drivers.h"
#include "Generator.h"
#include "Replays.h"

#include "TestDb.h"
#include "Values.h"

#include <sqlite3.h>

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <csignal>
#include <functional>
#include <map>

#include <sys/wait.h>
#include <unistd.h>

using namespace kav;
using namespace kav::test;

namespace {

class RecordingProgress : public ProgressSink {
  public:
    void setRange(int maximum) override { calls << QStringLiteral("range %1").arg(maximum); }
    void setValue(int value) override { calls << QStringLiteral("value %1").arg(value); }
    QStringList calls;
};

// A person's salary rows as "执行年月 变化原因 级别.档次 合计", oldest first.
QStringList Timeline(Db& db, const QString& key) {
    QStringList out;
    for (const Row& r :
         db.query("select * from gzbd where 序号=? order by 执行年月, val(合计), rowid", {key}))
        out << QStringLiteral("%1 %2 %3.%4 %5")
                   .arg(r.text("执行年月"), r.text("变化原因"), r.text("级别"), r.text("档次"),
                        r.text("合计"));
    return out;
}

// Every column of the person's salary rows, career events and staff row: what "the same
// result" means for the idempotence checks.
QStringList FullState(Db& db, const QString& key) {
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

int Count(Db& db, const QString& sql, const QVariantList& values = {}) {
    return db.scalar(sql, values).toInt();
}

class DriverTest : public ::testing::Test {
  protected:
    TempDb t;
    FixedClock clock{QDate(2012, 6, 15)};
    RecordingNotifier notifier;
    RecordingProgress progress;
    EngineContext ctx{t.db(), clock, notifier, QStringLiteral("1"), &progress};

    void SetUp() override { AddUnit(t.db(), "1", "测试单位"); }

    // A civil servant hired in 1995 whose start has been computed: a 2006套改 row and the
    // yearly rows up to 2012.
    void AddComputedCivilServant(const QString& key) {
        PersonBuilder p(t.db(), key);
        p.category("公务员", "").education("1995.07", "本科").career("1995.07", "新参加工作", "公务员", "");
        for (int y = 1995; y < 2012; ++y)
            p.appraisal(QString::number(y), "称职");
        p.save();
        CalcPersonSalary(ctx, key);
    }
    QString Flag(const QString& key, const QString& month) {
        return t->scalar("select 处理 from jlb where 序号=? and 变化年月=?", {key, month}).toString();
    }
};

TEST_F(DriverTest, ProcessedEventDeletesNothing) {
    AddComputedCivilServant("00001");
    // A row no computation would write: only a pending event may delete it.
    PersonBuilder(t.db(), "00001").salary("2011.07", "奖励", {{"合计", "1"}});
    const QStringList before = Timeline(t.db(), "00001");
    CalcPersonSalary(ctx, "00001");
    EXPECT_EQ(Timeline(t.db(), "00001"), before);
    EXPECT_EQ(Count(t.db(), "select count(*) from gzbd where 执行年月='2011.07'"), 1);
}

TEST_F(DriverTest, ProcessedEventStillGetsTheYearsThatFellDue) {
    AddComputedCivilServant("00001");
    const int before = Count(t.db(), "select count(*) from gzbd");
    // Two more years pass: the progression adds the rows that fell due, the event stays done.
    clock.set(QDate(2014, 6, 15));
    PersonBuilder(t.db(), "00001").appraisal("2012", "称职").appraisal("2013", "称职");
    CalcPersonSalary(ctx, "00001");
    EXPECT_GT(Count(t.db(), "select count(*) from gzbd"), before);
    EXPECT_EQ(Count(t.db(), "select count(*) from gzbd where 执行年月 like '2014.%'"),
              Count(t.db(), "select count(*) from gzbd where 执行年月 like '2014.%' and 变化原因 in "
                            "('正常晋级','正常晋档')"));
    EXPECT_GT(Count(t.db(), "select count(*) from gzbd where 执行年月 > '2012.12'"), 0);
}

TEST_F(DriverTest, PostChangeBeforeTheReformRebuildsThePlacement) {
    AddComputedCivilServant("00001");
    PersonBuilder(t.db(), "00001").career("2006.05", "职务变动", "公务员", "副乡科级");
    CalcPersonSalary(ctx, "00001");
    // The 2006套改 row now comes from the 2006.05 post, one row only, and the event is done.
    const RecordSet reform = t->query("select * from gzbd where 变化原因='2006套改'");
    ASSERT_EQ(reform.size(), 1);
    EXPECT_EQ(reform.first().text("职务"), "副乡科级");
    EXPECT_EQ(reform.first().text("执行年月"), "2006.07");
    EXPECT_EQ(Count(t.db(), "select count(*) from gzbd where 执行年月<'2006.07'"), 0);
    EXPECT_EQ(Flag("00001", "2006.05"), "是");
    // The yearly rows were regenerated on the new placement.
    EXPECT_EQ(t->scalar("select 职务 from gzbd where 执行年月='2007.01'").toString(), "副乡科级");
}

TEST_F(DriverTest, PostChangeInTheReformMonthIsPricedAsAPostChange) {
    AddComputedCivilServant("00001");
    const RecordSet reformBefore = t->query("select * from gzbd where 变化原因='2006套改'");
    PersonBuilder(t.db(), "00001").career("2006.07", "职务变动", "公务员", "副乡科级");
    CalcPersonSalary(ctx, "00001");
    const RecordSet reformAfter = t->query("select * from gzbd where 变化原因='2006套改'");
    ASSERT_EQ(reformAfter.size(), 1);
    EXPECT_EQ(reformAfter.first().text("职务"), reformBefore.first().text("职务"));
    EXPECT_EQ(Count(t.db(), "select count(*) from gzbd where 变化原因='职务变动' and 执行年月='2006.08'"), 1);
    EXPECT_EQ(Flag("00001", "2006.07"), "是");
}

TEST_F(DriverTest, OtherReasonsArePostChanges) {
    for (const char* reason : {"调动", "", "聘用岗位"}) {
        SCOPED_TRACE(reason);
        TempDb db;
        AddUnit(db.db(), "1", "测试单位");
        EngineContext local{db.db(), clock, notifier, QStringLiteral("1"), nullptr};
        PersonBuilder p(db.db(), "00001");
        p.category("公务员", "")
            .education("1995.07", "本科")
            .career("1995.07", "新参加工作", "公务员", "")
            .save();
        CalcPersonSalary(local, "00001");
        PersonBuilder(db.db(), "00001").career("2009.03", QString::fromUtf8(reason), "公务员", "副乡科级");
        CalcPersonSalary(local, "00001");
        // A civil servant's post change is written as 职务变动 the month after the event.
        EXPECT_EQ(
            Count(db.db(), "select count(*) from gzbd where 变化原因='职务变动' and 执行年月='2009.04'"), 1);
        EXPECT_EQ(db->scalar("select 处理 from jlb where 变化年月='2009.03'").toString(), "是");
    }
}

TEST_F(DriverTest, PostChangeWithoutAnyHistoryNamesThePersonAndStaysPending) {
    PersonBuilder(t.db(), "00001")
        .name("张三")
        .category("事业管理", "科员")
        .career("2009.03", "聘用岗位", "事业管理", "科员")
        .save();
    CalcPersonSalary(ctx, "00001");
    ASSERT_EQ(notifier.entries.size(), 1);
    EXPECT_EQ(notifier.entries[0].title, "提示信息");
    // What the computation did, then what to do: nothing in his career to start a history from.
    EXPECT_EQ(notifier.entries[0].text,
              "“张三”（00001）没有计算：没有参加工作的简历，也没有可依据的工资记录。"
              "请输入参加工作信息计算一次,如果是套改前参加工作请输入套改前信息,计算后再添加简历!");
    EXPECT_EQ(notifier.entries[0].icon, MsgIcon::Warning);
    EXPECT_FALSE(notifier.entries[0].question);
    // The replay of every event has nothing to start from either: it is not named.
    EXPECT_FALSE(notifier.entries[0].text.contains("重新核算全部工资"));
    EXPECT_EQ(Count(t.db(), "select count(*) from gzbd"), 0);
    // Not computed, so not done: the next computation tries it again, and says so again.
    EXPECT_EQ(Flag("00001", "2009.03"), "否");
    CalcPersonSalary(ctx, "00001");
    EXPECT_EQ(notifier.entries.size(), 2);
    EXPECT_EQ(Flag("00001", "2009.03"), "否");
}

TEST_F(DriverTest, PendingPostChangeIsPricedOnceTheHistoryExists) {
    PersonBuilder p(t.db(), "00001");
    p.category("公务员", "科员")
        .education("1995.07", "本科")
        .career("2009.03", "职务变动", "公务员", "副乡科级");
    for (int y = 2006; y < 2012; ++y)
        p.appraisal(QString::number(y), "称职");
    p.save();
    CalcPersonSalary(ctx, "00001");
    EXPECT_EQ(Flag("00001", "2009.03"), "否");
    // The clerk enters the salary at the reform; the waiting change is priced on it.
    PersonBuilder(t.db(), "00001")
        .salary("2006.07", "2006套改",
                {{"职务类别", "公务员"}, {"职务", "科员"}, {"级别", "24"}, {"档次", "3"}, {"合计", "760"}});
    notifier.clear();
    CalcPersonSalary(ctx, "00001");
    EXPECT_TRUE(notifier.entries.isEmpty());
    EXPECT_EQ(Flag("00001", "2009.03"), "是");
    EXPECT_EQ(Count(t.db(), "select count(*) from gzbd where 变化原因='职务变动' and 执行年月='2009.04'"), 1);
}

// Records at each message whether the database had a transaction open.
class TransactionWatchingNotifier : public RecordingNotifier {
  public:
    explicit TransactionWatchingNotifier(Db& db) : m_db(db) {}
    void message(const QString& title, const QString& text, MsgIcon icon) override {
        watch();
        RecordingNotifier::message(title, text, icon);
    }
    void detailedMessage(const QString& title, const QString& text, const QString& details,
                         MsgIcon icon) override {
        watch();
        RecordingNotifier::detailedMessage(title, text, details, icon);
    }
    bool ask(const QString& title, const QString& text, MsgButtons buttons, MsgIcon icon) override {
        watch();
        return RecordingNotifier::ask(title, text, buttons, icon);
    }
    QList<bool> insideTransaction;

  private:
    void watch() {
        insideTransaction << (m_db.transactionDepth() > 0 || !sqlite3_get_autocommit(m_db.handle()));
    }
    Db& m_db;
};

TEST_F(DriverTest, UnitRunTellsTheMissingHistoriesOnceAtTheEndOutsideAnyTransaction) {
    // Two of four persons have a post change and no salary row; one is computed normally and one
    // has a pending 高定固2.
    for (const char* key : {"00001", "00003"})
        AddComputedCivilServant(key);
    PersonBuilder(t.db(), "00001").career("2010.03", "高定固2", "公务员", "科员");
    PersonBuilder(t.db(), "00002")
        .name("李四")
        .category("事业管理", "科员")
        .career("2009.03", "聘用岗位", "事业管理", "科员")
        .save();
    PersonBuilder(t.db(), "00004")
        .name("王五")
        .category("公务员", "科员")
        .career("2010.05", "职务变动", "公务员", "科员")
        .save();
    TransactionWatchingNotifier watching(t.db());
    EngineContext run{t.db(), clock, watching, QStringLiteral("1"), nullptr};
    CalcUnitSalaries(run);
    ASSERT_EQ(watching.entries.size(), 1);
    const RecordingNotifier::Entry& e = watching.entries[0];
    EXPECT_EQ(e.title, "提示信息");
    EXPECT_EQ(e.icon, MsgIcon::Warning);
    // What the run did first, then what to do for those it left; no "已计算完毕！" beside it.
    EXPECT_EQ(e.text,
              "本单位共4人：已计算2人，2人没有计算，其工资记录保持原样。\n其中2人没有参加工作的简历：" +
                  kNoSalaryHistoryMessage + "\n人员名单见详细信息。");
    // Nothing in their careers to replay: the replay of every event is not named for them.
    EXPECT_FALSE(e.details.contains("重新核算")) << e.details.toStdString();
    EXPECT_TRUE(e.details.endsWith("\n\n00002\t李四\n00004\t王五")) << e.details.toStdString();
    EXPECT_EQ(watching.insideTransaction, QList<bool>{false});
    // Their events wait; the others were computed.
    EXPECT_EQ(Flag("00002", "2009.03"), "否");
    EXPECT_EQ(Flag("00004", "2010.05"), "否");
    EXPECT_EQ(Flag("00001", "2010.03"), "是");
    EXPECT_EQ(Count(t.db(), "select count(*) from gzbd where 变化原因='高定固2'"), 1);
}

TEST_F(DriverTest, ARunThatLeavesEveryPersonAsTheyAreWritesNothing) {
    // Post changes without any salary row: refused at every run. The second run finds every
    // person as the first left them, and a computed person with nothing pending likewise.
    for (const char* key : {"00001", "00002", "00003"})
        PersonBuilder(t.db(), key)
            .category("公务员", "科员")
            .career("2009.03", "职务变动", "公务员", "副乡科级")
            .save();
    AddComputedCivilServant("00004");
    CalcUnitSalaries(ctx);
    const qint64 before = t.db().totalChanges();
    notifier.clear();
    CalcUnitSalaries(ctx);
    EXPECT_EQ(t.db().totalChanges(), before);
    ASSERT_EQ(notifier.entries.size(), 1);
    for (const char* key : {"00001", "00002", "00003"})
        EXPECT_TRUE(notifier.entries.first().details.contains(QString::fromUtf8(key))) << key;
}

TEST_F(DriverTest, UnitRunEndsWithOneBoxWhateverItLeft) {
    // Every person computed: the one box is the closing notice. A person left waiting: the one
    // box is the warning instead.
    AddComputedCivilServant("00001");
    PersonBuilder(t.db(), "00001").career("2010.03", "高定固2", "公务员", "科员");
    TransactionWatchingNotifier watching(t.db());
    EngineContext run{t.db(), clock, watching, QStringLiteral("1"), nullptr};
    CalcUnitSalaries(run);
    ASSERT_EQ(watching.entries.size(), 1);
    EXPECT_EQ(watching.entries[0].text, kUnitRunDoneMessage);
    EXPECT_EQ(watching.entries[0].title, "提示信息");
    EXPECT_EQ(watching.entries[0].icon, MsgIcon::Warning);

    PersonBuilder(t.db(), "00002")
        .name("李四")
        .category("公务员", "科员")
        .career("2010.05", "职务变动", "公务员", "科员")
        .save();
    watching.clear();
    CalcUnitSalaries(run);
    ASSERT_EQ(watching.entries.size(), 1);
    EXPECT_TRUE(watching.entries[0].text.startsWith("本单位共2人：已计算1人，1人没有计算"))
        << watching.entries[0].text.toStdString();
    EXPECT_EQ(watching.insideTransaction, (QList<bool>{false, false}));
}

TEST_F(DriverTest, WholeCareerTypedFirstIsComputedByTheReplayTheMessageNames) {
    // The clerk types a career from the paper file, start of work included, before computing:
    // the unit run computes the newest event only and leaves the person waiting; the replay the
    // message names prices the whole career, and the replay after the reform refuses it.
    PersonBuilder p(t.db(), "00001");
    p.name("张三")
        .category("公务员", "")
        .education("1995.07", "本科")
        .career("1995.07", "新参加工作", "公务员", "")
        .career("2009.03", "职务变动", "公务员", "副乡科级");
    for (int y = 1995; y < 2012; ++y)
        p.appraisal(QString::number(y), "称职");
    p.save();
    CalcUnitSalaries(ctx);
    ASSERT_EQ(notifier.entries.size(), 1);
    EXPECT_TRUE(notifier.entries[0].details.contains("“重新核算全部工资”"));
    EXPECT_FALSE(notifier.entries[0].details.contains("“重新核算”"));
    EXPECT_EQ(Count(t.db(), "select count(*) from gzbd"), 0);
    notifier.clear();
    const QStringList typed = FullState(t.db(), "00001");
    EXPECT_FALSE(ReplayAfterReform(ctx, "00001"));
    ASSERT_EQ(notifier.entries.size(), 1);
    EXPECT_TRUE(notifier.entries[0].text.contains("1995.07 新参加工作"))
        << notifier.entries[0].text.toStdString();
    EXPECT_TRUE(notifier.entries[0].text.contains("“重新核算全部工资”"));
    EXPECT_EQ(FullState(t.db(), "00001"), typed);
    notifier.clear();
    ReplayAll(ctx, "00001");
    EXPECT_TRUE(notifier.entries.isEmpty());
    EXPECT_EQ(Flag("00001", "1995.07"), "是");
    EXPECT_EQ(Flag("00001", "2009.03"), "是");
    EXPECT_EQ(Count(t.db(), "select count(*) from gzbd where 变化原因='2006套改'"), 1);
    EXPECT_EQ(Count(t.db(), "select count(*) from gzbd where 变化原因='职务变动' and 执行年月='2009.04'"), 1);
    // The unit run now finds nothing waiting.
    CalcUnitSalaries(ctx);
    ASSERT_EQ(notifier.entries.size(), 1);
    EXPECT_EQ(notifier.entries[0].text, kUnitRunDoneMessage);
}

TEST_F(DriverTest, PersonWithOlderEventsLeftPendingIsLeftAsHeWas) {
    clock.set(QDate(2015, 6, 15));
    // A career typed whole: the 转正定级 alone would start the history at itself, with 月增资 its
    // whole pay and no 新参加工作 row, so nothing of his is written.
    PersonBuilder a(t.db(), "00001");
    a.name("张三")
        .category("公务员", "")
        .education("2013.08", "本科")
        .career("2013.08", "新参加工作", "公务员", "")
        .career("2014.08", "转正定级", "公务员", "科员");
    a.appraisal("2013", "称职").appraisal("2014", "称职").save();
    // A computed person to whom an older post change is added afterwards: the yearly rows due
    // since are not added to a history that leaves it out.
    AddComputedCivilServant("00002");
    PersonBuilder(t.db(), "00002").career("2009.03", "职务变动", "公务员", "副乡科级");
    CalcPersonSalary(ctx, "00002");
    PersonBuilder(t.db(), "00002").career("2003.07", "职务变动", "公务员", "科员");
    t->exec("update dab set 姓名='李四' where 序号='00002'");
    // A person computed whole.
    AddComputedCivilServant("00003");
    notifier.clear();
    const QStringList typed = FullState(t.db(), "00001");
    const QStringList computedBefore = FullState(t.db(), "00002");

    CalcUnitSalaries(ctx);
    ASSERT_EQ(notifier.entries.size(), 1);
    const RecordingNotifier::Entry& e = notifier.entries[0];
    EXPECT_EQ(e.icon, MsgIcon::Warning);
    EXPECT_EQ(e.text,
              "本单位共3人：已计算1人，2人没有计算，其工资记录保持原样。\n其中2人要按全部简历计算：请" +
                  kWholeHistoryCommand + "。\n人员名单见详细信息。");
    EXPECT_TRUE(e.details.contains("“重新核算全部工资”")) << e.details.toStdString();
    EXPECT_FALSE(e.details.contains("“重新核算”")) << e.details.toStdString();
    EXPECT_TRUE(e.details.endsWith("\n\n00001\t张三\n00002\t李四")) << e.details.toStdString();
    EXPECT_EQ(FullState(t.db(), "00001"), typed);
    EXPECT_EQ(FullState(t.db(), "00002"), computedBefore);
    EXPECT_EQ(Count(t.db(), "select count(*) from gzbd where 序号='00001'"), 0);

    // Computing one of them from a window says so of him, and writes nothing either.
    notifier.clear();
    CalcPersonSalary(ctx, "00001");
    ASSERT_EQ(notifier.entries.size(), 1);
    EXPECT_TRUE(notifier.entries[0].text.startsWith("“张三”（00001）没有计算，工资记录保持原样："))
        << notifier.entries[0].text.toStdString();
    EXPECT_TRUE(notifier.entries[0].text.contains("“重新核算全部工资”"));
    EXPECT_EQ(FullState(t.db(), "00001"), typed);

    // The replay the box names computes every event; the unit is then computed.
    for (const char* key : {"00001", "00002"})
        ReplayAll(ctx, key);
    EXPECT_EQ(Count(t.db(), "select count(*) from jlb where 处理='否'"), 0);
    EXPECT_EQ(Timeline(t.db(), "00001").first().left(13), "2013.08 新参加工作");
    notifier.clear();
    CalcUnitSalaries(ctx);
    ASSERT_EQ(notifier.entries.size(), 1);
    EXPECT_EQ(notifier.entries[0].text, kUnitRunDoneMessage);
}

TEST_F(DriverTest, UnitRunCountsOnlyPersonsWithComputedRows) {
    AddComputedCivilServant("00001");
    // No career event and no salary row: nothing to compute, so not computed.
    PersonBuilder(t.db(), "00002").name("李四").category("公务员", "科员").save();
    // Every event done but the salary rows deleted since: the replay of every event rebuilds them.
    AddComputedCivilServant("00003");
    t->exec("delete from gzbd where 序号='00003'");
    t->exec("update dab set 姓名='王五' where 序号='00003'");
    const QStringList before = FullState(t.db(), "00003");
    notifier.clear();
    CalcUnitSalaries(ctx);
    ASSERT_EQ(notifier.entries.size(), 1);
    const RecordingNotifier::Entry& e = notifier.entries[0];
    EXPECT_EQ(e.text,
              "本单位共3人：已计算1人，2人没有计算，其工资记录保持原样。\n其中1人要按全部简历计算：请" +
                  kWholeHistoryCommand + "。\n其中1人没有参加工作的简历：" + kNoSalaryHistoryMessage +
                  "\n人员名单见详细信息。");
    // Each list after its advice, the replay's first.
    const QStringList lists = e.details.split("\n\n");
    ASSERT_EQ(lists.size(), 4) << e.details.toStdString();
    EXPECT_TRUE(lists[0].contains("“重新核算全部工资”"));
    EXPECT_EQ(lists[1], "00003\t王五");
    EXPECT_TRUE(lists[2].endsWith(kNoSalaryHistoryMessage));
    EXPECT_EQ(lists[3], "00002\t李四");
    EXPECT_EQ(FullState(t.db(), "00003"), before);
}

TEST_F(DriverTest, EventsBeforeTheReformArePlacedTogether) {
    // An event dated before the reform, whatever its reason, is taken into the reform placement
    // with the career before it, as the replay of every event takes it: the history is the one
    // that replay gives, and no event up to it is left pending. Computed alone, a 转正定级 of 1998
    // would be priced at the reform's wages in its own month, and a start of work naming a post
    // would start with a 转正定级 row in 1995 instead of the 2006套改 row.
    struct Case {
        const char* what;
        QList<QStringList> computedFirst; // month, reason, post: typed and computed one by one
        QList<QStringList> typed;         // then typed and computed once
    };
    const std::vector<Case> cases = {
        {"post change last, typed whole",
         {},
         {{"1995.07", "新参加工作", ""},
          {"1998.07", "转正定级", "科员"},
          {"2003.07", "职务变动", "副乡科级"}}},
        {"confirmation last, typed whole",
         {},
         {{"1997.08", "新参加工作", ""}, {"1998.07", "转正定级", "科员"}}},
        {"confirmation typed after the start was computed",
         {{"1995.07", "新参加工作", ""}},
         {{"1996.07", "转正定级", "科员"}}},
        {"start of work naming a post", {}, {{"1995.07", "新参加工作", "科员"}}},
        {"award typed after a post change was computed",
         {{"1995.07", "新参加工作", ""}, {"2001.07", "职务变动", "科员"}},
         {{"2004.03", "奖励", "科员"}}},
    };
    const auto build = [&](Db& db, EngineContext& c, const Case& k) {
        AddUnit(db, "1", "测试单位");
        PersonBuilder p(db, "00001");
        p.name("张三").category("公务员", "").education("1995.07", "本科");
        for (int y = 1995; y < 2012; ++y)
            p.appraisal(QString::number(y), "称职");
        p.save();
        for (const QStringList& e : k.computedFirst) {
            PersonBuilder(db, "00001").career(e[0], e[1], "公务员", e[2]);
            CalcPersonSalary(c, "00001");
        }
        for (const QStringList& e : k.typed)
            PersonBuilder(db, "00001").career(e[0], e[1], "公务员", e[2]);
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        for (const bool unitRun : {false, true}) {
            SCOPED_TRACE(unitRun ? "unit run" : "one person");
            TempDb db, replayed;
            RecordingNotifier told;
            EngineContext local{db.db(), clock, told, QStringLiteral("1"), nullptr};
            EngineContext other{replayed.db(), clock, told, QStringLiteral("1"), nullptr};
            build(db.db(), local, k);
            build(replayed.db(), other, k);
            told.clear();
            if (unitRun)
                CalcUnitSalaries(local);
            else
                CalcPersonSalary(local, "00001");
            EXPECT_EQ(told.texts(), unitRun ? QStringList{kUnitRunDoneMessage} : QStringList());
            EXPECT_EQ(Count(db.db(), "select count(*) from jlb where 处理='否'"), 0);
            const QStringList rows = Timeline(db.db(), "00001");
            ASSERT_FALSE(rows.isEmpty());
            EXPECT_TRUE(rows.first().startsWith("2006.07 2006套改")) << rows.join('\n').toStdString();
            ReplayAll(other, "00001");
            EXPECT_EQ(FullState(db.db(), "00001"), FullState(replayed.db(), "00001"));
            // The history up to the reform stands: the replay after it may run.
            told.clear();
            EXPECT_TRUE(ReplayAfterReform(local, "00001"));
        }
    }
}

// Organ technicians are priced from wage standards that ship without amounts: every computation
// that prices from one says so at its end, naming the standard and the persons.
class EmptyStandardTest : public DriverTest {
  protected:
    void AddTechnician(const QString& key, const QString& name, const QString& grade) {
        PersonBuilder p(t.db(), key);
        p.name(name)
            .category("机关技工", grade)
            .education("1995.07", "高中")
            .career("1995.07", "新参加工作", "机关技工", grade);
        for (int y = 1995; y < 2012; ++y)
            p.appraisal(QString::number(y), "称职");
        p.save();
    }
    void AddCivilServant(const QString& key) {
        PersonBuilder p(t.db(), key);
        p.name("公务员甲")
            .category("公务员", "")
            .education("1995.07", "本科")
            .career("1995.07", "新参加工作", "公务员", "");
        for (int y = 1995; y < 2012; ++y)
            p.appraisal(QString::number(y), "称职");
        p.save();
    }
};

TEST_F(EmptyStandardTest, ComputationsNameTheEmptyStandardsAndTheirPersons) {
    AddTechnician("00001", "技工甲", "技师");
    AddTechnician("00002", "技工乙", "技师");
    AddCivilServant("00003");
    const auto messagesOf = [&](const std::function<void()>& run) {
        notifier.clear();
        run();
        return notifier.entries;
    };
    struct Case {
        const char* what;
        std::function<void()> run;
        QStringList persons;    // named in the details
        QStringList notPersons; // not named
        bool unitRun = false;
    };
    const std::vector<Case> cases = {
        {"one person", [&] { ReplayAll(ctx, "00001"); }, {"00001\t技工甲"}, {"00002", "00003"}},
        {"a replay",
         [&] {
             // On a computed history: the replay after the reform keeps the reform row.
             CalcPersonSalary(ctx, "00002");
             notifier.clear();
             ReplayAfterReform(ctx, "00002");
         },
         {"00002\t技工乙"},
         {"00001", "00003"}},
        {"the unit",
         [&] {
             t->exec("update jlb set 处理='否'");
             CalcUnitSalaries(ctx);
         },
         {"00001\t技工甲", "00002\t技工乙"},
         {"00003"},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QList<RecordingNotifier::Entry> entries = messagesOf(c.run);
        ASSERT_EQ(entries.size(), 1);
        const RecordingNotifier::Entry& e = entries[0];
        EXPECT_EQ(e.icon, MsgIcon::Warning);
        if (c.unitRun) EXPECT_TRUE(e.text.startsWith(kUnitRunDoneMessage)) << e.text.toStdString();
        // The standard by its table and key, in the text; its persons in the details.
        EXPECT_TRUE(
            e.text.contains(QRegularExpression("\n机关技术工人岗位工资标准（jggrzw） 技术等级=\\S+\n")))
            << e.text.toStdString();
        EXPECT_TRUE(e.text.contains(
            QRegularExpression("\n机关工人技术等级工资标准（jggrgw） 技术等级=\\S+，标准=\\d+(、\\d+)*\n")))
            << e.text.toStdString();
        for (const QString& person : c.persons)
            EXPECT_TRUE(e.details.contains(person)) << e.details.toStdString();
        for (const QString& person : c.notPersons)
            EXPECT_FALSE(e.details.contains(person)) << e.details.toStdString();
    }
    // The rows are priced 0 from them, as before: the notice changes no result.
    EXPECT_EQ(Count(t.db(), "select count(*) from gzbd where 序号='00001' and val(岗位工资)<>0"), 0);

    // Once the clerk has entered the standards, the same computation prices them and says nothing.
    t->exec("update jggrzw set 等级工资='900' where trim(等级工资)=''");
    t->exec("update jggrgw set 工资=cast(600+10*cast(标准 as integer) as text) where trim(工资)=''");
    const QList<RecordingNotifier::Entry> after = messagesOf([&] { ReplayAll(ctx, "00001"); });
    EXPECT_TRUE(after.isEmpty()) << (after.isEmpty() ? "" : after[0].text.toStdString());
    EXPECT_GT(Count(t.db(), "select count(*) from gzbd where 序号='00001' and val(岗位工资)=900"), 0);
}

TEST_F(EmptyStandardTest, APersonPricedFromFilledStandardsHearsNothing) {
    AddCivilServant("00003");
    CalcPersonSalary(ctx, "00003");
    EXPECT_TRUE(notifier.entries.isEmpty());
    EXPECT_GT(Count(t.db(), "select count(*) from gzbd"), 0);
}

TEST_F(DriverTest, NoMessageInsideATransactionFromAPersonOrAReplay) {
    PersonBuilder(t.db(), "00001")
        .name("张三")
        .category("事业管理", "科员")
        .career("2009.03", "聘用岗位", "事业管理", "科员")
        .save();
    TransactionWatchingNotifier watching(t.db());
    EngineContext run{t.db(), clock, watching, QStringLiteral("1"), nullptr};
    CalcPersonSalary(run, "00001");
    ReplayAfterReform(run, "00001");
    ReplayAll(run, "00001");
    ASSERT_EQ(watching.entries.size(), 3);
    EXPECT_EQ(watching.insideTransaction, (QList<bool>{false, false, false}));
    for (const auto& e : watching.entries)
        EXPECT_TRUE(e.text.startsWith("“张三”（00001）")) << e.text.toStdString();
    EXPECT_EQ(Flag("00001", "2009.03"), "否");
}

TEST_F(DriverTest, CareerRowWithoutAMonthDoesNotStopTheYearlyRows) {
    // A manager hired in 1995; in one file a career row was also stored without its month. The
    // yearly rows must be the same in both.
    const auto build = [&](Db& db, const QString& monthless) {
        AddUnit(db, "1", "测试单位");
        PersonBuilder p(db, "00001");
        p.category("事业管理", "科员")
            .education("1995.07", "本科")
            .career("1995.07", "新参加工作", "事业管理", "");
        if (monthless != "none")
            p.career(monthless == "null" ? QString() : monthless, "职务变动", "事业管理", "科员",
                     {{"处理", "是"}, {"变化年月", monthless == "null" ? QVariant() : QVariant(monthless)}});
        for (int y = 1995; y < 2012; ++y)
            p.appraisal(QString::number(y), "合格");
        p.save();
        EngineContext local{db, clock, notifier, QStringLiteral("1"), nullptr};
        CalcPersonSalary(local, "00001");
        return Timeline(db, "00001");
    };
    TempDb plain;
    const QStringList expected = build(plain.db(), "none");
    ASSERT_GE(expected.filter(" 正常晋级 ").size(), 5) << expected.join('\n').toStdString();
    for (const QString& monthless : {QStringLiteral(""), QStringLiteral(" "), QStringLiteral("null")}) {
        SCOPED_TRACE(monthless.toStdString());
        TempDb db;
        EXPECT_EQ(build(db.db(), monthless), expected);
    }
}

TEST_F(DriverTest, NewHireWithAPostStartsAFreshHistory) {
    AddComputedCivilServant("00001");
    PersonBuilder(t.db(), "00001").salary("2011.07", "奖励", {{"合计", "1"}});
    // The hire entered again, now with a post and a later month: every old row goes.
    t->exec("update jlb set 变化年月='2008.03', 职务='科员', 处理='否' where 序号='00001'");
    CalcPersonSalary(ctx, "00001");
    const QStringList rows = Timeline(t.db(), "00001");
    ASSERT_FALSE(rows.isEmpty());
    EXPECT_TRUE(rows.first().startsWith("2008.03 转正定级")) << rows.join('\n').toStdString();
    EXPECT_EQ(Count(t.db(),
                    "select count(*) from gzbd where 执行年月<'2008.03' or 变化原因 in ('2006套改','奖励')"),
              0);
}

TEST_F(DriverTest, NewHireWithANullPostNamesNoPost) {
    PersonBuilder(t.db(), "00001")
        .category("公务员", "")
        .education("2007.07", "本科")
        .career("2008.03", "新参加工作", "公务员", "", {{"职务", QVariant()}})
        .save();
    CalcPersonSalary(ctx, "00001");
    // The placement without a post writes a 新参加工作 row at the start month.
    EXPECT_EQ(Count(t.db(), "select count(*) from gzbd where 变化原因='新参加工作' and 执行年月='2008.03'"),
              1);
    EXPECT_EQ(Count(t.db(), "select count(*) from gzbd where 执行年月='2008.03' and 变化原因='转正定级'"), 0);
}

TEST_F(DriverTest, NothingToComputeNeverFails) {
    struct Case {
        const char* name;
        std::function<void(Db&)> setUp;
        int rows; // salary rows afterwards
    };
    const QList<Case> cases = {
        {"no staff row", [](Db&) {}, 0},
        {"staff row without career events",
         [](Db& db) { PersonBuilder(db, "00001").category("公务员", "科员").save(); }, 0},
        {"an event without a month",
         [](Db& db) {
             PersonBuilder(db, "00001")
                 .category("公务员", "科员")
                 .career("", "职务变动", "公务员", "科员")
                 .save();
         },
         0},
        {"an event with a NULL month",
         [](Db& db) {
             PersonBuilder(db, "00001")
                 .category("公务员", "科员")
                 .career("", "职务变动", "公务员", "科员", {{"变化年月", QVariant()}})
                 .save();
         },
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDb db;
        AddUnit(db.db(), "1", "测试单位");
        RecordingNotifier n;
        EngineContext local{db.db(), clock, n, QStringLiteral("1"), nullptr};
        c.setUp(db.db());
        const QStringList typed = FullState(db.db(), "00001");
        EXPECT_NO_THROW(CalcPersonSalary(local, "00001"));
        EXPECT_EQ(Count(db.db(), "select count(*) from gzbd"), c.rows);
        // Nothing of a person is written when nothing could be computed for him: his events stay
        // as typed, whatever their month holds.
        EXPECT_EQ(FullState(db.db(), "00001"), typed);
        ctx.CurrentUnitCode = "1";
    }
}

TEST_F(DriverTest, ComputingTwiceChangesNothing) {
    AddComputedCivilServant("00001");
    PersonBuilder(t.db(), "00001").career("2009.03", "职务变动", "公务员", "副乡科级");
    CalcPersonSalary(ctx, "00001");
    const QStringList once = FullState(t.db(), "00001");
    CalcPersonSalary(ctx, "00001");
    EXPECT_EQ(FullState(t.db(), "00001"), once);
    // The pending flag set again: the event is computed afresh from the same rows.
    t->exec("update jlb set 处理='否' where 变化年月='2009.03'");
    CalcPersonSalary(ctx, "00001");
    EXPECT_EQ(FullState(t.db(), "00001"), once);
}

TEST_F(DriverTest, UnitRunEqualsPersonRuns) {
    // Three persons of the unit, each with a pending 高定固2 (and one a post change), computed
    // once by the unit run and once person by person in another database.
    const auto build = [](Db& db, RecordingNotifier& n, const Clock& c) {
        AddUnit(db, "1", "测试单位");
        EngineContext local{db, c, n, QStringLiteral("1"), nullptr};
        for (const char* key : {"00001", "00002", "00003"}) {
            PersonBuilder p(db, key);
            p.category("公务员", "")
                .education("1995.07", "本科")
                .career("1995.07", "新参加工作", "公务员", "");
            for (int y = 1995; y < 2012; ++y)
                p.appraisal(QString::number(y), "称职");
            p.save();
            CalcPersonSalary(local, key);
        }
        PersonBuilder(db, "00001").career("2010.03", "高定固2", "公务员", "科员");
        PersonBuilder(db, "00002").career("2009.03", "职务变动", "公务员", "副乡科级");
        PersonBuilder(db, "00003").career("2011.03", "高定固2", "公务员", "科员");
    };
    TempDb other;
    RecordingNotifier otherNotifier;
    build(t.db(), notifier, clock);
    build(other.db(), otherNotifier, clock);

    progress.calls.clear();
    CalcUnitSalaries(ctx);
    EngineContext alone{other.db(), clock, otherNotifier, QStringLiteral("1"), nullptr};
    for (const char* key : {"00001", "00002", "00003"})
        CalcPersonSalary(alone, key);

    for (const char* key : {"00001", "00002", "00003"}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(Timeline(t.db(), key), Timeline(other.db(), key));
    }
    EXPECT_EQ(Count(t.db(), "select count(*) from gzbd where 变化原因='高定固2'"), 2);
    EXPECT_EQ(Count(t.db(), "select count(*) from jlb where 处理='否'"), 0);
    // One pass computes each person's event and yearly rows together: the bar fills once, from 0.
    EXPECT_EQ(progress.calls, (QStringList{"range 3", "value 0", "value 1", "value 2", "value 3"}));
}

TEST_F(DriverTest, UnitWithoutStaffLeavesTheBarAlone) {
    ctx.CurrentUnitCode = "9";
    EXPECT_NO_THROW(CalcUnitSalaries(ctx));
    EXPECT_TRUE(progress.calls.isEmpty());
    EXPECT_EQ(ctx.CurrentUnitCode, "9");
}

// A failure while a person is computed rolls that person back to where it stood; in a unit run
// it ends the run and the persons before it keep their results.
TEST_F(DriverTest, ErrorRollsThePersonBack) {
    AddComputedCivilServant("00001");
    PersonBuilder(t.db(), "00001").career("2009.03", "职务变动", "公务员", "副乡科级");
    const QStringList before = FullState(t.db(), "00001");
    t->exec("create trigger boom before insert on gzbd when new.执行年月='2009.04' "
            "begin select raise(abort,'boom'); end");
    EXPECT_THROW(CalcPersonSalary(ctx, "00001"), DbError);
    EXPECT_EQ(FullState(t.db(), "00001"), before);
    EXPECT_EQ(Flag("00001", "2009.03"), "否");
    t->exec("drop trigger boom");
    CalcPersonSalary(ctx, "00001");
    EXPECT_EQ(Flag("00001", "2009.03"), "是");
}

TEST_F(DriverTest, ErrorEndsTheUnitRun) {
    for (const char* key : {"00001", "00002", "00003"})
        AddComputedCivilServant(key);
    PersonBuilder(t.db(), "00001").career("2009.03", "职务变动", "公务员", "副乡科级");
    PersonBuilder(t.db(), "00002").career("2010.03", "职务变动", "公务员", "副乡科级");
    PersonBuilder(t.db(), "00003").career("2009.03", "职务变动", "公务员", "副乡科级");
    const QStringList second = FullState(t.db(), "00002");
    const QStringList third = FullState(t.db(), "00003");
    t->exec("create trigger boom before insert on gzbd when new.序号='00002' "
            "begin select raise(abort,'boom'); end");
    EXPECT_THROW(CalcUnitSalaries(ctx), DbError);
    EXPECT_EQ(Flag("00001", "2009.03"), "是");
    EXPECT_EQ(Count(t.db(), "select count(*) from gzbd where 序号='00001' and 变化原因='职务变动'"), 1);
    EXPECT_EQ(FullState(t.db(), "00002"), second);
    EXPECT_EQ(FullState(t.db(), "00003"), third);
}

// Runs over many persons commit them in groups.
const QString kGroupsKey = QStringLiteral("groups");
const QDate kGroupsToday(2026, 12, 1);

using PersonStates = std::map<QString, QStringList>;

// FullState of every person, by person.
PersonStates StateByPerson(Db& db) {
    PersonStates out;
    const auto dump = [&](const QString& sql) {
        for (const Row& r : db.query(sql)) {
            QStringList cells;
            for (int i = 0; i < r.size(); ++i)
                cells << (r.at(i).isValid() ? r.at(i).toString() : QStringLiteral("<null>"));
            out[r.text(QStringLiteral("序号")).trimmed()] << cells.join(QLatin1Char('|'));
        }
    };
    dump(QStringLiteral("select * from dab order by 序号"));
    dump(QStringLiteral("select * from jlb order by 序号, 变化年月, 变化原因, rowid"));
    dump(QStringLiteral("select * from gzbd order by 序号, 执行年月, val(合计), 变化原因, rowid"));
    dump(QStringLiteral("select * from khb order by 序号, 考核年度, rowid"));
    return out;
}

// Runs the unit run on the file; `progress` (may be null) follows the persons.
void RunOn(const QString& path, const QString& unit, ProgressSink* progress) {
    Db db;
    db.open(path, kGroupsKey);
    FixedClock clock(kGroupsToday);
    RecordingNotifier notifier;
    EngineContext ctx{db, clock, notifier, unit, progress};
    CalcUnitSalaries(ctx);
    db.close();
}

// Kills its own process when the run reaches a person.
class KillAtPerson : public ProgressSink {
  public:
    explicit KillAtPerson(int at) : m_at(at) {}
    void setRange(int) override {}
    void setValue(int value) override {
        if (value == m_at) ::kill(::getpid(), SIGKILL);
    }

  private:
    int m_at;
};

// Runs the computation on `path` in a child process and kills it: after `afterPersons` persons
// (when > 0), or `afterMicroseconds` after the start. Returns whether the child was killed.
bool RunAndKill(const QString& path, const QString& unit, int afterPersons, int afterMicroseconds) {
    const pid_t child = ::fork();
    if (child == 0) {
        KillAtPerson killer(afterPersons);
        try {
            RunOn(path, unit, afterPersons > 0 ? &killer : nullptr);
        } catch (...) {
            ::_exit(2);
        }
        ::_exit(0);
    }
    if (afterMicroseconds > 0) {
        ::usleep(useconds_t(afterMicroseconds));
        ::kill(child, SIGKILL);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

class GroupCommitTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        s_dir = new QTemporaryDir;
        const bench::ProvinceShape shape{
            .persons = 160, .seed = 7, .today = kGroupsToday, .firstUnitPersons = 160};
        // The unit run's file: every person's history computed up to 2019, so the run adds the
        // years since to everyone.
        s_unitBase = s_dir->path() + QStringLiteral("/unit.mdb");
        const bench::ProvinceSummary summary = bench::GenerateProvince(s_unitBase, kGroupsKey, shape);
        s_unit = summary.bigUnitCode;
        Db db;
        db.open(s_unitBase, kGroupsKey);
        FixedClock clock(QDate(2019, 3, 1));
        RecordingNotifier notifier;
        EngineContext ctx{db, clock, notifier, s_unit};
        for (const Row& r : db.query(QStringLiteral("select 序号 from dab order by 序号")))
            ReplayAll(ctx, r.text(QStringLiteral("序号")).trimmed());
        db.close();
    }
    static void TearDownTestSuite() { delete s_dir; }

    static QTemporaryDir* s_dir;
    static QString s_unitBase;
    static QString s_unit;
};

QTemporaryDir* GroupCommitTest::s_dir = nullptr;
QString GroupCommitTest::s_unitBase;
QString GroupCommitTest::s_unit;

PersonStates StateOf(const QString& path) {
    Db db;
    db.open(path, kGroupsKey);
    PersonStates out = StateByPerson(db);
    db.close();
    return out;
}

TEST_F(GroupCommitTest, AKilledRunLeavesEveryPersonAsBeforeOrFullyComputed) {
    const QString& base = s_unitBase;
    const PersonStates before = StateOf(base);
    const QString fullPath = s_dir->path() + QStringLiteral("/full.mdb");
    QFile::remove(fullPath);
    ASSERT_TRUE(QFile::copy(base, fullPath));
    QElapsedTimer t;
    t.start();
    RunOn(fullPath, s_unit, nullptr);
    const qint64 runMicroseconds = t.nsecsElapsed() / 1000;
    const PersonStates after = StateOf(fullPath);
    ASSERT_EQ(after.size(), before.size());
    int changedByTheRun = 0;
    for (const auto& [key, rows] : after)
        changedByTheRun += rows != before.at(key);
    ASSERT_GT(changedByTheRun, int(after.size()) / 2) << "the run must change most persons";

    // Killed after a number of persons (the group they are in is still open), and at moments
    // spread over the run, inside a person's computation as likely as not.
    struct Kill {
        int afterPersons;
        int afterMicroseconds;
    };
    const std::vector<Kill> kills = {{1, 0},
                                     {57, 0},
                                     {159, 0},
                                     {0, int(runMicroseconds / 5)},
                                     {0, int(runMicroseconds / 2)},
                                     {0, int(runMicroseconds * 4 / 5)}};
    for (const Kill& kill : kills) {
        SCOPED_TRACE(kill.afterPersons
                         ? QStringLiteral("after %1 persons").arg(kill.afterPersons).toStdString()
                         : QStringLiteral("after %1 us").arg(kill.afterMicroseconds).toStdString());
        const QString path = s_dir->path() + QStringLiteral("/killed.mdb");
        for (const char* companion : {"", "-wal", "-shm", "-journal"})
            QFile::remove(path + QLatin1String(companion));
        ASSERT_TRUE(QFile::copy(base, path));
        const bool killed = RunAndKill(path, s_unit, kill.afterPersons, kill.afterMicroseconds);
        if (kill.afterPersons) {
            EXPECT_TRUE(killed);
        }
        const PersonStates found = StateOf(path);
        ASSERT_EQ(found.size(), before.size());
        for (const auto& [key, rows] : found)
            EXPECT_TRUE(rows == before.at(key) || rows == after.at(key)) << "person " << key.toStdString();
    }
}

// A unit run over a generated unit as a clerk leaves it (older events computed, the newest
// pending, some careers typed whole), with the careers the newest event alone cannot compute typed
// in beside them. Every person ends either exactly as he was (his staff row, career, salary rows
// and appraisals) and listed in the box, or exactly as the replay of every event leaves him and
// not listed. One difference the rules keep: an event dated 2006.07 that is no start of work,
// which the drivers price as a post change while the replay takes it into the reform placement
// unpriced; the rows up to the reform are the same.
TEST(UnitRunSweep, EveryPersonIsLeftAsHeWasOrComputedAsTheReplayOfEveryEvent) {
    QTemporaryDir dir;
    const QString base = dir.path() + QStringLiteral("/base.mdb");
    const QString& key = kGroupsKey;
    const QDate today(2026, 12, 1);
    const bench::ProvinceShape shape{.persons = 400, .seed = 37, .today = today, .firstUnitPersons = 400};
    const bench::ProvinceSummary summary = bench::GenerateProvince(base, key, shape);
    const QString unit = summary.bigUnitCode;
    FixedClock clock(today);
    QStringList reformMonthChanges;
    {
        Db db;
        db.open(base, key);
        const bench::ClerkSummary clerk =
            bench::LeaveAsAClerkLeavesIt(db, {.today = today, .typedWholeEvery = 10});
        ASSERT_GT(clerk.computed, 100);
        ASSERT_GT(clerk.typedWhole, 10);
        RecordingNotifier quiet;
        EngineContext ctx{db, clock, quiet, unit, nullptr};
        const auto person = [&](const QString& k, const QString& start) {
            PersonBuilder p(db, k);
            p.unit(unit, QStringLiteral("单位")).name(k).category(QStringLiteral("公务员"), QString());
            if (!start.isEmpty()) {
                p.education(start, QStringLiteral("本科"));
                for (int y = start.left(4).toInt(); y < today.year(); ++y)
                    p.appraisal(QString::number(y), QStringLiteral("称职"));
            }
            p.save();
        };
        const auto event = [&](const QString& k, const QString& month, const QString& reason,
                               const QString& post) {
            PersonBuilder(db, k)
                .unit(unit, QStringLiteral("单位"))
                .career(month, reason, QStringLiteral("公务员"), post);
        };
        // Hired 2013.08 and confirmed 2014.08, typed together: left as typed.
        person("00401", "2013.08");
        event("00401", "2013.08", "新参加工作", "");
        event("00401", "2014.08", "转正定级", "科员");
        // Hired 1997.08 and confirmed 1998.07, typed together: placed at the reform.
        person("00402", "1997.08");
        event("00402", "1997.08", "新参加工作", "");
        event("00402", "1998.07", "转正定级", "科员");
        // Neither a career event nor a salary row.
        person("00403", QString());
        // A post change and nothing before it.
        person("00404", "2005.07");
        event("00404", "2009.03", "职务变动", "副乡科级");
        // Computed since 1995; a post change in the reform month waits.
        person("00405", "1995.07");
        event("00405", "1995.07", "新参加工作", "");
        CalcPersonSalary(ctx, "00405");
        event("00405", "2006.07", "职务变动", "副乡科级");
        // Computed up to a 2009 post change; a 2003 one typed afterwards.
        person("00406", "1995.07");
        event("00406", "1995.07", "新参加工作", "");
        CalcPersonSalary(ctx, "00406");
        event("00406", "2009.03", "职务变动", "副乡科级");
        CalcPersonSalary(ctx, "00406");
        event("00406", "2003.07", "职务变动", "科员");
        // Whose newest event, pending, is a change in the reform month.
        for (const Row& r : db.query(QStringLiteral(
                 "select j.序号 from jlb j where trim(j.处理)='否' and trim(j.变化年月)='2006.07' and "
                 "trim(j.变化原因)<>'新参加工作' and not exists (select 1 from jlb k where k.序号=j.序号 and "
                 "trim(k.变化年月)>'2006.07')")))
            reformMonthChanges << r.text(QStringLiteral("序号")).trimmed();
        db.close();
    }
    const QString runPath = dir.path() + QStringLiteral("/run.mdb");
    const QString replayPath = dir.path() + QStringLiteral("/replay.mdb");
    ASSERT_TRUE(QFile::copy(base, runPath));
    ASSERT_TRUE(QFile::copy(base, replayPath));
    const PersonStates before = StateOf(base);

    RecordingNotifier box;
    {
        Db db;
        db.open(runPath, key);
        EngineContext ctx{db, clock, box, unit, nullptr};
        CalcUnitSalaries(ctx);
        db.close();
    }
    {
        Db db;
        db.open(replayPath, key);
        RecordingNotifier quiet;
        EngineContext ctx{db, clock, quiet, unit, nullptr};
        for (const auto& [k, rows] : before) {
            ctx.CurrentUnitCode = unit;
            ReplayAll(ctx, k);
        }
        db.close();
    }
    const PersonStates run = StateOf(runPath);
    const PersonStates replayed = StateOf(replayPath);

    // The persons listed: the details' lists of persons, before the empty standards'.
    ASSERT_EQ(box.entries.size(), 1);
    QSet<QString> listed;
    const QString lists = box.entries[0].details.section(QStringLiteral("没有金额的工资标准："), 0, 0);
    static const QRegularExpression personLine(QStringLiteral("^(\\d{5})\\t"),
                                               QRegularExpression::MultilineOption);
    for (auto it = personLine.globalMatch(lists); it.hasNext();)
        listed << it.next().captured(1);
    const int persons = int(before.size());
    EXPECT_TRUE(box.entries[0].text.startsWith(QStringLiteral("本单位共%1人：已计算%2人，%3人没有计算")
                                                   .arg(persons)
                                                   .arg(persons - listed.size())
                                                   .arg(listed.size())))
        << box.entries[0].text.toStdString();

    // The salary rows up to the reform, by person.
    const auto reformRows = [&](const QString& path) {
        Db db;
        db.open(path, key);
        PersonStates out;
        for (const Row& r :
             db.query(QStringLiteral("select * from gzbd where 执行年月<='2006.07' order by 序号, "
                                     "执行年月, val(合计), 变化原因"))) {
            QStringList cells;
            for (int i = 0; i < r.size(); ++i)
                cells << r.at(i).toString();
            out[r.text(QStringLiteral("序号")).trimmed()] << cells.join(QLatin1Char('|'));
        }
        return out;
    };
    const PersonStates runUpToReform = reformRows(runPath);
    const PersonStates replayedUpToReform = reformRows(replayPath);
    int leftAsTheyWere = 0, asReplayed = 0, pricedInReformMonth = 0;
    for (const auto& [k, was] : before) {
        SCOPED_TRACE(k.toStdString());
        const QStringList& now = run.at(k);
        if (listed.contains(k)) {
            EXPECT_EQ(now, was);
            ++leftAsTheyWere;
        } else if (reformMonthChanges.contains(k)) {
            ASSERT_TRUE(runUpToReform.count(k)) << "the reform row";
            EXPECT_EQ(runUpToReform.at(k), replayedUpToReform.at(k));
            // Priced the month after it, from the reform row.
            EXPECT_EQ(now.filter(QRegularExpression(
                                     QStringLiteral(
                                         "^%1\\|[^|]*\\|[^|]*\\|(职务变动|聘用岗位|岗位变动)\\|2006\\.08\\|")
                                         .arg(k)))
                          .size(),
                      1)
                << now.join('\n').toStdString();
            ++pricedInReformMonth;
        } else {
            EXPECT_EQ(now, replayed.at(k));
            ++asReplayed;
        }
    }
    EXPECT_GT(leftAsTheyWere, 10);
    EXPECT_GT(asReplayed, persons / 2);
    EXPECT_GT(pricedInReformMonth, 0);
    // The careers typed beside the generated ones.
    for (const char* k : {"00401", "00403", "00404", "00406"})
        EXPECT_TRUE(listed.contains(QString::fromLatin1(k))) << k;
    EXPECT_FALSE(listed.contains(QStringLiteral("00402")));
    EXPECT_TRUE(reformMonthChanges.contains(QStringLiteral("00405")));
}

// The commits a connection makes while `work` runs.
template <class Work> int CommitsDuring(Db& db, Work&& work) {
    int commits = 0;
    sqlite3_commit_hook(
        db.handle(),
        [](void* count) {
            ++*static_cast<int*>(count);
            return 0;
        },
        &commits);
    work();
    sqlite3_commit_hook(db.handle(), nullptr, nullptr);
    return commits;
}

TEST_F(GroupCommitTest, RunsCommitAtLeastEveryQuarterSecondAndTellTheEndAfterTheLastCommit) {
    const QString& base = s_unitBase;
    const QString path = s_dir->path() + QStringLiteral("/counted.mdb");
    QFile::remove(path);
    ASSERT_TRUE(QFile::copy(base, path));
    Db db;
    db.open(path, kGroupsKey);
    FixedClock clock(kGroupsToday);
    TransactionWatchingNotifier notifier(db);
    EngineContext ctx{db, clock, notifier, s_unit};
    QElapsedTimer t;
    t.start();
    const int commits = CommitsDuring(db, [&] { CalcUnitSalaries(ctx); });
    const qint64 ms = t.elapsed();
    // A commit a person would be 160; a group is committed once it is 250 ms old.
    EXPECT_GE(commits, 1);
    EXPECT_LE(commits, 1 + ms / 250 + 1) << ms << " ms";
    EXPECT_EQ(notifier.insideTransaction, QList<bool>{false}) << "one box, after the last commit";
    db.close();
}

TEST(ChangeReasonTest, DispatchOrder) {
    const QList<QPair<QString, vocab::ChangeReason>> cases = {
        {"新参加工作", vocab::ChangeReason::NewHire},
        {" 转正定级 ", vocab::ChangeReason::Confirmation},
        {"拘役、缓刑", vocab::ChangeReason::Detention},
        {"劳动教养", vocab::ChangeReason::LabourReeducation},
        {"降级降职", vocab::ChangeReason::Demotion},
        {"撤职", vocab::ChangeReason::RemovalFromPost},
        {"留用察看", vocab::ChangeReason::KeptOnProbation},
        {"奖励", vocab::ChangeReason::Award},
        {"高定固1", vocab::ChangeReason::HighFixed1},
        {"高定固2", vocab::ChangeReason::HighFixed2},
        {"浮转固", vocab::ChangeReason::FloatToFixed},
        {"职务变动", vocab::ChangeReason::PostChange},
        {"聘用岗位", vocab::ChangeReason::PostChange},
        {"", vocab::ChangeReason::PostChange},
        {"调动", vocab::ChangeReason::PostChange},
        {"拘役", vocab::ChangeReason::PostChange},
    };
    for (const auto& [text, reason] : cases) {
        EXPECT_EQ(vocab::ParseChangeReason(text), reason) << text.toStdString();
        if (reason != vocab::ChangeReason::PostChange) {
            EXPECT_EQ(vocab::ChangeReasonText(reason), text.trimmed());
        }
    }
}

} // namespace
