// The print dialog's choices and counts and the report-to categories, without their windows.
#include "PrintChoices.h"
#include "SalaryRows.h"
#include "StaffRecords.h"
#include "TestDb.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace kav;
using namespace kav::test;

TEST(PrintChoices, MonthBoxes) {
    // The fixed date supplies the to box's default. Blank or unreadable input falls back to
    // "2006.07" in the from box and to today's year.month in the to box. A one-digit month is
    // padded, so "2010.1" becomes "2010.01". "2005.12" is raised to "2006.07" in the from box but
    // kept as typed in the to box.
    const QDate today(2024, 3, 15);
    const QList<std::tuple<QString, QString, QString>> cases = {
        // typed, from box, to box
        {"", "2006.07", "2024.03"},          {"2005.12", "2006.07", "2005.12"},
        {" 2006.07 ", "2006.07", "2006.07"}, {"2010.1", "2010.01", "2010.01"},
        {"abc", "2006.07", "2024.03"},       {"2011.12", "2011.12", "2011.12"},
    };
    for (const auto& [typed, from, to] : cases) {
        SCOPED_TRACE(typed.toStdString());
        EXPECT_EQ(NormalizeFromMonth(typed), from);
        EXPECT_EQ(NormalizeToMonth(typed, today), to);
    }
    // The to box's default follows the date given, so 1 December 2011 yields "2011.12".
    EXPECT_EQ(NormalizeToMonth("", QDate(2011, 12, 1)), "2011.12");
}

TEST(PrintChoices, ReportKeyByKindAndPaySystem) {
    // The cases show that the kind is trimmed before matching and that an empty pay system takes
    // the sy form. A kind with no key of its own, such as 工资表, returns the previous key, or an
    // empty key when there was none.
    const QList<std::tuple<QString, QString, QString, QString>> cases = {
        // kind, pay system, previous key, key
        {"个人呈报表", "机关工资", "", "jgdb"}, {" 个人呈报表 ", "事业工资", "", "sydb"},
        {"个人呈报表", "", "", "sydb"},         {"单位明细表", "机关工资", "", "jgmx"},
        {"方案审核表", "机关", "", "sysh"},     {"历史沿革表", "机关工资", "", "jgyg"},
        {"工资表", "机关工资", "jgdb", "jgdb"}, {"工资表", "机关工资", "", ""},
    };
    for (const auto& [kind, pay, previous, key] : cases)
        EXPECT_EQ(ReportKeyFor(kind, pay, previous), key) << kind.toStdString() << pay.toStdString();
    // Availability also trims the kind, so " 历史沿革表" counts. 工资表 and an empty kind are not offered.
    for (const char* kind : {"个人呈报表", "单位明细表", "方案审核表", " 历史沿革表"})
        EXPECT_TRUE(ReportKindAvailable(kind));
    for (const char* kind : {"工资表", ""})
        EXPECT_FALSE(ReportKindAvailable(kind));
}

TEST(PrintChoices, TickRuleAndCategoryTexts) {
    // A count label allows a tick only when it is non-empty and not "0".
    for (const auto& [label, allowed] :
         QList<std::pair<QString, bool>>{{"", false}, {"0", false}, {"3", true}})
        EXPECT_EQ(CountAllowsTick(label), allowed) << label.toStdString();
    EXPECT_EQ(PrintReasonTexts().size(), 18);
    EXPECT_EQ(PrintReasonTexts().at(8), "2006套改");
    EXPECT_EQ(PrintReasonTexts().at(17), "浮转固");
    // Codes 1 to 3 and the empty code have texts. An unknown code such as "9" gives an empty text,
    // and so does the empty code when the second argument is true.
    EXPECT_EQ(CategoryListText("1", false), "组织部");
    EXPECT_EQ(CategoryListText("2", false), "人事局");
    EXPECT_EQ(CategoryListText("3", false), "人事代理");
    EXPECT_EQ(CategoryListText("", false), "未设置");
    EXPECT_EQ(CategoryListText("9", false), "");
    EXPECT_EQ(CategoryListText("", true), "");
    // An option's index maps to a code string one above it, so 0 gives "1" and 2 gives "3".
    EXPECT_EQ(CategoryOfOption(0), "1");
    EXPECT_EQ(CategoryOfOption(2), "3");
}

