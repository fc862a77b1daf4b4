/*
 * Exercises the record classes against a temporary SQLite database: each test opens its own
 * TempDb, seeds rows with InsertRow, acts through one class and checks the outcome through the
 * classes or raw SQL. Stored months, reasons, keys and identities compare after trimming blanks,
 * ties fall to the later entry, and NULL and empty text stay apart through reads and writes.
 * Multi-table work is covered too: a refused person delete rolls back whole, key changes reach
 * every person table, and writes for a person or record no longer stored change nothing.
 * Query-plan checks require unit lists and statistics to come from indexes without a temporary
 * sort.
 */
#include "AppraisalRecords.h"
#include "CareerEvents.h"
#include "EducationRecords.h"
#include "OperatorRecords.h"
#include "Passwords.h"
#include "RetireeRecords.h"
#include "SalaryRows.h"
#include "StaffRecords.h"
#include "StaffStatistics.h"
#include "TestDb.h"

#include <sqlite3.h>

#include <functional>
#include <optional>

using namespace kav;
using namespace kav::records;
using namespace kav::test;

namespace {

// The stored months of one person's rows, in the order they are entered, and the month of the
// row that must come out newest (marked by its entry number).
struct OrderCase {
    const char* name;
    // A QVariant, so that a NULL month can be stored beside empty and blank texts.
    QVariantList months;
    // Index into months of the entry expected to come out newest; it is recognised by the post
    // that tag wrote for that index.
    int newest;
};

// Traced: " 2012.05" trims to 2012.05 and beats 2012.03, so entry 0 wins; "2012.03 " ties with
// "2012.03", so the later entry 1 wins. NULL, "" and "  " all trim to nothing, so the last
// entered, 2, is newest.
const OrderCase kOrderCases[] = {
    {"one month twice: the later entry", {"2010.03", "2010.03"}, 1},
    {"an earlier entry of a later month", {"2011.01", "2010.03"}, 0},
    {"a leading blank does not make a month old", {" 2012.05", "2012.03"}, 0},
    {"trailing blanks tie with the bare month", {"2012.03 ", "2012.03"}, 1},
    {"NULL and the empty month are oldest", {"2001.01", QVariant(), ""}, 0},
    {"only blanks: the last entered", {QVariant(), "", "  "}, 2},
};

// Marks each inserted row with its entry index, written into the post column, so the row a query
// returns can be matched to its case entry.
QString tag(int i) {
    return QString::number(i);
}

} // namespace

// Each case gets a fresh database. Person 00002's row with the later month 2099.12 must never be
// chosen, so the order is taken within one person. inOrder must end with the row newest returns,
// and newestTwo must begin with it.
TEST(RecordOrder, NewestCareerEventByTrimmedMonthThenEntry) {
    for (const OrderCase& c : kOrderCases) {
        TempDb t(false);
        for (int i = 0; i < c.months.size(); ++i)
            InsertRow(t.db(), "jlb", {{"序号", "00001"}, {"变化年月", c.months[i]}, {"职务", tag(i)}});
        InsertRow(t.db(), "jlb", {{"序号", "00002"}, {"变化年月", "2099.12"}, {"职务", "other"}});
        CareerEvents events(t.db());
        const auto newest = events.newest("00001");
        ASSERT_TRUE(newest) << c.name;
        EXPECT_EQ(newest->post.text(), tag(c.newest)) << c.name;
        const auto all = events.inOrder("00001");
        ASSERT_EQ(all.size(), size_t(c.months.size())) << c.name;
        EXPECT_EQ(all.back().post, newest->post) << c.name;
        EXPECT_EQ(events.newestTwo("00001").front().post, newest->post) << c.name;
    }
}

// Within one month the larger 合计 wins as a number: "1200" beats "900" even though it sorts lower
// as text. "900.00" and "900" are equal, so the later entry wins. A NULL month is older than any
// stored month, whatever its total.
TEST(RecordOrder, NewestSalaryRowByTrimmedMonthThenTotalThenEntry) {
    struct Case {
        const char* name;
        QList<QPair<QVariant, QString>> rows; // 执行年月, 合计
        int newest;
    } cases[] = {
        {"the larger total of one month", {{"2010.01", "1200"}, {"2010.01", "900"}}, 0},
        {"equal totals: the later entry", {{"2010.01", "900.00"}, {"2010.01", "900"}}, 1},
        {"a leading blank does not make a month old", {{" 2011.01", "100"}, {"2010.12", "5000"}}, 0},
        {"NULL month first", {{"2009.01", "1"}, {QVariant(), "9999"}}, 0},
    };
    for (const Case& c : cases) {
        TempDb t(false);
        for (int i = 0; i < c.rows.size(); ++i)
            InsertRow(t.db(), "gzbd",
                      {{"序号", "00001"},
                       {"执行年月", c.rows[i].first},
                       {"合计", c.rows[i].second},
                       {"职务", tag(i)}});
        SalaryRows rows(t.db());
        const auto newest = rows.newest("00001");
        ASSERT_TRUE(newest) << c.name;
        EXPECT_EQ(newest->post.text(), tag(c.newest)) << c.name;
        EXPECT_EQ(rows.inOrder("00001").back().post, newest->post) << c.name;
    }
}

