// The grids' record rules without a window: what each grid's source loads, refuses, stores and
// deletes, and the texts the grids show and take.

#include "GridTexts.h"
#include "PersonGrids.h"
#include "SalaryRows.h"
#include "StaffSource.h"
#include "TestDb.h"

#include <gtest/gtest.h>

using namespace kav;
using namespace kav::gridlogic;
using namespace kav::test;

namespace {

// Runs the query and turns each result row into one string, its cells joined by '|', with an
// invalid (NULL) value written as "NULL". Whole result sets can then be compared as string lists,
// for example {"2018|称职|2"}.
QStringList Rows(Db& db, const QString& sql) {
    QStringList out;
    for (const Row& r : db.query(sql)) {
        QStringList cells;
        for (int i = 0; i < r.size(); ++i)
            cells << (r.at(i).isValid() ? r.at(i).toString() : QStringLiteral("NULL"));
        out << cells.join('|');
    }
    return out;
}

// A row as the grid hands it over: cells of columns 1 onward, the stored texts alike.
RowTexts Line(RowMark mark, const QStringList& cells, const QStringList& stored = {}) {
    RowTexts r;
    r.mark = mark;
    // A blank is put in front so that list index and grid column agree: cells {"a","b"} become
    // {"", "a", "b"}, and column 1 reads "a". Column 0 is never used.
    r.cells = QStringList{QString()} + cells;
    // Without explicit stored texts, a non-New row stores what it shows, so a Loaded row looks
    // unchanged. A New row then stores only the leading blank, having nothing stored behind it.
    r.stored = QStringList{QString()} + (stored.isEmpty() && mark != RowMark::New ? cells : stored);
    return r;
}

// ---- texts ----

TEST(GridTexts, TypedYearsMonthsAndChecks) {
    // The table fixes the expansion case by case: "5" gives "2005", an empty text gives "2000",
    // "86" gives "1986". Yet "30" and "100" stay as typed, and "150" and "1929" are emptied.
    const QList<QPair<QString, QString>> years = {
        {"5", "2005"},  {"0", "2000"}, {"", "2000"}, {"29", "2029"},   {"86", "1986"},  {"30", "30"},
        {"100", "100"}, {"150", ""},   {"1929", ""}, {"1930", "1930"}, {"2019", "2019"}};
    for (const auto& [typed, shown] : years)
        EXPECT_EQ(ExpandYear(typed), shown) << typed.toStdString();

    // A month in the making is completed; typing that is no month stays for the check to refuse.
    const QList<QPair<QString, QString>> months = {
        {"2005.3", "2005.03"},  {"2005.03", "2005.03"}, {"  ", ""}, {"", ""},
        {"2005.13", "2005.13"}, {"abc", "abc"}};
    for (const auto& [typed, shown] : months)
        EXPECT_EQ(TypedMonth(typed), shown) << typed.toStdString();

    // YesNo shows "1" as 是 and every other tested text, the empty one included, as 否. CheckText
    // trims and maps back to "1"/"0".
    EXPECT_EQ(YesNo("1"), "是");
    EXPECT_EQ(YesNo("0"), "否");
    EXPECT_EQ(YesNo(""), "否");
    EXPECT_EQ(CheckText(" 是 "), "1");
    EXPECT_EQ(CheckText("否"), "0");
    // A stored 是 is shown as 教护 and the texts are trimmed. 否 and any unknown value such as 其他 show
    // empty.
    const QList<QPair<QString, QString>> special = {
        {"是", "教护"}, {" 教护", "教护"}, {"特教", "特教"}, {"农林水 ", "农林水"}, {"否", ""}, {"其他", ""}};
    for (const auto& [stored, shown] : special)
        EXPECT_EQ(SpecialPostShown(stored), shown) << stored.toStdString();
}

// One salary row as each list shows it: the names the same everywhere, the amounts in the
// list's own form (FormatAmount or as stored), a NULL amount empty in both.
TEST(GridTexts, ASalaryRowInEachListsForm) {
    // The texts carry surrounding spaces, so the expected lists below also prove that names and
    // amounts are trimmed.
    records::SalaryRow r;
    r.reason = " 正常晋档 ";
    r.month = "2008.01";
    r.category = "公务员";
    r.post = "科员 ";
    r.nonLeader = "是";
    r.specialPost = "是";
    r.level = "24";
    r.step = "3";
    // Every amount except the remote allowance gets the same padded " 1200.50". Which form each
    // column takes is then visible from its expected text alone.
    for (records::DbText* a : {&r.postWage, &r.gradeWage, &r.teacherNurse, &r.allowance, &r.housing,
                               &r.special1, &r.special2, &r.special3, &r.total, &r.increase})
        *a = " 1200.50";
    // 边远津贴 stays NULL.
    enum {
        // Indexes into the 19 texts: the amounts start at 8, after the eight name columns, so
        // Remote is 16 and Raise 18.
        PostWage = 8,
        GradeWage,
        TeacherNurse,
        Allowance,
        Housing,
        Special1,
        Special2,
        Special3,
        Remote,
        Total,
        Raise
    };
    // For each form, the columns listed in shown go through FormatAmount and lose the trailing
    // zero ("1200.5"). The other columns keep the stored digits, trimmed ("1200.50"), and the NULL
    // Remote is empty in every form.
    const struct {
        SalaryAmounts form;
        QList<int> shown; // the amounts through FormatAmount
    } cases[] = {
        {SalaryAmounts::AsStored, {}},
        {SalaryAmounts::TotalsShown, {Total, Raise}},
        {SalaryAmounts::History, {TeacherNurse, Housing, Special1, Total, Raise}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.form));
        const QStringList texts = SalaryRowTexts(r, c.form);
        ASSERT_EQ(texts.size(), 19);
        // Besides trimming, 是 in the non-leader column becomes "1", and 是 in the special post
        // column becomes 教护, as SpecialPostShown does.
        EXPECT_EQ(texts.mid(0, 8),
                  QStringList({"正常晋档", "2008.01", "公务员", "科员", "1", "教护", "24", "3"}));
        for (int col = PostWage; col <= Raise; ++col) {
            const QString expected = col == Remote ? "" : c.shown.contains(col) ? "1200.5" : "1200.50";
            EXPECT_EQ(texts[col], expected) << col;
        }
    }
}

