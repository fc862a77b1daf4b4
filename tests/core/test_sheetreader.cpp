// Reading .xls workbooks written at test time by the fixture script (python3-xlwt).

#include "SheetReader.h"
#include "SheetWriter.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

using namespace kav;

namespace {

// Runs the fixture script once for the whole suite, into one temporary folder that every test
// reads from. When the script fails, each test stops in SetUp and reports the script's error
// output instead of failing later on a missing file.
class SheetReaderTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        s_dir = new QTemporaryDir;
        QProcess p;
        p.start(QStringLiteral("/usr/bin/python3"),
                {QStringLiteral(KAVLOR_XLS_FIXTURE_SCRIPT), s_dir->path()});
        // A run that is still going after 120000 ms (two minutes) or that never started counts as
        // not finished, and the suite is not ready.
        const bool done = p.waitForFinished(120000);
        s_ready = done && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
        // The standard error is joined with QProcess's own error text, so the log still says
        // something when the interpreter could not be started and the script wrote nothing.
        if (!s_ready) s_log = p.readAllStandardError().toStdString() + p.errorString().toStdString();
    }
    // Deleting the QTemporaryDir removes the folder and the workbooks the script wrote into it.
    static void TearDownTestSuite() {
        delete s_dir;
        s_dir = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(s_ready) << "the fixture script failed: " << s_log; }
    // Valid only between SetUpTestSuite and TearDownTestSuite, because s_dir is null outside that
    // span.
    static QString fixture(const char* name) { return s_dir->filePath(QLatin1String(name)); }

    // Descriptors this process holds open on files under the fixture folder.
    static int openFixtureFiles() {
        // Counts the entries under /proc/self/fd whose link target lies inside the fixture folder.
        // A reader that keeps its workbook open therefore shows up as a count above zero.
        int n = 0;
        for (const QFileInfo& fd :
             QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::System | QDir::Files))
            if (fd.symLinkTarget().startsWith(s_dir->path())) ++n;
        return n;
    }

    static inline QTemporaryDir* s_dir = nullptr;
    static inline bool s_ready = false;
    static inline std::string s_log;
};

} // namespace

