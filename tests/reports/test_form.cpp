// The sheet model, its template loader and the pagination, without painting.
#include "Form.h"
#include "PagePlan.h"
#include "TemplateLoader.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kav;

namespace {

// A list form: two header rows, a pattern row, a merged heading.
const char* kListTemplate = R"(# a small list
form 1
grid 6 4            # rows 1..5, columns 1..3
paper A4 landscape
margins 10 10 10 10
fit-width yes
header-rows 2
pattern-row 3
title "名册" Arial 20 bold
title "填报单位：|第一页|单位：元" Arial 10
font 宋体 10
width 1-2 100
width 3 50
height 1-2 30
height 3 40
merge 1 1 1 3
merge 3 2 3 3
style head align=center border=all bold
range 2 1 3 3 border=all
cell 1 1 text="人员名册" style=head size=16
cell 2 1 text="姓名" style=head
cell 2 2 text="职务 \"正\"" style=head
cell 3 1 align=right valign=bottom wrap
)";

// Parses the in-memory template under the name list.cel, the name every FormError from this sheet
// must carry.
Form ListForm() {
    return ParseTemplate(QString::fromUtf8(kListTemplate), QStringLiteral("list.cel"));
}

} // namespace

// grid 6 4 gives counts of 6 and 4 while the usable cells are rows 1..5 and columns 1..3, as the
// template's own comment states.
TEST(Form, TemplateGivesGridCellsAndPage) {
    const Form s = ListForm();
    EXPECT_EQ(s.rowCount(), 6);
    EXPECT_EQ(s.columnCount(), 4);
    EXPECT_EQ(s.text(1, 1), QStringLiteral("人员名册"));
    EXPECT_EQ(s.text(2, 2), QStringLiteral("职务 \"正\""));
    // size=16 on the cell wins over the font line's 10, while the family 宋体 still comes from that
    // line.
    EXPECT_EQ(s.cell(1, 1).style.font.size, 16);
    EXPECT_TRUE(s.cell(1, 1).style.font.bold);
    EXPECT_EQ(s.cell(1, 1).style.font.family, QStringLiteral("宋体"));
    // Row 2 gets all borders from the range 2 1 3 3 line as well as from the head style.
    EXPECT_EQ(s.cell(2, 1).style.borders, EdgeAll);
    EXPECT_EQ(s.cell(3, 1).style.hAlign, HAlign::Right);
    EXPECT_EQ(s.cell(3, 1).style.vAlign, VAlign::Bottom);
    EXPECT_TRUE(s.cell(3, 1).style.wrap);
    // Row 4 lies outside every range and style, so it has no borders.
    EXPECT_EQ(s.cell(4, 1).style.borders, 0);
    EXPECT_EQ(s.columnWidth(2), 100);
    EXPECT_EQ(s.columnWidth(3), 50);
    EXPECT_EQ(s.rowHeight(3), 40);
    // Row 0 is outside the grid, yet reading its height gives 0 rather than an error.
    EXPECT_EQ(s.rowHeight(0), 0);
    EXPECT_EQ(s.page.orientation, Orientation::Landscape);
    EXPECT_EQ(s.page.marginLeft, 10);
    EXPECT_EQ(s.headerRows, 2);
    EXPECT_EQ(s.patternRow, 3);
    ASSERT_EQ(s.titles().size(), 2);
    EXPECT_EQ(s.titles()[1].text, QStringLiteral("填报单位：|第一页|单位：元"));
    EXPECT_TRUE(s.titles()[0].font.bold);
    // (1,2) lies under merge 1 1 1 3, and only that merge's top-left cell (1,1) shows.
    EXPECT_FALSE(s.isShownCell(1, 2));
    EXPECT_TRUE(s.isShownCell(1, 1));
}