// " 2005.07" and "2005.07" tie after trimming, so the later entry 双学士 is newest. newestOnOrBefore
// includes the given month, falls back to the 2001.07 row for 2005.06, and returns nothing for a
// month before every row. count includes all three rows.
TEST(RecordOrder, NewestEducationOnOrBeforeAMonth) {
    TempDb t(false);
    InsertRow(t.db(), "xlb", {{"序号", "00001"}, {"毕业年月", "2001.07"}, {"学历", "专科"}});
    InsertRow(t.db(), "xlb", {{"序号", "00001"}, {"毕业年月", " 2005.07"}, {"学历", "本科"}});
    InsertRow(t.db(), "xlb", {{"序号", "00001"}, {"毕业年月", "2005.07"}, {"学历", "双学士"}});
    EducationRecords education(t.db());
    EXPECT_EQ(education.newest("00001")->level.text(), "双学士");
    EXPECT_EQ(education.newestOnOrBefore("00001", "2005.06")->level.text(), "专科");
    EXPECT_EQ(education.newestOnOrBefore("00001", "2005.07")->level.text(), "双学士");
    EXPECT_FALSE(education.newestOnOrBefore("00001", "2001.06"));
    EXPECT_EQ(education.count("00001"), 3);
}

// refreshPromotionYears sets stepYear from the newest 正常晋档 row and tenureYear from the newest 正常晋级
// row, with reasons and months trimmed, so " 2011.01" gives 2011. With no such row, stepYear
// becomes a single blank and tenureYear the empty text. The 1999 values seeded into dab are
// replaced in every case.
TEST(SalaryRows, PromotionYearsComeFromTheNewestRowOfEachReasonTrimmed) {
    struct Case {
        const char* name;
        QList<QPair<QString, QString>> rows; // 变化原因, 执行年月
        const char* stepYear;
        const char* tenureYear;
    } cases[] = {
        {"neither: a single blank and empty", {{"2006套改", "2006.07"}}, " ", ""},
        {"a stored reason with a leading blank counts",
         {{" 正常晋级", "2010.01"}, {"正常晋级", "2008.01"}},
         " ",
         "2010"},
        {"the newest of each",
         {{"正常晋档", "2009.01"}, {"正常晋档 ", " 2011.01"}, {"正常晋级", "2007.10"}},
         "2011",
         "2007"},
    };
    for (const Case& c : cases) {
        TempDb t(false);
        InsertRow(t.db(), "dab", {{"序号", "00001"}, {"考核年起", "1999"}, {"任职时间", "1999"}});
        for (const auto& [reason, month] : c.rows)
            InsertRow(t.db(), "gzbd", {{"序号", "00001"}, {"变化原因", reason}, {"执行年月", month}});
        SalaryRows(t.db()).refreshPromotionYears("00001");
        const auto staff = StaffRecords(t.db()).find("00001");
        EXPECT_EQ(staff->stepYear.text(), c.stepYear) << c.name;
        EXPECT_EQ(staff->tenureYear.text(), c.tenureYear) << c.name;
    }
}

// The expected values trace as follows: pay 1225 is postWage 930 plus gradeWage 295; allowance
// 123.01 is teacherNurse 123 plus special1 0.005, rounded half up to two places; total 1348.01 is
// their sum, not the row's stored 1348.
TEST(SalaryRows, SummaryCopiesTheNewestRowKeepingNull) {
    TempDb t(false);
    InsertRow(t.db(), "dab", {{"序号", "00001"}, {"职务", "旧"}, {"工资", "1"}});
    SalaryRow row;
    row.key = "00001";
    row.month = "2010.01";
    row.category = "事业专技";
    row.post = DbText(); // NULL, as a row written without a post
    row.step = "";
    row.postWage = "930.00";
    row.gradeWage = "295";
    row.teacherNurse = "123";
    row.special1 = "0.005";
    row.total = "1348";
    SalaryRows rows(t.db());
    rows.insert(row);
    rows.syncSalarySummary("00001");
    auto staff = StaffRecords(t.db()).find("00001");
    EXPECT_EQ(staff->category.text(), "事业专技");
    EXPECT_TRUE(staff->post.isNull());
    EXPECT_FALSE(staff->step.isNull());
    EXPECT_EQ(staff->pay.text(), "1225");
    EXPECT_EQ(staff->allowance.text(), "123.01"); // two decimals, half up
    EXPECT_EQ(staff->total.text(), "1348.01");

    // With no row left, sync writes empty text, not NULL, into pay and leaves category and post as
    // they were.
    rows.deleteAll("00001");
    rows.syncSalarySummary("00001");
    staff = StaffRecords(t.db()).find("00001");
    EXPECT_EQ(staff->pay.text(), "");
    EXPECT_FALSE(staff->pay.isNull());
    EXPECT_EQ(staff->category.text(), "事业专技"); // category and post stay without a row
}

