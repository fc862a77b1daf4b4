// The allowance-standard editor, made for either kind: its rows, typing and storing amounts,
// refusals, and moving between posts with the keys.
#include "BoxFilters.h"
#include "FrmJt.h"
#include "StandardGrid.h"
#include "UiFixture.h"
#include "test_grid_support.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace kav;
using namespace kav::test;

namespace {

// Counts the key filter's beeps through an installed callback; the destructor clears it so no
// later beep reaches a destroyed fixture.
struct Office : UiFixture {
    Office() {
        BoxKeyFilter::setBeep([this] { ++beeps; });
    }
    ~Office() { BoxKeyFilter::setBeep({}); }
    int beeps = 0;
};

} // namespace

namespace {

struct EditorHost {
    // Shows the editor for the given kind and waits until it is the active window, so focus-driven
    // storing behaves as it would for a user.
    explicit EditorHost(Office& f, const allowances::StandardKind& kind) : w(*f.ctx, kind) {
        w.show();
        w.activateWindow();
        (void)QTest::qWaitForWindowActive(&w);
    }
    StandardGrid& grid() { return *w.grid(); }
    // Finds a row by its month, category and post in columns 1 to 3, or gives -1; callers assert
    // on that before using the row.
    int rowOf(const QString& month, const QString& category, const QString& post) {
        for (int r = 0; r < grid().rowCount(); ++r)
            if (grid().text(r, 1) == month && grid().text(r, 2) == category && grid().text(r, 3) == post)
                return r;
        return -1;
    }
    // Moving focus to the month box takes it away from the grid, and processing events lets the
    // grid react, which is when an edited row is stored.
    void leaveGrid() {
        w.monthBox()->setFocus(Qt::MouseFocusReason);
        QApplication::processEvents();
    }
    FrmJt w;
};

// Lists stored non-empty amounts as month/post/amount, ordered by that joined text and joined by
// spaces; the defaults address jtbt, and remote-area callers pass byjt and its column names.
QString Amounts(Db& db, const QString& table = "jtbt", const QString& month = "执行年月",
                const QString& amount = "津贴金额") {
    return Rows(db, QStringLiteral("select %1||'/'||职务||'/'||%2 from %3 where %2<>'' order by 1")
                        .arg(month, amount, table))
        .join(' ');
}

} // namespace

// The placeholder row has no month or post, so an amount typed into it inserts nothing and raises
// no message.
TEST(FrmJt, EmptyTablesShowOneEmptyRowThatStoresNothing) {
    Office f;
    EditorHost h(f, allowances::StandardKind::Allowance());
    EXPECT_EQ(h.w.windowTitle(), "津贴标准编辑");
    EXPECT_EQ(h.w.monthList()->count(), 0);
    ASSERT_EQ(h.grid().rowCount(), 1);
    Type(h.grid(), 0, 4, "100");
    h.leaveGrid();
    EXPECT_EQ(Rows(f.db(), "select count(*) from jtbt"), QStringList({"0"}));
    EXPECT_TRUE(f.notifier.entries.isEmpty());
}