// setText stores text exactly as given, and an empty QString clears the cell again.
TEST(Form, WriteAndReadBack) {
    Form s = ListForm();
    s.setText(4, 3, QStringLiteral("1240.00"));
    s.setText(5, 1, QStringLiteral("  张三 "));
    EXPECT_EQ(s.text(4, 3), QStringLiteral("1240.00"));
    EXPECT_EQ(s.text(5, 1), QStringLiteral("  张三 ")) << "blanks are the form's to keep";
    s.setFontSize(4, 3, 9);
    EXPECT_EQ(s.cell(4, 3).style.font.size, 9);
    s.setText(4, 3, QString());
    EXPECT_EQ(s.text(4, 3), QString());
}

// Row 6 and column 4 equal the counts and are already outside; rows 0 and below, columns 0 and far
// values fail too, and each error names the file and the cell.
TEST(Form, WritingOutsideTheGridNamesFileAndCell) {
    Form s = ListForm();
    const QList<QPair<int, int>> outside = {{0, 1}, {1, 0}, {6, 1}, {1, 4}, {-1, 2}, {99, 99}};
    for (const auto& [r, c] : outside) {
        try {
            s.setText(r, c, QStringLiteral("x"));
            ADD_FAILURE() << "no error for " << r << "," << c;
        } catch (const FormError& e) {
            EXPECT_TRUE(e.text().contains(QStringLiteral("list.cel"))) << e.text().toStdString();
            EXPECT_TRUE(e.text().contains(QStringLiteral("(%1,%2)").arg(r).arg(c))) << e.text().toStdString();
        }
    }
    // The other setters check their coordinates in the same way: row 7 for setAlignment and row 6
    // for setRowHeight.
    EXPECT_THROW(s.setAlignment(7, 1, 10), FormError);
    EXPECT_THROW(s.setRowHeight(6, 20), FormError);
}

// Each numeric alignment code maps to one horizontal and one vertical alignment; only the four
// codes listed here are checked.
TEST(Form, AlignmentCodes) {
    struct Case {
        int code;
        HAlign h;
        VAlign v;
    };
    const Case cases[] = {{6, HAlign::Left, VAlign::Middle},
                          {10, HAlign::Center, VAlign::Middle},
                          {11, HAlign::Center, VAlign::Bottom},
                          {14, HAlign::Right, VAlign::Middle}};
    for (const Case& c : cases) {
        Form s = ListForm();
        s.setAlignment(4, 2, c.code);
        EXPECT_EQ(s.cell(4, 2).style.hAlign, c.h) << c.code;
        EXPECT_EQ(s.cell(4, 2).style.vAlign, c.v) << c.code;
    }
    Form s = ListForm();
    const CellStyle before = s.cell(3, 1).style;
    // Code 7 is refused before anything is written, so the cell's style stays exactly as it was.
    EXPECT_THROW(s.setAlignment(3, 1, 7), FormError);
    EXPECT_EQ(s.cell(3, 1).style, before) << "an unknown code changes nothing";
}

// Growing from 6 to 9 rows adds rows 6..8, each a copy of pattern row 3 in height, style and
// merge, but not in text.
TEST(Form, GrownRowsCopyThePatternRow) {
    Form s = ListForm();
    s.setText(3, 1, QStringLiteral("first line"));
    s.setRowCount(9);
    ASSERT_EQ(s.rowCount(), 9);
    for (int r = 6; r <= 8; ++r) {
        EXPECT_EQ(s.rowHeight(r), 40) << r;
        for (int c = 1; c <= 3; ++c)
            EXPECT_EQ(s.cell(r, c).style, s.cell(3, c).style) << r << "," << c;
        EXPECT_EQ(s.text(r, 1), QString()) << "the pattern's text is not copied";
        const Merge* m = s.mergeAt(r, 3);
        ASSERT_NE(m, nullptr) << r;
        EXPECT_EQ(*m, (Merge{r, 2, r, 3}));
    }
    // Rows between the template's last row and the new ones keep what they had.
    EXPECT_EQ(s.rowHeight(5), 24);
    s.setText(8, 1, QStringLiteral("x"));

    // Shrinking to 4 drops rows 4..8 together with the x written at row 8, while row 3 keeps its
    // text and its merge.
    s.setRowCount(4);
    EXPECT_EQ(s.rowCount(), 4);
    EXPECT_EQ(s.text(3, 1), QStringLiteral("first line"));
    EXPECT_EQ(s.mergeAt(3, 3)->row1, 3);
    // With a count of 4 the last usable row is 3, so row 4 is now outside.
    EXPECT_THROW(s.setText(4, 1, QStringLiteral("x")), FormError);
    s.setRowCount(6);
    // Rows added again start empty and do not bring back earlier contents.
    EXPECT_EQ(s.text(5, 1), QString()) << "rows taken away come back empty";
}