// Each table class must write an unset field as NULL and an assigned "" as empty text, and read
// the two back apart.
TEST(TypedRows, NullAndEmptyTextStayApartThroughEveryTable) {
    TempDb t(false);
    SalaryRow s;
    s.key = "00001";
    s.month = "2010.01";
    s.nonLeader = "";
    SalaryRows(t.db()).insert(s);
    const auto readSalary = SalaryRows(t.db()).newest("00001");
    EXPECT_TRUE(readSalary->post.isNull());
    EXPECT_FALSE(readSalary->nonLeader.isNull());
    EXPECT_EQ(readSalary->nonLeader.text(), "");

    CareerEventRow e;
    e.key = "00001";
    e.month = "2010.01";
    e.postGrade = "";
    CareerEvents(t.db()).insert(e);
    const auto readEvent = CareerEvents(t.db()).newest("00001");
    EXPECT_TRUE(readEvent->specialPost.isNull());
    EXPECT_FALSE(readEvent->postGrade.isNull());

    StaffRow p;
    p.key = "00001";
    p.post = "";
    p.order = 7;
    StaffRecords(t.db()).insert(p);
    const auto readStaff = StaffRecords(t.db()).find("00001");
    EXPECT_FALSE(readStaff->post.isNull());
    EXPECT_TRUE(readStaff->category.isNull());
    EXPECT_EQ(readStaff->order, 7);
    // 排序 is bound as an integer, not as text, so SQLite stores it with integer type.
    EXPECT_EQ(t->scalar("select typeof(排序) from dab").toString(), "integer");
}

// Stored values carry stray blanks, and the queries carry some too; each guard compares after
// trimming both sides. The jlb row with an empty month does not make a blank month count as taken,
// and no guard matches for 00002, who has no rows.
TEST(DuplicateGuards, AStoredKeyIsFoundTrimmedAndOnlyForItsPerson) {
    TempDb t(false);
    InsertRow(t.db(), "gzbd", {{"序号", "00001"}, {"变化原因", " 正常晋级"}, {"执行年月", "2010.01 "}});
    InsertRow(t.db(), "jlb", {{"序号", "00001"}, {"变化年月", " 2010.01"}});
    InsertRow(t.db(), "xlb", {{"序号", "00001"}, {"毕业年月", "2005.07 "}});
    InsertRow(t.db(), "khb", {{"序号", "00001"}, {"考核年度", "2009 "}});
    InsertRow(t.db(), "jlb", {{"序号", "00001"}, {"变化年月", ""}});
    struct Case {
        const char* name;
        std::function<bool(const QString& key)> taken;
        bool forOwner;
    } cases[] = {
        {"salary row of reason and month",
         [&](const QString& k) { return SalaryRows(t.db()).hasRowAt(k, "正常晋级", "2010.01"); }, true},
        {"salary row, other reason",
         [&](const QString& k) { return SalaryRows(t.db()).hasRowAt(k, "正常晋档", "2010.01"); }, false},
        {"salary row, other month",
         [&](const QString& k) { return SalaryRows(t.db()).hasRowAt(k, "正常晋级", "2010.02"); }, false},
        {"salary row of reason",
         [&](const QString& k) { return SalaryRows(t.db()).hasReason(k, "正常晋级 "); }, true},
        {"career month", [&](const QString& k) { return CareerEvents(t.db()).hasMonth(k, "2010.01"); }, true},
        {"career, empty month never taken",
         [&](const QString& k) { return CareerEvents(t.db()).hasMonth(k, " "); }, false},
        {"education month",
         [&](const QString& k) { return EducationRecords(t.db()).hasMonth(k, " 2005.07"); }, true},
        {"appraisal year", [&](const QString& k) { return AppraisalRecords(t.db()).hasYear(k, "2009"); },
         true},
        {"appraisal, other year",
         [&](const QString& k) { return AppraisalRecords(t.db()).hasYear(k, "2008"); }, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.taken("00001"), c.forOwner) << c.name;
        EXPECT_FALSE(c.taken("00002")) << c.name;
    }
}

