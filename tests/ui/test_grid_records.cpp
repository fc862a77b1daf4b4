// The education, appraisal and career grids: what they show, what a clerk's typing stores,
// their checks and messages, and their deletes.

#include "AppraisalGrid.h"
#include "CareerGrid.h"
#include "EducationGrid.h"
#include "test_grid_support.h"

#include <gtest/gtest.h>

#include <functional>

using namespace kav;
using namespace kav::test;

namespace {

// Each test runs against a temporary database with two units and two persons. Person 00001 belongs
// to unit 2, while the app state still points at unit 1, so tests can tell whether a stored record
// takes the person's own unit or the tree's.
class RecordGrids : public ::testing::Test {
  protected:
    void SetUp() override {
        AddUnit(t.db(), "1", "第一中学");
        AddUnit(t.db(), "2", "第二中学");
        // The tree still shows the unit chosen before a name search found this person.
        state.CurrentUnitCode = "1";
        state.CurrentUnitName = "第一中学";
        // Records are added out of key order (education 1994.07 before 1990.07, appraisal 2019
        // before 2018), so the display tests can show that the grids sort them. The 考核年起 of 2015
        // is the step year the career delete tests read.
        PersonBuilder(t.db(), "00001")
            .unit("2", "第二中学")
            .name("张三")
            .staff({{"考核年起", "2015"}})
            .education("1994.07", "本科", "4", "是")
            .education("1990.07", "中专", "3", "否")
            .appraisal("2019", "称职")
            .appraisal("2018", "优秀")
            .career("1990.07", "新参加工作", "公务员", "办事员", {{"处理", "是"}})
            .career("2010.01", "职务变动", "公务员", "科员", {{"特殊岗位", "是"}, {"处理", "是"}})
            .save();
        // Person 00002 has no records of any kind, so loading him leaves a grid with only its
        // placeholder row.
        PersonBuilder(t.db(), "00002").unit("2", "第二中学").name("李四").save();
    }
    // Builds a grid of type G over the fixture's database, state and notifier, and shows it in the
    // host. Tests that loop over grid types get a fresh grid from each call.
    template <class G> G* make() {
        auto* g = new G(t.db(), state, notifier);
        host.add(g);
        host.show();
        return g;
    }

