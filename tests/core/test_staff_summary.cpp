/*
 * Tests staff record rules on a temporary database filled through InsertRow and PersonBuilder. The
 * rules covered are handing out the next five-digit person key across the dab and txb tables,
 * copying a person's current salary row into dab's summary columns, and setting the years of the
 * newest raises. Each check reads the rows back with plain queries after the call.
 */
#include "SalaryRows.h"
#include "StaffRecords.h"
#include "TestDb.h"

using namespace kav;
using namespace kav::test;

// Normally the key is one above the largest five-digit key in either table, zero-padded: with
// 00012 in dab and 00020 in txb the next key is 00021. Once 99999 is taken, the search restarts
// and gives the lowest free key from 00001.
TEST(NextPersonKey, FiveDigitsOneAboveTheLargestOfStaffAndRetirees) {
    struct Case {
        QStringList staff;
        QStringList retirees;
        const char* next;
    } cases[] = {
        {{}, {}, "00001"},
        {{"00003", "00012"}, {"00020"}, "00021"},
        {{"00030"}, {}, "00031"},
        {{}, {"00007"}, "00008"},
        {{"00009", "00010"}, {"00010"}, "00011"},
        // Past the top the lowest key nobody holds, never a sixth digit.
        {{"00001", "00002", "00004", "99999"}, {}, "00003"},
        {{"00002", "99999"}, {"00001"}, "00003"},
        {{"99999"}, {}, "00001"},
        {{"00000", "99999"}, {}, "00001"},
        // Keys of another shape are neither counted nor a reason to leave five digits.
        {{"00041", "100000"}, {}, "00042"},
        {{"0042", "12a45", " 0007"}, {}, "00001"},
    };
    // Each case starts from a fresh database, so keys from earlier cases do not count.
    for (const Case& c : cases) {
        TempDb t(false);
        for (const QString& k : c.staff)
            InsertRow(t.db(), "dab", {{"序号", k}});
        for (const QString& k : c.retirees)
            InsertRow(t.db(), "txb", {{"序号", k}});
        EXPECT_EQ(records::StaffRecords(t.db()).nextPersonKey(), c.next) << c.staff.join(",").toStdString();
    }
}

// Keys 00001 to 99999 are filled inside one transaction, odd keys in dab and even ones in txb.
TEST(NextPersonKey, RefusesWhenEveryKeyIsTaken) {
    TempDb t(false);
    {
        Transaction tx(t.db());
        // Serving and retired staff share the range.
        for (int k = 1; k <= 99999; ++k)
            InsertRow(t.db(), k % 2 ? "dab" : "txb",
                      {{"序号", QStringLiteral("%1").arg(k, 5, 10, QLatin1Char('0'))}});
        tx.commit();
    }
    // With no key free, nextPersonKey throws DbError and hands out nothing.
    try {
        records::StaffRecords(t.db()).nextPersonKey();
        FAIL() << "a key was handed out";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.text().contains("人员代码已用完")) << e.text().toStdString();
    }
    // Freeing one retiree key makes exactly that key the next one.
    t->exec("delete from txb where 序号 = '50000'");
    EXPECT_EQ(records::StaffRecords(t.db()).nextPersonKey(), "50000");
}

// The current row is the one with the newest month; when rows share it, the larger 合计 wins, so "1"
// beats "0.5". 职务, 级别 and 档次 are copied. 工资 is 岗位工资 plus 薪级工资, 850 + 350 = 1200. 津贴 is 津贴补贴 plus
// 边远津贴, 100 + 20.50 = 120.5. 合计 is 1200 + 120.5 = 1320.5.
TEST(SyncSalarySummary, CopiesTheCurrentRowComputingTheTotals) {
    TempDb t(false);
    PersonBuilder(t.db(), "00001")
        .category("公务员", "科员")
        .staff({{"工资", "1"}, {"津贴", "1"}, {"合计", "2"}, {"档次", "9"}})
        .salary("2006.07", "2006套改",
                {{"职务类别", "公务员"},
                 {"职务", "科员"},
                 {"级别", "26"},
                 {"档次", "1"},
                 {"岗位工资", "380.00"},
                 {"薪级工资", "320.00"},
                 {"合计", "700.00"}})
        .salary("2007.01", "正常晋档",
                {{"职务类别", "公务员"},
                 {"职务", "乡科级"},
                 {"级别", "24"},
                 {"档次", "2"},
                 {"岗位工资", "850.00"},
                 {"薪级工资", "350.00"},
                 {"津贴补贴", "100.00"},
                 {"边远津贴", "20.50"},
                 {"合计", "1"}})
        // Same month, smaller total: not the current row.
        .salary("2007.01", "津贴补贴", {{"职务", "错"}, {"合计", "0.5"}})
        .save();
    records::SalaryRows(t.db()).syncSalarySummary("00001");
    const Row r = t->query("select * from dab where 序号='00001'").first();
    EXPECT_EQ(r.text("职务"), "乡科级");
    EXPECT_EQ(r.text("级别"), "24");
    EXPECT_EQ(r.text("档次"), "2");
    EXPECT_EQ(r.text("工资"), "1200");
    EXPECT_EQ(r.text("津贴"), "120.5");
    EXPECT_EQ(r.text("合计"), "1320.5"); // computed from the parts, not copied
}

// With no salary rows, 档次, 级别, 工资, 津贴 and 合计 become empty text, not NULL, while 职务类别 and 职务 keep
// their values.
TEST(SyncSalarySummary, WithoutRowsEmptiesTheFiveColumns) {
    TempDb t(false);
    PersonBuilder(t.db(), "00001")
        .category("公务员", "科员")
        .staff({{"工资", "1"}, {"津贴", "1"}, {"合计", "2"}, {"档次", "9"}, {"级别", "3"}})
        .save();
    records::SalaryRows(t.db()).syncSalarySummary("00001");
    const Row r = t->query("select * from dab").first();
    for (const char* c : {"档次", "级别", "工资", "津贴", "合计"}) {
        EXPECT_FALSE(r.isNull(c)) << c;
        EXPECT_EQ(r.text(c), "") << c;
    }
    EXPECT_EQ(r.text("职务类别"), "公务员");
    EXPECT_EQ(r.text("职务"), "科员");
}

// 考核年起 takes the year of the newest 正常晋档 row, 2010 rather than 2008, and 任职时间 the year of the
// newest 正常晋级 row. A person with no rows gets a single space in 考核年起 but empty text in 任职时间.
TEST(RefreshPromotionYears, YearsOfTheNewestRaises) {
    TempDb t(false);
    PersonBuilder(t.db(), "00001")
        .salary("2008.01", "正常晋档", {})
        .salary("2010.01", "正常晋档", {})
        .salary("2009.01", "正常晋级", {})
        .save();
    PersonBuilder(t.db(), "00002").save();
    records::SalaryRows(t.db()).refreshPromotionYears("00001");
    records::SalaryRows(t.db()).refreshPromotionYears("00002");
    const RecordSet rs = t->query("select * from dab order by 序号");
    EXPECT_EQ(rs.at(0).text("考核年起"), "2010");
    EXPECT_EQ(rs.at(0).text("任职时间"), "2009");
    EXPECT_EQ(rs.at(1).text("考核年起"), " ");
    EXPECT_EQ(rs.at(1).text("任职时间"), "");
}
