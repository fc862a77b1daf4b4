// The editing pattern every grid shares, driven through a small grid that records what it is
// asked to store and delete.

#include "test_grid_support.h"

#include <gtest/gtest.h>

#include <functional>

using namespace kav;
using namespace kav::test;

namespace {

// What the probe's source was asked to store and delete.
struct ProbeLog {
    QStringList stored;
    QStringList deleted;
    bool failSave = false;
    // The grid's precondition of a new row; how often Down asked it.
    bool mayAdd = true;
    int addAsked = 0;
};

class ProbeSource : public gridlogic::GridSource {
  public:
    explicit ProbeSource(ProbeLog& log) : m_log(log) {}
    std::vector<gridlogic::LoadedRow> load() override { return {}; }
    gridlogic::Verdict check(const gridlogic::RowTexts& row) override {
        if (row.text(2) != QStringLiteral("坏")) return gridlogic::Verdict::pass();
        return gridlogic::Verdict::warning(QString());
    }
    gridlogic::Verdict store(const gridlogic::RowTexts& row) override {
        if (m_log.failSave) throw DbError(DbError::Kind::Other, QStringLiteral("disk I/O error"), 10, 4874);
        m_log.stored << RowMarkText(row.mark) + ":" + row.text(1) + ":" + row.text(2);
        return gridlogic::Verdict::pass();
    }
    void remove(const gridlogic::RowTexts& row) override { m_log.deleted << row.storedText(1); }

  private:
    ProbeLog& m_log;
};

// The log is a base so that it exists before the grid hands it to its source.
class ProbeGrid : public ProbeLog, public RecordGrid {
  public:
    explicit ProbeGrid(Notifier& n) : RecordGrid(std::make_unique<ProbeSource>(*this), n) {
        GridColumn key("键", ColumnKind::Month);
        key.newRowOnly = true;
        GridColumn note("备注");
        GridColumn kind("类", ColumnKind::List);
        kind.items = {"甲", "乙"};
        GridColumn flag("标", ColumnKind::Check);
        GridColumn fixed("定");
        fixed.locked = true;
        setColumns({key, note, kind, flag, fixed}, 1);
        setDrawsPencil(true);
        setWidths({1000, 1, {0, 10, 10, 10, 10, 10}, 18}, {1000, 1, {0, 10, 10, 10, 10, 10}, 18});
    }
    void load(const QList<QStringList>& rows) {
        QList<GridRow> g;
        for (const QStringList& r : rows)
            g.append(GridRow(r));
        setRows(g);
    }
    int reloads = 0;

  protected:
    bool mayAddRow() override {
        ++addAsked;
        return mayAdd;
    }
    QString deleteQuestion(int) const override { return QStringLiteral("删吗?"); }
    void reloadAfterDelete() override { ++reloads; }
};

class GridPattern : public ::testing::Test {
  protected:
    void SetUp() override {
        grid = new ProbeGrid(notifier);
        host.add(grid);
        host.show();
        grid->load({{"2001.01", "一", "甲", "0", "x"},
                    {"2002.02", "二", "乙", "1", "y"},
                    {"2003.03", "三", "甲", "0", "z"}});
    }
    QStringList marks() const {
        QStringList m;
        for (int r = 0; r < grid->rowCount(); ++r)
            m << RowMarkText(grid->mark(r));
        return m;
    }