    TempDb t;
    AppState state;
    RecordingNotifier notifier;
    GridHost host;
};

// ---- shared by the three ----

TEST_F(RecordGrids, DownIsRefusedWithoutAStoredPerson) {
    struct Case {
        std::function<PersonRecordGrid*()> make;
        const char* message;
    };
    const QList<Case> cases = {
        {[&] { return make<EducationGrid>(); }, "请选择要添加学历的人员！"},
        {[&] { return make<AppraisalGrid>(); }, "请选择要添加年度考核的人员！"},
        {[&] { return make<CareerGrid>(); }, "请选择要添加简历的人员！"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        PersonRecordGrid* g = c.make();
        // No person, and a person the staff grid shows but has not stored yet.
        for (const char* key : {"", "00099"}) {
            // Cleared on each pass, so the single expected entry belongs to this attempt alone.
            notifier.clear();
            g->loadPerson(key);
            g->view()->setFocus();
            Press(*g, Qt::Key_Down);
            ASSERT_EQ(notifier.entries.size(), 1);
            EXPECT_EQ(notifier.entries[0].text, c.message);
            EXPECT_EQ(notifier.entries[0].title, "提示信息");
            EXPECT_EQ(g->mark(0), RowMark::None);
        }
    }
}

TEST_F(RecordGrids, ADuplicateKeyInANewRowIsRefusedAndEmptied) {
    struct Case {
        std::function<PersonRecordGrid*()> make;
        QString key;
        QString table;
    };
    // Each key equals one the fixture already stored for 00001 in that grid's table, so the new
    // row collides with an existing record.
    const QList<Case> cases = {
        {[&] { return make<EducationGrid>(); }, "1990.07", "xlb"},
        {[&] { return make<AppraisalGrid>(); }, "2018", "khb"},
        {[&] { return make<CareerGrid>(); }, "2010.01", "jlb"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table.toStdString());
        notifier.clear();
        PersonRecordGrid* g = c.make();
        g->loadPerson("00001");
        // The count covers the whole table, not only this person, so any insert at all would show
        // up as a difference.
        const int before = t->scalar(QString("select count(*) from %1").arg(c.table)).toInt();
        g->view()->setFocus();
        // Row 1 is the last of the two loaded rows. Down there adds row 2 as a new row, with the
        // cursor in column 1, where SendText then types the key.
        g->moveTo(1, 2);
        Press(*g, Qt::Key_Down);
        ASSERT_EQ(g->rowCount(), 3);
        SendText(*g, c.key);
        // A career row left without a category is refused with its own message first, so the
        // category is chosen to let the duplicate check be the one that speaks.
        if (c.table == "jlb") {
            ASSERT_TRUE(Choose(*g, 2, 3, "公务员"));
        }
        // Clicking another row is the attempt to leave. The cursor must stay on row 2, with its
        // key emptied and nothing inserted.
        Click(*g, 0, 2);
        EXPECT_EQ(g->currentRow(), 2);
        EXPECT_EQ(g->text(2, 1), "");
        EXPECT_EQ(notifier.texts(), QStringList({"无效的数据请检查！"}));
        EXPECT_EQ(notifier.entries.at(0).title, "提示信息");
        EXPECT_EQ(t->scalar(QString("select count(*) from %1").arg(c.table)).toInt(), before);
    }
}

// ---- education ----

TEST_F(RecordGrids, EducationShowsRecordsByMonthWithTheCountedYearsTicked) {
    auto* g = make<EducationGrid>();
    g->loadPerson("00001");
    // Loaded as 1994.07 then 1990.07 but shown as 1990.07 then 1994.07, so rows are ordered by
    // month, ascending.
    EXPECT_EQ(GridTexts(*g, 1), QStringList({"1990.07", "1994.07"}));
    EXPECT_EQ(GridTexts(*g, 2), QStringList({"中专", "本科"}));
    // Column 4 is the check column. The 是 stored for 1994.07 (row 1) shows Checked, and the 否 of
    // 1990.07 shows Unchecked.
    EXPECT_EQ(g->model()->index(1, 4).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    EXPECT_EQ(g->model()->index(0, 4).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    EXPECT_EQ(g->model()->index(0, 2).data(Qt::DisplayRole).toString(), "中专");
}

TEST_F(RecordGrids, ANewEducationRecordIsStoredNormalisedUnderThePersonsOwnUnit) {
    auto* g = make<EducationGrid>();
    g->loadPerson("00001");
    g->view()->setFocus();
    g->moveTo(1, 2);
    Press(*g, Qt::Key_Down);
    SendText(*g, "2001.7");
    ASSERT_TRUE(Choose(*g, 2, 2, "硕士"));
    // "2001.7" reads back as "2001.07" once the cell is left for column 2, so the month is padded
    // before the row is stored.
    EXPECT_EQ(g->text(2, 1), "2001.07");
    Type(*g, 2, 3, "3");
    g->moveTo(2, 4);
    // Space on the check column ticks it, and the store writes 是.
    Press(*g, Qt::Key_Space);
    host.leaveGrid();
    // 所属单位 and 单位编号 come out as 第二中学 and 2, the person's unit, although the state names unit 1.
    EXPECT_EQ(Rows(t.db(), "select 毕业年月,学历,学制,套改学年,所属单位,单位编号 from xlb where 序号='00001' "
                           "and 学历='硕士'"),
              QStringList({"2001.07|硕士|3|是|第二中学|2"}));
}

// The month of a new education or career record takes digits into its mask "0000.00".
TEST_F(RecordGrids, ANewRecordsMonthIsTypedIntoItsMask) {
    struct Case {
        std::function<PersonRecordGrid*()> make;
        QString stored;
    };
    const QList<Case> cases = {
        {[&] { return make<EducationGrid>(); }, "select count(*) from xlb where 毕业年月='1985.03'"},
        {[&] { return make<CareerGrid>(); }, "select count(*) from jlb where 变化年月='1985.03'"},
    };
    for (const Case& c : cases) {
        PersonRecordGrid* g = c.make();
        g->loadPerson("00001");
        g->view()->setFocus();
        g->moveTo(1, 2);
        Press(*g, Qt::Key_Down);
        // Six digits alone fill the mask "0000.00" as 1985.03 without the dot being typed. Tab
        // closes the cell.
        SendText(*g, "198503");
        Press(*g, Qt::Key_Tab);
        EXPECT_EQ(g->text(2, 1), "1985.03");
        // The career row needs its category before it is left.
        if (qobject_cast<CareerGrid*>(g)) ASSERT_TRUE(Choose(*g, 2, 3, "公务员"));
        host.leaveGrid();
        EXPECT_EQ(t->scalar(c.stored).toInt(), 1);
        // Deleted before the next case builds its own grid on the same host.
        delete g;
    }
}

TEST_F(RecordGrids, EditingAStoredEducationRecordUpdatesOnlyThatRecord) {
    auto* g = make<EducationGrid>();
    g->loadPerson("00001");
    // Row 0 is 1990.07 after sorting. Clicking row 1 leaves it, which stores both changed cells.
    // The 1994.07 record must come out unchanged.
    ASSERT_TRUE(Choose(*g, 0, 2, "高中"));
    Type(*g, 0, 3, "2");
    Click(*g, 1, 3);
    EXPECT_EQ(
        Rows(t.db(), "select 毕业年月,学历,学制,套改学年 from xlb where 序号='00001' order by 毕业年月"),
        QStringList({"1990.07|高中|2|否", "1994.07|本科|4|是"}));
}

TEST_F(RecordGrids, DeletingAnEducationRecordAsksAndRemovesOnlyIt) {
    auto* g = make<EducationGrid>();
    g->loadPerson("00001");
    g->view()->setFocus();
    g->moveTo(1, 2);
    // The first Delete is answered Cancel and must leave both records. The second is answered OK,
    // so the same question is asked twice.
    notifier.answers = {false, true};
    Press(*g, Qt::Key_Delete);
    EXPECT_EQ(t->scalar("select count(*) from xlb where 序号='00001'").toInt(), 2);
    Press(*g, Qt::Key_Delete);
    EXPECT_EQ(notifier.texts(), QStringList({"您确认删除该条学历记录吗?", "您确认删除该条学历记录吗?"}));
    EXPECT_EQ(Rows(t.db(), "select 毕业年月 from xlb where 序号='00001'"), QStringList({"1990.07"}));
    // After the delete the grid shows only the remaining record.
    EXPECT_EQ(GridTexts(*g, 1), QStringList({"1990.07"}));
}

TEST_F(RecordGrids, ChoosingAnotherPersonStoresThePendingEditFirst) {
    auto* g = make<EducationGrid>();
    g->loadPerson("00001");
    Type(*g, 1, 3, "5");
    // Switching person stores the open 学制 edit on 1994.07 before the grid loads 00002. With no
    // records, that grid holds one placeholder row marked None.
    ASSERT_TRUE(g->loadPerson("00002"));
    EXPECT_EQ(t->scalar("select 学制 from xlb where 序号='00001' and 毕业年月='1994.07'").toString(), "5");
    EXPECT_EQ(g->rowCount(), 1);
    EXPECT_EQ(g->mark(0), RowMark::None);
}

// ---- appraisals ----

TEST_F(RecordGrids, ANewAppraisalTakesTheCompletedYearAndThePersonsUnit) {
    auto* g = make<AppraisalGrid>();
    g->loadPerson("00001");
    EXPECT_EQ(GridTexts(*g, 1), QStringList({"2018", "2019"}));
    g->view()->setFocus();
    g->moveTo(1, 2);
    Press(*g, Qt::Key_Down);
    // "20" typed into the year of a new row becomes "2020" by the time a result is chosen in
    // column 2.
    SendText(*g, "20");
    ASSERT_TRUE(Choose(*g, 2, 2, "基本称职"));
    EXPECT_EQ(g->text(2, 1), "2020");
    host.leaveGrid();
    EXPECT_EQ(
        Rows(t.db(),
             "select 考核年度,考核结果,所属单位,单位编号 from khb where 序号='00001' and 考核年度='2020'"),
        QStringList({"2020|基本称职|第二中学|2"}));
}

TEST_F(RecordGrids, EditingAStoredAppraisalChangesOnlyItsResult) {
    auto* g = make<AppraisalGrid>();
    g->loadPerson("00001");
    ASSERT_TRUE(Choose(*g, 1, 2, "不称职"));
    // Typing into column 1 of a stored row changes nothing. Only the chosen result reaches the
    // database.
    Type(*g, 1, 1, "2021"); // the year of a stored appraisal is not open
    host.leaveGrid();
    EXPECT_EQ(g->text(1, 1), "2019");
    EXPECT_EQ(Rows(t.db(), "select 考核年度,考核结果 from khb where 序号='00001' order by 考核年度"),
              QStringList({"2018|优秀", "2019|不称职"}));
}

// ---- career events ----

TEST_F(RecordGrids, ThePostListFollowsTheChosenCategory) {
    // Each category chosen in column 3 replaces the choices of the post list in column 4. The 公务员
    // list is checked only by its size and last item.
    const QList<QPair<QString, QStringList>> cases = {
        {"事业专技", {"员级", "助理级", "中级", "副高级", "正高级"}},
        {"机关技工", {"初级工", "中级工", "高级工", "技师", "高级技师"}},
        {"事业普工", {"普工"}},
        {"事业管理",
         {"办事员", "科员", "副乡科级", "乡科级", "副县处级", "县处级", "副厅局级", "厅局级", "副省部级",
          "省部级"}},
    };
    auto* g = make<CareerGrid>();
    g->loadPerson("00001");
    for (const auto& [category, posts] : cases) {
        SCOPED_TRACE(category.toStdString());
        // The same row is re-chosen for every case, so each list must be rebuilt from the current
        // category, not from the previous one.
        ASSERT_TRUE(Choose(*g, 1, 3, category));
        EXPECT_EQ(ListOf(*g, 1, 4), posts);
    }
    ASSERT_TRUE(Choose(*g, 1, 3, "公务员"));
    const QStringList civil = ListOf(*g, 1, 4);
    EXPECT_EQ(civil.size(), 17);
    EXPECT_EQ(civil.last(), "一级警长");
}

TEST_F(RecordGrids, ANewCareerEventIsQueuedAndKeepsTheStaffRowInStep) {
    auto* g = make<CareerGrid>();
    g->loadPerson("00001");
    g->view()->setFocus();
    g->moveTo(1, 2);
    Press(*g, Qt::Key_Down);
    // Typed as "1988.9" and stored as 1988.09. 非领导 and 处理 are stored as 否 without being chosen.
    SendText(*g, "1988.9");
    ASSERT_TRUE(Choose(*g, 2, 2, "新参加工作"));
    ASSERT_TRUE(Choose(*g, 2, 3, "事业专技"));
    ASSERT_TRUE(Choose(*g, 2, 4, "中级"));
    ASSERT_TRUE(Choose(*g, 2, 7, "农林水"));
    host.leaveGrid();
    EXPECT_EQ(Rows(t.db(),
                   "select 变化年月,变化原因,职务类别,职务,非领导,特殊岗位,单位编号,所属单位,处理 from jlb "
                   "where 序号='00001' and 变化年月='1988.09'"),
              QStringList({"1988.09|新参加工作|事业专技|中级|否|农林水|2|第二中学|否"}));
    // Saving the event also rewrites the person's dab row: 工作时间 becomes the event's month and 职务类别
    // its category.
    EXPECT_EQ(Rows(t.db(), "select 工作时间,职务类别 from dab where 序号='00001'"),
              QStringList({"1988.09|事业专技"}));
}

TEST_F(RecordGrids, EditingACareerEventKeepsItsProcessedFlagAndStoresTheShownSpecialPost) {
    auto* g = make<CareerGrid>();
    g->loadPerson("00001");
    // The builder stored 是 as 特殊岗位 for 2010.01, but column 7 shows 教护. After an edit of 岗位等级
    // (column 5), the store writes the shown 教护, keeps 处理 as 是, and leaves dab's 职务类别 at 公务员.
    EXPECT_EQ(GridTexts(*g, 7), QStringList({"", "教护"}));
    Type(*g, 1, 5, "8");
    host.leaveGrid();
    EXPECT_EQ(
        Rows(t.db(), "select 岗位等级,特殊岗位,处理 from jlb where 序号='00001' and 变化年月='2010.01'"),
        QStringList({"8|教护|是"}));
    EXPECT_EQ(Rows(t.db(), "select 职务类别 from dab where 序号='00001'"), QStringList({"公务员"}));
}

TEST_F(RecordGrids, ACareerSaveThatFailsHalfwayLeavesNothingChanged) {
    auto* g = make<CareerGrid>();
    g->loadPerson("00001");
    // With dab renamed, the second write of the save fails. 岗位等级 in jlb stays empty afterwards, so
    // the jlb update made in the same save is undone too, and the row stays Edited for another
    // try.
    t->exec("alter table dab rename to dab_away"); // the staff row update will fail
    Type(*g, 1, 5, "9");
    host.leaveGrid();
    ASSERT_EQ(notifier.entries.size(), 1);
    EXPECT_EQ(notifier.entries[0].title, "Error: 1"); // no such table
    EXPECT_EQ(g->mark(1), RowMark::Edited);
    EXPECT_EQ(t->scalar("select 岗位等级 from jlb where 序号='00001' and 变化年月='2010.01'").toString(), "");
}

TEST_F(RecordGrids, AFailedSaveIsTitledWithTheCodeTheStatementFailedWith) {
    // The rollback that follows the failure resets the connection's own code; the title keeps
    // the one the statement raised (SQLITE_CONSTRAINT_TRIGGER).
    auto* g = make<CareerGrid>();
    g->loadPerson("00001");
    // The trigger aborts every update of jlb, so any career edit fails. The message carries the
    // trigger's own text.
    t->exec("create trigger refuse before update on jlb begin select raise(abort, '不许改'); end");
    Type(*g, 1, 5, "9");
    host.leaveGrid();
    ASSERT_EQ(notifier.entries.size(), 1);
    EXPECT_EQ(notifier.entries[0].title, "Error: 1811");
    EXPECT_TRUE(notifier.entries[0].text.startsWith("数据库出错")) << notifier.entries[0].text.toStdString();
    EXPECT_TRUE(notifier.entries[0].text.contains("不许改"));
    EXPECT_EQ(notifier.entries[0].icon, MsgIcon::Warning);
    EXPECT_EQ(g->mark(1), RowMark::Edited);
}

TEST_F(RecordGrids, ACareerRowWithoutCategoryCannotBeLeft) {
    auto* g = make<CareerGrid>();
    g->loadPerson("00001");
    g->view()->setFocus();
    g->moveTo(1, 2);
    Press(*g, Qt::Key_Down);
    // The new row has a month but no category, so clicking row 0 is refused and the cursor stays
    // on row 2. This message is the one here with an empty title.
    SendText(*g, "2012.01");
    Click(*g, 0, 2);
    EXPECT_EQ(g->currentRow(), 2);
    ASSERT_EQ(notifier.entries.size(), 1);
    EXPECT_EQ(notifier.entries[0].text, "职务类别不能为空，请重新输入！");
    EXPECT_EQ(notifier.entries[0].title, "");
    EXPECT_EQ(t->scalar("select count(*) from jlb where 变化年月='2012.01'").toInt(), 0);
}

TEST_F(RecordGrids, DeletingACareerEventClearsTheStepYearOnlyWhenNoEventIsLeftAtOrAfterIt) {
    struct Case {
        const char* name;
        int deleteRow;
        QString since;
        QString sinceAfter;
        int rowsAfter;
    };
    // After sorting, row 0 is 1990.07 and row 1 is 2010.01. First case: deleting 2010.01 leaves
    // 1990.07, which lies before 2015, so the step year is emptied. Second case: deleting 1990.07
    // leaves 2010.01, which lies in the step year 2010, so the step year is kept. Third case: an
    // empty step year counts as 0 and stays empty.
    const QList<Case> cases = {
        {"last event left lies before the step year", 1, "2015", "", 1},
        {"last event left lies in the step year", 0, "2010", "2010", 1},
        {"empty step year counts 0", 0, "", "", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from the same two events, whatever the previous case deleted.
        t->exec("delete from jlb");
        PersonBuilder(t.db(), "00001")
            .career("1990.07", "新参加工作", "公务员", "办事员")
            .career("2010.01", "职务变动", "公务员", "科员");
        // The step year is bound as a parameter, so the third case stores an empty string.
        t->exec("update dab set 考核年起=? where 序号='00001'", {c.since});
        auto* g = make<CareerGrid>();
        g->loadPerson("00001");
        g->view()->setFocus();
        g->moveTo(c.deleteRow, 2);
        notifier.answers = {true};
        Press(*g, Qt::Key_Delete);
        EXPECT_EQ(t->scalar("select count(*) from jlb where 序号='00001'").toInt(), c.rowsAfter);
        EXPECT_EQ(t->scalar("select 考核年起 from dab where 序号='00001'").toString(), c.sinceAfter);
    }
    // Deleting the only event left empties the step year.
    t->exec("update dab set 考核年起='2015' where 序号='00001'");
    // One event is left from the last case. With the cursor on row 0, deleting it leaves none at
    // or after 2015, so 考核年起 is emptied.
    auto* g = make<CareerGrid>();
    g->loadPerson("00001");
    g->view()->setFocus();
    notifier.answers = {true};
    Press(*g, Qt::Key_Delete);
    EXPECT_EQ(t->scalar("select count(*) from jlb where 序号='00001'").toInt(), 0);
    EXPECT_EQ(t->scalar("select 考核年起 from dab where 序号='00001'").toString(), "");
}

TEST_F(RecordGrids, UpFromAnEditedRowStoresIt) {
    auto* g = make<EducationGrid>();
    g->loadPerson("00001");
    Type(*g, 1, 3, "6");
    // Up leaves the edited row 1 for row 0 and stores it on the way, exactly as leaving by Down or
    // a click would.
    Press(*g, Qt::Key_Up);
    EXPECT_EQ(g->currentRow(), 0);
    EXPECT_EQ(t->scalar("select 学制 from xlb where 序号='00001' and 毕业年月='1994.07'").toString(), "6");
    EXPECT_EQ(g->mark(1), RowMark::Loaded);
}

// A change reason reached by Tab is a closed list: Up leaves the row with the reason as it
// was (the row is stored or refused as from any cell); shown open, the list moves instead.
TEST_F(RecordGrids, UpFromAClosedReasonListLeavesTheRowAndAnOpenListMovesWithIt) {
    auto* g = make<CareerGrid>();
    g->loadPerson("00001");
    const QString stored = "select 变化原因 from jlb where 序号='00001' and 变化年月='2010.01'";
    g->view()->setFocus();
    g->moveTo(1, 3);
    // F2 opens the editor of column 3. Shift+Backtab then moves to the reason in column 2, whose
    // editor is a combo box with its list closed.
    QTest::keyClick(g->view(), Qt::Key_F2);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_EQ(g->currentColumn(), 2);
    ASSERT_TRUE(qobject_cast<QComboBox*>(QApplication::focusWidget()));
    // With the list closed, Up leaves row 1 for row 0, storing the row with its reason as it was.
    Press(*g, Qt::Key_Up);
    EXPECT_EQ(g->currentRow(), 0);
    EXPECT_EQ(g->text(1, 2), "职务变动");
    EXPECT_EQ(Rows(t.db(), stored), QStringList({"职务变动"}));

    // Shown open by F4, the list takes Down; Enter chooses, and leaving the row stores it.
    g->moveTo(1, 2);
    QTest::keyClick(g->view(), Qt::Key_F2);
    auto* combo = qobject_cast<QComboBox*>(QApplication::focusWidget());
    ASSERT_TRUE(combo);
    // F4 shows the list. Down then moves within the list, not the grid, and Return picks the item
    // after 职务变动, so the cursor stays on row 1.
    QTest::keyClick(combo, Qt::Key_F4);
    ASSERT_TRUE(combo->view()->isVisible());
    Press(*g, Qt::Key_Down);
    Press(*g, Qt::Key_Return);
    EXPECT_EQ(g->currentRow(), 1);
    EXPECT_EQ(g->text(1, 2), "转正定级");
    host.leaveGrid();
    EXPECT_EQ(Rows(t.db(), stored), QStringList({"转正定级"}));
}

TEST_F(RecordGrids, ANewRowWhoseMonthIsNoMonthIsRefusedAndNothingStored) {
    struct Case {
        std::function<PersonRecordGrid*()> make;
        const char* typed;
        const char* message;
        const char* table;
    };
    // Each case is a month that is out of range ("13"), cut short ("2012.") or empty. Each case is
    // refused with its own message.
    const QList<Case> cases = {
        {[&] { return make<EducationGrid>(); }, "1999.13", "毕业年月输入错误，请重新输入！", "xlb"},
        {[&] { return make<CareerGrid>(); }, "2012.13", "变化年月输入错误，请重新输入！", "jlb"},
        {[&] { return make<CareerGrid>(); }, "2012.", "变化年月输入错误，请重新输入！", "jlb"},
        {[&] { return make<CareerGrid>(); }, "", "变化年月不能为空，请重新输入！", "jlb"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        PersonRecordGrid* g = c.make();
        g->loadPerson("00001");
        const int before = t->scalar(QString("select count(*) from %1").arg(c.table)).toInt();
        g->view()->setFocus();
        g->moveTo(1, 2);
        Press(*g, Qt::Key_Down);
        ASSERT_EQ(g->rowCount(), 3);
        SendText(*g, QString::fromUtf8(c.typed));
        // Each new row gets the one other value it needs (category for jlb, 学制 for xlb), so the
        // month is the only thing left to refuse.
        if (QString(c.table) == "jlb")
            ASSERT_TRUE(Choose(*g, 2, 3, "公务员"));
        else
            Type(*g, 2, 3, "4");
        // Cleared after the row is built, so only the message raised on leaving is counted.
        notifier.clear();
        Click(*g, 0, 2);
        EXPECT_EQ(notifier.texts(), QStringList{QString::fromUtf8(c.message)});
        EXPECT_EQ(g->currentRow(), 2);
        // The refused month stays as typed. Even leaving the grid stores nothing, and the row
        // remains New.
        EXPECT_EQ(g->text(2, 1), QString::fromUtf8(c.typed));
        host.leaveGrid();
        EXPECT_EQ(t->scalar(QString("select count(*) from %1").arg(c.table)).toInt(), before);
        EXPECT_EQ(g->mark(2), RowMark::New);
    }
}

TEST_F(RecordGrids, AStoredCareerEventWithoutAMonthCanBeDeletedButNotEdited) {
    // A career event stored with a null month. The asserts show it loaded as row 0.
    InsertRow(t.db(), "jlb",
              {{"序号", "00001"}, {"变化年月", QVariant()}, {"变化原因", "奖励"}, {"职务类别", "公务员"}});
    auto* g = make<CareerGrid>();
    g->loadPerson("00001");
    ASSERT_EQ(g->rowCount(), 3);
    ASSERT_EQ(g->text(0, 2), "奖励");
    Type(*g, 0, 5, "8");
    notifier.clear();
    // Leaving the edited dateless row is refused with this message, the cursor stays on row 0, and
    // the 岗位等级 of 8 is never written.
    Click(*g, 1, 2);
    EXPECT_EQ(notifier.texts(), QStringList{"没有有效变化年月的简历无效，请删除后重新输入！"});
    EXPECT_EQ(g->currentRow(), 0);
    EXPECT_EQ(t->scalar("select count(*) from jlb where 岗位等级='8'").toInt(), 0);

    notifier.clear();
    notifier.answers = {true};
    // The same row can still be deleted after confirmation, leaving the two dated events in the
    // table and in the grid.
    Press(*g, Qt::Key_Delete);
    EXPECT_EQ(notifier.texts(), QStringList{"您确认删除该条简历记录吗?"});
    EXPECT_EQ(Rows(t.db(), "select 变化年月 from jlb where 序号='00001' order by 变化年月"),
              QStringList({"1990.07", "2010.01"}));
    EXPECT_EQ(g->rowCount(), 2);
}

TEST_F(RecordGrids, RecordsThatCannotBeReadAreReportedAndNotShown) {
    auto* g = make<EducationGrid>();
    // 00002 is loaded first, so the later load of 00001 is a switch between persons.
    g->loadPerson("00002");
    t->exec("alter table xlb rename to xlb_away");
    notifier.clear();
    // With xlb renamed, reading fails, yet loadPerson does not throw. It reports one message
    // naming the table and shows an empty placeholder row, while personKey still holds 00001.
    EXPECT_NO_THROW(g->loadPerson("00001"));
    ASSERT_EQ(notifier.entries.size(), 1);
    EXPECT_TRUE(notifier.entries[0].text.contains("xlb"));
    EXPECT_EQ(g->rowCount(), 1);
    EXPECT_TRUE(g->isKeyEmpty(0));
    EXPECT_EQ(g->personKey(), "00001");
    // Once they can be read, adding a record shows them first.
    t->exec("alter table xlb_away rename to xlb");
    g->view()->setFocus();
    // With the table back, Down on the placeholder shows the two stored records first.
    Press(*g, Qt::Key_Down);
    EXPECT_EQ(GridTexts(*g, 1).mid(0, 2), QStringList({"1990.07", "1994.07"}));
}

} // namespace