TEST(StaffRecords, DeletingAPersonClearsEveryPersonTableInOneTransaction) {
    TempDb t(false);
    // Every person table, plus txb, holds one row for each of 00001 and 00002, so the delete can
    // be checked for reaching all person tables and no other person.
    for (const QString& key : {QStringLiteral("00001"), QStringLiteral("00002")}) {
        for (const QString& table : PersonTables())
            InsertRow(t.db(), table, {{"序号", key}});
        InsertRow(t.db(), "txb", {{"序号", key}});
    }
    auto count = [&](const QString& table, const QString& key) {
        return t->scalar(QStringLiteral("select count(*) from %1 where 序号=?").arg(table), {key}).toInt();
    };

    // A table that refuses its delete leaves the person whole.
    t->exec("create trigger refuse before delete on gzbd begin select raise(abort, 'refused'); end");
    // The trigger aborts the gzbd delete. The call must throw a DbError carrying SQLite's
    // constraint-trigger codes, rows already deleted from other tables must come back through
    // rollback, and no transaction may be left open.
    try {
        StaffRecords(t.db()).deletePerson("00001");
        ADD_FAILURE() << "the refused delete passed";
    } catch (const DbError& e) {
        EXPECT_EQ(e.resultCode(), SQLITE_CONSTRAINT);
        EXPECT_EQ(e.extendedCode(), SQLITE_CONSTRAINT_TRIGGER);
    }
    for (const QString& table : PersonTables())
        EXPECT_EQ(count(table, "00001"), 1) << table.toStdString();
    EXPECT_EQ(t.db().transactionDepth(), 0);

    // With the trigger gone, the same delete removes 00001 from every person table and leaves
    // 00002 whole. txb is not among PersonTables, so its row stays.
    t->exec("drop trigger refuse");
    StaffRecords(t.db()).deletePerson("00001");
    for (const QString& table : PersonTables()) {
        EXPECT_EQ(count(table, "00001"), 0) << table.toStdString();
        EXPECT_EQ(count(table, "00002"), 1) << table.toStdString();
    }
    EXPECT_EQ(count("txb", "00001"), 1); // a retiree's row is not a serving person's record
}

TEST(StaffRecords, AKeyChangeMovesEveryPersonTable) {
    TempDb t(false);
    for (const QString& table : PersonTables())
        InsertRow(t.db(), table, {{"序号", "00001"}});
    // changeKey must rewrite 序号 in each table PersonTables lists.
    StaffRecords(t.db()).changeKey("00001", "00005");
    for (const QString& table : PersonTables())
        EXPECT_EQ(t->scalar(QStringLiteral("select count(*) from %1 where 序号='00005'").arg(table)).toInt(),
                  1)
            << table.toStdString();
}

TEST(CareerEvents, ClerksEventsKeepTheStaffRowInStep) {
    TempDb t(false);
    InsertRow(t.db(), "dab", {{"序号", "00001"}, {"考核年起", "2012"}, {"职务类别", "公务员"}});
    CareerEvents events(t.db());
    // addEvent trims the month, so " 2003.07 " sets workStart to 2003.07, and the newest event's
    // category becomes the staff row's. The newest row also carries the processed flag and the
    // unit name passed in.
    events.addEvent("00001", {" 2003.07 ", "新参加工作", "事业专技", "员级", "", "否", "否"}, "3",
                    "三号单位");
    events.addEvent("00001", {"2011.01", "职务变动", "事业专技", "助理级", "", "否", "否"}, "3", "三号单位");
    auto staff = StaffRecords(t.db()).find("00001");
    EXPECT_EQ(staff->workStart.text(), "2003.07");
    EXPECT_EQ(staff->category.text(), "事业专技");
    const auto newest = events.newest("00001");
    EXPECT_EQ(newest->processed.text(), "否");
    EXPECT_EQ(newest->unitName.text(), "三号单位");

    // The month argument picks the row; the empty month in the input leaves it unchanged, while
    // the category change reaches the staff row again.
    events.updateEvent("00001", "2011.01", {"", "职务变动", "事业管理", "科员", "", "否", "否"});
    EXPECT_EQ(events.newest("00001")->month.text(), "2011.01"); // the month is the event's name
    EXPECT_EQ(StaffRecords(t.db()).find("00001")->category.text(), "事业管理");

    // The step wait may not start after the last remaining event.
    events.deleteEvent("00001", "2011.01");
    EXPECT_EQ(StaffRecords(t.db()).find("00001")->stepYear.text(), "");
    // Deleting the last event leaves the person with no events at all.
    events.deleteEvent("00001", "2003.07");
    EXPECT_TRUE(events.inOrder("00001").empty());
}

