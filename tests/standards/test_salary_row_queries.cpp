// The salary-row questions the yearly steps ask through the record layer: reasons and months
// compared trimmed, NULL never taken for a month, and another person's rows never seen.

#include "SalaryRows.h"
#include "StaffRecords.h"
#include "TestDb.h"

#include <gtest/gtest.h>

#include <functional>

using namespace kav;
using namespace kav::records;
using namespace kav::test;
using namespace Qt::StringLiterals;

namespace {

// 00001 holds rows stored with blanks and one without a month; 00002 holds rows that must
// never answer for 00001.
void storeRows(Db& db) {
    // Blanks sit on both sides of the months and the reasons, so every answer below depends on the
    // queries trimming both.
    PersonBuilder(db, "00001")
        .salary(" 2008.01", "正常晋级 ", {{"级别", "20"}, {"合计", "1000"}})
        .salary("2010.01", " 正常晋级", {{"级别", "19"}, {"合计", "1100"}})
        .salary("2009.03 ", "转定级", {{"合计", "1050"}})
        .salary(QString(), "职务变动", {{"执行年月", QVariant()}, {"合计", "900"}})
        .salary("2011.07", "2006套改", {{"合计", "1200"}})
        .save();
    // These rows are newer than any of 00001's and one shares its reason 正常晋级, so a query that
    // ignored the person would answer 2012.01.
    PersonBuilder(db, "00002")
        .salary("2012.01", "正常晋级", {{"合计", "500"}})
        .salary("2012.01", "聘用岗位", {})
        .save();
}

} // namespace

TEST(SalaryRowQueries, ReasonsAndMonthsCompareTrimmed) {
    TempDb t;
    storeRows(t.db());
    SalaryRows rows(t.db());
    struct Case {
        const char* name;
        std::function<QString()> answer;
        const char* expected;
    };
    // At 2009.02 only the 2008.01 正常晋级 row and the month-less 职务变动 row come before it, and the
    // month-less row does not count as another reason by then; at 2009.03 the 转定级 row "2009.03 "
    // does count.
    const Case cases[] = {
        {"the newest of a reason stored with blanks",
         [&] { return rows.newestOfReason("00001", "正常晋级").value_or(SalaryRow{}).month.text(); },
         "2010.01"},
        {"no row of the reason",
         [&] { return rows.newestOfReason("00001", "正常晋档") ? u"found"_s : QString(); }, ""},
        {"the first of several reasons, the month trimmed",
         [&] {
             return rows.firstOfReasons("00001", {"转定级", "2006套改"})
                 .value_or(SalaryRow{})
                 .month.trimmed();
         },
         "2009.03"},
        {"a row without a month is the oldest",
         [&] { return rows.firstOfReasons("00001", {"职务变动"}).value_or(SalaryRow{}).reason.text(); },
         "职务变动"},
        {"a year with the reason",
         [&] { return rows.hasReasonInYear("00001", "转定级", "2009") ? u"yes"_s : u"no"_s; }, "yes"},
        {"a year without it",
         [&] { return rows.hasReasonInYear("00001", "转定级", "2010") ? u"yes"_s : u"no"_s; }, "no"},
        {"another reason by a month, blanks ignored",
         [&] { return rows.hasOtherReasonBy("00001", "正常晋级", "2009.03") ? u"yes"_s : u"no"_s; }, "yes"},
        {"only the reason itself before the month",
         [&] { return rows.hasOtherReasonBy("00001", "正常晋级", "2009.02") ? u"yes"_s : u"no"_s; }, "no"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.answer(), QString::fromUtf8(c.expected)) << c.name;
}

TEST(SalaryRowQueries, DeletingAllButOneReasonKeepsItTrimmedAndTouchesNoOtherPerson) {
    TempDb t;
    storeRows(t.db());
    SalaryRows rows(t.db());
    // Both 正常晋级 rows match despite their different blanks, and 00001's other three rows go, the
    // month-less one included.
    rows.deleteAllBut("00001", "正常晋级");
    QStringList kept;
    for (const SalaryRow& r : rows.inOrder("00001"))
        kept << r.month.trimmed();
    EXPECT_EQ(kept, QStringList({"2008.01", "2010.01"}));
    EXPECT_EQ(rows.inOrder("00002").size(), 2u);
}

// The keys are saved out of order and 00004 is placed in unit 9, so the answer checks both the
// sort by key and the filter by unit.
TEST(SalaryRowQueries, AUnitsStaffInTheOrderOfTheirKeys) {
    TempDb t;
    for (const char* key : {"00003", "00001", "00002"})
        PersonBuilder(t.db(), key).save();
    PersonBuilder(t.db(), "00004").unit("9", "别的单位").save();
    QStringList keys;
    for (const StaffRow& r : StaffRecords(t.db()).inUnitByKey("1"))
        keys << r.key.text();
    EXPECT_EQ(keys, QStringList({"00001", "00002", "00003"}));
}

TEST(SalaryRowQueries, TheSalarySummaryWritesOnlyItsSetColumnsNullKept) {
    TempDb t;
    PersonBuilder(t.db(), "00001")
        .staff({{"职务", "科员"}, {"工资", "900"}, {"津贴", "100"}, {"合计", "1000"}})
        .save();
    StaffRecords staff(t.db());
    auto column = [&](const char* name) {
        return t->scalar(
            QStringLiteral("select %1 from dab where 序号='00001'").arg(QString::fromUtf8(name)));
    };
    // Only the allowance is set, so every other field of the summary leaves its column as stored.
    staff.writeSalarySummary("00001", {.allowance = u"120 "_s});
    EXPECT_EQ(column("津贴").toString(), u"120"_s); // one column alone, trailing blank cut as ever
    EXPECT_EQ(column("合计").toString(), u"1000"_s);
    // A field set to a null QVariant writes NULL, as 职务 shows, while 工资, never set, keeps its 900.
    staff.writeSalarySummary("00001", {.post = QVariant(), .total = u"1020"_s});
    EXPECT_TRUE(column("职务").isNull());
    EXPECT_EQ(column("合计").toString(), u"1020"_s);
    EXPECT_EQ(column("工资").toString(), u"900"_s);
}