TEST(GridTexts, TheCurrentSalaryLineIsSummedExactly) {
    // A zero amount tidies to empty, and trailing fractional zeros are dropped.
    EXPECT_EQ(TidyAmount("0"), "");
    EXPECT_EQ(TidyAmount("12.50"), "12.5");
    const QString previous = "1000.1";
    // Empty amounts are skipped: 550 + 0.1 + 450.2 must give exactly "1000.3", with no binary
    // rounding residue. The raise is 1000.3 − 1000.1, written with two decimals as "0.20".
    const SalaryLineTotals next = SumSalaryLine({"550", "0.1", "", "450.2"}, &previous);
    EXPECT_EQ(next.total, "1000.3");
    EXPECT_EQ(next.raise, "0.20");
    const QString lower = "1200";
    // A lower total gives a negative raise: 1000 − 1200 = "-200".
    EXPECT_EQ(SumSalaryLine({"1000"}, &lower).raise, "-200");
    // With no previous line the raise equals the whole total, here 800 + 200.5 = 1000.5.
    const SalaryLineTotals first = SumSalaryLine({"800", "200.5"}, nullptr);
    EXPECT_EQ(first.total, "1000.5");
    EXPECT_EQ(first.raise, "1000.5");
}

// ---- the person grids ----

class PersonSources : public ::testing::Test {
  protected:
    // Person 00001 belongs to unit 2 while the state points at unit 1. The tests can then tell
    // whether stored records take the person's unit or the tree's.
    void SetUp() override {
        AddUnit(t.db(), "1", "测试单位");
        AddUnit(t.db(), "2", "第二单位");
        PersonBuilder(t.db(), "00001")
            .unit("2", "第二单位")
            .name("张三")
            .education("1994.07", "本科")
            .appraisal("2018", "称职")
            .career("2010.01", "职务变动", "公务员", "科员")
            .save();
        // The tree shows another unit than the person's own (a name search).
        state.CurrentUnitCode = "1";
        state.CurrentUnitName = "测试单位";
    }
    TempDb t;
    AppState state;
};

