// The staff grid: its loads, its row check, what its saves and deletes write, the placement
// button, and reloads that must not lose an edit.

#include "StaffGrid.h"
#include "test_grid_support.h"

#include <QAbstractItemView>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace kav;
using namespace kav::test;

namespace {

// Column numbers of the staff grid that every test below reads.
enum { Count = 1, Key = 2, Name = 3, Sex = 4, Birth = 5, Placement = 6, Pay = 7, Allowance = 8, Total = 9 };

class StaffGridTest : public ::testing::Test {
  protected:
    // There are two units, and unit 1 is the current one. Its persons are 00003 (duty 科员, amounts
    // with trailing zeros), 00001 (empty 津贴, three-decimal 合计) and 00007 (no place in the order, a
    // padded check mark). Unit 2's only person has a % in the name.
    void SetUp() override {
        AddUnit(t.db(), "1", "第一中学");
        AddUnit(t.db(), "2", "第二中学");
        state.CurrentUnitCode = "1";
        state.CurrentUnitName = "第一中学";
        PersonBuilder(t.db(), "00003")
            .unit("1", "第一中学")
            .name("李四")
            .staff(
                {{"排序", 1}, {"工资", "1200.00"}, {"津贴", "356.50"}, {"合计", "1556.5"}, {"职务", "科员"}})
            .save();
        PersonBuilder(t.db(), "00001")
            .unit("1", "第一中学")
            .name("张三")
            .staff({{"排序", 2}, {"工资", "980"}, {"津贴", ""}, {"合计", "980.456"}})
            .save();
        // No place in the order yet: it takes its key's value, 7, and goes last.
        PersonBuilder(t.db(), "00007").unit("1", "第一中学").name("王五").staff({{"任低一职", " 3 "}}).save();
        PersonBuilder(t.db(), "00004")
            .unit("2", "第二中学")
            .name("张%明")
            .staff({{"排序", 1}, {"工资", "1000.00"}})
            .save();
        // No unit is loaded here; each test loads the list it needs.
        grid = new StaffGrid(t.db(), state, notifier);
        host.add(grid);
        host.show();
    }