// Compares three readings of each cell: its kind, its text as the cell's number format shows it,
// and its raw value. The text and the value may differ. At (7,5) the text is "1,234,567.89" while
// the value keeps 1234567.891. At (3,3) and (4,3) the same value 1990.1 shows as "1990.10" under
// "0.00" and as "1990.1" under General.
TEST_F(SheetReaderTest, ClerkSheetCells) {
    SheetReader r;
    ASSERT_TRUE(r.open(fixture("clerk.xls"))) << r.errorString().toStdString();
    ASSERT_EQ(r.sheetCount(), 2);
    EXPECT_EQ(r.activeSheetIndex(), 0);
    const SheetData& s = r.activeSheet();
    EXPECT_EQ(s.name(), QStringLiteral("工资表"));

    struct Case {
        int row, column;
        SheetCellKind kind;
        const char* text;
        QVariant value;
    };
    const Case cases[] = {
        {0, 0, SheetCellKind::Text, "某单位二〇〇六年工资表", QStringLiteral("某单位二〇〇六年工资表")},
        {0, 3, SheetCellKind::Empty, "", QVariant()}, // inside the merged title
        {2, 4, SheetCellKind::Text, "岗位工资", QStringLiteral("岗位工资")},
        // Blanks after texts stay as stored: trimming is the caller's rule.
        {3, 0, SheetCellKind::Text, "张三 ", QStringLiteral("张三 ")},
        {4, 0, SheetCellKind::Text, "李四　", QStringLiteral("李四　")},
        {3, 1, SheetCellKind::Text, "110101196503011234", QStringLiteral("110101196503011234")},
        // Months as numbers: "0.00" keeps October's zero, General shows the short form.
        {3, 2, SheetCellKind::Number, "1965.03", 1965.03},
        {3, 3, SheetCellKind::Number, "1990.10", 1990.1},
        {4, 2, SheetCellKind::Number, "1965.1", 1965.1},
        {4, 3, SheetCellKind::Number, "1990.1", 1990.1},
        {3, 4, SheetCellKind::Number, "850.00", 850.0},
        {3, 5, SheetCellKind::Number, "295.50", 295.5},
        // The same serial as a date cell and as a bare number.
        {3, 6, SheetCellKind::Date, "1965-03-01", QDate(1965, 3, 1)},
        {4, 6, SheetCellKind::Number, "23802", 23802.0},
        {3, 7, SheetCellKind::Text, "1,234.00", QStringLiteral("1,234.00")},
        {4, 7, SheetCellKind::Text, "=不是公式", QStringLiteral("=不是公式")},
        // Formula cells give their stored results.
        {5, 0, SheetCellKind::Text, "合计", QStringLiteral("合计")},
        {5, 4, SheetCellKind::Number, "2840.10", 2840.1},
        {5, 5, SheetCellKind::Number, "651.50", 651.5},
        {5, 6, SheetCellKind::Boolean, "TRUE", true},
        {5, 7, SheetCellKind::Error, "#DIV/0!", QStringLiteral("#DIV/0!")},
        {6, 0, SheetCellKind::Empty, "", QVariant()}, // the blank row
        {7, 0, SheetCellKind::Text, "王五", QStringLiteral("王五")},
        {7, 4, SheetCellKind::Number, "(12.50)", -12.5},
        {7, 5, SheetCellKind::Number, "1,234,567.89", 1234567.891},
        // Several numbers in one record, a text outside the shared strings, a truth value and an
        // error constant.
        {9, 0, SheetCellKind::Number, "7", 7.0},
        {9, 1, SheetCellKind::Number, "1.5", 1.5},
        {9, 2, SheetCellKind::Number, "3.25", 3.25},
        {10, 0, SheetCellKind::Text, "直接文字", QStringLiteral("直接文字")},
        {10, 1, SheetCellKind::Boolean, "TRUE", true},
        {10, 2, SheetCellKind::Error, "#N/A", QStringLiteral("#N/A")},
        {300, 300, SheetCellKind::Empty, "", QVariant()},
    };
    for (const Case& c : cases) {
        // Without this trace, a failed expectation would not say which cell of the table it came
        // from.
        SCOPED_TRACE(testing::Message() << "cell " << c.row << "," << c.column);
        EXPECT_EQ(s.kind(c.row, c.column), c.kind);
        EXPECT_EQ(s.text(c.row, c.column), QString::fromUtf8(c.text));
        EXPECT_EQ(s.value(c.row, c.column), c.value);
    }
    // A formula is told apart only when its file holds no result for it.
    const std::pair<int, bool> formulas[] = {{0, false}, {1, true},  {2, true}, {4, false},
                                             {5, false}, {6, false}, {7, false}};
    // In row 5, only columns 1 and 2 hold formulas with no stored result. Such a cell reads as an
    // empty string value, QVariant(QString()), which differs from the null QVariant of a truly
    // empty cell.
    for (const auto& [column, without] : formulas) {
        EXPECT_EQ(s.formulaWithoutResult(5, column), without) << column;
        if (without) EXPECT_EQ(s.value(5, column), QVariant(QString()));
    }
    // A plain number cell is not a formula, and a cell far outside the sheet answers false rather
    // than failing.
    EXPECT_FALSE(s.formulaWithoutResult(3, 4));
    EXPECT_FALSE(s.formulaWithoutResult(300, 300));
    for (int c = 0; c < 8; ++c)
        EXPECT_TRUE(s.isEmpty(6, c)) << c;
    // The stored cells reach row 10 and column 7, giving 11 rows and 8 columns. A cell beyond
    // them, such as (300,300), reads as Empty.
    EXPECT_EQ(s.rowCount(), 11);
    EXPECT_EQ(s.columnCount(), 8);
    EXPECT_EQ(s.numberFormat(3, 3), QStringLiteral("0.00"));
    EXPECT_EQ(s.numberFormat(4, 3), QStringLiteral("General"));
}

// The ranges are sorted before comparing, so the test does not depend on the order in which the
// reader lists them.
TEST_F(SheetReaderTest, MergedRangesLeadToTheirFirstCell) {
    SheetReader r;
    ASSERT_TRUE(r.open(fixture("clerk.xls"))) << r.errorString().toStdString();
    const SheetData& s = r.activeSheet();
    QList<std::tuple<int, int, int, int>> ranges;
    for (const SheetRange& m : s.mergedRanges())
        ranges.append({m.firstRow, m.lastRow, m.firstColumn, m.lastColumn});
    std::sort(ranges.begin(), ranges.end());
    const QList<std::tuple<int, int, int, int>> expected = {
        {0, 0, 0, 7}, {1, 1, 2, 3}, {1, 1, 4, 5}, {1, 2, 0, 0}, {1, 2, 1, 1}, {1, 2, 6, 6}, {1, 2, 7, 7}};
    EXPECT_EQ(ranges, expected);
    // A cell inside a merged range maps to the range's top-left cell. For example, (2,0) lies in
    // rows 1–2 of column 0 and maps to (1,0). A cell outside every range, such as (3,5), maps to
    // itself.
    EXPECT_EQ(s.mergedFirstCell(0, 5), std::make_pair(0, 0));
    EXPECT_EQ(s.mergedFirstCell(2, 0), std::make_pair(1, 0));
    EXPECT_EQ(s.mergedFirstCell(1, 5), std::make_pair(1, 4));
    EXPECT_EQ(s.mergedFirstCell(3, 5), std::make_pair(3, 5));
    EXPECT_EQ(s.text(1, 4), QStringLiteral("工资"));
    // Only the first cell of a merged range holds its text, so a covered cell reads as empty.
    EXPECT_TRUE(s.isEmpty(2, 0));
}

