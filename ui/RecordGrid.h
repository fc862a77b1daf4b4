#pragma once
// The record grid: one table widget that carries the whole in-place editing pattern of the
// program's grids, so that every grid (staff, education, appraisals, career events, salary
// history, and the grids of the editors and of the retirees window) behaves the same way.
//
// Each row carries a mark kept apart from its text: loaded/saved ("U"), edited since ("E")
// or new and not yet stored ("N"). An edit marks its row and makes it the pending row; leaving
// the row runs the grid's check and, when it passes, saves the pending row; losing the focus
// saves it as well. Down appends a new row, Up drops an empty last row, Delete deletes the
// record after a question, Esc gives up the edits of the active row. A grid supplies its columns
// and the hooks of its cells; its source loads, checks, stores and deletes.

#include "Db.h"
#include "GridSource.h"
#include "Notifier.h"
#include "RecordGridModel.h"

#include <QList>
#include <QStringList>
#include <QWidget>

#include <memory>

class QTableView;
class QAbstractItemModel;

namespace kav {

// Proportional widths: a column's designed width in pixels is the grid's width in twips / base x
// weight / divisor. weights is indexed by column (entry 0 is ignored: the marker column has its
// own width in pixels). A column whose caption or texts need more takes it (see ColumnLayout).
struct ColumnWidths {
    double base = 1;
    double divisor = 1;
    QList<double> weights;
    int markerWidth = 0;
};

// The title of the message that shows a failing statement: the database's own extended result
// code as it stood when the error was raised.
QString DbErrorTitle(const DbError& error);

class RecordGridView;
class RecordGridDelegate;
class RecordGridSelection;

class RecordGrid : public QWidget {
    Q_OBJECT
  public:
    // The model role that holds a row's mark text in column 0.
    static constexpr int MarkRole = RecordGridModel::MarkRole;

    // The grid loads, checks, stores and deletes through its source, which it keeps.
    RecordGrid(std::unique_ptr<gridlogic::GridSource> source, Notifier& notifier, QWidget* parent = nullptr);
    ~RecordGrid() override;

    // ---- layout ----
    // The data columns, 1 onward; column 0, the marker column, is added in front.
    void setColumns(const QList<GridColumn>& columns, int headerLines);
    int columnCount() const;
    const GridColumn& column(int column) const;
    // The column whose text identifies the record; a row is empty when it is empty.
    void setKeyColumn(int column);
    int keyColumn() const;
    // The column that Down makes active in a new row.
    void setEntryColumn(int column);
    void setDrawsPencil(bool draws);
    // The editing pattern: Down, Up and Right keys, marks, checks and saves. A grid without it
    // (the salary history) only loads, draws the pencil and deletes.
    void setEditingPattern(bool on);
    // Whether saving a new row with an empty key drops the row and stores nothing.
    void setDropsEmptyNewRow(bool on);
    void setWidths(const ColumnWidths& atSetup, const ColumnWidths& atResize);
    // Applies the widths for the grid's current width (called on every resize as well).
    void sizeColumns();
    void setColumnLocked(int column, bool locked);
    bool isColumnLocked(int column) const;
    void setColumnItems(int column, const QStringList& items);
    void setColumnButtonEnabled(int column, bool enabled);
    bool isCellEditable(int row, int column) const;

    // ---- rows ----
    // Replaces all rows; each gets the given mark. No rows: one empty placeholder row.
    void setRows(const QList<GridRow>& rows, RowMark mark = RowMark::Loaded);
    int rowCount() const;
    QString text(int row, int column) const;
    // The text as the row was loaded or last saved (empty for a new row).
    QString storedText(int row, int column) const;
    // Writes a cell as the grid's own rewrite: the row's mark and the pending row stay.
    void setText(int row, int column, const QString& text);
    // Writes a cell as an edit: marks the row edited and makes it pending.
    void editText(int row, int column, const QString& text);
    RowMark mark(int row) const;
    void setMark(int row, RowMark mark);
    bool isKeyEmpty(int row) const;
    int appendEmptyRow();
    void removeRow(int row);