// A clerk's write of a person's record goes only under a person the staff table holds, and an
// edit only into a row still stored; otherwise nothing is written and the caller is told why.
TEST(PersonRecords, AWriteForADeletedPersonOrRecordWritesNothingAndSaysWhy) {
    TempDb t(false);
    // 00001 is served; 00009 was deleted from the staff table, its records left behind.
    InsertRow(t.db(), "dab", {{"序号", "00001"}, {"职务类别", "公务员"}});
    // Both persons get one education, appraisal and career row, so a write for 00009 finds its
    // record and can be refused only because the staff row is missing.
    for (const char* key : {"00001", "00009"}) {
        InsertRow(t.db(), "xlb", {{"序号", key}, {"毕业年月", "1990.07"}, {"学历", "本科"}});
        InsertRow(t.db(), "khb", {{"序号", key}, {"考核年度", "2020"}, {"考核结果", "称职"}});
        InsertRow(t.db(), "jlb", {{"序号", key}, {"变化年月", "1990.07"}, {"职务类别", "公务员"}});
    }
    // Everything a write could touch, to compare before and after.
    const auto tables = [&t] {
        QStringList all;
        // ifnull keeps a row readable when a column is NULL, since concatenating NULL yields NULL
        // and would hide the other columns. Rowid order keeps the list stable for the
        // before-and-after comparison.
        for (const char* sql :
             {"select 序号||'/'||毕业年月||'/'||学历 from xlb order by rowid",
              "select 序号||'/'||考核年度||'/'||考核结果 from khb order by rowid",
              "select 序号||'/'||变化年月||'/'||ifnull(变化原因,'')||'/'||职务类别 from jlb order by rowid",
              "select 序号||'/'||ifnull(职务类别,'')||'/'||ifnull(工作时间,'') from dab order by rowid"})
            for (const Row& r : t.db().query(QString::fromUtf8(sql)))
                all << r.at(0).toString();
        return all;
    };
    // The event input used by every career write below. Its category 事业管理 shows up in dab once a
    // write is stored.
    const CareerEventInput event{"2011.01", "新参加工作", "事业管理", "科员", "", "否", "否"};
    EducationRecords xlb(t.db());
    AppraisalRecords khb(t.db());
    CareerEvents jlb(t.db());
    struct Case {
        const char* name;
        std::function<Written()> write;
        Written expected;
    };
    // 00009 gets NoPerson even where its record exists, because its staff row is gone. 00001 gets
    // NoRecord at a month or year it has no row for.
    const Case cases[] = {
        {"degree added", [&] { return xlb.add("00009", "1995.07", "硕士", "3", "否", "1", "一"); },
         Written::NoPerson},
        {"degree edited", [&] { return xlb.update("00009", "1990.07", "1990.07", "硕士", "3", "否"); },
         Written::NoPerson},
        {"appraisal added", [&] { return khb.add("00009", "2021", "优秀", "1", "一"); }, Written::NoPerson},
        {"appraisal result", [&] { return khb.updateResult("00009", "2020", "优秀"); }, Written::NoPerson},
        {"appraisal edited", [&] { return khb.update("00009", "2020", "2020", "优秀"); }, Written::NoPerson},
        {"event added", [&] { return jlb.addEvent("00009", event, "1", "一"); }, Written::NoPerson},
        {"event edited", [&] { return jlb.updateEvent("00009", "1990.07", event); }, Written::NoPerson},
        {"event rewritten", [&] { return jlb.rewriteEvent("00009", "1990.07", event); }, Written::NoPerson},
        {"degree gone", [&] { return xlb.update("00001", "1991.07", "1991.07", "硕士", "3", "否"); },
         Written::NoRecord},
        {"appraisal result gone", [&] { return khb.updateResult("00001", "2019", "优秀"); },
         Written::NoRecord},
        {"appraisal gone", [&] { return khb.update("00001", "2019", "2019", "优秀"); }, Written::NoRecord},
        {"event gone", [&] { return jlb.updateEvent("00001", "1991.07", event); }, Written::NoRecord},
        {"event to rewrite gone", [&] { return jlb.rewriteEvent("00001", "1991.07", event); },
         Written::NoRecord},
    };
    // The snapshot is taken once and compared after every case, so any stray write fails the case
    // that made it.
    const QStringList before = tables();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.write(), c.expected);
        EXPECT_EQ(tables(), before);
    }
    // A hand-edited salary row and the staff list's edit of a person deleted meanwhile.
    InsertRow(t.db(), "gzbd", {{"序号", "00009"}, {"执行年月", "2020.01"}, {"合计", "100"}});
    // updateChosen addresses the hand-edited row by its rowid.
    const qint64 salaryRow = t.db().lastInsertRowId();
    QStringList values;
    // updateChosen takes one value per hand-edited column, so the list is sized from
    // HandEditedColumns.
    for (int i = 0; i < SalaryRows::HandEditedColumns().size(); ++i)
        values << "9";
    EXPECT_EQ(SalaryRows(t.db()).updateChosen("00009", salaryRow, values), Written::NoPerson);
    EXPECT_EQ(t.db().scalar("select 合计 from gzbd where 序号='00009'").toString(), "100");
    // updateFromList reports refusal as false and must not create a dab row for 00009.
    EXPECT_FALSE(StaffRecords(t.db()).updateFromList("00009", "女", "1970.01", ""));
    EXPECT_EQ(t.db().scalar("select count(*) from dab").toInt(), 1);

    // Where both are stored, each write is.
    EXPECT_EQ(xlb.update("00001", "1990.07", "1990.07", "硕士", "3", "否"), Written::Stored);
    EXPECT_EQ(khb.updateResult("00001", "2020", "优秀"), Written::Stored);
    EXPECT_EQ(jlb.updateEvent("00001", "1990.07", event), Written::Stored);
    EXPECT_EQ(jlb.addEvent("00001", event, "1", "一"), Written::Stored);
    EXPECT_TRUE(StaffRecords(t.db()).updateFromList("00001", "女", "1970.01", ""));
    EXPECT_EQ(t.db().scalar("select 学历 from xlb where 序号='00001'").toString(), "硕士");
    EXPECT_EQ(t.db().scalar("select 考核结果 from khb where 序号='00001'").toString(), "优秀");
    EXPECT_EQ(t.db().scalar("select count(*) from jlb where 序号='00001'").toInt(), 2);
    EXPECT_EQ(t.db().scalar("select 职务类别||'/'||性别 from dab").toString(), "事业管理/女");
}