// With no pattern row, new rows copy the last existing row: reset(3,3) leaves rows 1..2, so rows 3
// and 4 take row 2's style and its height of 33.
TEST(Form, GrownRowsWithoutPatternCopyTheLastRow) {
    Form s;
    s.reset(3, 3);
    CellStyle style;
    style.borders = EdgeAll;
    style.font.size = 14;
    s.setStyle(2, 1, style);
    s.setRowHeight(2, 33);
    s.setRowCount(5);
    EXPECT_EQ(s.cell(4, 1).style, style);
    EXPECT_EQ(s.rowHeight(4), 33);
}

// The sheet starts at 30 by 30 with text, a title and rowsPerPage 7, so the test can show that
// load keeps none of them.
TEST(Form, LoadReplacesEverything) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("list.cel"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(kListTemplate);
    f.close();
    Form s;
    s.reset(30, 30);
    s.setText(20, 20, QStringLiteral("old"));
    s.addTitle(QStringLiteral("old title"), QStringLiteral("Arial"), 10, false);
    s.rowsPerPage = 7;
    s.load(path);
    EXPECT_EQ(s.rowCount(), 6);
    EXPECT_EQ(s.titles().size(), 2);
    // rowsPerPage is part of what load replaces; the template sets none, so it reads 0.
    EXPECT_EQ(s.rowsPerPage, 0);
    EXPECT_EQ(s.source(), path);

    // A failed load leaves the sheet as it was.
    s.setText(4, 1, QStringLiteral("kept"));
    // A missing file throws FormError before the sheet changes, so the text written at (4,1)
    // stays.
    EXPECT_THROW(s.load(dir.filePath(QStringLiteral("none.cel"))), FormError);
    EXPECT_EQ(s.text(4, 1), QStringLiteral("kept"));
}