// Loading needs a person key first; the key is trimmed before use. The builder's education row
// comes back as four cells, and an unknown key is reported as not stored.
TEST_F(PersonSources, NoPersonLoadsNothingAndAStoredPersonIsKnown) {
    EducationSource xlb(t.db(), state);
    EXPECT_TRUE(xlb.load().empty());
    EXPECT_FALSE(xlb.personStored());
    xlb.setPersonKey(" 00001 ");
    EXPECT_TRUE(xlb.personStored());
    ASSERT_EQ(xlb.load().size(), 1u);
    EXPECT_EQ(xlb.load().front().cells, QStringList({"1994.07", "本科", "4", "0"}));
    xlb.setPersonKey("00009");
    EXPECT_FALSE(xlb.personStored());
}

// The cases fix the verdict order and kind. A New row whose key column (the month or year) matches
// a stored record gives a Notice with column 1 to be emptied, even when the typed key has a
// leading space. A malformed month gives a Warning and clears nothing (-1), so "1994.7" is refused
// here although TypedMonth would complete it while typing. Edited rows keep their key without the
// duplicate test. In the career grid the missing category is reported before the month is checked
// for form. An Edited row with no month but a row number in its last cell must be deleted.
TEST_F(PersonSources, ANewRowsKeyTakenByThePersonIsRefusedAndEmptied) {
    EducationSource xlb(t.db(), state);
    AppraisalSource khb(t.db(), state);
    CareerSource jlb(t.db(), state);
    for (PersonGridSource* s : std::initializer_list<PersonGridSource*>{&xlb, &khb, &jlb})
        s->setPersonKey("00001");
    struct Case {
        GridSource* source;
        RowTexts row;
        Verdict::Kind kind;
        QString text;
        int clear;
    };
    const QList<Case> cases = {
        {&xlb, Line(RowMark::New, {" 1994.07", "硕士", "3", "0"}), Verdict::Kind::Notice,
         "无效的数据请检查！", 1},
        {&xlb, Line(RowMark::New, {"1994.7", "硕士", "3", "0"}), Verdict::Kind::Warning,
         "毕业年月输入错误，请重新输入！", -1},
        {&xlb, Line(RowMark::New, {"1998.07", "硕士", "3", "0"}), Verdict::Kind::Pass, "", -1},
        // A stored row keeps its own key.
        {&xlb, Line(RowMark::Edited, {"1994.07", "硕士", "3", "0"}), Verdict::Kind::Pass, "", -1},
        {&khb, Line(RowMark::New, {"2018", "优秀"}), Verdict::Kind::Notice, "无效的数据请检查！", 1},
        {&khb, Line(RowMark::New, {"2019", "优秀"}), Verdict::Kind::Pass, "", -1},
        {&jlb, Line(RowMark::New, {"2010.01", "奖励", "公务员", "科员", "", "0", "", ""}),
         Verdict::Kind::Notice, "无效的数据请检查！", 1},
        {&jlb, Line(RowMark::New, {"2011.01", "奖励", "", "科员", "", "0", "", ""}), Verdict::Kind::Warning,
         "职务类别不能为空，请重新输入！", -1},
        {&jlb, Line(RowMark::New, {"", "奖励", "公务员", "科员", "", "0", "", ""}), Verdict::Kind::Warning,
         "变化年月不能为空，请重新输入！", -1},
        {&jlb, Line(RowMark::New, {"2011.1", "奖励", "公务员", "科员", "", "0", "", ""}),
         Verdict::Kind::Warning, "变化年月输入错误，请重新输入！", -1},
        {&jlb, Line(RowMark::Edited, {"", "奖励", "公务员", "科员", "", "0", "", "7"}),
         Verdict::Kind::Warning, "没有有效变化年月的简历无效，请删除后重新输入！", -1},
        {&jlb, Line(RowMark::New, {"2011.01", "奖励", "公务员", "科员", "", "0", "", ""}),
         Verdict::Kind::Pass, "", -1},
    };
    for (int i = 0; i < cases.size(); ++i) {
        const Case& c = cases.at(i);
        const Verdict v = c.source->check(c.row);
        EXPECT_EQ(v.kind, c.kind) << i;
        EXPECT_EQ(v.text, c.text) << i;
        EXPECT_EQ(v.clearColumn, c.clear) << i;
    }
}