TEST(FrmJt, AddTypeAndStoreEachAmountInItsOwnRow) {
    Office f;
    EditorHost h(f, allowances::StandardKind::Allowance());
    h.w.monthBox()->setText("2012.1");
    h.w.documentList()->setEditText("文2");
    h.w.addButton()->click();
    h.w.monthBox()->setText("2011.7");
    h.w.documentList()->setEditText("文1");
    h.w.addButton()->click();
    ASSERT_TRUE(f.notifier.entries.isEmpty()) << f.notifier.texts().join('|').toStdString();
    // Two standards of 19 posts each give 38 rows.
    EXPECT_EQ(h.grid().rowCount(), 38);
    // The lists show the earliest standard.
    EXPECT_EQ(h.w.monthBox()->text(), "2011.07");
    EXPECT_EQ(h.w.documentList()->currentText(), "文1");
    EXPECT_EQ(h.w.monthList()->count(), 2);

    // Left to another cell of the row.
    const int clerk = h.rowOf("2011.07", "公务员", "科员");
    Type(h.grid(), clerk, 4, "1500");
    // Moving to another cell of the same row is enough to store the amount.
    h.grid().moveTo(clerk, 3);
    EXPECT_EQ(Amounts(f.db()), "2011.07/科员/1500");
    // Left by the focus.
    const int deputy = h.rowOf("2012.01", "公务员", "副乡科级");
    Type(h.grid(), deputy, 4, "1620");
    h.leaveGrid();
    EXPECT_EQ(Amounts(f.db()), "2011.07/科员/1500 2012.01/副乡科级/1620");

    // A reload forgets the row being edited: the other month's rows stand at the same places.
    Type(h.grid(), clerk, 4, "1501");
    // Only 文2's month is loaded, 19 rows, so the clerk index now addresses the 2012.01 clerk row.
    h.w.pickDocument("文2");
    EXPECT_EQ(h.grid().rowCount(), 19);
    EXPECT_EQ(h.w.monthBox()->text(), "2012.01");
    h.grid().view()->setFocus();
    h.grid().moveTo(clerk, 4);
    h.grid().moveTo(clerk, 3);
    h.leaveGrid();
    // The 1501 typed before the reload is stored under 2011.07, and passing through the reloaded
    // row stores nothing for 2012.01.
    EXPECT_EQ(Amounts(f.db()), "2011.07/科员/1501 2012.01/副乡科级/1620");

    // Typed keys: digits and one point; the rest beeps.
    const int worker = h.rowOf("2012.01", "机关普工", "普工");
    // The letter and the second point are refused with beeps, so the cell keeps 80.55.
    Type(h.grid(), worker, 4, "8a0.5.5");
    EXPECT_GT(f.beeps, 0);
    // Closing the window stores what is typed.
    h.w.reject();
    EXPECT_EQ(Amounts(f.db()), "2011.07/科员/1501 2012.01/副乡科级/1620 2012.01/普工/80.55");
    EXPECT_TRUE(f.notifier.entries.isEmpty());
}

TEST(FrmJt, APastedAmountThatIsNoNumberIsRefused) {
    Office f;
    EditorHost h(f, allowances::StandardKind::Allowance());
    h.w.monthBox()->setText("2011.07");
    h.w.documentList()->setEditText("文1");
    h.w.addButton()->click();
    const int clerk = h.rowOf("2011.07", "公务员", "科员");
    Type(h.grid(), clerk, 4, "1500");
    h.leaveGrid();
    h.grid().view()->setFocus();
    h.grid().moveTo(clerk, 4);
    // editText puts the text into the cell without going through the key filter, as a paste would,
    // so "1,600" reaches the amount check, is refused with the invalid-amount message, and the
    // stored 1500 stays.
    h.grid().editText(clerk, 4, "1,600");
    h.leaveGrid();
    EXPECT_EQ(f.notifier.texts(), QStringList({"请输入正确的金额！"}));
    EXPECT_EQ(Amounts(f.db()), "2011.07/科员/1500");
    // The window stays while the amount cannot be stored.
    f.notifier.clear();
    // Closing is refused while the amount fails its check, and the same message is shown again.
    h.w.reject();
    EXPECT_TRUE(h.w.isVisible());
    EXPECT_EQ(f.notifier.texts(), QStringList({"请输入正确的金额！"}));
}

