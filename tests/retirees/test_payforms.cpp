// The retirement notice and the approval form filled from a pay sheet, without a window.

#include "PayForms.h"
#include "TemplateLoader.h"
#include "TestDb.h"

#include <gtest/gtest.h>

using namespace kav;
using namespace kav::retirees;
using namespace kav::test;

namespace {

using M = PensionPayModel;

// Fixed date handed to FillNotice and FillApproval, so the date cells can be checked exactly. The
// forms print it as "2024年03月05日".
const QDate kToday(2024, 3, 5);

// YearsOfService takes the year.month texts of work start and pay start, and returns whole years
// as text. 1970.09→2010.12 and 1970.12→2010.01 both give 40, so in these cases only the years are
// subtracted. Surrounding spaces are trimmed. An empty side, a two-digit year or letters give an
// empty result, not a number.
TEST(PayForms, YearsOfService) {
    struct Case {
        QString workStart, payStart, years;
    };
    const QList<Case> cases = {
        {"1970.09", "2010.12", "40"}, {"1970.12", "2010.01", "40"}, {" 1970.12 ", "2010.01", "40"},
        {"", "2010.12", ""}, // no year of work: nothing rather than 2010 years
        {"1970.09", "", ""},          {"70.09", "2010.12", ""},     {"abcd.09", "2010.12", ""},
    };
    // Streaming both inputs into the failure message names the case that failed.
    for (const Case& c : cases)
        EXPECT_EQ(YearsOfService(c.workStart, c.payStart), c.years)
            << c.workStart.toStdString() << " " << c.payStart.toStdString();
}

// TakesOrganForm decides from the 职务类别 text which kind of approval form a retiree gets. The three
// organ categories pass even with spaces around them. Institution categories, empty text and
// anything else do not.
TEST(PayForms, OrganFormCategories) {
    for (const char* c : {"公务员", " 机关普工 ", "机关技工"})
        EXPECT_TRUE(TakesOrganForm(c)) << c;
    for (const char* c : {"事业管理", "事业专技", "事业普工", "", "其他"})
        EXPECT_FALSE(TakesOrganForm(c)) << c;
}

// Each test builds its own temporary database and sheet. make must run before notice() or
// approval(), because both read from the filled sheet.
struct FormsFixture : ::testing::Test {
    TempDb t{false};
    M sheet;
    // A saved sheet: 280.00 discounted, 30 and 15.5 after retirement, a total of 325.50.
    void make(const QString& category, const QString& workStart = "1970.09") {
        // The txb row and the gzbd row share 序号 00001, which is the key that open uses to find
        // them.
        InsertRow(t.db(), "txb",
                  {{"序号", "00001"},
                   {"所属单位", "第一中学"},
                   {"姓名", "张三"},
                   {"性别", "男"},
                   {"出生年月", "1950.01"},
                   {"工作时间", workStart},
                   {"职务类别", category},
                   {"职务", "科员"},
                   {"离退时间", "2010.12"}});
        // The two 0.004 amounts land on the left panel at rows 7 and 8. Together with the 10 and
        // the 0.002 typed below, they sum to the approval form's 10.01.
        InsertRow(t.db(), "gzbd",
                  {{"序号", "00001"},
                   {"执行年月", "2010.07"},
                   {"岗位工资", "200"},
                   {"薪级工资", "150"},
                   {"津贴补贴", "0.004"},
                   {"房贴", "0.004"},
                   {"级别", "24"},
                   {"档次", "3"}});
        // The year 2011 and number 0007 come back on the notice as "2011 字第 0007 号".
        sheet.open(t.db(), "00001", "2011");
        sheet.setNumber("0007");
        // The percentage 80 gives (200+150)×80% = 280.00 discounted pay. Adding 30 and 15.5 typed
        // after it gives the total 325.50.
        ASSERT_TRUE(sheet.edit(4, 8, "80"));
        ASSERT_TRUE(sheet.edit(6, 8, "30"));
        ASSERT_TRUE(sheet.edit(7, 8, "15.5"));
        ASSERT_TRUE(sheet.edit(6, 4, "10"));
        ASSERT_TRUE(sheet.edit(18, 4, "0.002"));
        // save returns std::nullopt on success and a message text when it refuses.
        ASSERT_EQ(sheet.save(t.db()), std::nullopt);
    }
    Form notice() {
        // LoadTemplate gives a fresh form on each call, so a form never keeps values from an
        // earlier fill. It throws FormError when the file is missing.
        Form s = LoadTemplate(NoticeTemplate(KAVLOR_CEL_DIR));
        FillNotice(s, sheet, kToday);
        return s;
    }
    Form approval() {
        Form s = LoadTemplate(ApprovalTemplate(KAVLOR_CEL_DIR));
        FillApproval(s, sheet, kToday);
        return s;
    }
};

TEST_F(FormsFixture, TheNotice) {
    make("公务员");
    const Form s = notice();
    EXPECT_EQ(s.text(2, 6), "2011 字第 0007 号");
    EXPECT_EQ(s.text(3, 1),
              "    张三同志符合《国务院关于安置老弱病残干部的暂行办法》或《国务院关于工人退休、退职的"
              "暂行办法》的规定，经批准同意退休（职）。希望接通知后，从2010年12月起，按以下核定"
              "数额发给退休费。");
    EXPECT_EQ(s.text(4, 1), "     此致");
    EXPECT_EQ(s.text(5, 7), "2024年03月05日");
    QStringList person;
    for (int c = 1; c <= 7; ++c)
        person << s.text(7, c);
    // Columns 1 to 7 of form row 7 carry the sheet's person row from name through unit.
    EXPECT_EQ(person, QStringList({"张三", "男", "1950.01", "1970.09", "科员", "2010.12", "第一中学"}));
    // Both panels, rows 4 to 18 of the sheet on rows 9 to 23 of the form.
    const QList<QPair<QPair<int, int>, QString>> cells = {
        {{9, 1}, "职务工资(岗位工资)"},
        {{9, 4}, "200"},
        {{9, 5}, "退休比例%"},
        {{9, 8}, "80"},
        {{10, 8}, "280.00"},
        {{11, 4}, "10"},
        {{12, 8}, "15.5"},
        {{15, 5}, "18号文"},
        {{23, 4}, "0.002"},
        {{23, 5}, "合计"},
        {{23, 8}, "325.50"},
        {{17, 1}, ""},
    };
    // Each sheet cell (r, c) appears at form cell (r+5, c). For example, the percentage at sheet
    // (4,8) is printed at (9,8), and the total at sheet (18,8) is printed at (23,8).
    for (const auto& [at, text] : cells)
        EXPECT_EQ(s.text(at.first, at.second), text) << at.first << "," << at.second;
    // The sheet's 批准单位 is on neither form.
    EXPECT_EQ(s.text(7, 8), "");
}

// The discounted pay and the total are one kind of amount: on the sheet, on both forms and in
// the retiree's row they read alike, also when the total is the discounted pay alone.
TEST(PayForms, TheSheetsSumsReadAlikeOnBothForms) {
    // The allowance is the total minus the discounted pay. Case 1: (1200+402)×80% = 1281.60,
    // nothing after it, so allowance 0.00. Case 3: 1500×100% = 1500.00, +200 = 1700.00, allowance
    // 200.00.
    const struct {
        const char *postPay, *gradePay, *percent;
        QStringList after; // typed into the right panel below the discounted pay
        const char *discounted, *total, *allowance;
    } cases[] = {
        {"1200", "402", "80", {}, "1281.60", "1281.60", "0.00"},
        {"200", "150", "80", {"30", "15.5"}, "280.00", "325.50", "45.50"},
        {"1000", "500", "100", {"200"}, "1500.00", "1700.00", "200.00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.discounted);
        // A fresh database per case keeps txb to one row, so the scalar query below reads this
        // case's retiree.
        TempDb t{false};
        InsertRow(t.db(), "txb",
                  {{"序号", "00001"}, {"姓名", "张三"}, {"职务类别", "公务员"}, {"离退时间", "2010.12"}});
        InsertRow(
            t.db(), "gzbd",
            {{"序号", "00001"}, {"执行年月", "2010.07"}, {"岗位工资", c.postPay}, {"薪级工资", c.gradePay}});
        M sheet;
        sheet.open(t.db(), "00001", "2011");
        ASSERT_TRUE(sheet.edit(M::PercentRow, M::RightAmount, c.percent));
        for (int i = 0; i < c.after.size(); ++i)
            ASSERT_TRUE(sheet.edit(M::HigherRow + i, M::RightAmount, c.after[i]));
        ASSERT_EQ(sheet.save(t.db()), std::nullopt);
        Form notice = LoadTemplate(NoticeTemplate(KAVLOR_CEL_DIR));
        FillNotice(notice, sheet, kToday);
        Form approval = LoadTemplate(ApprovalTemplate(KAVLOR_CEL_DIR));
        FillApproval(approval, sheet, kToday);
        // Sheet rows sit five rows lower on the notice, in the same column 8.
        EXPECT_EQ(QStringList({notice.text(M::DiscountRow + 5, 8), notice.text(M::TotalRow + 5, 8)}),
                  QStringList({c.discounted, c.total}));
        EXPECT_EQ(QStringList({approval.text(7, 6), approval.text(7, 8)}),
                  QStringList({c.allowance, c.total}));
        EXPECT_TRUE(approval.text(15, 2).contains(QStringLiteral("月基本退休费%1元").arg(c.discounted)));
        EXPECT_TRUE(approval.text(15, 2).contains(QStringLiteral("合计退休费总额%1元").arg(c.total)));
        // Saving also writes the discounted pay, allowance and total into the retiree's txb row.
        // Joining them with '|' checks all three in one comparison.
        EXPECT_EQ(t.db().scalar("select 工资||'|'||离退津贴||'|'||合计 from txb").toString(),
                  QStringList({c.discounted, c.allowance, c.total}).join('|'));
    }
}

// On the organ form, the title and the labels at (5,5) and (6,5) keep the template's own text. The
// years of service, 40, come from YearsOfService("1970.09", "2010.12").
TEST_F(FormsFixture, TheApprovalFormOfAnOrgan) {
    make("公务员");
    const Form s = approval();
    const Form blank = LoadTemplate(ApprovalTemplate(KAVLOR_CEL_DIR));
    const QList<QPair<QPair<int, int>, QString>> cells = {
        {{1, 1}, blank.text(1, 1)}, // the template's own title
        {{5, 5}, blank.text(5, 5)},
        {{6, 5}, blank.text(6, 5)},
        {{5, 6}, "24"},
        {{6, 6}, "3"},
        {{2, 2}, "第一中学"},
        {{3, 2}, "张三"},
        {{3, 4}, "男"},
        {{3, 6}, "公务员"},
        {{3, 8}, "1950.01"},
        {{4, 2}, "1970.09"},
        {{4, 4}, "2010.12"},
        {{4, 6}, "40"},
        {{4, 8}, "80"},
        {{5, 2}, "科员"},
        {{5, 4}, "200"},
        {{5, 8}, "150"},
        // 10 + 0.004 + 0.004 + 0.002 summed exactly before the one rounding: 10.01, not 10.00.
        {{7, 2}, "10.01"},
        {{7, 6}, "45.50"},
        {{7, 8}, "325.50"},
        {{16, 6}, "2024年03月05日"},
    };
    for (const auto& [at, text] : cells)
        EXPECT_EQ(s.text(at.first, at.second), text) << at.first << "," << at.second;
    // Row 15 is one sentence built from the name, years, percentage, discounted pay, allowance,
    // total and pay-start month.
    EXPECT_EQ(s.text(15, 2),
              "     根据Zorq人2007[19]文件规定，张三同志工作年限满40年，计发退休费比例80%，月基本退休费"
              "280.00元，津贴补贴45.50元，合计退休费总额325.50元。从2010年12月起执行。");
}

// An institution category rewrites the title and the (5,5) label and hides the grade. The step
// stays. An empty work start leaves the years cell empty and nothing between "满" and "年".
TEST_F(FormsFixture, TheApprovalFormOfAnInstitutionAndAnEmptyStartOfWork) {
    make("事业管理", "");
    const Form s = approval();
    EXPECT_EQ(s.text(1, 1), "事业单位工作人员离退休费审核表");
    EXPECT_EQ(s.text(5, 5), "薪级");
    EXPECT_EQ(s.text(6, 5), "");
    EXPECT_EQ(s.text(5, 6), ""); // no grade on the institution form
    EXPECT_EQ(s.text(6, 6), "3");
    EXPECT_EQ(s.text(4, 6), "");
    EXPECT_TRUE(s.text(15, 2).contains("同志工作年限满年，")) << s.text(15, 2).toStdString();
}

// The forms are filled from the sheet's current cells, not from the saved rows, so an unsaved edit
// still reaches both forms.
TEST_F(FormsFixture, CellsEditedAfterTheSaveArePrintedAsTheyStand) {
    make("机关技工");
    ASSERT_TRUE(sheet.edit(M::PersonRow, M::NameCol, "李四"));
    EXPECT_EQ(notice().text(7, 1), "李四");
    EXPECT_EQ(approval().text(3, 2), "李四");
    EXPECT_EQ(approval().text(5, 6), "24");
}

// FAIL is reached only if loading does not throw. The error text must name the template file.
TEST(PayForms, AMissingTemplateNamesTheFile) {
    try {
        LoadTemplate(NoticeTemplate("/no/such/folder"));
        FAIL() << "no error";
    } catch (const FormError& e) {
        EXPECT_TRUE(e.text().contains("txtz.cel")) << e.text().toStdString();
    }
}

} // namespace