// Both sets of states point at unit 1, yet every stored record must carry unit 2, the person's
// own. The Edited rows are found by their stored keys (1994.07, 2018) and changed in place, so
// each table keeps its row count and rowid order.
TEST_F(PersonSources, NewRecordsBelongToThePersonsOwnUnitAndEditsKeepTheirKey) {
    EducationSource xlb(t.db(), state);
    AppraisalSource khb(t.db(), state);
    CareerSource jlb(t.db(), state);
    for (PersonGridSource* s : std::initializer_list<PersonGridSource*>{&xlb, &khb, &jlb})
        s->setPersonKey("00001");
    xlb.store(Line(RowMark::New, {"1998.07", "硕士", " 3 ", "1"}));
    xlb.store(Line(RowMark::Edited, {"1994.06", "本科", "4", "0"}, {"1994.07", "本科", "4", "0"}));
    khb.store(Line(RowMark::New, {"2019", "优秀"}));
    khb.store(Line(RowMark::Edited, {"2018", "基本称职"}, {"2018", "称职"}));
    jlb.store(Line(RowMark::New, {"2012.03", "新参加工作", "事业管理", "科员", "", "1", "教护", ""}));
    // The check texts "1"/"0" are stored as 是/否, and the padded " 3 " as 3.
    EXPECT_EQ(Rows(t.db(), "select 毕业年月,学历,学制,套改学年,单位编号,所属单位 from xlb order by rowid"),
              QStringList({"1994.06|本科|4|否|2|第二单位", "1998.07|硕士|3|是|2|第二单位"}));
    EXPECT_EQ(Rows(t.db(), "select 考核年度,考核结果,单位编号 from khb order by rowid"),
              QStringList({"2018|基本称职|2", "2019|优秀|2"}));
    EXPECT_EQ(Rows(t.db(), "select 变化年月,非领导,特殊岗位,单位编号,处理 from jlb where 变化年月='2012.03'"),
              QStringList({"2012.03|是|教护|2|否"}));
    // The staff row follows the event: a new hire's start, and the category.
    EXPECT_EQ(Rows(t.db(), "select 工作时间,职务类别 from dab"), QStringList({"2012.03|事业管理"}));

    // Without a staff row (the person deleted meanwhile) no record is stored, new or edited, and
    // the clerk is told why.
    t->exec("delete from dab");
    // A snapshot of the appraisal table, to prove that both refused stores below leave it
    // untouched.
    const QStringList before = Rows(t.db(), "select 序号||考核年度||考核结果 from khb order by rowid");
    // Both the New and the Edited store return the same Notice once the staff row is gone, so
    // neither is written.
    for (const Verdict& v : {khb.store(Line(RowMark::New, {"2020", "称职"})),
                             khb.store(Line(RowMark::Edited, {"2019", "称职"}, {"2019", "优秀"}))}) {
        EXPECT_EQ(v.kind, Verdict::Kind::Notice);
        EXPECT_EQ(v.text, "该人员已被删除，未能保存！");
    }
    EXPECT_EQ(Rows(t.db(), "select 序号||考核年度||考核结果 from khb order by rowid"), before);
}

TEST_F(PersonSources, AnEventWithoutAMonthIsDeletedByItsRowNumber) {
    // A career row with a NULL month joins the builder's 2010.01 row. 考核年起 is set so that its
    // clearing after the deletion can be seen.
    InsertRow(t.db(), "jlb", {{"序号", "00001"}, {"变化年月", QVariant()}, {"变化原因", "奖励"}});
    t->exec("update dab set 考核年起='2015'");
    CareerSource jlb(t.db(), state);
    jlb.setPersonKey("00001");
    // Two rows are expected: the NULL month row and the builder's row.
    const std::vector<LoadedRow> rows = jlb.load();
    ASSERT_EQ(rows.size(), 2u);
    // Blank months come first; each row carries its row number, never shown.
    EXPECT_EQ(rows.front().cells.at(0), "");
    // Built from the loaded cells, so its stored texts, row number included, match the database.
    const RowTexts stored = Line(RowMark::Loaded, rows.front().cells);
    // Eight empty stored texts mark a row never stored; removing it must leave both records, as
    // the count confirms.
    jlb.remove(Line(RowMark::New, rows.front().cells, QStringList(8))); // a row never stored: nothing
    EXPECT_EQ(t->scalar("select count(*) from jlb").toInt(), 2);
    // With no month to match on, the record is found by the row number carried in the loaded
    // cells.
    jlb.remove(stored);
    EXPECT_EQ(Rows(t.db(), "select 变化年月 from jlb"), QStringList({"2010.01"}));
    // The wait for the next step cannot start after the last event.
    EXPECT_EQ(t->scalar("select 考核年起 from dab").toString(), "");
}