TEST(RetireeRecords, AConversionThatFindsNoStaffRowChangesNothing) {
    TempDb t(false);
    FixedClock clock(QDate(2024, 3, 15));
    RetireeRecords retirees(t.db());
    // convertFromStaff throws DbError when no dab row exists, and no retiree is left behind. With
    // a row, it copies 工资 into payBefore, takes 2024.03 from the fixed clock as the retired month,
    // leaves post NULL and removes the staff row.
    EXPECT_THROW(retirees.convertFromStaff(clock, "00009"), DbError);
    EXPECT_FALSE(retirees.exists("00009"));

    InsertRow(t.db(), "dab", {{"序号", "00009"}, {"姓名", "王五"}, {"工资", "1500"}});
    retirees.convertFromStaff(clock, "00009");
    const auto r = retirees.find("00009");
    EXPECT_EQ(r->payBefore.text(), "1500");
    EXPECT_EQ(r->kind.text(), "退休");
    EXPECT_EQ(r->retiredMonth.text(), "2024.03");
    EXPECT_TRUE(r->post.isNull());
    EXPECT_FALSE(StaffRecords(t.db()).exists("00009"));
}

TEST(RetireeRecords, AKeyChangeMovesOnlyTheRetireeRow) {
    TempDb t(false);
    InsertRow(t.db(), "txb", {{"序号", "000456"}});
    InsertRow(t.db(), "txb", {{"序号", QVariant()}});
    InsertRow(t.db(), "gzbd", {{"序号", "000456"}});
    RetireeRecords retirees(t.db());
    // keys skips the NULL-keyed txb row. changeKey then rewrites only txb, so the gzbd row keeps
    // 000456.
    EXPECT_EQ(retirees.keys(), QSet<QString>{"000456"});
    retirees.changeKey("000456", "00456");
    EXPECT_TRUE(retirees.exists("00456"));
    EXPECT_EQ(t->scalar("select 序号 from gzbd").toString(), "000456");
}

// A unit's lists (the staff grid, its post filter, the transfer and staff-order lists) come in
// their order straight from an index: a sort of the whole unit would cost more a row the
// bigger the unit.
TEST(StaffRecords, UnitListsAreReadInOrderWithoutASort) {
    // explain query plan reports a sort it cannot take from an index as a TEMP B-TREE step. Its
    // absence, together with an index in use, means the rows arrive already ordered.
    TempDb t;
    const struct {
        const char* sql;
        QVariantList values;
    } lists[] = {
        {"select 序号, 姓名 from dab where 单位编号=? order by 排序", {"1"}},
        {"select 序号, 姓名 from dab where 单位编号=? order by 排序, 序号", {"1"}},
        {"select 序号, 姓名 from dab where ifnull(职务,'')=? and 单位编号=? order by 排序", {"科员", "1"}},
        {"select exists(select 1 from dab where 单位编号=? and 排序 is null)", {"1"}},
    };
    for (const auto& l : lists) {
        QStringList plan;
        for (const Row& r : t->query(QStringLiteral("explain query plan ") + l.sql, l.values))
            plan << r.text("detail");
        const QString text = plan.join(" / ");
        EXPECT_TRUE(text.contains("USING INDEX") || text.contains("USING COVERING INDEX")) << l.sql;
        EXPECT_FALSE(text.contains("TEMP B-TREE")) << l.sql << ": " << text.toStdString();
    }
    // The order is the unit's own, persons without a place last by key.
    for (const auto& [key, place] : std::vector<std::pair<QString, QVariant>>{
             {"00003", 1}, {"00001", 3}, {"00002", 2}, {"00004", QVariant()}})
        InsertRow(t.db(), "dab", {{"序号", key}, {"单位编号", "1"}, {"姓名", "职工" + key}, {"排序", place}});
    // Unit 2's row with place 0 would sort first if the unit filter let it through.
    InsertRow(t.db(), "dab", {{"序号", "00005"}, {"单位编号", "2"}, {"排序", 0}});
    QStringList keys;
    for (const records::StaffListRow& p : records::StaffRecords(t.db()).listUnit("1"))
        keys << p.key;
    // Places 1, 2 and 3 give 00003, 00002, 00001, and 00004 with a NULL place comes last.
    EXPECT_EQ(keys, QStringList({"00003", "00002", "00001", "00004"}));
}

