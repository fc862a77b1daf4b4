// The salary tabs of the person editor: the list's order, the hand correction of one row with
// its live total, and the compute commands run for the person's own unit.
#include "PersonFixture.h"

using namespace kav;
using namespace kav::test;
using editing::PersonEditor;
using editing::SalaryForm;

namespace {

// Seeds person 00001 in unit 2 with three gzbd rows, inserted in the order 980, 1020, 1050. The
// last two share month 2008.01 and their reason. The editor is then opened on that person, so
// every test below starts from this state.
struct SalaryTest : PersonEditorTest {
    void SetUp() override {
        PersonBuilder(db(), "00001")
            .unit("2", "教育局")
            .name("王五")
            .salary("2006.07", "2006套改",
                    {{"岗位工资", "500"}, {"薪级工资", "480"}, {"合计", "980"}, {"月增资", "980"}})
            // Two rows of one month and reason: only the chosen one may change.
            .salary("2008.01", "正常晋档",
                    {{"岗位工资", "510"}, {"薪级工资", "510"}, {"合计", "1020"}, {"月增资", "40"}})
            .salary("2008.01", "正常晋档",
                    {{"岗位工资", "520"}, {"薪级工资", "530"}, {"合计", "1050"}, {"月增资", "30"}})
            .save();
        ed.open("00001");
    }
    // Reads 合计 in rowid order, which is the order the rows were inserted. A test can then see
    // which stored row changed, whatever order the editor lists the rows in.
    QStringList totals() {
        QStringList out;
        for (const Row& r : db().query("select 合计 from gzbd where 序号='00001' order by rowid"))
            out << r.text("合计");
        return out;
    }
};

// SalaryFormTotal adds the nine amount boxes from PostWage on and prints the sum with at most two
// decimals, dropping trailing zeros. For example, 1000 plus 1680.50 gives 2680.5, and three times
// 0.333 gives 0.999, rounded once to 1. Empty boxes add nothing, and the 12abc case expects 12 to
// be read from that text, giving 13.25.
TEST(SalaryFormTotal, SumsTheNineAmountsToTwoDecimals) {
    struct Case {
        QStringList amounts; // 岗位工资 .. 边远津贴
        const char* total;
    };
    const Case cases[] = {
        {{"1000", "1680.50"}, "2680.5"},
        {{"1000", "1680.00"}, "2680"},
        {{"1000", "1680", "", "", "50"}, "2730"},
        {{}, "0"},
        {{"0.333", "0.333", "0.333"}, "1"}, // rounded once, at the end
        {{"12abc", "1.25"}, "13.25"},
        {{"1", "1", "1", "1", "1", "1", "1", "1", "1.01"}, "9.01"},
    };
    for (const Case& c : cases) {
        SalaryForm f;
        // The Total box is filled with a wrong value to show that the sum ignores it.
        f[SalaryForm::Total] = "999"; // never read
        // Amounts fill consecutive boxes starting at PostWage. A shorter list leaves the remaining
        // boxes as a fresh form has them.
        for (int i = 0; i < c.amounts.size(); ++i)
            f.boxes[size_t(SalaryForm::PostWage + i)] = c.amounts[i];
        EXPECT_EQ(editing::SalaryFormTotal(f), c.total) << c.amounts.join(',').toStdString();
    }
}

// Column 1 of a listed row holds the month and column 17 its total. The 2006.07 row comes first,
// and the two 2008.01 rows keep 1020 before 1050.
TEST_F(SalaryTest, RowsRunByMonthThenTotalAsNumbers) {
    ASSERT_EQ(ed.salary().rows().size(), 3);
    EXPECT_EQ(ed.salary().rows()[0].value(1), "2006.07");
    // 980 < 1020 < 1050 as numbers, not as texts.
    EXPECT_EQ(ed.salary().rows()[1].value(17), "1020");
    EXPECT_EQ(ed.salary().rows()[2].value(17), "1050");
}

TEST_F(SalaryTest, SavingChangesOnlyTheChosenRowAndTheSummary) {
    // choose takes an index into the listed rows, so 1 is the first 2008.01 row (1020). The
    // returned form carries that row's month, reason and amounts.
    auto form = ed.salary().choose(1); // the first of the two 2008.01 rows
    ASSERT_TRUE(form.has_value());
    EXPECT_EQ((*form)[SalaryForm::Month], "2008.01");
    EXPECT_EQ((*form)[SalaryForm::Reason], "正常晋档");
    EXPECT_EQ((*form)[SalaryForm::PostWage], "510");
    (*form)[SalaryForm::Housing] = "50";
    (*form)[SalaryForm::Total] = "1";
    // The saved 合计 is recomputed from the amounts, not taken from the Total box typed as 1: 1020
    // plus the 50 of 房贴 gives 1070. Only this row of the twin pair changes.
    ASSERT_TRUE(ed.salary().save(*form));
    // A successful save leaves no message.
    EXPECT_TRUE(notifier.entries.isEmpty());
    EXPECT_EQ(totals(), (QStringList{"980", "1070", "1050"}));
    // 月增资 is as typed, the next row's raise is not recomputed.
    EXPECT_EQ(value("select 月增资 from gzbd where 合计='1070'").toString(), "40");
    EXPECT_EQ(value("select 月增资 from gzbd where 合计='1050'").toString(), "30");
    EXPECT_EQ(value("select 房贴 from gzbd where 合计='1070'").toString(), "50");
    // A save clears the choice, so a second save needs a new choose; it also sets RefreshFlag in
    // the shared state.
    EXPECT_FALSE(ed.salary().hasChoice());
    EXPECT_TRUE(state.RefreshFlag);
    // The staff row follows the newest row, now the corrected one (1070 > 1050).
    const Row r = db().query("select * from dab where 序号='00001'").first();
    // dab copies the newest row, ordered by month then total, and 1070 now outranks 1050 within
    // 2008.01. 工资 is 1020, matching 岗位工资 510 plus 薪级工资 510, and 津贴 is the 50 typed.
    EXPECT_EQ(r.text("合计"), "1070");
    EXPECT_EQ(r.text("工资"), "1020");
    EXPECT_EQ(r.text("津贴"), "50");
}

// Saving an untouched form rewrites the chosen 1050 row with its own amounts. The totals and the
// three columns read back unchanged, and the twin 1020 row is left as it was.
TEST_F(SalaryTest, AnUnchangedSaveWritesTheSameAmountsBack) {
    auto form = ed.salary().choose(2);
    ASSERT_TRUE(form.has_value());
    ASSERT_TRUE(ed.salary().save(*form));
    EXPECT_EQ(totals(), (QStringList{"980", "1020", "1050"}));
    EXPECT_EQ(
        value("select 岗位工资 || '|' || 薪级工资 || '|' || 月增资 from gzbd where 合计='1050'").toString(),
        "520|530|30");
}

TEST_F(SalaryTest, ARowIsNeverCorrectedWithoutItsSummary) {
    // The summary cannot be written: the corrected row must not stay behind on its own.
    db().exec("create trigger boom before update on dab begin select raise(abort, 'boom'); end");
    auto form = ed.salary().choose(2);
    ASSERT_TRUE(form.has_value());
    (*form)[SalaryForm::Housing] = "50";
    // The trigger aborts the dab update, and the save then writes neither table. It returns false
    // and the totals stay as seeded.
    EXPECT_FALSE(ed.salary().save(*form));
    // Exactly one message, with the Critical icon, reports the failure.
    ASSERT_EQ(notifier.entries.size(), 1);
    EXPECT_EQ(notifier.entries[0].icon, MsgIcon::Critical);
    EXPECT_EQ(totals(), (QStringList{"980", "1020", "1050"}));
    EXPECT_TRUE(ed.salary().hasChoice()) << "the choice stays for another try";
}

TEST_F(SalaryTest, NothingChosenOrGoneIsSaidAndNothingWritten) {
    // With nothing chosen, mayEditChosen refuses and a blank form cannot be saved.
    EXPECT_FALSE(ed.salary().mayEditChosen());
    SalaryForm blank;
    EXPECT_FALSE(ed.salary().save(blank));
    // The row goes after it was chosen (a replay, another window).
    auto form = ed.salary().choose(1);
    ASSERT_TRUE(form.has_value());
    EXPECT_TRUE(ed.salary().mayEditChosen());
    // The chosen row is removed behind the editor's back, so the save finds no row to write.
    db().exec("delete from gzbd where 合计='1020'");
    (*form)[SalaryForm::Housing] = "50";
    EXPECT_FALSE(ed.salary().save(*form));
    // The refused save after the deletion leaves the same text as the save of the blank form.
    EXPECT_EQ(notifier.texts(), (QStringList{"请选择一条要编辑的工资记录！", "请选择要编辑的工资变动记录！",
                                             "请选择要编辑的工资变动记录！"}));
    EXPECT_EQ(totals(), (QStringList{"980", "1050"}));
    // The failed save reloads the list, which now holds only the 980 and 1050 rows.
    EXPECT_EQ(ed.salary().rows().size(), 2) << "reloaded";
    // The person goes (another window) while a row is chosen: said as the record tabs say it.
    notifier.clear();
    form = ed.salary().choose(1);
    ASSERT_TRUE(form.has_value());
    // Removing every dab row while a row is chosen makes the save stop before writing gzbd, and it
    // shows the person-deleted text.
    db().exec("delete from dab");
    (*form)[SalaryForm::Housing] = "50";
    EXPECT_FALSE(ed.salary().save(*form));
    EXPECT_EQ(notifier.texts(), QStringList{"该人员已被删除，未能保存！"});
    EXPECT_EQ(totals(), (QStringList{"980", "1050"}));
    // The blank row of an empty list (or the header) chooses nothing.
    EXPECT_FALSE(ed.salary().choose(7).has_value());
    EXPECT_FALSE(ed.salary().choose(-1).has_value());
    EXPECT_FALSE(ed.salary().hasChoice());
}

// ---- the compute commands ----

struct ComputeTest : PersonEditorTest {
    // The person has one career event and one education entry, both dated 2010.07, and no salary
    // rows. The tests count the gzbd rows the compute commands write.
    void SetUp() override {
        // Hired after the reform without a post, in unit 2, while unit 1 is chosen.
        PersonBuilder(db(), "00001")
            .unit("2", "教育局")
            .name("王五")
            .started("2010.07")
            .category("公务员", "")
            .education("2010.07", "本科")
            .career("2010.07", "新参加工作", "公务员", "")
            .save();
        ed.open("00001");
    }
    // Counts every gzbd row; the tests use it only while 00001 is the sole person, so the count is
    // that person's.
    int rows() { return count("gzbd"); }
};

// Pending computes the pending event and lists the result. More than one row is written, and every
// row carries the person's unit code 2, not the chosen unit. jlb marks the event 是, and the
// editor's list matches the table count.
TEST_F(ComputeTest, PendingEventIsComputedForThePersonsOwnUnitAndListed) {
    ASSERT_TRUE(ed.salary().rows().isEmpty());
    ASSERT_TRUE(ed.compute(PersonEditor::Compute::Pending));
    EXPECT_GT(rows(), 1);
    EXPECT_EQ(ed.salary().rows().size(), rows());
    EXPECT_EQ(value("select count(*) from gzbd where 单位编号<>'2'").toInt(), 0);
    EXPECT_EQ(value("select 处理 from jlb").toString(), "是");
    EXPECT_TRUE(state.RefreshFlag);
    EXPECT_TRUE(notifier.entries.isEmpty());
}

TEST_F(ComputeTest, ProcessedEventStillRunsTheYearlyProgression) {
    // The clock decides how far the yearly progression runs. The 2016 run stops at some last
    // month, and the 2024 run on the already processed event still adds later rows. 执行年月 is
    // compared as text, which orders fixed-width YYYY.MM values correctly.
    clock.set(QDate(2016, 3, 1));
    ASSERT_TRUE(ed.compute(PersonEditor::Compute::Pending));
    const int early = rows();
    const QString last = value("select max(执行年月) from gzbd").toString();
    // Years later the event is long computed; the raises since are still written.
    clock.set(QDate(2024, 3, 15));
    ASSERT_TRUE(ed.compute(PersonEditor::Compute::Pending));
    EXPECT_GT(rows(), early);
    EXPECT_GT(value("select max(执行年月) from gzbd").toString(), last);
    EXPECT_EQ(ed.salary().rows().size(), rows());
}

// Both replays rebuild the history rather than add to it. After the totals are spoiled to 1, each
// replay restores the same row count, no 合计 of 1 remains, and every row stays in unit 2.
TEST_F(ComputeTest, ReplaysRebuildTheHistoryInThePersonsUnit) {
    ASSERT_TRUE(ed.compute(PersonEditor::Compute::Pending));
    const int all = rows();
    for (auto what : {PersonEditor::Compute::AfterReform, PersonEditor::Compute::Everything}) {
        db().exec("update gzbd set 合计='1' where 序号='00001'");
        ASSERT_TRUE(ed.compute(what));
        EXPECT_EQ(rows(), all);
        EXPECT_EQ(value("select count(*) from gzbd where 合计='1'").toInt(), 0);
        EXPECT_EQ(value("select count(*) from gzbd where 单位编号<>'2'").toInt(), 0);
        EXPECT_EQ(ed.salary().rows().size(), all);
    }
}

TEST_F(ComputeTest, ReplayAfterTheReformRefusesAStartNeverComputed) {
    // Hired in 1997, the career typed whole: only the replay of every event places the reform.
    PersonBuilder p(db(), "00002");
    p.unit("2", "教育局")
        .name("赵六")
        .category("公务员", "")
        .education("1997.08", "本科")
        .career("1997.08", "新参加工作", "公务员", "")
        .career("1998.08", "转正定级", "公务员", "科员")
        .career("2010.03", "职务变动", "公务员", "副乡科级");
    // Adds one 称职 appraisal for each year from 1997 through 2011.
    for (int y = 1997; y < 2012; ++y)
        p.appraisal(QString::number(y), "称职");
    p.save();
    ed.open("00002");
    // AfterReform refuses a person whose start was never computed. It shows one message naming the
    // Everything command, writes no rows, leaves all three career events marked 否, and keeps
    // RefreshFlag down.
    EXPECT_FALSE(ed.compute(PersonEditor::Compute::AfterReform));
    ASSERT_EQ(notifier.entries.size(), 1);
    EXPECT_TRUE(notifier.entries[0].text.contains("“重新核算全部工资”"))
        << notifier.entries[0].text.toStdString();
    EXPECT_EQ(value("select count(*) from gzbd where 序号='00002'").toInt(), 0);
    EXPECT_EQ(value("select count(*) from jlb where 序号='00002' and 处理='否'").toInt(), 3);
    EXPECT_FALSE(state.RefreshFlag);
    notifier.clear();
    // Everything then computes the whole history without a message. Its earliest row, by month
    // then numeric total, is the 2006套改 row, and no event stays unprocessed.
    ASSERT_TRUE(ed.compute(PersonEditor::Compute::Everything));
    EXPECT_TRUE(notifier.entries.isEmpty()) << notifier.texts().join(" / ").toStdString();
    EXPECT_EQ(
        value("select 变化原因 from gzbd where 序号='00002' order by 执行年月, val(合计) limit 1").toString(),
        "2006套改");
    EXPECT_EQ(value("select count(*) from jlb where 序号='00002' and 处理='否'").toInt(), 0);
    EXPECT_EQ(ed.salary().rows().size(), value("select count(*) from gzbd where 序号='00002'").toInt());
}

TEST_F(ComputeTest, FailureIsShownAndNothingChanges) {
    // A trigger aborts every gzbd insert.
    db().exec("create trigger boom before insert on gzbd begin select raise(abort, 'boom'); end");
    // The failure reaches the user with the trigger's text and the Critical icon. No row stays,
    // jlb keeps 否, and RefreshFlag stays down.
    EXPECT_FALSE(ed.compute(PersonEditor::Compute::Pending));
    ASSERT_EQ(notifier.entries.size(), 1);
    EXPECT_TRUE(notifier.entries[0].text.contains("boom"));
    EXPECT_EQ(notifier.entries[0].icon, MsgIcon::Critical);
    EXPECT_EQ(rows(), 0);
    EXPECT_EQ(value("select 处理 from jlb").toString(), "否");
    EXPECT_FALSE(state.RefreshFlag);
}

TEST_F(ComputeTest, NothingRunsWithoutAPerson) {
    // A second editor is opened on an empty key with no current unit. Its compute returns false
    // without a message or a row.
    state.CurrentUnitCode.clear();
    PersonEditor empty(db(), state, notifier, clock);
    empty.open("");
    notifier.clear();
    EXPECT_FALSE(empty.compute(PersonEditor::Compute::Pending));
    EXPECT_TRUE(notifier.entries.isEmpty());
    EXPECT_EQ(rows(), 0);
}

} // namespace