TEST(FrmJt, RefusalsOfAddAndDelete) {
    Office f;
    EditorHost h(f, allowances::StandardKind::Allowance());
    h.w.monthBox()->setText("2011.07");
    h.w.documentList()->setEditText("文1");
    h.w.addButton()->click();
    h.w.monthBox()->setText("2012.01");
    h.w.documentList()->setEditText("文1");
    h.w.addButton()->click();
    h.w.monthBox()->setText("");
    h.w.deleteButton()->click();
    // The messages arrive in order: first the refusal of a second standard with the same document,
    // then the request for a month to delete.
    EXPECT_EQ(f.notifier.texts(), QStringList({"该标准已存在！", "请输入您要删除的标准的执行年月！"}));
    EXPECT_EQ(Rows(f.db(), "select count(*) from jtbt"), QStringList({"19"}));
    f.notifier.clear();
    h.w.monthBox()->setText("2011.7");
    // 2011.7 is matched to the stored 2011.07; after the confirmation both the standard's rows and
    // its document row are gone and only the placeholder row is left.
    h.w.deleteButton()->click();
    EXPECT_EQ(f.notifier.texts(), QStringList({"您确认删除这个标准吗?"}));
    EXPECT_EQ(Rows(f.db(), "select count(*) from jtbt"), QStringList({"0"}));
    EXPECT_EQ(Rows(f.db(), "select count(*) from jtwj"), QStringList({"0"}));
    EXPECT_EQ(h.grid().rowCount(), 1);
}

TEST(FrmJt, RemoteAreaKind) {
    Office f;
    EditorHost h(f, allowances::StandardKind::RemoteArea());
    EXPECT_EQ(h.w.windowTitle(), "边远津贴设置");
    // The remote-area kind has no month list; the loops below also check the document list before
    // using it.
    EXPECT_EQ(h.w.monthList(), nullptr);
    EXPECT_EQ(h.w.addButton()->text(), "新 增");
    h.w.monthBox()->setText("2011.7");
    h.w.addButton()->click();
    EXPECT_EQ(h.w.monthBox()->text(), "2011.07");
    // One remote-area month holds 40 post rows, and adding the same month again is refused with a
    // message offering direct editing.
    EXPECT_EQ(h.grid().rowCount(), 40);
    h.w.addButton()->click();
    EXPECT_EQ(f.notifier.texts(), QStringList({"该标准已存在,可以直接修改！"}));
    const int row = h.rowOf("2011.07", "事业管理", "副乡科级");
    ASSERT_GE(row, 0);
    Type(h.grid(), row, 4, "300");
    // Moving to the next row stores the amount, and the category query shows it landed on the 事业管理
    // row, not on a 公务员 row with the same post name.
    h.grid().moveTo(row + 1, 4);
    EXPECT_EQ(Amounts(f.db(), "byjt", "执行日期", "金额"), "2011.07/副乡科级/300");
    EXPECT_EQ(Rows(f.db(), "select 职务类别 from byjt where 金额<>''"), QStringList({"事业管理"}));
}