// Two salary rows, with the staff pay set to the later total, 987.
TEST_F(PersonSources, DeletingASalaryRowBringsTheStaffSummaryToTheRowNowCurrent) {
    PersonBuilder(t.db(), "00002")
        .salary("2006.07", "2006套改", {{"岗位工资", "550"}, {"薪级工资", "400"}, {"合计", "950"}})
        .salary("2008.01", "正常晋档", {{"岗位工资", "550"}, {"薪级工资", "437"}, {"合计", "987"}})
        .save();
    t->exec("update dab set 工资='987' where 序号='00002'");
    SalarySource gzbd(t.db(), state);
    gzbd.setPersonKey("00002");
    std::vector<LoadedRow> rows = gzbd.load();
    ASSERT_EQ(rows.size(), 2u);
    // Rows load in month order, so the last one is the 2008.01 step.
    EXPECT_EQ(rows.back().cells.mid(0, 2), QStringList({"正常晋档", "2008.01"}));
    gzbd.remove(Line(RowMark::Loaded, rows.back().cells));
    EXPECT_EQ(gzbd.load().size(), 1u);
    // After the deletion the staff pay follows the remaining current row, whose total is 950.
    EXPECT_EQ(t->scalar("select 工资 from dab where 序号='00002'").toString(), "950");
}

// ---- the staff list ----

class StaffSourceTest : public ::testing::Test {
  protected:
    // 00002's name holds a '%' to test that a search takes it literally. 00003 sits in unit 2,
    // reachable only by a name search.
    void SetUp() override {
        AddUnit(t.db(), "1", "测试单位");
        AddUnit(t.db(), "2", "第二单位");
        PersonBuilder(t.db(), "00001")
            .name("张三")
            .staff({{"工资", "1200.50"}, {"任低一职", "3"}, {"职务", "科员"}})
            .save();
        PersonBuilder(t.db(), "00002").name("李%四").staff({{"工资", "1000"}}).save();
        PersonBuilder(t.db(), "00003").unit("2", "第二单位").name("王五").save();
        state.CurrentUnitCode = "1";
        state.CurrentUnitName = "测试单位";
    }
    TempDb t;
    AppState state;
};

// Loaded cells start at column 1, hence the "- 1" on the column constants. The unit code is
// trimmed, pay is shown tidied ("1200.5"), and 任低一职 comes back as the check mark, which the duty
// listing leaves empty.
TEST_F(StaffSourceTest, ListsAUnitAPostAndANameLiterally) {
    StaffSource dab(t.db(), state);
    EXPECT_TRUE(dab.load().empty()) << "no unit chosen yet";
    dab.setUnit(" 1 ");
    std::vector<LoadedRow> rows = dab.load();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows.front().cells.mid(0, 3), QStringList({"1", "00001", "张三"}));
    EXPECT_EQ(rows.front().cells.at(StaffSource::Pay - 1), "1200.5");
    EXPECT_EQ(rows.front().checkMark, "3");

    dab.setListing(StaffSource::Listing::Duty, "科员");
    rows = dab.load();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows.front().cells.at(StaffSource::Pay - 1), "1200.5") << "as in the unit's list";
    EXPECT_EQ(rows.front().checkMark, "");

    // '%' matches only the name that contains it, not every name.
    dab.setListing(StaffSource::Listing::Search, "%");
    rows = dab.load();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows.front().cells.at(StaffSource::Key - 1), "00002");
    // A name search crosses units; its unit names are collected, and an unknown key has no unit.
    dab.setListing(StaffSource::Listing::Search, "王");
    ASSERT_EQ(dab.load().size(), 1u);
    EXPECT_EQ(dab.loadedUnitNames(), QStringList({"第二单位"}));
    EXPECT_EQ(dab.unitNameOf("00003").value_or("none"), "第二单位");
    EXPECT_FALSE(dab.unitNameOf("00009").has_value());
}