// The service-year statistic picks the new hires' career rows and the confirmations' salary
// rows of a whole province: from the reason indexes, not by reading every row of both tables.
TEST(StaffStatistics, ServiceMonthsPickTheirReasonsFromAnIndex) {
    // With all set, the statement covers every unit. The plan must name both reason indexes, one
    // for jlb and one for gzbd.
    TempDb t;
    QStringList plan;
    for (const Row& r :
         t->query("explain query plan " + records::StaffStatistics::ServiceMonthsStatement({.all = true}),
                  records::StaffStatistics::ServiceMonthsValues()))
        plan << r.text("detail");
    const QString text = plan.join(" / ");
    EXPECT_TRUE(text.contains("idx_jlb_reason")) << text.toStdString();
    EXPECT_TRUE(text.contains("idx_gzbd_reason")) << text.toStdString();
}

TEST(StaffRecords, TheStaffOrderListReadsItsIndexAlone) {
    TempDb t;
    QStringList plan;
    // "001" binds the unit number. A covering index answers without reading dab rows.
    for (const Row& r : t->query("explain query plan " + StaffRecords::KeyNamesByOrderStatement(), {"001"}))
        plan << r.text("detail");
    const QString text = plan.join(" / ");
    // Neither a look-up into the table a person nor a sort of the whole unit.
    EXPECT_TRUE(text.contains("COVERING INDEX idx_dab_unit_names")) << text.toStdString();
    EXPECT_FALSE(text.contains("TEMP B-TREE")) << text.toStdString();
}

TEST(StaffRecords, KeysOfStaffRowsAndOfEveryPersonTable) {
    TempDb t(false);
    StaffRecords staff(t.db());
    // firstKey is empty on an empty dab and otherwise returns the key as stored.
    EXPECT_FALSE(staff.firstKey().has_value());
    InsertRow(t.db(), "dab", {{"序号", " 0012"}});
    EXPECT_EQ(staff.firstKey(), std::optional<QString>(" 0012")); // as stored, blanks and all
    InsertRow(t.db(), "dab", {{"序号", QVariant()}});
    InsertRow(t.db(), "jlb", {{"序号", "00077"}}); // records left without a staff row
    InsertRow(t.db(), "txb", {{"序号", "00099"}}); // a retiree is not a serving person
    // keys takes only dab rows with a key. keysWithRecords adds keys found only in person tables
    // such as jlb, but not in txb.
    EXPECT_EQ(staff.keys(), QSet<QString>{" 0012"});
    EXPECT_EQ(staff.keysWithRecords(), (QSet<QString>{" 0012", "00077"}));
}

TEST(OperatorRecords, TheAdministratorOnlyForAnEmptyTable) {
    TempDb t(false);
    t->exec("delete from czy");
    OperatorRecords operators(t.db());
    // ensureAdministrator inserts 管理员 only into an empty czy, so the second call keeps the first
    // password and the table holds one name.
    operators.ensureAdministrator("904");
    operators.ensureAdministrator("other");
    EXPECT_EQ(operators.names(), QStringList{"管理员"});
    EXPECT_EQ(operators.logIn("管理员", "904"), std::optional<QString>("管理员"));
    EXPECT_FALSE(operators.logIn("管理员", "other"));
}