TEST(PrintSelections, CountsByCategoryUnitNameAndMonths) {
    TempDb t(false);
    PersonBuilder(t.db(), "00001")
        .staff({{"套改年限", "2"}})
        .salary("2024.01", "正常晋级", {})
        .salary("2024.02", "正常晋级", {})
        .salary("2024.04", "正常晋级", {})                         // after the months
        .salary("2024.01", "津贴补贴", {{"所属单位", "别的单位"}}) // the record's unit counts
        .save();
    PersonBuilder(t.db(), "00002").staff({{"套改年限", "1"}}).salary("2024.01", "正常晋级", {}).save();
    records::SalaryRows records(t.db());
    // 00001 has two 正常晋级 records inside 2024.01 to 2024.03. Its 2024.04 record falls outside the
    // months. Its 津贴补贴 record counts under 别的单位 because that record names its own unit.
    EXPECT_EQ(records.reasonCounts("测试单位", "2", "2024.01", "2024.03"),
              (QHash<QString, int>{{"正常晋级", 2}}));
    EXPECT_EQ(records.reasonCounts("测试单位", "1", "2024.01", "2024.03"),
              (QHash<QString, int>{{"正常晋级", 1}}));
    EXPECT_EQ(records.reasonCounts("别的单位", "2", "2024.01", "2024.03"),
              (QHash<QString, int>{{"津贴补贴", 1}}));
    // Empty months, or a from month after the to month, give an empty result rather than an error.
    EXPECT_TRUE(records.reasonCounts("测试单位", "2", "", "").isEmpty());
    EXPECT_TRUE(records.reasonCounts("测试单位", "2", "2024.03", "2024.01").isEmpty());
}

TEST(PrintSelections, CategoriesFillSaveAndList) {
    TempDb t(false);
    PersonBuilder(t.db(), "00001").name("甲").save();
    PersonBuilder(t.db(), "00002").name("乙").staff({{"套改年限", ""}}).save();
    PersonBuilder(t.db(), "00003").name("丙").unit("2", "别的单位").save();
    records::StaffRecords records(t.db());
    records.defaultReportTo("1");
    auto list = records.reportToList("1");
    // Only the two people of unit "1" are listed. The one saved with an empty category keeps an
    // empty text, not null.
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].category.text(), "2");
    EXPECT_FALSE(list[1].category.isNull());
    EXPECT_EQ(list[1].category.text(), "");
    EXPECT_TRUE(t->scalar("select 套改年限 from dab where 序号 = '00003'").isNull()) << "another unit stays";

    // The chosen category is stored in the 套改年限 column of every listed person.
    records.setReportTo({"00001", "00002"}, "3");
    EXPECT_EQ(t->scalar("select count(*) from dab where 套改年限 = '3'").toInt(), 2);

    // A save that fails half-way changes nothing.
    t->exec("create trigger refuse before update of 套改年限 on dab when new.序号 = '00002' "
            "begin select raise(abort, 'refused'); end");
    // The trigger aborts only 00002's update. 00001 still counts under "3" afterwards, so the
    // whole call changes nothing when any row fails.
    EXPECT_THROW(records.setReportTo({"00001", "00002"}, "1"), DbError);
    EXPECT_EQ(t->scalar("select count(*) from dab where 套改年限 = '3'").toInt(), 2);
}

// The forms read and write the tables only through the record layer: no source of the printed
// forms holds a statement on a table of the data.
TEST(PrintSelections, TheFormsHoldNoStatementOnTheTables) {
    const QDir reports(QStringLiteral(KAVLOR_CEL_DIR "/../reports"));
    ASSERT_TRUE(reports.exists());
    // The pattern matches a statement keyword followed by one of the data tables' names as a whole
    // word, in any case.
    const QRegularExpression statement(
        QStringLiteral(
            "\\b(from|join|update|into)\\s+(dab|gzbd|jlb|khb|xlb|dwmc|jtwj|jtbt|byjt|txb|txtz|txbd|"
            "czy|tempjl)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    QStringList found;
    QDirIterator it(reports.path(), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                    QDirIterator::Subdirectories);
    int files = 0;
    while (it.hasNext()) {
        QFile file(it.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        ++files;
        const QString text = QString::fromUtf8(file.readAll());
        // Each match is recorded with its file's relative path, so a failure message shows where
        // the statement is.
        for (auto m = statement.globalMatch(text); m.hasNext();)
            found << reports.relativeFilePath(file.fileName()) + QStringLiteral(": ") + m.next().captured(0);
    }
    // Requiring more than ten files keeps a wrong or empty folder from passing with no matches.
    EXPECT_GT(files, 10);
    EXPECT_TRUE(found.isEmpty()) << found.join(QLatin1Char('\n')).toStdString();
}