TEST_F(SheetReaderTest, OtherSheetsAndTheActiveOne) {
    SheetReader r;
    ASSERT_TRUE(r.open(fixture("clerk.xls")));
    // Sheets are found by name, and a name that no sheet has gives -1.
    const int other = r.sheetIndex(QStringLiteral("第二页"));
    ASSERT_EQ(other, 1);
    EXPECT_EQ(r.sheet(other).text(0, 0), QStringLiteral("第二页的数据"));
    EXPECT_EQ(r.sheet(other).value(1, 0), QVariant(42.0));
    EXPECT_EQ(r.sheetIndex(QStringLiteral("没有这一页")), -1);

    SheetReader active;
    ASSERT_TRUE(active.open(fixture("active.xls"))) << active.errorString().toStdString();
    ASSERT_EQ(active.sheetCount(), 3);
    // active.xls has three sheets with the second one marked active, and activeSheet() follows
    // that mark instead of always taking sheet 0.
    EXPECT_EQ(active.activeSheetIndex(), 1);
    EXPECT_EQ(active.activeSheet().text(0, 0), QStringLiteral("人员页"));
}

// Thousands of distinct texts run the shared-string table over several records, breaking texts
// of both widths between them.
TEST_F(SheetReaderTest, ManyTextsAcrossContinuedRecords) {
    SheetReader r;
    ASSERT_TRUE(r.open(fixture("manytexts.xls"))) << r.errorString().toStdString();
    const SheetData& s = r.activeSheet();
    ASSERT_EQ(s.rowCount(), 3000);
    // Odd rows hold Chinese names and even rows ASCII names, for example row 3 "人员00003号的姓名" and
    // row 4 "person-00004-name-abcdefghij". Column 1 holds i × 1.25, so row 4 holds 5.0. The test
    // uses ASSERT so that the first wrong row ends the loop rather than reporting up to 3000
    // failures.
    for (int i = 0; i < 3000; ++i) {
        const QString expected =
            i % 2 ? QStringLiteral("人员%1号的姓名").arg(i, 5, 10, QLatin1Char('0'))
                  : QStringLiteral("person-%1-name-abcdefghij").arg(i, 5, 10, QLatin1Char('0'));
        ASSERT_EQ(s.text(i, 0), expected) << "row " << i;
        ASSERT_EQ(s.value(i, 1).toDouble(), i * 1.25) << "row " << i;
    }
}

