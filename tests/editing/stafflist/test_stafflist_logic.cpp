// The staff list window's logic without a window: the lists it shows, the allowance changes of
// salary-change records and the placement-reason code.

#include "AllowanceEditing.h"
#include "PlacementCode.h"
#include "PlacementCodes.h"
#include "StaffListing.h"
#include "TestDb.h"
#include "Values.h"

#include <gtest/gtest.h>

using namespace kav;
using namespace kav::test;
using namespace kav::stafflist;
using records::AllowanceColumn;
using records::MonthScope;

namespace {

// Picks one column from the loaded rows. Column numbers start at 1 while cells start at 0, and
// value() gives an empty string for a missing cell.
QStringList Column(const std::vector<gridlogic::LoadedRow>& rows, int column) {
    QStringList out;
    for (const auto& r : rows)
        out << r.cells.value(column - 1);
    return out;
}

// Flattens a query into one string per row, with the cells joined by '|'. An invalid QVariant
// prints as <null>, so a NULL column stays distinct from an empty text.
QStringList Rows(Db& db, const QString& sql, const QVariantList& values = {}) {
    QStringList out;
    for (const Row& r : db.query(sql, values)) {
        QStringList cells;
        for (int i = 0; i < r.size(); ++i)
            cells << (r.at(i).isValid() ? r.at(i).toString() : QStringLiteral("<null>"));
        out << cells.join('|');
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// The staff list

class StaffListing : public ::testing::Test {
  protected:
    // Two units and four persons: three in unit 1 with 排序 2, 1 and NULL, and 00004 alone in unit
    // 2, reachable only by search. 00003 has two appraisals in its start year 2001, one 不定等次 and
    // one 称职.
    void SetUp() override {
        AddUnit(t.db(), "1", "第一中学");
        AddUnit(t.db(), "2", "第二中学");
        // 排序 left NULL for 00003: it takes its key's value and so sorts after 00001 (排序 2).
        PersonBuilder(t.db(), "00003")
            .unit("1", "第一中学")
            .name("王%五")
            .category("公务员", "科员")
            .career("2001.07", "新参加工作", "公务员", "")
            .appraisal("2001", "不定等次")
            .appraisal("2002", "不定等次")
            .appraisal("2001", "称职")
            .save();
        PersonBuilder(t.db(), "00001")
            .unit("1", "第一中学")
            .name("张三")
            .staff({{"排序", 2}})
            .category("事业专技", "")
            .career("1999.01", "职务变动", "事业专技", "中级")
            .career("2003.01", "新参加工作", "事业专技", "")
            .save();
        // 李_四 has no career, category or post, which gives the empty cells expected below.
        PersonBuilder(t.db(), "00002").unit("1", "第一中学").name("李_四").staff({{"排序", 1}}).save();
        PersonBuilder(t.db(), "00004").unit("2", "第二中学").name("张%五").category("公务员", "科员").save();
    }
    TempDb t;
};

// A unit listing numbers its rows from 1 and orders them by 排序. StartWork shows the first career
// event's month only when that event is 新参加工作; with another first reason, or no event at all, it
// shows 2050-01-01. Listing also stores the derived 排序, and it deletes the start year's 不定等次
// appraisal while keeping other years' ones.
TEST_F(StaffListing, AUnitListsItsStaffInOrderWithTheMonthWorkBegan) {
    StaffListSource s(t.db());
    s.setListing(StaffListSource::Listing::Unit, "1");
    const auto rows = s.load();
    EXPECT_EQ(Column(rows, StaffListSource::Count), QStringList({"1", "2", "3"}));
    EXPECT_EQ(Column(rows, StaffListSource::Name), QStringList({"李_四", "张三", "王%五"}));
    // No career event, a first event of another reason, a first 新参加工作.
    EXPECT_EQ(Column(rows, StaffListSource::StartWork), QStringList({"2050-01-01", "2050-01-01", "2001.07"}));
    EXPECT_EQ(Column(rows, StaffListSource::Category), QStringList({"", "事业专技", "公务员"}));
    EXPECT_EQ(Column(rows, StaffListSource::Post), QStringList({"", "", "科员"}));
    EXPECT_EQ(Rows(t.db(), "select 排序 from dab where 序号='00003'"), QStringList({"3"}));
    // Listing took away the 不定等次 appraisal of the start year only.
    EXPECT_EQ(
        Rows(t.db(), "select 考核年度, 考核结果 from khb where 序号='00003' order by 考核年度, 考核结果"),
        QStringList({"2001|称职", "2002|不定等次"}));
    // loadedUnitNames holds one unit name per loaded row.
    EXPECT_EQ(s.loadedUnitNames(), QStringList({"第一中学", "第一中学", "第一中学"}));
}

// Search ignores the unit argument and spans units with no order asserted, so both name lists are
// sorted before they are compared. Search matches % and _ literally: "%" finds only the two names
// containing it, and "_" only 李_四. An empty search lists nobody, while an empty duty lists those
// with no duty.
TEST_F(StaffListing, DutyAndNameListings) {
    struct Case {
        const char* what;
        StaffListSource::Listing listing;
        const char* unit;
        const char* argument;
        QStringList names;
    };
    const Case cases[] = {
        {"the empty duty lists those without one",
         StaffListSource::Listing::Duty,
         "1",
         "",
         {"李_四", "张三"}},
        {"a duty", StaffListSource::Listing::Duty, "1", "科员", {"王%五"}},
        {"a duty nobody holds", StaffListSource::Listing::Duty, "1", "县处级", {}},
        {"an empty unit", StaffListSource::Listing::Unit, "9", "", {}},
        {"a search finds every unit", StaffListSource::Listing::Search, "1", "五", {"王%五", "张%五"}},
        {"% is no wildcard", StaffListSource::Listing::Search, "1", "%", {"王%五", "张%五"}},
        {"_ is no wildcard", StaffListSource::Listing::Search, "1", "_", {"李_四"}},
        {"an empty search lists nobody", StaffListSource::Listing::Search, "1", "", {}},
    };
    // Each case builds a new source, so no listing carries over.
    for (const Case& c : cases) {
        StaffListSource s(t.db());
        s.setListing(c.listing, c.unit, c.argument);
        QStringList names = Column(s.load(), StaffListSource::Name);
        if (c.listing == StaffListSource::Listing::Search) names.sort();
        QStringList expected = c.names;
        if (c.listing == StaffListSource::Listing::Search) expected.sort();
        EXPECT_EQ(names, expected) << c.what;
    }
}

// 合计 and 房贴 come back trimmed, for example "1200.5 " as 1200.5. Rows are ordered by month then
// total as a number, so 900 comes before 1000.00 although "1000.00" sorts first as text. A 是 in
// 非领导 shows as 1, and one in 特殊岗位 as 教护.
TEST(SalaryListing, AmountsAsStoredInOrderEachWithItsOwnIdentity) {
    TempDb t;
    PersonBuilder(t.db(), "00001")
        .salary("2008.01", "正常晋档",
                {{"合计", "1200.5 "}, {"房贴", " 12.50"}, {"非领导", "是"}, {"特殊岗位", "是"}})
        .salary("2006.07", "套改", {{"合计", "900"}, {"岗位工资", "590"}})
        .salary("2006.07", "套改", {{"合计", "1000.00"}})
        .save();
    SalaryListSource s(t.db());
    // Nothing loads before a person key is set.
    EXPECT_TRUE(s.load().empty()); // no person chosen
    s.setPersonKey("00001");
    const auto rows = s.load();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(Column(rows, SalaryListSource::Total), QStringList({"900", "1000.00", "1200.5"}));
    EXPECT_EQ(rows[0].cells.value(SalaryListSource::PostWage - 1), "590");
    EXPECT_EQ(rows[2].cells.value(SalaryListSource::Housing - 1), "12.50");
    EXPECT_EQ(rows[2].cells.value(SalaryListSource::NonLeader - 1), "1");
    EXPECT_EQ(rows[2].cells.value(SalaryListSource::Special - 1), "教护");
    // The twin 2006.07 rows still get distinct RowId cells.
    const QStringList ids = Column(rows, SalaryListSource::RowId);
    EXPECT_EQ(QSet<QString>(ids.begin(), ids.end()).size(), 3);
}

// ---------------------------------------------------------------------------------------------
// Allowances

// A person with five records, two of them of one month and reason, and another person.
void SeedAllowances(Db& db) {
    // Gives 00001 five salary records, and dab follows the 2008.01 one. The single 2006.07 record
    // of 00002 lets the tests check that changes to 00001 leave another person alone.
    AddUnit(db, "1", "第一中学");
    PersonBuilder(db, "00001")
        .salary("2005.01", "正常晋档",
                {{"岗位工资", "500"}, {"薪级工资", "300"}, {"津贴补贴", "100"}, {"合计", "900.00"}})
        // Two records of one month and reason: only the chosen one may change.
        .salary("2006.07", "套改",
                {{"岗位工资", "1000"},
                 {"薪级工资", "500.5"},
                 {"教护", "150"},
                 {"津贴补贴", "100"},
                 {"房贴", "50.25"},
                 {"合计", "1800.75"}})
        .salary("2006.07", "套改",
                {{"岗位工资", "1000"}, {"薪级工资", "500.5"}, {"津贴补贴", "7"}, {"合计", "1507.50"}})
        .salary("2006.07", "正常晋档", {{"岗位工资", "1100"}, {"合计", "1999"}})
        .salary("2008.01", "正常晋档", {{"岗位工资", "1200"}, {"津贴补贴", "110"}, {"合计", "1310.00"}})
        .save();
    PersonBuilder(db, "00002").salary("2006.07", "套改", {{"津贴补贴", "100"}, {"合计", "100"}}).save();
}

// Finds a record by key, month and 合计 exactly as stored. The total must therefore be given in its
// stored text, such as 1800.75 or 1507.50.
qint64 IdOf(Db& db, const QString& key, const QString& month, const QString& total) {
    return db.scalar("select rowid from gzbd where 序号=? and 执行年月=? and 合计=?", {key, month, total})
        .toLongLong();
}

// Lists month, reason, 津贴补贴 and 合计 for each record in rowid order, for before and after
// comparisons.
QStringList Totals(Db& db, const QString& key = "00001") {
    return Rows(db, "select 执行年月, 变化原因, 津贴补贴, 合计 from gzbd where 序号=? order by rowid", {key});
}

class Allowances : public ::testing::Test {
  protected:
    void SetUp() override { SeedAllowances(t.db()); }
    qint64 idOf(const QString& key, const QString& month, const QString& total) {
        return IdOf(t.db(), key, month, total);
    }
    QStringList totals(const QString& key = "00001") { return Totals(t.db(), key); }
    // Aborts every dab update, to make the staff-row step of a save fail.
    void failOnStaffUpdate() {
        t.db().exec("create trigger boom before update on dab begin select raise(abort, 'boom'); end");
    }
    TempDb t;
};

// load returns the record's month and reason, the six allowances in box order with empty text for
// unset ones, and the two wages and 教护 that enter the total.
TEST_F(Allowances, ARecordIsReadWithItsAmounts) {
    AllowanceEditor e(t.db());
    const auto c = e.load("00001", idOf("00001", "2006.07", "1800.75"));
    ASSERT_TRUE(c);
    EXPECT_EQ(c->month, "2006.07");
    EXPECT_EQ(c->reason, "套改");
    EXPECT_EQ(c->allowances, QStringList({"100", "50.25", "", "", "", ""}));
    EXPECT_EQ(c->postWage, "1000");
    EXPECT_EQ(c->teacherNurse, "150");
    // Another person's record is not this person's.
    EXPECT_FALSE(e.load("00002", idOf("00001", "2006.07", "1800.75")));
}

// saveOne stores the six boxes as typed and sets 合计 to the two wages, 教护 and the six allowances,
// written with two decimals. In the typed case, 1000 + 500.5 + 150 + 120.5 + 0 + 1 + 0.5 + 3 + 4 =
// 1779.5, stored as 1779.50. With all boxes empty, 1650.50 is left.
TEST_F(Allowances, SavingOneRecordRecomputesItsTotalAndChangesNoOther) {
    struct Case {
        const char* what;
        QStringList boxes;
        const char* total;
        QStringList stored; // 津贴补贴 .. 边远津贴 afterwards
    };
    const Case cases[] = {
        {"unchanged: the sum of the nine amounts",
         {"100", "50.25", "", "", "", ""},
         "1800.75",
         {"100", "50.25", "", "", "", ""}},
        {"all empty: the two wages and 教护", {"", "", "", "", "", ""}, "1650.50", {"", "", "", "", "", ""}},
        {"typed as typed",
         {"120.5", "0", "1.", ".5", "3", "4"},
         "1779.50",
         {"120.5", "0", "1.", ".5", "3", "4"}},
    };
    for (const Case& c : cases) {
        // Each case gets its own database, so one save cannot feed the next.
        TempDb fresh;
        SeedAllowances(fresh.db());
        AllowanceEditor e(fresh.db());
        const qint64 id = IdOf(fresh.db(), "00001", "2006.07", "1800.75");
        const qint64 twin = IdOf(fresh.db(), "00001", "2006.07", "1507.50");
        const ChangeResult r = e.saveOne(e.load("00001", id), c.boxes);
        EXPECT_TRUE(r.done) << c.what;
        EXPECT_EQ(Rows(fresh.db(),
                       "select 津贴补贴, 房贴, 特殊津贴1, 特殊津贴2, 特殊津贴3, 边远津贴, 合计 from gzbd "
                       "where rowid=?",
                       {id}),
                  QStringList({(c.stored + QStringList{c.total}).join('|')}))
            << c.what;
        // The twin record of the same month and reason keeps 7 and 1507.50, because the save is
        // aimed at one rowid.
        EXPECT_EQ(Rows(fresh.db(), "select 津贴补贴, 合计 from gzbd where rowid=?", {twin}),
                  QStringList({"7|1507.50"}))
            << c.what;
        // The staff row follows the current record, which this save did not touch.
        EXPECT_EQ(Rows(fresh.db(), "select 津贴, 合计 from dab where 序号='00001'"),
                  QStringList({"110|1310"}))
            << c.what;
    }
}

// Saving the current record writes its total and the staff row together. gzbd gets 1200 + 200 + 30
// = 1430.00. dab gets 津贴 230, the allowances' sum, and 合计 1430 without trailing zeros.
TEST_F(Allowances, SavingTheCurrentRecordUpdatesTheStaffRowInTheSameStep) {
    AllowanceEditor e(t.db());
    const qint64 id = idOf("00001", "2008.01", "1310.00");
    ASSERT_TRUE(e.saveOne(e.load("00001", id), {"200", "", "", "", "", "30"}).done);
    EXPECT_EQ(Rows(t.db(), "select 合计 from gzbd where rowid=?", {id}), QStringList({"1430.00"}));
    EXPECT_EQ(Rows(t.db(), "select 津贴, 合计 from dab where 序号='00001'"), QStringList({"230|1430"}));
}

TEST_F(Allowances, ASaveThatCannotBeDoneWritesNothing) {
    AllowanceEditor e(t.db());
    const qint64 id = idOf("00001", "2006.07", "1800.75");
    const auto chosen = e.load("00001", id);
    const QStringList before = totals();

    // Without a loaded record, saveOne refuses with the choose-a-record text.
    ChangeResult r = e.saveOne(std::nullopt, {"1", "", "", "", "", ""});
    EXPECT_FALSE(r.done);
    EXPECT_EQ(r.message, "请选择要编辑的工资变动记录！");

    // Each rejected 房贴 text refuses the whole save with a message naming the column. The cases are
    // a lone point, two points, an exponent, a sign and too many digits.
    for (const char* bad : {".", "1.2.3", "1e5", "-3", "99999999999999999"}) {
        r = e.saveOne(chosen, {"1", bad, "", "", "", ""});
        EXPECT_FALSE(r.done) << bad;
        EXPECT_TRUE(r.message.contains("房贴")) << bad;
    }

    // The record was deleted meanwhile: nothing is written and the list must be read again.
    t.db().exec("delete from gzbd where rowid=?", {id});
    // The chosen record was deleted, so saveOne reports stale, which tells the caller to read the
    // list again, and writes nothing.
    r = e.saveOne(chosen, {"1", "", "", "", "", ""});
    EXPECT_FALSE(r.done);
    EXPECT_TRUE(r.stale);
    EXPECT_EQ(r.message, "请选择要编辑的工资变动记录！");
    // The deleted record was second in rowid order, so it is dropped from the snapshot, and every
    // other row must match.
    QStringList expected = before;
    expected.removeAt(1);
    EXPECT_EQ(totals(), expected);
}

// A dab update failure is thrown as DbError from both saveOne and bulkChange. The gzbd changes are
// taken back, so the totals stay as before.
TEST_F(Allowances, AFailingStaffUpdateTakesTheRecordsChangeBack) {
    AllowanceEditor e(t.db());
    const QStringList before = totals();
    failOnStaffUpdate();
    EXPECT_THROW(e.saveOne(e.load("00001", idOf("00001", "2008.01", "1310.00")), {"5", "", "", "", "", ""}),
                 DbError);
    // With All, the scope includes the current 2008.01 record, and this call is expected to throw
    // too.
    EXPECT_THROW(e.bulkChange("00001", "2006.07", AllowanceColumn::Subsidy, "5", MonthScope::All), DbError);
    EXPECT_EQ(totals(), before);
}

// bulkChange sets one column to the amount on the records in scope around the bound month, and
// moves each 合计 by new minus old, where an empty or NULL old amount counts 0. For 津贴补贴 120 on all
// records: 900.00 + 20 = 920.00, 1507.50 + 113 = 1620.50, and 1999 + 120 = 2119.00. UpTo and From
// both include the bound month's records.
TEST_F(Allowances, BulkChangeMovesEachTotalByTheDifferenceWithinItsScope) {
    struct Case {
        const char* what;
        MonthScope scope;
        AllowanceColumn column;
        const char* amount;
        QStringList rows; // 执行年月|变化原因|津贴补贴|合计 in insertion order
    };
    const Case cases[] = {
        {"every record",
         MonthScope::All,
         AllowanceColumn::Subsidy,
         "120",
         {"2005.01|正常晋档|120|920.00", "2006.07|套改|120|1820.75", "2006.07|套改|120|1620.50",
          "2006.07|正常晋档|120|2119.00", "2008.01|正常晋档|120|1320.00"}},
        {"up to the month, the month included",
         MonthScope::UpTo,
         AllowanceColumn::Subsidy,
         "120",
         {"2005.01|正常晋档|120|920.00", "2006.07|套改|120|1820.75", "2006.07|套改|120|1620.50",
          "2006.07|正常晋档|120|2119.00", "2008.01|正常晋档|110|1310.00"}},
        {"from the month, the month included",
         MonthScope::From,
         AllowanceColumn::Subsidy,
         "120",
         {"2005.01|正常晋档|100|900.00", "2006.07|套改|120|1820.75", "2006.07|套改|120|1620.50",
          "2006.07|正常晋档|120|2119.00", "2008.01|正常晋档|120|1320.00"}},
        {"an empty amount empties the column and lowers by the old amount",
         MonthScope::All,
         AllowanceColumn::Subsidy,
         "",
         {"2005.01|正常晋档||800.00", "2006.07|套改||1700.75", "2006.07|套改||1500.50",
          "2006.07|正常晋档||1999.00", "2008.01|正常晋档||1200.00"}},
        {"a null old amount counts 0",
         MonthScope::From,
         AllowanceColumn::Remote,
         "8.5",
         {"2005.01|正常晋档|<null>|900.00", "2006.07|套改|8.5|1809.25", "2006.07|套改|8.5|1516.00",
          "2006.07|正常晋档|8.5|2007.50", "2008.01|正常晋档|8.5|1318.50"}},
    };
    for (const Case& c : cases) {
        TempDb fresh;
        SeedAllowances(fresh.db());
        // The record of 00002 falls in the bound month too, and must stay unchanged.
        const QStringList other = Totals(fresh.db(), "00002");
        const ChangeResult r =
            AllowanceEditor(fresh.db()).bulkChange("00001", "2006.07", c.column, c.amount, c.scope);
        ASSERT_TRUE(r.done) << c.what;
        // AllowanceColumnName maps the enum to the gzbd column that is read back.
        const QString column = records::SalaryRows::AllowanceColumnName(c.column);
        EXPECT_EQ(Rows(fresh.db(), "select 执行年月, 变化原因, " + column +
                                       ", 合计 from gzbd where 序号='00001' order by rowid"),
                  c.rows)
            << c.what;
        EXPECT_EQ(Totals(fresh.db(), "00002"), other) << c.what;
        // The staff row holds the current record's salary in the same step.
        EXPECT_EQ(Rows(fresh.db(), "select 合计 from dab where 序号='00001'"),
                  QStringList({FormatAmount(c.rows.last().section('|', 3))}))
            << c.what;
    }
}

// A bulk change refuses with a message and writes nothing in three cases: the bound month is
// empty, no column is given, or the amount is not a valid number. The last message names the
// column and repeats the amount.
TEST_F(Allowances, BulkChangeNeedsAChosenRecordAColumnAndAnAmount) {
    AllowanceEditor e(t.db());
    const QStringList before = totals();
    struct Case {
        const char* what;
        const char* bound;
        std::optional<AllowanceColumn> column;
        const char* amount;
        const char* message;
    };
    const Case cases[] = {
        {"no record chosen", "", AllowanceColumn::Housing, "5", "请选择要编辑的工资变动记录！"},
        {"no column chosen", "2006.07", std::nullopt, "5", "请选择要编辑的工资变动记录！"},
        {"no amount", "2006.07", AllowanceColumn::Housing, "5.5.5",
         "“房贴”的金额“5.5.5”不正确，请重新输入！"},
    };
    for (const Case& c : cases) {
        // Every case uses All; the table is compared once, after the loop.
        const ChangeResult r = e.bulkChange("00001", c.bound, c.column, c.amount, MonthScope::All);
        EXPECT_FALSE(r.done) << c.what;
        EXPECT_EQ(r.message, c.message) << c.what;
    }
    EXPECT_EQ(totals(), before);
}

// ---------------------------------------------------------------------------------------------
// Placement-reason codes

TEST(PlacementCode, CodesAndTicks) {
    // Each code position holds one group's choice. A group is left unticked when its position
    // holds a digit beyond what the group offers, a non-digit, or nothing; a seventh character is
    // not read. So 300000 ticks nothing, and 150409 keeps only group 1.
    struct Case {
        const char* code;
        PlacementTicks ticks;
    };
    const Case cases[] = {
        {"", {0, 0, 0, 0, 0, 0}},        {"100008", {1, 0, 0, 0, 0, 8}}, {"241327", {2, 4, 1, 3, 2, 7}},
        {"000000", {0, 0, 0, 0, 0, 0}},  {"300000", {0, 0, 0, 0, 0, 0}}, // beyond group 1's two reasons
        {"150409", {1, 0, 0, 0, 0, 0}},                                  // 5 > 4, 4 > 3, 9 > 8
        {"1a0001", {1, 0, 0, 0, 0, 1}},                                  // a non-digit chooses nothing
        {"10000", {1, 0, 0, 0, 0, 0}},                                   // a missing position chooses nothing
        {"1000008", {1, 0, 0, 0, 0, 0}},                                 // nor does a seventh character
    };
    // Writing back the ticks the code shows, unchanged, must return the code untouched, even when
    // it holds characters the ticks cannot show.
    for (const Case& c : cases) {
        EXPECT_EQ(PlacementTicksOf(c.code), c.ticks) << c.code;
        // The choices it shows, unchanged, give the code back as it was.
        EXPECT_EQ(PlacementCodeAfter(c.code, c.ticks), c.code) << c.code;
    }
}

// A change of choices writes six digits: the groups changed take the new choice, the others keep
// the code's own digit, also one the boxes cannot show.
TEST(PlacementCode, AChangeKeepsTheDigitsOfTheGroupsLeftAlone) {
    // PlacementCodeAfter compares the ticks with those the code shows. A changed group takes the
    // new digit, and an unchanged group keeps the code's digit, a non-digit becoming 0. A short
    // code is padded to six, so 10 with group 6 ticked 3 becomes 100003. Clearing every tick of a
    // code that showed some gives empty text.
    struct Case {
        const char* code;
        PlacementTicks ticks;
        const char* after;
    };
    const Case cases[] = {
        {"", {0, 0, 0, 0, 0, 2}, "000002"},
        {"300000", {0, 0, 0, 0, 0, 2}, "300002"},
        {"300000", {1, 0, 0, 0, 0, 0}, "100000"}, // group 1 chosen anew
        {"000030", {2, 0, 0, 0, 0, 0}, "200030"},
        {"150409", {1, 3, 0, 0, 0, 0}, "130409"},
        {"100008", {0, 0, 0, 0, 0, 8}, "000008"}, // unticked
        {"100008", {0, 0, 0, 0, 0, 0}, ""},
        {"1a0001", {1, 0, 0, 0, 0, 2}, "100002"}, // a non-digit is no reason
        {"10", {1, 0, 0, 0, 0, 3}, "100003"},
        {"1000008", {0, 0, 0, 0, 0, 0}, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlacementCodeAfter(c.code, c.ticks), c.after) << c.code;
}

// The dialog's boxes show what the salary engine pays: a code of any length read into ticks and
// written back from them gives the engine the same raise and cut.
TEST(PlacementCode, TheTicksShowWhatTheEnginePays) {
    // The raise and cut are in tenths and depend on the category too: 00001 gives 10 for 公务员 but 1
    // for 事业管理. Each case also checks that the code rebuilt from its ticks alone pays the same.
    // Characters the ticks drop, like the seventh of 0000067, therefore cannot change the pay.
    struct Case {
        const char* code;
        const char* category;
        PlacementTicks ticks;
        int raise, cut; // tenths
    };
    const Case cases[] = {
        {"1", "公务员", {1, 0, 0, 0, 0, 0}, 1, 0},        {"02", "公务员", {0, 2, 0, 0, 0, 0}, 1, 0},
        {"00001", "公务员", {0, 0, 0, 0, 1, 0}, 10, 0},   {"00001", "事业管理", {0, 0, 0, 0, 1, 0}, 1, 0},
        {"0023", "事业专技", {0, 0, 2, 3, 0, 0}, 5, 0},   {"000004", "机关技工", {0, 0, 0, 0, 0, 4}, 0, 2},
        {"0000067", "公务员", {0, 0, 0, 0, 0, 6}, 0, 11}, {"", "公务员", {0, 0, 0, 0, 0, 0}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const QString code = QString::fromUtf8(c.code);
        const QString category = QString::fromUtf8(c.category);
        EXPECT_EQ(PlacementTicksOf(code), c.ticks);
        EXPECT_EQ(HighPlacementRaiseOf(code, category).tenths, c.raise);
        EXPECT_EQ(LowPlacementCutOf(code, category).tenths, c.cut);
        // The code of the ticks alone, as a code chosen in empty boxes.
        const QString back = PlacementCodeAfter(QString(), PlacementTicksOf(code));
        EXPECT_EQ(HighPlacementRaiseOf(back, category).tenths, c.raise)
            << "written back as " << back.toStdString();
        EXPECT_EQ(LowPlacementCutOf(back, category).tenths, c.cut)
            << "written back as " << back.toStdString();
    }
}

} // namespace