TEST(FrmJt, DownGoesToTheNextPostAndWhatIsTypedThereIsItsOwnAmount) {
    // The clerk types an amount, presses Down and types the next post's amount: each post keeps
    // its own, and no row is added to the standard.
    struct Case {
        const allowances::StandardKind& kind;
        const char* table;
        const char* monthColumn;
        const char* amountColumn;
        const char* category;
        const char* post;
        const char* nextPost;
        const char* first;
        const char* second;
    };
    const Case cases[] = {
        {allowances::StandardKind::Allowance(), "jtbt", "执行年月", "津贴金额", "公务员", "办事员", "试用期",
         "900", "800"},
        {allowances::StandardKind::RemoteArea(), "byjt", "执行日期", "金额", "公务员", "厅局级", "副厅局级",
         "50", "60"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        Office f;
        EditorHost h(f, c.kind);
        h.w.monthBox()->setText("2011.07");
        if (h.w.documentList()) h.w.documentList()->setEditText("文1");
        h.w.addButton()->click();
        ASSERT_TRUE(f.notifier.entries.isEmpty()) << f.notifier.texts().join('|').toStdString();
        const int rows = h.grid().rowCount();
        const int row = h.rowOf("2011.07", c.category, c.post);
        ASSERT_GE(row, 0);
        // The next post must be the very next row, so Down's target is known in advance.
        ASSERT_EQ(h.rowOf("2011.07", c.category, c.nextPost), row + 1);
        Type(h.grid(), row, 4, c.first);
        Press(h.grid(), Qt::Key_Down);
        EXPECT_EQ(h.grid().currentRow(), row + 1);
        EXPECT_EQ(h.grid().currentColumn(), 4);
        // Down must move within the standard, never append a row to it.
        EXPECT_EQ(h.grid().rowCount(), rows);
        // The amount left behind is stored as the row is left.
        EXPECT_EQ(Amounts(f.db(), c.table, c.monthColumn, c.amountColumn),
                  QStringLiteral("2011.07/%1/%2").arg(c.post, c.first));
        // The text goes to the current cell without a click, so it proves an editor is open on the
        // row Down reached.
        SendText(h.grid(), c.second);
        // With KAVLOR_SHOTS set the window is saved as a picture to look at.
        if (const QString shots = qEnvironmentVariable("KAVLOR_SHOTS"); !shots.isEmpty())
            h.w.grab().save(QDir(shots).filePath(QStringLiteral("down_%1.png").arg(c.table)));
        h.leaveGrid();
        QStringList expected = {QStringLiteral("2011.07/%1/%2").arg(c.post, c.first),
                                QStringLiteral("2011.07/%1/%2").arg(c.nextPost, c.second)};
        // The expected list is sorted to follow the order Amounts gives.
        expected.sort();
        EXPECT_EQ(Amounts(f.db(), c.table, c.monthColumn, c.amountColumn), expected.join(' '));
        EXPECT_EQ(h.grid().rowCount(), rows);
        EXPECT_TRUE(f.notifier.entries.isEmpty()) << f.notifier.texts().join('|').toStdString();
    }
}

TEST(FrmJt, AnArrowOnTheFirstOrLastPostClosesTheAmountsCell) {
    // Up on the first post and Down on the last have no row to go to: the amount is taken into
    // its cell all the same, and the number typed next is that post's new amount, not one added
    // to it.
    struct Case {
        const allowances::StandardKind& kind;
        const char* table;
        const char* monthColumn;
        const char* amountColumn;
        bool lastRow;
        Qt::Key key;
        const char* first;
        const char* second;
    };
    const Case cases[] = {
        {allowances::StandardKind::Allowance(), "jtbt", "执行年月", "津贴金额", true, Qt::Key_Down, "70",
         "80"},
        {allowances::StandardKind::Allowance(), "jtbt", "执行年月", "津贴金额", false, Qt::Key_Up, "1200",
         "1100"},
        {allowances::StandardKind::RemoteArea(), "byjt", "执行日期", "金额", true, Qt::Key_Down, "30", "40"},
        {allowances::StandardKind::RemoteArea(), "byjt", "执行日期", "金额", false, Qt::Key_Up, "50", "60"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.table) + (c.lastRow ? " last" : " first"));
        Office f;
        EditorHost h(f, c.kind);
        h.w.monthBox()->setText("2011.07");
        if (h.w.documentList()) h.w.documentList()->setEditText("文1");
        h.w.addButton()->click();
        const int rows = h.grid().rowCount();
        // Either the standard's last row or its first, depending on the case.
        const int row = c.lastRow ? rows - 1 : 0;
        const QString post = h.grid().text(row, 3);
        Type(h.grid(), row, 4, c.first);
        Press(h.grid(), c.key);
        EXPECT_EQ(h.grid().currentRow(), row);
        // With no row to go to, the row stays current and the cell shows the amount as committed.
        EXPECT_EQ(h.grid().text(row, 4), c.first);
        SendText(h.grid(), c.second);
        h.leaveGrid();
        // Only the second amount is stored: it replaced the first rather than being appended, so
        // it reads 80, not 7080.
        EXPECT_EQ(Amounts(f.db(), c.table, c.monthColumn, c.amountColumn),
                  QStringLiteral("2011.07/%1/%2").arg(post, c.second));
        EXPECT_EQ(h.grid().rowCount(), rows);
        EXPECT_TRUE(f.notifier.entries.isEmpty()) << f.notifier.texts().join('|').toStdString();
    }
}