// Builds four unreadable inputs in a fresh folder: comma-separated text under an .xls name, what
// SheetWriter writes under an .xls name, the first half of a real workbook, and a zero-byte file.
TEST_F(SheetReaderTest, RefusesWhatIsNoReadableXls) {
    QTemporaryDir dir;
    const QString text = dir.filePath(QStringLiteral("名单.xls"));
    {
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("姓名,身份证号\n张三,110101196503011234\n");
    }
    const QString xlsx = dir.filePath(QStringLiteral("新格式.xls"));
    SheetTable t;
    t.columns = {{SheetColumnKind::Text}};
    t.rows = {{QStringLiteral("x")}};
    SheetWriter w;
    ASSERT_TRUE(w.write(xlsx, t)) << w.errorString().toStdString();
    const QString cut = dir.filePath(QStringLiteral("cut.xls"));
    {
        QFile in(fixture("manytexts.xls"));
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        QFile out(cut);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(in.read(in.size() / 2));
    }
    const QString empty = dir.filePath(QStringLiteral("empty.xls"));
    // The temporary QFile creates the zero-length file and closes it when the statement ends.
    QFile(empty).open(QIODevice::WriteOnly);

    struct Case {
        QString path;
        SheetReader::Error error;
        qint64 maxBytes;
        const char* mentions;
    };
    // Each case pairs an error kind with a piece of text its message must contain. An empty piece,
    // as for the folder path, is contained in any message. The TooLarge case lowers the limit to
    // 100 KiB so that manytexts.xls exceeds it.
    const Case cases[] = {
        {dir.filePath(QStringLiteral("没有.xls")), SheetReader::Error::NotFound, SheetReader::DefaultMaxBytes,
         "没有.xls"},
        {dir.path(), SheetReader::Error::NotFound, SheetReader::DefaultMaxBytes, ""},
        {text, SheetReader::Error::NotXls, SheetReader::DefaultMaxBytes, ".xls"},
        {empty, SheetReader::Error::NotXls, SheetReader::DefaultMaxBytes, ".xls"},
        {xlsx, SheetReader::Error::NotXls, SheetReader::DefaultMaxBytes, ".xlsx"},
        {fixture("protected.xls"), SheetReader::Error::Protected, SheetReader::DefaultMaxBytes, "密码"},
        {fixture("oldversion.xls"), SheetReader::Error::OldFormat, SheetReader::DefaultMaxBytes, "97-2003"},
        {cut, SheetReader::Error::Damaged, SheetReader::DefaultMaxBytes, "损坏"},
        {fixture("manytexts.xls"), SheetReader::Error::TooLarge, 100 * 1024, "太大"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        SheetReader r(c.maxBytes);
        EXPECT_FALSE(r.open(c.path));
        EXPECT_EQ(r.error(), c.error) << r.errorString().toStdString();
        EXPECT_TRUE(r.errorString().contains(QString::fromUtf8(c.mentions))) << r.errorString().toStdString();
        // A failed open leaves no sheets behind.
        EXPECT_EQ(r.sheetCount(), 0);
    }

    // A failed open leaves nothing of a workbook read before.
    SheetReader r;
    ASSERT_TRUE(r.open(fixture("clerk.xls")));
    EXPECT_FALSE(r.open(fixture("protected.xls")));
    EXPECT_EQ(r.sheetCount(), 0);
}

// Covers a successful open, two refused formats, and a size refusal forced by a 1024-byte limit.
// The count is taken while the reader r is still alive, so open itself must release the file on
// every outcome, not the reader's destructor.
TEST_F(SheetReaderTest, ClosesTheFileOnEveryPath) {
    for (const char* name : {"clerk.xls", "protected.xls", "oldversion.xls", "manytexts.xls"}) {
        SheetReader r(name == std::string("manytexts.xls") ? 1024 : SheetReader::DefaultMaxBytes);
        r.open(fixture(name));
        EXPECT_EQ(openFixtureFiles(), 0) << name;
    }
}

// The sections of a format separated by semicolons cover positive, negative and zero values. "_)"
// leaves a space as wide as ")", which is why 3 shows as "3.00 ". "[h]" counts elapsed hours, so
// 1.5 days shows as 36:00.
TEST(SheetNumberFormat, DrawsNumbersAsTheSheetShowsThem) {
    struct Case {
        const char* format;
        double value;
        const char* text;
    };
    const Case cases[] = {
        {"General", 0.1 + 0.2, "0.3"},
        {"General", 1990.0999999999999, "1990.1"},
        {"General", 123456789012345678.0, "1.23457E+17"},
        {"General", -0.5, "-0.5"},
        {"General", 23802, "23802"},
        {"@", 12.5, "12.5"},
        {"0", 2.5, "3"},
        {"0", -0.4, "0"},
        {"0.00", 1990.1, "1990.10"},
        {"0.00", 2.675, "2.68"}, // rounded from the shown digits, not the binary value
        {"0.00", -1.005, "-1.01"},
        {"0.0#", 3.1, "3.1"},
        {"0.0#", 3.125, "3.13"},
        {"#.00", 0.5, ".50"},
        {"#,##0", 1234567.4, "1,234,567"},
        {"#,##0.00", 999.999, "1,000.00"},
        {"0%", 0.256, "26%"},
        {"0.00%", 0.0125, "1.25%"},
        {"0.00E+00", 12345, "1.23E+04"},
        {"0.00E+00", 0.000123, "1.23E-04"},
        {"#,##0.00;[Red](#,##0.00)", -5, "(5.00)"},
        {"0.00_);(0.00)", 3, "3.00 "},
        {"0.00;-0.00;\"零\"", 0, "零"},
        {"[$¥-804]#,##0.00", 12, "¥12.00"},
        {"0.00\"元\"", 850, "850.00元"},
        {"yyyy-mm-dd", 23802, "1965-03-01"},
        {"yyyy/m/d", 60, "1900/2/29"},
        {"yyyy/m/d", 61, "1900/3/1"},
        {"yyyy\"年\"m\"月\"d\"日\"", 23802, "1965年3月1日"},
        {"yyyy.mm", 23802, "1965.03"},
        {"yyyy-mm-dd hh:mm:ss", 23802.75, "1965-03-01 18:00:00"},
        {"h:mm AM/PM", 0.75, "6:00 PM"},
        {"上午/下午h\"时\"mm\"分\"", 0.25, "上午6时00分"},
        {"[h]:mm", 1.5, "36:00"},
        {"d-mmm-yy", 23802, "1-Mar-65"},
        {"aaaa", 23802, "星期一"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SheetReader::formatNumber(c.value, QString::fromUtf8(c.format)), QString::fromUtf8(c.text))
            << c.format << " " << c.value;
    // The third argument selects the 1904 date system, in which serial 0 is 1904-01-01 rather than
    // a day in 1900.
    EXPECT_EQ(SheetReader::formatNumber(0, QStringLiteral("yyyy-mm-dd"), true), QStringLiteral("1904-01-01"));
}