    TempDb t;
    RecordingNotifier notifier;
    GridHost host;
    ProbeGrid* grid = nullptr;
};

TEST_F(GridPattern, EditMarksTheRowAndLeavingItStoresItOnce) {
    EXPECT_EQ(marks(), QStringList({"U", "U", "U"}));
    Type(*grid, 0, 2, "改");
    Press(*grid, Qt::Key_Down);
    EXPECT_EQ(grid->currentRow(), 1);
    EXPECT_EQ(grid->stored, QStringList({"E:2001.01:改"}));
    EXPECT_EQ(marks(), QStringList({"U", "U", "U"}));
    // Entering and leaving rows without a change stores nothing more.
    Press(*grid, Qt::Key_Down);
    Press(*grid, Qt::Key_Up);
    EXPECT_EQ(grid->stored.size(), 1);
}

TEST_F(GridPattern, LosingTheFocusSavesTheEditedRowThatWasNeverLeft) {
    Type(*grid, 1, 2, "焦点");
    EXPECT_TRUE(grid->stored.isEmpty());
    host.leaveGrid();
    EXPECT_EQ(grid->stored, QStringList({"E:2002.02:焦点"}));
    EXPECT_EQ(grid->mark(1), RowMark::Loaded);
}

TEST_F(GridPattern, TickingACheckBoxIsAnEdit) {
    grid->view()->setFocus();
    grid->moveTo(0, 4);
    Press(*grid, Qt::Key_Space);
    EXPECT_EQ(grid->text(0, 4), "1");
    EXPECT_EQ(grid->mark(0), RowMark::Edited);
    EXPECT_EQ(grid->pendingRow(), 0);
}

TEST_F(GridPattern, DownOnTheLastRowAddsANewRowAndTypingKeepsItNew) {
    grid->view()->setFocus();
    grid->moveTo(1, 2);
    Press(*grid, Qt::Key_Down); // not the last row: an ordinary move
    EXPECT_EQ(grid->rowCount(), 3);
    EXPECT_EQ(grid->currentRow(), 2);
    Press(*grid, Qt::Key_Down);
    ASSERT_EQ(grid->rowCount(), 4);
    EXPECT_EQ(grid->currentRow(), 3);
    EXPECT_EQ(grid->currentColumn(), 1); // the entry column
    EXPECT_EQ(grid->mark(3), RowMark::New);
    SendText(*grid, "2004.04");
    Type(*grid, 3, 2, "新");
    EXPECT_EQ(grid->mark(3), RowMark::New);
    host.leaveGrid();
    EXPECT_EQ(grid->stored, QStringList({"N:2004.04:新"}));
    EXPECT_EQ(grid->mark(3), RowMark::Loaded);
}

TEST_F(GridPattern, TheKeyOfAStoredRowAndALockedColumnCannotBeTyped) {
    Type(*grid, 0, 1, "1999.09");
    Type(*grid, 0, 5, "q");
    EXPECT_EQ(grid->text(0, 1), "2001.01");
    EXPECT_EQ(grid->text(0, 5), "x");
    EXPECT_EQ(grid->mark(0), RowMark::Loaded);
}

TEST_F(GridPattern, WhereNoRowMayBeAddedDownStillMovesToTheNextRowAndStoresTheEdit) {
    grid->mayAdd = false;
    Type(*grid, 0, 2, "九百");
    Press(*grid, Qt::Key_Down);
    EXPECT_EQ(grid->currentRow(), 1);
    EXPECT_EQ(grid->currentColumn(), 2);
    EXPECT_EQ(grid->stored, QStringList({"E:2001.01:九百"}));
    // What is typed next belongs to the row Down went to, not to the one left.
    SendText(*grid, "八百");
    host.leaveGrid();
    EXPECT_EQ(grid->text(0, 2), "九百");
    EXPECT_EQ(grid->stored, QStringList({"E:2001.01:九百", "E:2002.02:八百"}));
    // Down between rows asks nothing of the precondition; on the last row it is asked and
    // refuses, and the row stays where it is.
    EXPECT_EQ(grid->addAsked, 0);
    grid->view()->setFocus();
    grid->moveTo(2, 2);
    Press(*grid, Qt::Key_Down);
    EXPECT_EQ(grid->addAsked, 1);
    EXPECT_EQ(grid->rowCount(), 3);
    EXPECT_EQ(grid->currentRow(), 2);
}

// Up on the first row and Down on the last where no row may be added have no row to move to:
// the cell is stored all the same and its editor closes, so the next number typed starts the
// cell afresh instead of being added to the one stored.
TEST_F(GridPattern, AnArrowAtTheEdgeClosesTheCellItStores) {
    grid->mayAdd = false;
    const struct {
        const char* name;
        int row;
        Qt::Key key;
    } cases[] = {{"Up on the first row", 0, Qt::Key_Up}, {"Down on the last row", 2, Qt::Key_Down}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        grid->stored.clear();
        Type(*grid, c.row, 2, "70");
        Press(*grid, c.key);
        EXPECT_EQ(grid->currentRow(), c.row);
        EXPECT_EQ(grid->text(c.row, 2), "70");
        EXPECT_FALSE(qobject_cast<QLineEdit*>(QApplication::focusWidget()))
            << "the cell's editor stayed open";
        SendText(*grid, "80");
        host.leaveGrid();
        EXPECT_EQ(grid->text(c.row, 2), "80");
        EXPECT_EQ(grid->stored.last(), QStringLiteral("E:%1:80").arg(grid->text(c.row, 1)));
    }
}

TEST_F(GridPattern, DownOnThePlaceholderOfAnEmptyListMakesItTheNewRow) {
    grid->load({});
    ASSERT_EQ(grid->rowCount(), 1);
    EXPECT_EQ(grid->mark(0), RowMark::None);
    grid->view()->setFocus();
    Press(*grid, Qt::Key_Down);
    EXPECT_EQ(grid->rowCount(), 1);
    EXPECT_EQ(grid->mark(0), RowMark::New);
}

TEST_F(GridPattern, UpDropsOnlyAnEmptyLastRow) {
    struct Case {
        const char* name;
        QList<QStringList> rows;
        bool addNewRow;
        int rowsAfter;
    };
    const QList<Case> cases = {
        {"empty new row is dropped", {{"2001.01", "一"}}, true, 1},
        {"stored last row stays", {{"2001.01", "一"}, {"2002.02", "二"}}, false, 2},
        {"only empty row stays", {}, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        grid->load(c.rows);
        grid->view()->setFocus();
        grid->moveTo(grid->rowCount() - 1, 2);
        if (c.addNewRow) Press(*grid, Qt::Key_Down);
        Press(*grid, Qt::Key_Up);
        EXPECT_EQ(grid->rowCount(), c.rowsAfter);
        // Up makes no untouched row pending: the pending row stays the one that was edited.
        EXPECT_EQ(grid->pendingRow(), -1);
        EXPECT_TRUE(grid->stored.isEmpty());
    }
}

TEST_F(GridPattern, LeavingAnEditedRowByAnyKeyOrClickStoresItOrStaysInIt) {
    struct Case {
        const char* name;
        std::function<void()> leave;
        int rowAfter;
    };
    const QList<Case> cases = {
        {"Up", [&] { Press(*grid, Qt::Key_Up); }, 0},
        {"Down", [&] { Press(*grid, Qt::Key_Down); }, 2},
        {"PageDown", [&] { Press(*grid, Qt::Key_PageDown); }, 2},
        {"click", [&] { Click(*grid, 0, 2); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        grid->stored.clear();
        grid->load({{"2001.01", "一"}, {"2002.02", "二"}, {"2003.03", "三"}});
        // The middle row, not the last: Up once stored only the last row.
        Type(*grid, 1, 2, "改");
        c.leave();
        EXPECT_EQ(grid->currentRow(), c.rowAfter);
        EXPECT_EQ(grid->stored, QStringList({"E:2002.02:改"}));
        EXPECT_EQ(grid->mark(1), RowMark::Loaded);

        grid->stored.clear();
        Type(*grid, 1, 2, "坏");
        c.leave();
        EXPECT_EQ(grid->currentRow(), 1);
        EXPECT_TRUE(grid->stored.isEmpty());
        EXPECT_EQ(grid->mark(1), RowMark::Edited);
    }
}

TEST_F(GridPattern, EscGivesUpTheEditOfTheRow) {
    Type(*grid, 1, 2, "坏");
    Click(*grid, 2, 2);
    ASSERT_EQ(grid->currentRow(), 1);
    Press(*grid, Qt::Key_Escape); // closes the cell
    Press(*grid, Qt::Key_Escape); // gives the row up
    EXPECT_EQ(grid->text(1, 2), "二");
    EXPECT_EQ(grid->mark(1), RowMark::Loaded);
    EXPECT_FALSE(grid->hasPendingEdit());
    Click(*grid, 2, 2);
    EXPECT_EQ(grid->currentRow(), 2);
    EXPECT_TRUE(grid->stored.isEmpty());

    // A new row goes away, and the cursor lands on a row that exists.
    Press(*grid, Qt::Key_Down);
    ASSERT_EQ(grid->rowCount(), 4);
    SendText(*grid, "2004.04");
    Press(*grid, Qt::Key_Escape);
    Press(*grid, Qt::Key_Escape);
    EXPECT_EQ(grid->rowCount(), 3);
    EXPECT_EQ(grid->currentRow(), 2);
    host.leaveGrid();
    EXPECT_TRUE(grid->stored.isEmpty());
}

TEST_F(GridPattern, ARefusedRowIsRefusedAloudAtEveryLaterAttempt) {
    // The probe's check refuses silently; a failing save speaks.
    grid->failSave = true;
    Type(*grid, 1, 2, "败");
    EXPECT_FALSE(grid->savePending());
    EXPECT_EQ(notifier.entries.size(), 1);
    // A later action tries again and says so again.
    QApplication::processEvents();
    EXPECT_FALSE(grid->savePending());
    EXPECT_EQ(notifier.entries.size(), 2);
}

TEST_F(GridPattern, ANewRowLeftWithAnEmptyKeyDisappearsAndStoresNothing) {
    grid->view()->setFocus();
    grid->moveTo(2, 2);
    Press(*grid, Qt::Key_Down);
    ASSERT_EQ(grid->rowCount(), 4);
    Type(*grid, 3, 2, "无键");
    Click(*grid, 0, 2);
    EXPECT_EQ(grid->rowCount(), 3);
    EXPECT_TRUE(grid->stored.isEmpty());
    EXPECT_EQ(grid->currentRow(), 0);
}

TEST_F(GridPattern, AFailingCheckKeepsTheCursorInTheRow) {
    Type(*grid, 1, 2, "坏");
    Click(*grid, 2, 2);
    EXPECT_EQ(grid->currentRow(), 1);
    Press(*grid, Qt::Key_Down);
    EXPECT_EQ(grid->currentRow(), 1);
    Press(*grid, Qt::Key_Up);
    EXPECT_EQ(grid->currentRow(), 1);
    EXPECT_TRUE(grid->stored.isEmpty());
    EXPECT_EQ(grid->mark(1), RowMark::Edited);
    // Once the row passes, it can be left and is stored.
    Type(*grid, 1, 2, "好");
    Click(*grid, 2, 2);
    EXPECT_EQ(grid->currentRow(), 2);
    EXPECT_EQ(grid->stored, QStringList({"E:2002.02:好"}));
}

TEST_F(GridPattern, AFailingSaveShowsTheErrorAndKeepsTheMarkForTheNextTry) {
    grid->failSave = true;
    Type(*grid, 0, 2, "败");
    Press(*grid, Qt::Key_Down);
    ASSERT_EQ(notifier.entries.size(), 1);
    // The title carries the extended code the error was raised with.
    EXPECT_EQ(notifier.entries[0].title, "Error: 4874");
    // The cause in Chinese first, the database's own words after it.
    EXPECT_TRUE(notifier.entries[0].text.startsWith("数据库出错：读写磁盘时出错"))
        << notifier.entries[0].text.toStdString();
    EXPECT_TRUE(notifier.entries[0].text.contains("disk I/O error"));
    EXPECT_EQ(notifier.entries[0].icon, MsgIcon::Warning);
    EXPECT_EQ(grid->mark(0), RowMark::Edited);
    EXPECT_EQ(grid->currentRow(), 0);
    grid->failSave = false;
    Press(*grid, Qt::Key_Down);
    EXPECT_EQ(grid->stored, QStringList({"E:2001.01:败"}));
    EXPECT_EQ(grid->mark(0), RowMark::Loaded);
}

TEST_F(GridPattern, SavePendingStoresAnOpenEditAndDoesNotRepeatAFailure) {
    Type(*grid, 2, 2, "待存");
    EXPECT_TRUE(grid->savePending());
    EXPECT_EQ(grid->stored, QStringList({"E:2003.03:待存"}));
    grid->failSave = true;
    Type(*grid, 2, 2, "再败");
    EXPECT_FALSE(grid->savePending());
    EXPECT_FALSE(grid->savePending()); // unchanged since: no second box
    EXPECT_EQ(notifier.entries.size(), 1);
    EXPECT_EQ(grid->mark(2), RowMark::Edited);
}

TEST_F(GridPattern, DeleteAsksAndActsOnlyOnOk) {
    grid->view()->setFocus();
    grid->moveTo(1, 2);
    notifier.answers = {false};
    Press(*grid, Qt::Key_Delete);
    ASSERT_EQ(notifier.entries.size(), 1);
    EXPECT_TRUE(notifier.entries[0].question);
    EXPECT_EQ(notifier.entries[0].text, "删吗?");
    // The deletion cannot be undone: the box opens with 取消 chosen.
    EXPECT_EQ(notifier.entries[0].buttons, MsgButtons::OkCancelDefaultCancel);
    EXPECT_TRUE(grid->deleted.isEmpty());
    EXPECT_EQ(grid->reloads, 0);
    notifier.answers = {true};
    Press(*grid, Qt::Key_Delete);
    EXPECT_EQ(grid->deleted, QStringList({"2002.02"}));
    EXPECT_EQ(grid->reloads, 1);
    EXPECT_EQ(grid->pendingRow(), -1);
}

TEST_F(GridPattern, DeleteOnARowWithoutKeyIsRefused) {
    grid->load({});
    grid->view()->setFocus();
    Press(*grid, Qt::Key_Delete);
    ASSERT_EQ(notifier.entries.size(), 1);
    EXPECT_FALSE(notifier.entries[0].question);
    EXPECT_EQ(notifier.entries[0].title, "提示信息");
    EXPECT_EQ(notifier.entries[0].text, "请选择要删除的记录！");
    EXPECT_TRUE(grid->deleted.isEmpty());
}

TEST_F(GridPattern, RightOnARowWithoutKeyGoesToTheFirstColumn) {
    grid->view()->setFocus();
    grid->moveTo(2, 3);
    Press(*grid, Qt::Key_Down);
    grid->moveTo(3, 3);
    Press(*grid, Qt::Key_Right);
    EXPECT_EQ(grid->currentColumn(), 1);
    grid->moveTo(0, 2);
    Press(*grid, Qt::Key_Right);
    EXPECT_EQ(grid->currentColumn(), 3);
}

TEST_F(GridPattern, ColumnWidthsFollowTheGridWidth) {
    grid->resize(600, 300);
    QApplication::processEvents();
    const double twips = grid->width() * 1440.0 / grid->logicalDpiX();
    for (int c = 1; c <= 5; ++c)
        EXPECT_EQ(grid->view()->columnWidth(c), qRound(twips / 1000 * 10));
    EXPECT_EQ(grid->view()->columnWidth(0), 18);
}

TEST_F(GridPattern, ThePencilIsDrawnInTheActiveRowOnly) {
    grid->view()->setFocus();
    grid->moveTo(1, 2);
    QApplication::processEvents();
    const QImage img = grid->view()->viewport()->grab().toImage();
    auto inkIn = [&](int row) {
        const QRect r = grid->view()->visualRect(grid->model()->index(row, 0));
        int ink = 0;
        for (int x = r.left() + 1; x < r.right(); ++x)
            for (int y = r.top() + 1; y < r.bottom(); ++y) {
                const QColor c = img.pixelColor(x, y);
                if (c.red() > 200 && c.green() > 150 && c.blue() < 100) ++ink; // the yellow body
            }
        return ink;
    };
    EXPECT_GT(inkIn(1), 5);
    EXPECT_EQ(inkIn(0), 0);
    EXPECT_EQ(inkIn(2), 0);
}

} // namespace