TEST_F(StaffSourceTest, ChecksAPersonBeforeItIsStored) {
    StaffSource dab(t.db(), state);
    dab.setUnit("1");
    // Nine cells per person. For stored rows the stored birth month is set on its own, so a case
    // can tell an unchanged birth month from a retyped one.
    auto person = [](RowMark mark, const QString& key, const QString& born,
                     const QString& storedBorn = "1980.01") {
        RowTexts r = Line(mark, {"1", key, "新人", "男", born, "", "", "", ""});
        if (mark != RowMark::New) r.stored[StaffSource::Birth] = storedBorn;
        return r;
    };
    // Checks run in order: blank key, a key of other than five characters, a bad birth month, then
    // a duplicate key for New rows. An Edited row whose bad birth month equals the stored one
    // passes.
    const QList<QPair<RowTexts, QString>> cases = {
        {person(RowMark::New, " ", ""), "人员编号不能为空，请重新输入！"},
        {person(RowMark::New, "0004", ""), "人员代码必须输入5位字符，请重新输入！"},
        {person(RowMark::New, "00004", "1980.13"), "出生年月输入错误，请重新输入！"},
        {person(RowMark::New, "00001", ""), "人员代码重复，请重新输入！"},
        {person(RowMark::New, "00004", "1980.02"), ""},
        // A stored birth month that is no month is left alone until it is typed over.
        {person(RowMark::Edited, "00001", "1980.13", "1980.13"), ""},
        {person(RowMark::Edited, "00001", "1980.14"), "出生年月输入错误，请重新输入！"},
    };
    for (const auto& [row, text] : cases) {
        const Verdict v = dab.check(row);
        EXPECT_EQ(v.text, text) << row.text(StaffSource::Key).toStdString();
        EXPECT_EQ(v.passed(), text.isEmpty());
        // Every refusal from the staff list is a Warning.
        if (!v.passed()) {
            EXPECT_EQ(v.kind, Verdict::Kind::Warning);
        }
    }
}

TEST_F(StaffSourceTest, StoresWhatTheListMayChangeAndDeletesEveryRecordOfThePerson) {
    StaffSource dab(t.db(), state);
    dab.setUnit("2");
    // The next key follows the highest stored one, 00003.
    EXPECT_EQ(dab.nextPersonKey(), "00004");
    // The first cell "3" does not set the unit: the record takes unit 2 from setUnit with its
    // name, an empty 考核年起, and the trimmed name.
    dab.store(Line(RowMark::New, {"3", "00004", " 赵六 ", "女", "1990.05", "", "", "", ""}));
    EXPECT_EQ(Rows(t.db(), "select 姓名,单位编号,所属单位,考核年起 from dab where 序号='00004'"),
              QStringList({"赵六|2|第二单位|"}));
    // Only sex, birth and placement of a stored person; its salary columns stay the engine's.
    dab.store(Line(RowMark::Edited, {"1", "00001", "改名", "女", "1981.02", "A1", "1", "2", "3"},
                   {"", "00001", "张三", "男", "1980.01", "", "1200.50", "", ""}));
    // The name and pay changes are ignored; only sex, birth month and the placement reason are
    // written.
    EXPECT_EQ(Rows(t.db(), "select 姓名,性别,出生年月,高套低套原因,工资 from dab where 序号='00001'"),
              QStringList({"张三|女|1981.02|A1|1200.50"}));

    PersonBuilder(t.db(), "00005")
        .education("2000.07", "本科")
        .appraisal("2019", "称职")
        .career("2001.01", "新参加工作", "公务员", "科员")
        .salary("2001.01", "新参加工作", {{"合计", "800"}})
        .save();
    // A row never stored (empty stored texts) is left in the database.
    dab.remove(Line(RowMark::New, {"1", "00005"}, QStringList(9))); // never stored: nothing
    EXPECT_EQ(t->scalar("select count(*) from dab where 序号='00005'").toInt(), 1);
    // Removing the stored person clears its records from all five tables.
    dab.remove(Line(RowMark::Loaded, {"1", "00005"}));
    for (const char* table : {"dab", "xlb", "khb", "jlb", "gzbd"})
        EXPECT_EQ(t->scalar(QStringLiteral("select count(*) from %1 where 序号='00005'").arg(table)).toInt(),
                  0)
            << table;
}

} // namespace