    TempDb t;
    AppState state;
    RecordingNotifier notifier;
    GridHost host;
    StaffGrid* grid = nullptr;
};

TEST_F(StaffGridTest, AUnitLoadListsItsStaffInOrderWithFormattedAmounts) {
    QSignalSpy person(grid, &StaffGrid::currentPersonChanged);
    // Amounts lose trailing zeros and are rounded to two places: 1200.00 shows as 1200 and 980.456
    // as 980.46. Count numbers the rows from 1.
    ASSERT_TRUE(grid->loadUnit("1"));
    EXPECT_EQ(GridTexts(*grid, Name), QStringList({"李四", "张三", "王五"}));
    EXPECT_EQ(GridTexts(*grid, Count), QStringList({"1", "2", "3"}));
    EXPECT_EQ(GridTexts(*grid, Pay), QStringList({"1200", "980", ""}));
    EXPECT_EQ(GridTexts(*grid, Allowance), QStringList({"356.5", "", ""}));
    EXPECT_EQ(GridTexts(*grid, Total), QStringList({"1556.5", "980.46", ""}));
    // Listing the unit writes the missing 排序 of 00007 as 7.
    EXPECT_EQ(t->scalar("select 排序 from dab where 序号='00007'").toInt(), 7);
    // currentPersonChanged fires once, for the person in the first row.
    ASSERT_EQ(person.size(), 1);
    EXPECT_EQ(person.at(0).at(0).toString(), "00003");
    EXPECT_EQ(grid->currentPersonKey(), "00003");
    EXPECT_EQ(grid->currentPersonName(), "李四");
}

TEST_F(StaffGridTest, RowsAreColouredByTheirDataCheckMarkFromTheKeyColumnOn) {
    // Each check mark maps to a background colour. " 3" still matches despite its leading space,
    // while 5 and empty give no colour, which compares equal to an invalid QColor.
    const QList<QPair<QString, QColor>> cases = {{"1", QColor(250, 235, 215)},
                                                 {"2", QColor(240, 255, 255)},
                                                 {" 3", QColor(227, 23, 13)},
                                                 {"4", QColor(128, 138, 135)},
                                                 {"5", QColor()},
                                                 {"", QColor()}};
    for (const auto& [mark, colour] : cases) {
        SCOPED_TRACE(mark.toStdString());
        // Each case rewrites the first person's mark and reloads. Name and Total take the colour,
        // but the Count column never does.
        t->exec("update dab set 任低一职=? where 序号='00003'", {mark});
        grid->loadUnit("1");
        EXPECT_EQ(grid->model()->index(0, Name).data(Qt::BackgroundRole).value<QColor>(), colour);
        EXPECT_EQ(grid->model()->index(0, Total).data(Qt::BackgroundRole).value<QColor>(), colour);
        EXPECT_FALSE(grid->model()->index(0, Count).data(Qt::BackgroundRole).isValid());
    }
}

// A person's stored amounts read the same in the unit's list, under a duty and in a name
// search: 1200.00 is never 1200 in one list and 1200.00 in the next.
TEST_F(StaffGridTest, APersonsAmountsReadTheSameInEveryList) {
    // The three ways of listing, each run in turn on the same grid.
    const struct {
        const char* list;
        std::function<void()> load;
    } cases[] = {
        {"unit", [&] { grid->loadUnit("1"); }},
        {"duty", [&] { grid->setDutyFilter("科员"); }},
        {"name search", [&] { grid->searchName("李"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list);
        c.load();
        // The person's row differs from list to list, so it is found by key. ASSERT_GE stops the
        // case if the key is absent.
        const int row = int(GridTexts(*grid, Key).indexOf("00003"));
        ASSERT_GE(row, 0);
        QStringList shown;
        for (int col : {Pay, Allowance, Total})
            shown << grid->model()->index(row, col).data(Qt::DisplayRole).toString();
        EXPECT_EQ(shown, QStringList({"1200", "356.5", "1556.5"}));
    }
}

TEST_F(StaffGridTest, TheDutyFilterShowsNoColours) {
    grid->loadUnit("1");
    grid->setDutyFilter("科员");
    // Only 00003 holds the duty 科员.
    EXPECT_EQ(GridTexts(*grid, Name), QStringList({"李四"}));
    // The empty duty finds the persons without one, NULL included.
    grid->setDutyFilter("");
    EXPECT_EQ(GridTexts(*grid, Name), QStringList({"张三", "王五"}));
    // Row 1 is 00007. Its mark 3 colours it in the unit list, but not under a duty filter.
    EXPECT_FALSE(grid->model()->index(1, Name).data(Qt::BackgroundRole).isValid());
}

TEST_F(StaffGridTest, ANameSearchCrossesUnitsAndShowsEachPersonsOwnUnit) {
    grid->loadUnit("1");
    QSignalSpy unitShown(grid, &StaffGrid::personUnitShown);
    // 张 matches one person in each unit. personUnitShown fires on the search with the first row's
    // unit, and fires again with unit 2 when row 1 is clicked.
    grid->searchName("张");
    EXPECT_EQ(GridTexts(*grid, Name), QStringList({"张三", "张%明"}));
    EXPECT_TRUE(grid->isNameSearchActive());
    EXPECT_EQ(grid->text(1, Pay), "1000");
    ASSERT_EQ(unitShown.size(), 1);
    EXPECT_EQ(unitShown.at(0).at(0).toString(), "第一中学");
    Click(*grid, 1, Name);
    ASSERT_EQ(unitShown.size(), 2);
    EXPECT_EQ(unitShown.at(1).at(0).toString(), "第二中学");
    EXPECT_EQ(grid->currentPersonKey(), "00004");
    // The search text is taken literally.
    grid->searchName("%");
    // "%" matches only the name that contains it, not every name.
    EXPECT_EQ(GridTexts(*grid, Name), QStringList({"张%明"}));
}

TEST_F(StaffGridTest, AUnitWithoutStaffShowsOneEmptyRowAndNoPerson) {
    AddUnit(t.db(), "3", "空单位");
    QSignalSpy person(grid, &StaffGrid::currentPersonChanged);
    // A unit without staff gives one blank, unmarked row, and currentPersonChanged carries an
    // empty key.
    grid->loadUnit("3");
    EXPECT_EQ(grid->rowCount(), 1);
    EXPECT_EQ(grid->mark(0), RowMark::None);
    ASSERT_EQ(person.size(), 1);
    EXPECT_EQ(person.at(0).at(0).toString(), "");
    grid->view()->setFocus();
    // Down turns the blank row into the new person in place rather than adding a row. Key 00008
    // follows the highest key in any unit, 00007, and the cursor moves on to Name.
    Press(*grid, Qt::Key_Down);
    EXPECT_EQ(grid->rowCount(), 1);
    EXPECT_EQ(grid->mark(0), RowMark::New);
    EXPECT_EQ(grid->text(0, Count), "1");
    EXPECT_EQ(grid->text(0, Key), "00008");
    EXPECT_EQ(grid->currentColumn(), Name);
}

TEST_F(StaffGridTest, DownWithoutAUnitIsRefused) {
    // An empty unit code means no unit is listed. Down then only warns, and the blank row stays
    // unmarked.
    grid->loadUnit("");
    grid->view()->setFocus();
    Press(*grid, Qt::Key_Down);
    EXPECT_EQ(notifier.texts(), QStringList({"请先添加单位！"}));
    EXPECT_EQ(grid->mark(0), RowMark::None);
}

TEST_F(StaffGridTest, ANewPersonIsStoredInTheListedUnitWithTheTypedValues) {
    grid->loadUnit("1");
    grid->view()->setFocus();
    grid->moveTo(2, Sex);
    // Down from the last row appends row 3 with the next key, 00008, and puts the cursor in Name,
    // where SendText types.
    Press(*grid, Qt::Key_Down);
    ASSERT_EQ(grid->rowCount(), 4);
    EXPECT_EQ(grid->currentPersonKey(), "00008");
    SendText(*grid, "赵六");
    ASSERT_TRUE(Choose(*grid, 3, Sex, "女"));
    Type(*grid, 3, Birth, "85.3");
    // Leaving the grid stores the row with 85.3 widened to 1985.03, the listed unit's code and
    // name, and an empty 考核年起.
    host.leaveGrid();
    EXPECT_EQ(grid->text(3, Birth), "1985.03");
    EXPECT_EQ(
        Rows(t.db(), "select 序号,姓名,性别,出生年月,单位编号,所属单位,考核年起 from dab where 姓名='赵六'"),
        QStringList({"00008|赵六|女|1985.03|1|第一中学|"}));
    EXPECT_EQ(grid->mark(3), RowMark::Loaded);
    // Once stored, the name is no longer open.
    Type(*grid, 3, Name, "改名");
    EXPECT_EQ(grid->text(3, Name), "赵六");
}

// After a name, Tab opens the 性别 list closed: it keeps its value, and Down leaves the row as
// from any cell. Only a list shown open moves with Up and Down.
TEST_F(StaffGridTest, DownFromAClosedListLeavesTheRowAndAnOpenListMovesWithIt) {
    grid->loadUnit("1");
    grid->view()->setFocus();
    grid->moveTo(2, Name);
    // Down from the last row opens new row 3. Tab then lands on 性别 with its combo box focused but
    // its list closed.
    Press(*grid, Qt::Key_Down);
    SendText(*grid, "赵六");
    Press(*grid, Qt::Key_Tab);
    ASSERT_EQ(grid->currentColumn(), Sex);
    ASSERT_TRUE(qobject_cast<QComboBox*>(QApplication::focusWidget()));
    EXPECT_EQ(grid->text(3, Sex), "");
    // Down from the closed list saves row 3 with an empty 性别 and moves on to row 4.
    Press(*grid, Qt::Key_Down);
    EXPECT_EQ(Rows(t.db(), "select 性别 from dab where 姓名='赵六'"), QStringList({""}));
    EXPECT_EQ(grid->currentRow(), 4);
    EXPECT_EQ(grid->text(3, Sex), "");

    // F4 and Alt+Down show the list; then Up and Down move in it and the row stays.
    const struct {
        Qt::Key open;
        Qt::KeyboardModifier modifier;
        Qt::Key move;
    } shows[] = {{Qt::Key_F4, Qt::NoModifier, Qt::Key_Down}, {Qt::Key_Down, Qt::AltModifier, Qt::Key_Up}};
    QStringList chosen;
    for (const auto& c : shows) {
        grid->moveTo(3, Sex);
        // F2 opens the 性别 editor of row 3 before the list is shown.
        QTest::keyClick(grid->view(), Qt::Key_F2);
        auto* combo = qobject_cast<QComboBox*>(QApplication::focusWidget());
        ASSERT_TRUE(combo);
        QTest::keyClick(combo, c.open, c.modifier);
        ASSERT_TRUE(combo->view()->isVisible());
        const int from = combo->view()->currentIndex().row();
        // The expected item is one step from the current index in the move's direction, clamped by
        // qBound, so a move past either end keeps the end item. For example, from index 0 a move
        // Up stays at 0.
        const QString to =
            combo->itemText(qBound(0, from + (c.move == Qt::Key_Down ? 1 : -1), combo->count() - 1));
        Press(*grid, c.move);
        // Return commits the chosen item, and the cursor stays on row 3.
        Press(*grid, Qt::Key_Return);
        EXPECT_EQ(grid->currentRow(), 3);
        EXPECT_EQ(grid->text(3, Sex), to);
        chosen << grid->text(3, Sex);
    }
    // The two moves went opposite ways: both items were chosen in turn.
    chosen.sort();
    EXPECT_EQ(chosen, QStringList({"女", "男"}));
}

// F4 and Alt+Down on a drop-down cell reached with the arrows, no editor open yet, show its
// list as they do in an open box; the row stays.
TEST_F(StaffGridTest, F4AndAltDownShowTheListOfACellWithoutAnEditor) {
    grid->loadUnit("1");
    const struct {
        Qt::Key key;
        Qt::KeyboardModifier modifier;
    } keys[] = {{Qt::Key_F4, Qt::NoModifier}, {Qt::Key_Down, Qt::AltModifier}};
    for (const auto& k : keys) {
        SCOPED_TRACE(QKeySequence(k.key | k.modifier).toString().toStdString());
        // The host window is made active each round so that focus and keys reach the view after
        // the previous popup has gone.
        QApplication::setActiveWindow(&host.window);
        grid->view()->setFocus();
        grid->moveTo(0, Name);
        Press(*grid, Qt::Key_Right);
        ASSERT_EQ(grid->currentColumn(), Sex);
        ASSERT_EQ(QApplication::focusWidget(), grid->view());
        // The key goes to the view itself, while no editor is open yet.
        QTest::keyClick(grid->view(), k.key, k.modifier);
        // The cell's editor (the focus is in its open list); closed editors may linger hidden.
        QComboBox* combo = nullptr;
        for (QComboBox* c : grid->view()->viewport()->findChildren<QComboBox*>())
            if (c->isVisible()) combo = c;
        ASSERT_TRUE(combo);
        EXPECT_TRUE(combo->view()->isVisible());
        EXPECT_EQ(grid->currentRow(), 0);
        // The popup is closed and Esc closes the editor. processEvents lets that closing finish
        // before the next round.
        combo->hidePopup();
        QTest::keyClick(combo, Qt::Key_Escape);
        QApplication::processEvents();
    }
}

// The birth month takes digits into its mask "0000.00"; a point typed early jumps to the month
// as before. A month cell opened and left without typing stays as it was.
TEST_F(StaffGridTest, ABirthMonthIsTypedIntoItsMask) {
    grid->loadUnit("1");
    const struct {
        const char* typed;
        const char* month;
    } cases[] = {{"198503", "1985.03"}, {"85.3", "1985.03"}, {"2006.7", "2006.07"}, {"19991", "1999.01"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // Each case overwrites the same cell of 00003, which is saved when the grid is left.
        Type(*grid, 0, Birth, QString::fromUtf8(c.typed));
        host.leaveGrid();
        EXPECT_EQ(grid->text(0, Birth), QString::fromUtf8(c.month));
        EXPECT_EQ(Rows(t.db(), "select 出生年月 from dab where 序号='00003'"), QStringList({c.month}));
    }
    // Opening the 出生年月 editor with F2 and tabbing away without typing keeps the value, even an
    // empty one, and the row stays Loaded.
    for (const QString month : {"1970.01", ""}) {
        t->exec("update dab set 出生年月=? where 序号='00001'", {month});
        grid->loadUnit("1");
        grid->view()->setFocus();
        grid->moveTo(1, Birth);
        QTest::keyClick(grid->view(), Qt::Key_F2);
        ASSERT_TRUE(qobject_cast<QLineEdit*>(QApplication::focusWidget()));
        Press(*grid, Qt::Key_Tab);
        EXPECT_EQ(grid->text(1, Birth), month);
        EXPECT_EQ(grid->mark(1), RowMark::Loaded);
    }
}

TEST_F(StaffGridTest, SavingAnEditedRowNeverWritesTheSalaryColumnsBack) {
    grid->loadUnit("1");
    // The engine computes the person after the grid was loaded.
    t->exec("update dab set 工资='1500.00', 津贴='400', 合计='1900.00' where 序号='00003'");
    // Row 0 is edited in 出生年月 and 性别, and clicking row 1 leaves and saves it. Only those two
    // fields are written; 工资, 津贴 and 合计 keep the values written after loading, not the 1200.00 the
    // grid holds.
    Type(*grid, 0, Birth, "1971.2");
    ASSERT_TRUE(Choose(*grid, 0, Sex, "女"));
    Click(*grid, 1, Name);
    EXPECT_EQ(Rows(t.db(), "select 性别,出生年月,工资,津贴,合计 from dab where 序号='00003'"),
              QStringList({"女|1971.02|1500.00|400|1900.00"}));
    EXPECT_EQ(grid->mark(0), RowMark::Loaded);
}

TEST_F(StaffGridTest, TheRowCheckRefusesBadKeysWithItsMessages) {
    struct Case {
        const char* key;
        bool newRow;
        const char* message;
    };
    // The cases are an empty key, a four-character key and a key already in use. Each refusal
    // comes as exactly one warning with an empty title.
    const QList<Case> cases = {
        {"", false, "人员编号不能为空，请重新输入！"},
        {"0001", false, "人员代码必须输入5位字符，请重新输入！"},
        {"00001", true, "人员代码重复，请重新输入！"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        notifier.clear();
        if (c.newRow) {
            grid->loadUnit("1");
            grid->view()->setFocus();
            grid->moveTo(2, Name);
            Press(*grid, Qt::Key_Down);
            grid->setText(3, Key, c.key); // another window took the key meanwhile
            SendText(*grid, "重号");
        } else {
            // Unit 3 is cleared each round, then holds the bad-key person and 00009. 排序 99 puts
            // 00009 second, so the bad key is row 0.
            t->exec("delete from dab where 单位编号='3'");
            PersonBuilder(t.db(), c.key).unit("3", "三").name("坏键").save();
            PersonBuilder(t.db(), "00009").unit("3", "三").name("好键").staff({{"排序", 99}}).save();
            grid->loadUnit("3");
            // Editing 出生年月 leaves the row pending, so the following Down runs the row check.
            Type(*grid, 0, Birth, "1980.01");
        }
        const int row = grid->currentRow();
        Press(*grid, Qt::Key_Down);
        // The refused Down leaves the cursor on the checked row.
        EXPECT_EQ(grid->currentRow(), row);
        ASSERT_EQ(notifier.entries.size(), 1);
        EXPECT_EQ(notifier.entries[0].text, c.message);
        EXPECT_EQ(notifier.entries[0].title, "");
        EXPECT_EQ(notifier.entries[0].icon, MsgIcon::Warning);
        // A reload keeps the refused row and its mark rather than losing the edit, and says
        // why once more; giving the edit up lets the reload run.
        EXPECT_FALSE(grid->loadUnit("2"));
        EXPECT_EQ(grid->currentRow(), row);
        EXPECT_NE(grid->mark(row), RowMark::Loaded);
        EXPECT_EQ(notifier.texts(), QStringList({c.message, c.message}));
        // discardPending drops the refused edit, so the next loadUnit("2") succeeds.
        grid->discardPending();
        EXPECT_TRUE(grid->loadUnit("2"));
        EXPECT_EQ(GridTexts(*grid, Name), QStringList({"张%明"}));
    }
    // Nothing refused reaches the database: no 重号 row exists, and 坏键 keeps the 出生年月 it was built
    // with rather than 1980.01.
    EXPECT_EQ(t->scalar("select count(*) from dab where 姓名='重号'").toInt(), 0);
    EXPECT_EQ(t->scalar("select 出生年月 from dab where 姓名='坏键'").toString(), "1970.01");
}

TEST_F(StaffGridTest, DeleteRemovesThePersonWithAllRecordsOnlyOnOk) {
    // 00005 has 排序 0, so it lists first, and it has one row in each of the five tables. 00006 has
    // rows in three of those tables, which shows the delete keeps to one key.
    PersonBuilder(t.db(), "00005")
        .unit("1", "第一中学")
        .name("钱七")
        .staff({{"排序", 0}})
        .education("1990.07", "本科")
        .appraisal("2020", "优秀")
        .career("1990.07", "新参加工作", "公务员", "科员")
        .salary("1990.07", "新参加工作", {{"合计", "500"}})
        .save();
    PersonBuilder(t.db(), "00006")
        .unit("1", "第一中学")
        .name("孙八")
        .staff({{"排序", 9}})
        .education("1991.07", "本科")
        .appraisal("2020", "称职")
        .save();
    // Sums the rows held under one key across the five tables.
    auto count = [&](const char* key) {
        int n = 0;
        for (const char* table : {"dab", "jlb", "xlb", "khb", "gzbd"})
            n += t->scalar(QString("select count(*) from %1 where 序号=?").arg(table), {key}).toInt();
        return n;
    };
    grid->loadUnit("1");
    ASSERT_EQ(grid->text(0, Name), "钱七");
    grid->view()->setFocus();
    // With No, nothing is removed. The question names the person and carries the title 操作确认.
    notifier.answers = {false};
    Press(*grid, Qt::Key_Delete);
    EXPECT_EQ(notifier.entries.at(0).text, "您确认删除“钱七”吗?");
    EXPECT_EQ(notifier.entries.at(0).title, "操作确认");
    EXPECT_EQ(count("00005"), 5);
    notifier.answers = {true};
    QSignalSpy person(grid, &StaffGrid::currentPersonChanged);
    // With Yes, all five rows of 00005 go while 00006 keeps its three. The next row's person
    // becomes current and is announced once.
    Press(*grid, Qt::Key_Delete);
    EXPECT_EQ(count("00005"), 0);
    EXPECT_EQ(count("00006"), 3);
    EXPECT_EQ(grid->text(0, Name), "李四");
    ASSERT_EQ(person.size(), 1);
    EXPECT_EQ(person.at(0).at(0).toString(), "00003");
}

TEST_F(StaffGridTest, DeletingANewRowThatWasNeverStoredOnlyDropsTheRow) {
    grid->loadUnit("1");
    grid->view()->setFocus();
    grid->moveTo(2, Name);
    Press(*grid, Qt::Key_Down);
    grid->moveTo(3, Sex);
    // Delete on the new row that was never saved only removes it; dab still holds the four persons
    // from SetUp.
    Press(*grid, Qt::Key_Delete);
    EXPECT_EQ(grid->rowCount(), 3);
    EXPECT_EQ(t->scalar("select count(*) from dab").toInt(), 4);
}

TEST_F(StaffGridTest, ThePlacementButtonIsDisabledUntilTheDialogExists) {
    grid->loadUnit("1");
    t->exec("update dab set 高套低套原因='11' where 序号='00001'");
    // After the reload, 00001's placement cell holds the stored reason 11.
    grid->loadUnit("1");
    QSignalSpy requested(grid, &StaffGrid::placementRequested);
    const QRect cell = grid->view()->visualRect(grid->model()->index(1, Placement));
    // Clicks 6 pixels inside the cell's right edge, at its vertical centre, where its button is
    // drawn.
    const QPoint button(cell.right() - 6, cell.center().y());
    QTest::mouseClick(grid->view()->viewport(), Qt::LeftButton, {}, button);
    // Before setPlacementDialogAvailable, the click emits nothing and leaves DialogTag empty.
    EXPECT_EQ(requested.size(), 0);
    EXPECT_EQ(state.DialogTag, "");

    grid->setPlacementDialogAvailable(true);
    QTest::mouseClick(grid->view()->viewport(), Qt::LeftButton, {}, button);
    ASSERT_EQ(requested.size(), 1);
    // AppState carries the request to the dialog: the tag gtdt, the cell's value 11, and the
    // clicked row.
    EXPECT_EQ(state.DialogTag, "gtdt");
    EXPECT_EQ(state.DialogValue, "11");
    EXPECT_EQ(grid->placementRow(), 1);
    // Closed without a change: the row is not marked for a save.
    grid->applyPlacementResult("11");
    EXPECT_EQ(grid->mark(1), RowMark::Loaded);
    EXPECT_FALSE(grid->hasPendingEdit());
    // The dialog's answer shows at once; the staff row changes when the row is left.
    grid->applyPlacementResult("12");
    EXPECT_EQ(grid->text(1, Placement), "12");
    EXPECT_EQ(grid->mark(1), RowMark::Edited);
    EXPECT_EQ(t->scalar("select 高套低套原因 from dab where 序号='00001'").toString(), "11");
    EXPECT_TRUE(grid->savePending());
    EXPECT_EQ(t->scalar("select 高套低套原因 from dab where 序号='00001'").toString(), "12");
}

TEST_F(StaffGridTest, AReloadStoresThePendingEditFirstAndKeepsTheCurrentPerson) {
    grid->loadUnit("1");
    Type(*grid, 1, Birth, "1966.06");
    // Choosing another unit while an edit waits saves that edit first.
    grid->loadUnit("2"); // another unit chosen while the edit waits
    EXPECT_EQ(t->scalar("select 出生年月 from dab where 序号='00001'").toString(), "1966.06");
    grid->loadUnit("1");
    Type(*grid, 2, Birth, "1977.07");
    // reload also saves the pending edit first, then returns to the same row and person.
    ASSERT_TRUE(grid->reload());
    EXPECT_EQ(t->scalar("select 出生年月 from dab where 序号='00007'").toString(), "1977.07");
    EXPECT_EQ(grid->currentRow(), 2);
    EXPECT_EQ(grid->currentPersonKey(), "00007");
}

TEST_F(StaffGridTest, ABirthMonthThatIsNoMonthIsRefusedAndTheStoredOneKept) {
    t->exec("update dab set 出生年月='1980.01' where 序号='00001'");
    struct Case {
        const char* typed;
        const char* stored; // after leaving the row
        bool refused;
    };
    // Month 13, a missing month and 1899 are refused. 81.2 is accepted as 1981.02, and an empty
    // month is stored empty.
    const Case cases[] = {
        {"1980.13", "1980.01", true},
        {"1980.", "1980.01", true},
        {"1899.12", "1980.01", true},
        {"81.2", "1981.02", false},
        {"", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        t->exec("update dab set 出生年月='1980.01' where 序号='00001'");
        grid->loadUnit("1");
        notifier.clear();
        Type(*grid, 1, Birth, QString::fromUtf8(c.typed));
        // Clicking row 0 leaves row 1, which runs the month check.
        Click(*grid, 0, Sex);
        EXPECT_EQ(t->scalar("select 出生年月 from dab where 序号='00001'").toString(),
                  QString::fromUtf8(c.stored));
        if (c.refused) {
            EXPECT_EQ(notifier.texts(), QStringList{"出生年月输入错误，请重新输入！"});
            EXPECT_EQ(grid->currentRow(), 1);
            EXPECT_EQ(grid->text(1, Birth), QString::fromUtf8(c.typed)) << "the typing is kept for mending";
            // Esc (after the one that closes the cell) gives the edit up.
            Press(*grid, Qt::Key_Escape);
            Press(*grid, Qt::Key_Escape);
            EXPECT_EQ(grid->text(1, Birth), "1980.01");
            EXPECT_EQ(grid->mark(1), RowMark::Loaded);
        } else {
            EXPECT_TRUE(notifier.texts().isEmpty());
            EXPECT_EQ(grid->currentRow(), 0);
        }
    }
}

TEST_F(StaffGridTest, ListingAUnitWritesOnlyWhenAPlaceInTheOrderIsMissing) {
    // This first listing writes 排序 for 00007, so later listings of unit 1 need no write. 00004 in
    // unit 2 is then made to need one.
    grid->loadUnit("1"); // fills the place of 00007
    t->exec("update dab set 排序=null where 序号='00004'");
    // Another connection holds the write lock; listing still works as long as nothing needs writing.
    Db other;
    other.open(t.path(), kTestKey);
    // A second connection to the same file opens a transaction and runs an update that changes
    // nothing, which takes the write lock.
    Transaction lock(other);
    other.exec("update dwmc set 层次=层次");
    // A 50 ms busy timeout makes a blocked write fail quickly instead of waiting.
    t->exec("pragma busy_timeout=50");
    notifier.clear();
    EXPECT_TRUE(grid->loadUnit("1"));
    EXPECT_TRUE(notifier.texts().isEmpty());
    EXPECT_EQ(grid->rowCount(), 3);

    // A missing place must be written: the lock is reported, and the list is empty rather
    // than stale.
    grid->loadUnit("2");
    ASSERT_EQ(notifier.entries.size(), 1);
    EXPECT_TRUE(notifier.entries[0].text.contains("locked"));
    EXPECT_TRUE(grid->isKeyEmpty(0));
    EXPECT_EQ(grid->currentPersonKey(), "");
}

} // namespace