// rowsPerPage 4 over body rows 3..12 gives pages of 4, 4 and 2 body rows, and header rows 1 and 2
// lead every page.
TEST(PagePlan, HeaderRowsAndTitlesOnEveryPage) {
    Form s = ListForm();
    s.rowsPerPage = 4;
    s.setRowCount(3 + 10); // rows 3..12 after the two header rows
    const PagePlan plan = PlanPages(s);
    ASSERT_EQ(plan.pages.size(), 3);
    EXPECT_EQ(plan.pages[0], (QList<int>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(plan.pages[1], (QList<int>{1, 2, 7, 8, 9, 10}));
    EXPECT_EQ(plan.pages[2], (QList<int>{1, 2, 11, 12}));
    EXPECT_GT(plan.titlesHeight, 0);
    // Columns 1..3 are 100+100+50 = 250 pixels wide, which fits the landscape A4 area, so no
    // shrinking is needed.
    EXPECT_DOUBLE_EQ(plan.scale, 1.0) << "250 pixels fit a landscape A4";
}

// With rowsPerPage left at 0, pages break by height: titles plus every row on a page, times scale,
// must stay within areaHeight, allowing 0.01 for rounding.
TEST(PagePlan, RowsFillAPageByHeight) {
    Form s = ListForm();
    s.setRowCount(200);
    const PagePlan plan = PlanPages(s);
    ASSERT_GT(plan.pages.size(), 1);
    int bodyRows = 0;
    for (const QList<int>& page : plan.pages) {
        ASSERT_GE(page.size(), 3);
        EXPECT_EQ(page.mid(0, 2), (QList<int>{1, 2}));
        double height = plan.titlesHeight;
        for (int r : page)
            height += s.rowHeight(r);
        EXPECT_LE(height * plan.scale, plan.areaHeight + 0.01);
        bodyRows += page.size() - 2;
    }
    // setRowCount(200) gives rows 1..199; less the 2 header rows, 197 body rows must each appear
    // once.
    EXPECT_EQ(bodyRows, 197) << "every row on exactly one page";
}

// Two columns of 1000 make 2000 pixels; with fitWidth on, the scale shrinks them to exactly
// areaWidth, and with it off the scale stays 1.0 even though the sheet is too wide.
TEST(PagePlan, WideSheetShrinksToThePaper) {
    Form s;
    s.reset(3, 3);
    s.setColumnWidth(1, 1000);
    s.setColumnWidth(2, 1000);
    const PagePlan plan = PlanPages(s);
    EXPECT_NEAR(plan.scale * 2000, plan.areaWidth, 0.01);
    s.page.fitWidth = false;
    EXPECT_DOUBLE_EQ(PlanPages(s).scale, 1.0);
}

// Templates that must be refused, each with what the error names.
TEST(TemplateLoader, MalformedTemplatesNameFileLineAndReason) {
    // Each case gives the line number and a piece of the reason that the FormError text must
    // contain, next to the file path.
    struct Case {
        const char* what;
        const char* text;
        int line;
        const char* reason;
    };
    const Case cases[] = {
        {"empty file", "", 1, "grid"},
        {"not starting with form", "grid 3 3\n", 1, "form"},
        {"unknown version", "form 2\ngrid 3 3\n", 1, "2"},
        {"unknown item", "form 1\ngrid 3 3\nborder 1 1\n", 3, "border"},
        {"no grid", "form 1\npaper A4 portrait\n", 2, "grid"},
        {"grid twice", "form 1\ngrid 3 3\ngrid 4 4\n", 3, "grid"},
        {"out of order", "form 1\ngrid 3 3\nmerge 1 1 1 2\nwidth 1 20\n", 4, "merge"},
        {"rows not a number", "form 1\ngrid x 3\n", 2, "x"},
        {"absurd rows", "form 1\ngrid 100000 3\n", 2, "100000"},
        {"absurd columns", "form 1\ngrid 3 500\n", 2, "500"},
        {"absurd width", "form 1\ngrid 3 3\nwidth 1 90000\n", 3, "90000"},
        {"absurd font", "form 1\ngrid 3 3\nfont 宋体 900\n", 3, "900"},
        {"absurd margins", "form 1\ngrid 3 3\nmargins 100 10 10 10\n", 3, "100"},
        {"margins eat the paper", "form 1\ngrid 3 3\nmargins 80 10 80 10\n", 3, "页边距"},
        {"unknown paper", "form 1\ngrid 3 3\npaper Letter portrait\n", 3, "Letter"},
        {"open quote", "form 1\ngrid 3 3\ncell 1 1 text=\"abc\n", 3, "引号"},
        {"cell outside the grid", "form 1\ngrid 3 3\ncell 3 1 text=\"x\"\n", 3, "3"},
        {"cell at column 0", "form 1\ngrid 3 3\ncell 1 0 text=\"x\"\n", 3, "0"},
        {"merge outside the grid", "form 1\ngrid 3 3\nmerge 1 1 4 2\n", 3, "4"},
        {"merge backwards", "form 1\ngrid 3 3\nmerge 2 2 1 1\n", 3, "终点"},
        {"overlapping merges", "form 1\ngrid 5 5\nmerge 1 1 2 2\nmerge 2 2 3 3\n", 4, "重叠"},
        {"cell under a merge", "form 1\ngrid 5 5\nmerge 1 1 2 2\ncell 2 2 text=\"x\"\n", 4, "合并"},
        {"cell twice", "form 1\ngrid 5 5\ncell 1 1 text=\"a\"\ncell 1 1 text=\"b\"\n", 4, "第 3 行"},
        {"unknown attribute", "form 1\ngrid 3 3\ncell 1 1 colour=red\n", 3, "colour"},
        {"bad alignment", "form 1\ngrid 3 3\ncell 1 1 align=middle\n", 3, "middle"},
        {"bad border", "form 1\ngrid 3 3\nrange 1 1 2 2 border=lx\n", 3, "lx"},
        {"undefined style", "form 1\ngrid 3 3\ncell 1 1 style=head\n", 3, "head"},
        {"text in a range", "form 1\ngrid 3 3\nrange 1 1 2 2 text=\"x\"\n", 3, "range"},
        {"title unquoted", "form 1\ngrid 3 3\ntitle 名册 Arial 20\n", 3, "引号"},
        {"pattern row in header", "form 1\ngrid 5 3\nheader-rows 2\npattern-row 2\n", 4, "样板行"},
    };
    for (const Case& c : cases) {
        try {
            // A path with directories checks that the error keeps the whole path and not just the
            // file name.
            ParseTemplate(QString::fromUtf8(c.text), QStringLiteral("/x/cel/bad.cel"));
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const FormError& e) {
            const QString text = e.text();
            EXPECT_TRUE(text.contains(QStringLiteral("/x/cel/bad.cel")))
                << c.what << ": " << text.toStdString();
            EXPECT_TRUE(text.contains(QStringLiteral("第 %1 行").arg(c.line)))
                << c.what << ": " << text.toStdString();
            EXPECT_TRUE(text.contains(QString::fromUtf8(c.reason))) << c.what << ": " << text.toStdString();
        }
    }
}

// A missing path, a folder and a file with undecodable bytes must all be refused by LoadTemplate,
// each error naming the path.
TEST(TemplateLoader, MissingUnreadableAndNotText) {
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("missing.cel"));
    const QString folder = dir.filePath(QStringLiteral("folder.cel"));
    const QString binary = dir.filePath(QStringLiteral("binary.cel"));
    ASSERT_TRUE(QDir().mkdir(folder));
    QFile f(binary);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray("form 1\ngrid 3 3\ncell 1 1 text=\"\xff\xfe\"\n"));
    f.close();
    for (const QString& path : {missing, folder, binary}) {
        try {
            LoadTemplate(path);
            ADD_FAILURE() << path.toStdString() << " accepted";
        } catch (const FormError& e) {
            EXPECT_TRUE(e.text().contains(path)) << e.text().toStdString();
        }
    }
}

// The text opens with a byte order mark and uses CRLF line ends. The # inside the quotes is kept,
// while a # after an item starts a comment. In the quoted text, \n becomes a line break and \\n
// becomes a backslash and n. bold=no turns bold off.
TEST(TemplateLoader, CommentsBlankLinesAndWindowsLineEnds) {
    const QString text = QStringLiteral("\xFEFF# 注释\r\n\r\nform 1 # 版本\r\ngrid 3 3\r\n"
                                        "cell 1 1 text=\"a # not a comment\" bold=no\r\n"
                                        "cell 1 2 text=\"上\\n下 \\\\n\"\r\n");
    const Form s = ParseTemplate(text, QStringLiteral("t.cel"));
    EXPECT_EQ(s.text(1, 1), QStringLiteral("a # not a comment"));
    EXPECT_FALSE(s.cell(1, 1).style.font.bold);
    EXPECT_EQ(s.text(1, 2), QStringLiteral("上\n下 \\n"));
}