TEST(OperatorRecords, NamesakesKeepTheirOwnPasswords) {
    // Two operators of one name with passwords in the forms earlier installations kept; each
    // login and change touches the row whose password was typed, and nothing on a wrong one.
    const QString weakA = HashPasswordWithSalt("甲口令", "0123456789abcdef", 1000);
    const QString scrambledB = ScramblePassword("乙口令");
    struct Case {
        const char* name;
        std::function<bool(OperatorRecords&)> act;
        bool result;
        bool aChanged, bChanged;
        const char* aNow; // the password that opens row A afterwards
        const char* bNow;
    };
    // A login succeeds when logIn returns a name. Blanks around the typed password are trimmed, as
    // the first case shows.
    auto in = [](const char* pw) {
        return [pw](OperatorRecords& o) { return o.logIn("张三", pw).has_value(); };
    };
    auto change = [](const char* oldPw, const char* newPw) {
        return [=](OperatorRecords& o) { return o.changePassword("张三", oldPw, newPw); };
    };
    const Case cases[] = {
        {"login of A rewrites A only", in(" 甲口令 "), true, true, false, "甲口令", "乙口令"},
        {"login of B rewrites B only", in("乙口令"), true, false, true, "甲口令", "乙口令"},
        {"wrong password", in("丙口令"), false, false, false, "甲口令", "乙口令"},
        {"another operator's name", [](OperatorRecords& o) { return o.logIn("李四", "甲口令").has_value(); },
         false, false, false, "甲口令", "乙口令"},
        {"change of B", change("乙口令", "新口令"), true, false, true, "甲口令", "新口令"},
        {"change with a wrong old password", change("新口令", "x"), false, false, false, "甲口令", "乙口令"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh table with A inserted before B, so rowid order reads A
        // then B.
        TempDb t(false);
        t->exec("delete from czy");
        OperatorRecords operators(t.db());
        operators.insert({"01", "张三", weakA, ""});
        operators.insert({"02", "张三", scrambledB, ""});
        EXPECT_EQ(c.act(operators), c.result);
        const RecordSet rows = t->query("select 密码 from czy order by rowid");
        const QString a = rows.at(0).text("密码"), b = rows.at(1).text("密码");
        // A row counts as changed when its stored text differs from what was inserted. Either row
        // must still open with its expected password, and a changed row must be in the current
        // form, with CheckPassword answering Yes.
        EXPECT_EQ(a != weakA, c.aChanged);
        EXPECT_EQ(b != scrambledB, c.bChanged);
        EXPECT_NE(CheckPassword(c.aNow, a), PasswordMatch::No);
        EXPECT_NE(CheckPassword(c.bNow, b), PasswordMatch::No);
        if (c.aChanged) {
            EXPECT_EQ(CheckPassword(c.aNow, a), PasswordMatch::Yes);
        }
        if (c.bChanged) {
            EXPECT_EQ(CheckPassword(c.bNow, b), PasswordMatch::Yes);
        }
    }
}

TEST(StaffRecords, ThePersonsOfAUnitByIdentity) {
    TempDb t;
    struct Person {
        const char* key;
        const char* unit;
        QVariant name, born, started;
    };
    const Person persons[] = {
        {"00003", "7", "王五", "1980.12", "2006.08"},
        // Blanks (ASCII and full-width) around any of the three: the same person, the lower key.
        {"00001", "7", " 王五　", "1980.12 ", "　2006.08"},
        {"00004", "7", "王五", "1980.12", "2006.09"},
        // NULL where a file always brings a text: matches nobody, not even an empty text.
        {"00005", "7", "李四", "1970.01", Null()},
        {"00006", "7", "", "", ""},
        {"00007", " 7 ", "赵六", "1966.06", "1986.07"},
        {"00008", "8", "钱七", "1966.06", "1986.07"},
    };
    for (const Person& p : persons)
        InsertRow(t.db(), "dab",
                  {{"序号", p.key},
                   {"单位编号", p.unit},
                   {"姓名", p.name},
                   {"出生年月", p.born},
                   {"工作时间", p.started}});
    // The unit is trimmed, so " 7" finds the "7" and " 7 " rows but not unit 8. Names and months
    // are trimmed of ASCII and full-width blanks, so 00001 and 00003 share an identity and the
    // lower key 00001 keeps it. A NULL start month matches no identity, while empty texts form one
    // of their own.
    const QHash<PersonIdentity, QString> found = StaffRecords(t.db()).byIdentity(" 7");
    const QHash<PersonIdentity, QString> expected = {
        {IdentityOf("王五", "1980.12", "2006.08"), "00001"},
        {IdentityOf("王五", "1980.12", "2006.09"), "00004"},
        {IdentityOf("", "", ""), "00006"},
        {IdentityOf("赵六", "1966.06", "1986.07"), "00007"},
    };
    EXPECT_EQ(found, expected);
    // IdentityOf applies the same trimming, full-width blanks included.
    EXPECT_EQ(IdentityOf("　王五 ", "1980.12", "2006.08"), IdentityOf("王五", "1980.12", "2006.08"));
}
