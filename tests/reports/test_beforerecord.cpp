// The before row of a printed salary change, over small histories of one person.
#include "BeforeRecord.h"
#include "TestDb.h"

#include <gtest/gtest.h>

using namespace kav;
using namespace kav::test;

namespace {

// One salary row of person 00001 as the case stores it; the total goes under the 合计 field, which
// is the only field set.
struct Stored {
    QString month, reason;
    QVariant total; // invalid: NULL
};

// Each case builds a fresh history from rows, then asks for the row before the printed record
// named by reason and month, whose own 合计 is total.
struct Case {
    const char* what;
    QList<Stored> rows;
    QString reason, month, total; // the printed record
    QString expected;             // "month reason" of the before row; empty for none
};

// Renders a found row as month, a space and reason, the form Case::expected uses; no row gives an
// empty QString, so an empty expectation means BeforeRecord found nothing.
QString Describe(const std::optional<records::SalaryRow>& r) {
    return r ? r->month.text() + u' ' + r->reason.text() : QString();
}

} // namespace

// Worked pair: in "an equal total steps back once" the record 2023.01 totals 1900.00, as does
// 2022.01, so the answer is 2021.01. In the next case 2021.01 also totals 1900, yet it is still
// the answer, so only one equal row is stepped over.
TEST(BeforeRecord, FindsTheRowBeforeByMonthAndTotal) {
    const QList<Case> cases = {
        {"the first row has none",
         {{"2020.01", "新参加工作", "1000.00"}},
         "新参加工作",
         "2020.01",
         "1000.00",
         ""},
        {"a cheaper row of the same month comes before",
         {{"2021.01", "正常晋级", "2000.00"},
          {"2022.01", "正常晋档", "2150.00"},
          {"2022.01", "津贴补贴", "2100.00"}},
         "正常晋档",
         "2022.01",
         "2150.00",
         "2022.01 津贴补贴"},
        {"an equal total steps back once",
         {{"2021.01", "正常晋级", "1800.00"},
          {"2022.01", "正常晋档", "1900.00"},
          {"2023.01", "津贴补贴", "1900.00"}},
         "津贴补贴",
         "2023.01",
         "1900.00",
         "2021.01 正常晋级"},
        {"an equal total with nothing before it gives none",
         {{"2022.01", "正常晋档", "1900.00"}, {"2023.01", "津贴补贴", "1900.00"}},
         "津贴补贴",
         "2023.01",
         "1900.00",
         ""},
        {"only one step back, a second equal total stays",
         {{"2021.01", "正常晋级", "1900"},
          {"2022.01", "正常晋档", "1900.00"},
          {"2023.01", "津贴补贴", "1900.00"}},
         "津贴补贴",
         "2023.01",
         "1900.00",
         "2021.01 正常晋级"},
        {"1900 and 1900.00 are equal",
         {{"2021.01", "正常晋级", "1800"},
          {"2022.01", "正常晋档", "1900"},
          {"2023.01", "津贴补贴", "1900.00"}},
         "津贴补贴",
         "2023.01",
         "1900.00",
         "2021.01 正常晋级"},
        {"a later row never counts",
         {{"2021.01", "正常晋级", "1800.00"},
          {"2022.01", "正常晋档", "1900.00"},
          {"2023.01", "津贴补贴", "100.00"}},
         "正常晋档",
         "2022.01",
         "1900.00",
         "2021.01 正常晋级"},
        {"a stored month with blanks is still the record",
         {{"2021.01", "正常晋级", "1800.00"}, {" 2022.01 ", "正常晋档", "1900.00"}},
         "正常晋档",
         "2022.01",
         "1900.00",
         "2021.01 正常晋级"},
        {"a NULL total never equals",
         {{"2021.01", "正常晋级", "1800.00"},
          {"2022.01", "正常晋档", QVariant()},
          {"2023.01", "津贴补贴", "0"}},
         "津贴补贴",
         "2023.01",
         "0",
         "2022.01 正常晋档"},
        {"a total that is no number reads as its leading number",
         {{"2021.01", "正常晋级", "1800.00"}, {"2022.01", "正常晋档", "abc"}, {"2023.01", "津贴补贴", "0"}},
         "津贴补贴",
         "2023.01",
         "0",
         "2021.01 正常晋级"},
        {"a record that is not there has none",
         {{"2021.01", "正常晋级", "1800.00"}},
         "正常晋档",
         "2022.01",
         "1900.00",
         ""},
    };
    // Every case gets its own TempDb and person, so rows of an earlier case can never become a
    // before row.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDb t(false);
        PersonBuilder p(t.db(), "00001");
        for (const Stored& s : c.rows)
            p.salary(s.month, s.reason, {{"合计", s.total}});
        // The rows must be saved before BeforeRecord queries the database.
        p.save();
        EXPECT_EQ(Describe(BeforeRecord(t.db(), "00001", c.reason, c.month, records::DbText(c.total))),
                  c.expected);
    }
}

// Two rows share reason 津贴补贴 and month 2022.01, so only the row id tells which one is the printed
// record.
TEST(BeforeRecord, TwoRowsOfOneReasonAndMonthKeepTheirOwnBefore) {
    TempDb t(false);
    PersonBuilder(t.db(), "00001")
        .salary("2021.01", "正常晋级", {{"合计", "1000"}})
        .salary("2022.01", "津贴补贴", {{"合计", "1100"}})
        .salary("2022.01", "津贴补贴", {{"合计", "1200"}})
        .save();
    // Ids are read back in rowid order, so first is the row stored with 1100 and second the one
    // with 1200.
    const RecordSet ids = t->query("select rowid as id from gzbd where 执行年月 = '2022.01' order by rowid");
    ASSERT_EQ(ids.size(), 2);
    const qint64 first = ids.at(0).value("id").toLongLong(), second = ids.at(1).value("id").toLongLong();
    // For the 1100 row the before row is 2021.01 with 1000; for the 1200 row it is its same-month
    // twin with 1100, so each row keeps its own before row.
    EXPECT_EQ(
        BeforeRecord(t.db(), "00001", "津贴补贴", "2022.01", records::DbText("1100"), first)->total.text(),
        "1000");
    EXPECT_EQ(
        BeforeRecord(t.db(), "00001", "津贴补贴", "2022.01", records::DbText("1200"), second)->total.text(),
        "1100");
}
