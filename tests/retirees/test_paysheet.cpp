// The pay sheet's arithmetic and stored form, without a window.

#include "PaySheet.h"
#include "TestDb.h"

#include <gtest/gtest.h>

using namespace kav;
using namespace kav::retirees;
using namespace kav::test;

namespace {

TEST(PaySheet, NextNumberOfAYear) {
    struct Case {
        QStringList numbers; // sheets of 2020
        QString next;
    };
    const QList<Case> cases = {
        {{}, "0001"},
        {{"0001", "0002", "0003", "0004", "0005", "0006", "0007", "0008", "0009", "0010", "0011", "0012"},
         "0013"},
        {{"abc"}, "0001"},
        {{"9999"}, "10000"},
        {{" 0123 ", "0007"}, "0124"},
    };
    for (const Case& c : cases) {
        TempDb t(false);
        for (const QString& n : c.numbers)
            InsertRow(t.db(), "txtz", {{"年份", "2020"}, {"编号", n}});
        // Other years never count.
        InsertRow(t.db(), "txtz", {{"年份", "2019"}, {"编号", "0500"}});
        EXPECT_EQ(NextSheetNumber(t.db(), "2020"), c.next) << c.numbers.join(",").toStdString();
    }
}

TEST(PaySheet, DiscountedPayAndTotal) {
    EXPECT_EQ(DiscountedPay("200", "150", "80"), "280.00");
    EXPECT_EQ(DiscountedPay("", "", "80"), "0.00");
    EXPECT_EQ(DiscountedPay("100.05", "0", "50"), "50.03"); // half away from zero
    EXPECT_EQ(SheetTotal({"280.00", "30", "15.5"}), "325.5");
    EXPECT_EQ(SheetTotal({"0.005", "0.005"}), "0.02"); // rounded after each addition
    EXPECT_EQ(SheetTotal({"", "abc"}), "0");
    EXPECT_EQ(SheetTotal({"234.00"}), "234");
}

TEST(PaySheet, PackedCellsRoundTripAndTolerateDamage) {
    const QStringList items = {" 职务工资 ", "200", "", "80"};
    const QString packed = PackSheetCells(items);
    EXPECT_EQ(packed, "职务工资$200$$80$");
    EXPECT_EQ(UnpackSheetCells(packed, 4), QStringList({"职务工资", "200", "", "80"}));
    // A "$" typed into a cell is dropped rather than shifting every later cell.
    EXPECT_EQ(UnpackSheetCells(PackSheetCells({"1$2", "x"}), 2), QStringList({"12", "x"}));
    // A short text loads with empty cells; extra items are ignored.
    EXPECT_EQ(UnpackSheetCells("a$b$", 4), QStringList({"a", "b", "", ""}));
    EXPECT_EQ(UnpackSheetCells("a$b$c$d$e$", 3), QStringList({"a", "b", "c"}));
    EXPECT_EQ(UnpackSheetCells("", 2), QStringList({"", ""}));
    EXPECT_EQ(UnpackSheetCells(PackSheetCells(QStringList(60)), 60).size(), 60);
}

} // namespace
