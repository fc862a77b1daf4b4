/*
 * Tests the text and SQL helpers. SplitText and CountPieces cut stored lists. BuildInsertSql and
 * BuildUpdateSql turn a column list and values into a Statement, which is run against a temporary
 * database from TempDb and read back. Nz, IsBlank, Quote and FilterKey handle single values and
 * keys.
 */
#include "SqlBuild.h"
#include "TestDb.h"

#include <QDate>

using namespace kav;
using namespace kav::test;

// One trailing separator is dropped, inner empty pieces are kept and blanks are not trimmed. Text
// with no separator at all, empty text included, gives no list, and CountPieces then gives 0.
TEST(SplitText, PiecesAsTheListsAreStored) {
    struct Case {
        const char* text;
        bool isNull;
        QStringList pieces;
    } cases[] = {
        {"a,b,", false, {"a", "b"}},
        {"a,,b", false, {"a", "", "b"}},
        {",a", false, {"", "a"}},
        {"a,b", false, {"a", "b"}},
        {"a", true, {}},
        {"", true, {}},
        {" a , b ", false, {" a ", " b "}},
    };
    for (const Case& c : cases) {
        const auto p = SplitText(QString(c.text), ',');
        EXPECT_EQ(!p.has_value(), c.isNull) << c.text;
        if (p) {
            EXPECT_EQ(*p, c.pieces) << c.text;
        }
        EXPECT_EQ(CountPieces(QString(c.text), ','), c.isNull ? 0 : c.pieces.size()) << c.text;
    }
}

// Sixty cells are each stored with a "$" after them, the last one empty. That empty last cell
// still counts as a piece, and once filled it is read back at index 59.
TEST(SplitText, SixtyStoredCellsGiveSixtyPieces) {
    QStringList cells;
    for (int i = 0; i < 60; ++i)
        cells << (i == 59 ? QString("") : QString::number(i));
    QString stored;
    for (const QString& c : cells)
        stored += c + "$";
    auto p = SplitText2(stored, '$');
    ASSERT_TRUE(p.has_value());
    EXPECT_EQ(p->size(), 60);
    EXPECT_EQ(p->at(58), "58");
    EXPECT_EQ(p->at(59), "");
    cells[59] = "x";
    stored.clear();
    for (const QString& c : cells)
        stored += c + "$";
    EXPECT_EQ(SplitText2(stored, '$')->at(59), "x");
}

// A statement comes back empty when the counts of columns and values differ.
TEST(BuildInsertSql, EmptyStatementOnMismatch) {
    EXPECT_TRUE(BuildInsertSql("dab", "序号,姓名,性别", {"1", "2"}).isEmpty());
    // A single column named without any comma also gives an empty statement, for insert and update
    // alike, matching SplitText's no-list case.
    EXPECT_TRUE(BuildInsertSql("dab", "序号", {"1"}).isEmpty());
    EXPECT_TRUE(BuildUpdateSql("dab", "序号=?", {"1"}, "姓名", {"x"}).isEmpty());
    EXPECT_FALSE(BuildInsertSql("dab", "序号,姓名", {"1", "2"}).isEmpty());
    EXPECT_FALSE(BuildInsertSql("dab", "序号,姓名,", {"1", "2"}).isEmpty()); // trailing comma is harmless
}

TEST(BuildInsertSql, BindsEachKindOfValue) {
    TempDb t;
    // Blanks around table and column names are trimmed. Values keep their QVariant type: a string
    // loses only trailing blanks, an empty string stays empty rather than null, an invalid
    // QVariant becomes NULL, true is stored as 1, and the date is stored as month-day-year text at
    // midnight.
    const Statement st = BuildInsertSql(" gzbd ", "序号, 变化原因,执行年月 ,合计,月增资,审批年月,职务,级别",
                                        {QString("00001  "), QString("  正常晋档"), QString(""), 356.5, 1200,
                                         QVariant(), true, QDate(2006, 7, 1)});
    t->exec(st);
    const Row r = t->query("select * from gzbd").first();
    EXPECT_EQ(r.text("序号"), "00001");          // trailing blanks cut
    EXPECT_EQ(r.text("变化原因"), "  正常晋档"); // leading blanks kept
    EXPECT_FALSE(r.isNull("执行年月"));
    EXPECT_EQ(r.text("执行年月"), "");
    EXPECT_EQ(r.text("合计"), "356.5");
    EXPECT_EQ(r.text("月增资"), "1200");
    EXPECT_TRUE(r.isNull("审批年月"));
    EXPECT_EQ(r.text("职务"), "1");
    EXPECT_EQ(r.text("级别"), "07-01-2006 00:00:00");
}

TEST(BuildUpdateSql, SetsColumnsForTheCondition) {
    TempDb t;
    InsertRow(t.db(), "dab", {{"序号", "00001"}, {"姓名", "甲"}, {"工资", "1"}});
    InsertRow(t.db(), "dab", {{"序号", "00002"}, {"姓名", "乙"}, {"工资", "2"}});
    // The "?" in the condition takes "00002", so only the second row changes. The empty string
    // sets empty text; the invalid QVariant sets NULL.
    t->exec(BuildUpdateSql("dab", "序号=?", {"00002"}, "姓名,工资", {QString(""), QVariant()}));
    const RecordSet rs = t->query("select * from dab order by 序号");
    EXPECT_EQ(rs.at(0).text("姓名"), "甲");
    EXPECT_EQ(rs.at(1).text("姓名"), "");
    EXPECT_FALSE(rs.at(1).isNull("姓名"));
    EXPECT_TRUE(rs.at(1).isNull("工资"));
}

TEST(BuildInsertSql, ValuesNeverChangeTheStatement) {
    TempDb t;
    // A value full of quote and statement characters must be stored exactly as given, with the
    // built statement unchanged in shape.
    const QString hostile = "x'); drop table dab; --";
    t->exec(BuildInsertSql("dab", "序号,姓名", {"00001", hostile}));
    EXPECT_EQ(t->scalar("select 姓名 from dab").toString(), hostile);
}

TEST(TextHelpers, NzIsBlankQuote) {
    // Nz returns the fallback only for an invalid value; 0 and a blank string are kept.
    EXPECT_EQ(Nz(QVariant(), QString("")).toString(), "");
    EXPECT_TRUE(Nz(QVariant(), QString("")).isValid());
    EXPECT_EQ(Nz(QVariant(0), 5).toInt(), 0);
    EXPECT_EQ(Nz(QString(" "), 5).toString(), " ");
    // IsBlank is true for empty or all-space text. Quote trims and wraps the text in single
    // quotes.
    EXPECT_TRUE(IsBlank("   "));
    EXPECT_TRUE(IsBlank(""));
    EXPECT_FALSE(IsBlank(" a "));
    EXPECT_EQ(Quote("  ab "), "'ab'");
}

TEST(FilterKey, PassesOnlyAllowedKeys) {
    // FilterKey returns the key when it is in the allowed set and 0 to refuse it. Key 8 passes
    // only while the third argument is true, and letters match in either case.
    const QString digits = "0123456789.";
    struct Case {
        int key;
        int out;
    } cases[] = {{'5', '5'}, {'.', '.'}, {8, 8}, {'a', 0}, {'-', 0}, {0, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(FilterKey(c.key, digits, true), c.out) << c.key;
    EXPECT_EQ(FilterKey('-', "-0123456789", true), '-');
    EXPECT_EQ(FilterKey(8, digits, false), 0);
    EXPECT_EQ(FilterKey('x', "X", true), 'x'); // compared without regard to case
}