    // The row that saving acts on; -1 for none.
    int pendingRow() const;
    void setPendingRow(int row);
    int currentRow() const;
    int currentColumn() const;
    // Moves the active cell without checks and without entering the row (loads use it).
    void setCurrentCell(int row, int column);
    // Moves the active cell as the clerk would: leaving the row checks and saves it first.
    // False when the move was refused.
    bool moveTo(int row, int column);

    // Whether an edited or new row waits to be stored (what is typed in an open cell counts).
    bool hasPendingEdit();
    // Checks and saves the pending row as leaving it would. True when nothing waits or it was
    // stored; false when the check or the save failed (the row keeps its mark). The refusal is
    // said each time, unless it was said a moment ago within the same action of the clerk.
    bool savePending();
    // Forgets the pending row (after its record was deleted elsewhere).
    void clearPending();
    // Gives up the pending row's changes on purpose: an edited row shows its stored texts
    // again, a new row goes away (and the row that becomes active is entered).
    void discardPending();

    QTableView* view() const;
    QAbstractItemModel* model() const;

  signals:
    void rowEntered(int row);

  protected:
    gridlogic::GridSource& source() const { return *m_source; }
    Notifier& notifier() const { return m_notifier; }

    // Called after a row was stored (mark "E" or "N" as it was before the store).
    virtual void rowStored(int row, RowMark mark);
    // The precondition of Down; shows its own message when it refuses.
    virtual bool mayAddRow();
    // Fills a row that Down has just made new.
    virtual void prepareNewRow(int row);
    // The question before deleting the record of a row; empty: Delete does nothing.
    virtual QString deleteQuestion(int row) const;
    // Reloads after a delete.
    virtual void reloadAfterDelete();
    virtual void cellLeft(int row, int column);
    virtual void enterRow(int row);
    virtual void listChosen(int row, int column);
    virtual void buttonPressed(int row, int column);
    virtual QStringList listItems(int row, int column) const;
    virtual void upKeyHandled();
    // Asked before the active row changes to another record or the rows are replaced: a grid
    // whose row decides what other grids show refuses while those cannot follow.
    virtual bool rowChangeAllowed();
    // Whether the row holds a stored record that Delete may remove (by default: its key is set).
    virtual bool holdsRecord(int row) const;

    void resizeEvent(QResizeEvent* event) override;

    // Shows a failing statement as the grid saves report it.
    void showError(const DbError& error);
    // The source's delete of a row's record; false (the error shown) when it failed.
    bool deleteRecord(int row);

  private:
    friend class RecordGridSelection;

    // The source's check of a row, its refusal shown; false when refused or unreadable.
    bool checkRow(int row);
    // Tells the clerk why a row was refused (its check, or a store that wrote nothing).
    void sayRefusal(int row, const gridlogic::Verdict& verdict);
    // Called by the selection model before the active cell moves; false refuses the move.
    bool beforeMove(int fromRow, int fromColumn, int toRow, int toColumn);
    void afterMove(int fromRow, int toRow);
    bool leaveRow(int row);
    bool saveRow();
    bool handleKey(int key);
    void keyDown();
    void keyUp();
    void keyDelete();
    void keyEscape();
    bool isDirty(int row) const;
    void refusalSaid();
    void onFocusChanged(QWidget* old, QWidget* now);
    bool holds(QWidget* w) const;
    void applyWidths(const ColumnWidths& widths);
    // The width a column needs for its caption, its samples and the texts of its first rows.
    int columnNeed(int column) const;

    std::unique_ptr<gridlogic::GridSource> m_source;
    Notifier& m_notifier;
    RecordGridModel* m_model = nullptr;
    RecordGridView* m_view = nullptr;
    RecordGridDelegate* m_delegate = nullptr;
    RecordGridSelection* m_selection = nullptr;
    ColumnWidths m_setupWidths;
    ColumnWidths m_resizeWidths;
    bool m_resized = false;
    int m_entryColumn = 1;
    bool m_editingPattern = true;
    // Moves made by the grid itself skip the checks.
    int m_quiet = 0;
    // A check or save is running (its message box must not trigger another save).
    bool m_busy = false;
    // Counts content changes. A row refused moments ago, within the same action of the clerk
    // (a focus change and the click that caused it), is not checked and refused a second time.
    quint64 m_revision = 0;
    quint64 m_failedRevision = quint64(-1);
    bool m_refusalFresh = false;
};

} // namespace kav
