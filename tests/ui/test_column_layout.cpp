// The one layout rule of the lists and grids: where captions break, how wide a caption and a
// column must be, and how the designed widths give way to what the texts need.
#include "ColumnLayout.h"

#include <QApplication>
#include <QFontMetrics>
#include <QStandardItemModel>
#include <QTableView>

#include <gtest/gtest.h>

using namespace kav;

TEST(ColumnLayout, CaptionsBreakOnlyAtBlanksAndBrackets) {
    const QFontMetrics fm(QApplication::font());
    const int narrow = fm.horizontalAdvance(QStringLiteral("国"));
    const struct {
        const char* caption;
        QStringList lines;
    } cases[] = {
        {"职务(岗位)工资", {"职务", "(岗位)", "工资"}},
        {"级别（薪级）工资", {"级别", "（薪级）", "工资"}},
        {"非 领导", {"非", "领导"}},
        {"参加工作时间", {"参加工作时间"}},
        {"特殊津贴1", {"特殊津贴1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        EXPECT_EQ(CaptionLines(QString::fromUtf8(c.caption), fm, narrow), c.lines);
        // Wide enough, every caption is one line as written.
        EXPECT_EQ(CaptionLines(QString::fromUtf8(c.caption), fm, 1000),
                  QStringList{QString::fromUtf8(c.caption)});
    }
}

TEST(ColumnLayout, ACaptionTakesTheNarrowestWidthOfItsLines) {
    const QFontMetrics fm(QApplication::font());
    auto w = [&](const char* t) { return fm.horizontalAdvance(QString::fromUtf8(t)); };
    // A long caption in two lines: the widest of its best two lines.
    EXPECT_EQ(CaptionWidth(QStringLiteral("职务(岗位)工资"), fm, 2), w("职务(岗位)"));
    EXPECT_EQ(CaptionWidth(QStringLiteral("职务(岗位)工资"), fm, 1), w("职务(岗位)工资"));
    // Short captions stay whole: "性别" on two lines reads as two words.
    EXPECT_EQ(CaptionWidth(QStringLiteral("性 别"), fm, 2), w("性 别"));
    EXPECT_EQ(CaptionWidth(QStringLiteral("非 领导"), fm, 2), w("非 领导"));
    // No place to break: one line whatever the header offers.
    EXPECT_EQ(CaptionWidth(QStringLiteral("最后调资年月"), fm, 2), w("最后调资年月"));
    // Values wider than the whole caption keep it on one line too.
    EXPECT_EQ(CaptionWidth(QStringLiteral("职务(岗位)工资"), fm, 2, 1000), w("职务(岗位)工资"));
}

TEST(ColumnLayout, DesignedWidthsGiveWayToWhatTheTextsNeed) {
    const struct {
        const char* what;
        QList<int> designed, needs, widths;
    } cases[] = {
        {"everything fits: as designed", {50, 60, 70}, {10, 60, 20}, {50, 60, 70}},
        {"one column needs more: the others shrink evenly", {60, 60, 60}, {10, 100, 10}, {40, 100, 40}},
        {"a shrinking column stops at its own need", {60, 60, 60}, {55, 100, 10}, {55, 100, 25}},
        {"too narrow for all: each its need, the grid scrolls", {30, 30, 30}, {40, 50, 20}, {40, 50, 20}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QList<int> got = FitWidths(c.designed, c.needs);
        EXPECT_EQ(got, c.widths);
        for (int i = 0; i < got.size(); ++i)
            EXPECT_GE(got[i], c.needs[i]);
    }
}

// A sheet whose long texts would carry it past the room it has: the columns widened for them
// give back the excess, the widest first, never below their designed widths.
TEST(ColumnLayout, WidenedColumnsGiveBackWhatTheSheetHasNoRoomFor) {
    QStandardItemModel model(1, 4);
    const QStringList texts = {
        QStringLiteral("短"), QStringLiteral("欧阳明月"),
        QStringLiteral("省林业科学研究院国家林业和草原局森林生态环境与自然保护重点实验室"),
        QStringLiteral("省林业科学研究院森林保护研究所")};
    for (int c = 0; c < 4; ++c)
        model.setItem(0, c, new QStandardItem(texts[c]));
    QTableView view;
    view.setModel(&model);
    const QList<int> designed = {60, 60, 60, 60};
    const QList<int> whole = WidenColumnsToTexts(&view, designed);
    ASSERT_GT(whole[2], whole[3]);
    ASSERT_GT(whole[3], 60);
    const int total = whole[0] + whole[1] + whole[2] + whole[3];
    const struct {
        const char* name;
        int widest;
        QList<int> widths;
    } cases[] = {
        {"room for every text", INT_MAX, whole},
        {"room enough", total, whole},
        {"the widest gives first", total - 20, {whole[0], whole[1], whole[2] - 20, whole[3]}},
        {"both long ones at one width",
         total - (whole[2] - whole[3]) - 10,
         {whole[0], whole[1], whole[3] - 5, whole[3] - 5}},
        {"never below the design", 100, {whole[0], whole[1], 60, 60}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WidenColumnsToTexts(&view, designed, c.widest), c.widths);
        for (int col = 0; col < 4; ++col)
            EXPECT_EQ(view.columnWidth(col), c.widths[col]);
    }
}
