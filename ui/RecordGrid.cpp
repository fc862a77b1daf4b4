#include "RecordGrid.h"

#include "RecordGridDelegate.h"
#include "RecordGridView.h"

#include <QApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace kav {

// ---------------------------------------------------------------------------------------------
// The selection model asks the grid before the active cell moves, so that a row whose check
// fails cannot be left, and keeps the selected row on the active one.

class RecordGridSelection : public QItemSelectionModel {
  public:
    RecordGridSelection(QAbstractItemModel* model, RecordGrid* grid)
        : QItemSelectionModel(model, grid), m_grid(grid) {}

    void setCurrentIndex(const QModelIndex& index, QItemSelectionModel::SelectionFlags command) override {
        const QModelIndex from = currentIndex();
        if (m_grid->m_quiet > 0 || !index.isValid() || index == from) {
            QItemSelectionModel::setCurrentIndex(index, command);
            return;
        }
        QPersistentModelIndex target(index);
        const int fromRow = from.isValid() ? from.row() : -1;
        if (from.isValid() && !m_grid->beforeMove(from.row(), from.column(), index.row(), index.column()))
            return;
        QModelIndex to = target;
        if (!to.isValid()) {
            // The saved row was dropped and took the target with it: land on the last row.
            const int last = model()->rowCount() - 1;
            if (last < 0) return;
            to = model()->index(last, qMax(1, index.column()));
        }
        const bool rowChanged =
            !from.isValid() || fromRow != to.row() || !QPersistentModelIndex(from).isValid();
        QItemSelectionModel::setCurrentIndex(to, command);
        if (rowChanged) m_grid->afterMove(fromRow, to.row());
    }

    using QItemSelectionModel::select;
    void select(const QItemSelection& selection, QItemSelectionModel::SelectionFlags command) override {
        // A refused move leaves the active cell where it was; the click must not select the
        // other row either.
        const QModelIndex cur = currentIndex();
        if (cur.isValid() && !selection.isEmpty() && (command & (Select | Toggle))) {
            bool holdsCurrent = false;
            for (const QItemSelectionRange& r : selection)
                if (r.top() <= cur.row() && cur.row() <= r.bottom()) holdsCurrent = true;
            if (!holdsCurrent) return;
        }
        QItemSelectionModel::select(selection, command);
    }

  private:
    RecordGrid* m_grid;
};

RecordGrid::RecordGrid(std::unique_ptr<gridlogic::GridSource> source, Notifier& notifier, QWidget* parent)
    : QWidget(parent), m_source(std::move(source)), m_notifier(notifier) {
    m_model = new RecordGridModel(this);
    m_model->setSource(m_source.get());
    m_model->setItemsProvider([this](int row, int column) { return listItems(row, column); });
    connect(m_model, &RecordGridModel::edited, this, [this] { ++m_revision; });
    m_view = new RecordGridView(this);
    m_view->setModel(m_model);
    QItemSelectionModel* old = m_view->selectionModel();
    m_selection = new RecordGridSelection(m_model, this);
    m_view->setSelectionModel(m_selection);
    delete old;
    m_delegate = new RecordGridDelegate(this);
    m_view->setGridDelegate(m_delegate);
    m_view->setKeyHandler([this](int key) { return handleKey(key); });
    connect(m_delegate, &RecordGridDelegate::choiceMade, this,
            [this](const QModelIndex& at) { listChosen(at.row(), at.column()); });
    connect(m_delegate, &RecordGridDelegate::buttonPressed, this,
            [this](const QModelIndex& at) { buttonPressed(at.row(), at.column()); });
    m_view->verticalHeader()->hide();
    m_view->verticalHeader()->setDefaultSectionSize(m_view->fontMetrics().lineSpacing() + 8);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                            QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    m_view->setTabKeyNavigation(true);
    m_view->setWordWrap(false);
    m_view->setCornerButtonEnabled(false);
    QPalette pal = m_view->palette();
    pal.setColor(QPalette::Highlight, QColor(204, 228, 247));
    pal.setColor(QPalette::HighlightedText, Qt::black);
    m_view->setPalette(pal);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    connect(qApp, &QApplication::focusChanged, this, &RecordGrid::onFocusChanged);
}

RecordGrid::~RecordGrid() {
    disconnect(qApp, nullptr, this, nullptr);
}

QTableView* RecordGrid::view() const {
    return m_view;
}
QAbstractItemModel* RecordGrid::model() const {
    return m_model;
}

void RecordGrid::setColumns(const QList<GridColumn>& columns, int headerLines) {
    QList<GridColumn> all;
    all.append(GridColumn{});
    all.first().locked = true;
    all.append(columns);
    m_model->setColumns(all);
    for (int c = 0; c < all.size(); ++c)
        m_view->setColumnHidden(c, all.at(c).hidden);
    m_view->setHeaderLines(headerLines);
    m_view->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    m_view->horizontalHeader()->setMinimumSectionSize(0);
}

int RecordGrid::columnCount() const {
    return m_model->columnCount();
}
const GridColumn& RecordGrid::column(int column) const {
    return m_model->column(column);
}
void RecordGrid::setKeyColumn(int column) {
    m_model->setKeyColumn(column);
}
int RecordGrid::keyColumn() const {
    return m_model->keyColumn();
}
void RecordGrid::setEntryColumn(int column) {
    m_entryColumn = column;
}
void RecordGrid::setDrawsPencil(bool draws) {
    m_delegate->setDrawsPencil(draws);
}
void RecordGrid::setEditingPattern(bool on) {
    m_editingPattern = on;
}
void RecordGrid::setDropsEmptyNewRow(bool on) {
    m_model->setDropsEmptyNewRow(on);
}

void RecordGrid::setColumnLocked(int column, bool locked) {
    m_model->column(column).locked = locked;
    m_view->viewport()->update();
}
bool RecordGrid::isColumnLocked(int column) const {
    return m_model->column(column).locked;
}
void RecordGrid::setColumnItems(int column, const QStringList& items) {
    m_model->column(column).items = items;
}
void RecordGrid::setColumnButtonEnabled(int column, bool enabled) {
    m_model->column(column).buttonEnabled = enabled;
    m_view->viewport()->update();
}

bool RecordGrid::isCellEditable(int row, int column) const {
    return m_model->isCellEditable(row, column);
}

void RecordGrid::setWidths(const ColumnWidths& atSetup, const ColumnWidths& atResize) {
    m_setupWidths = atSetup;
    m_resizeWidths = atResize;
    applyWidths(m_resized ? m_resizeWidths : m_setupWidths);
}

void RecordGrid::sizeColumns() {
    applyWidths(m_resized ? m_resizeWidths : m_setupWidths);
}

void RecordGrid::applyWidths(const ColumnWidths& w) {
    if (w.weights.isEmpty()) return;
    const double twipsPerPixel = 1440.0 / qMax(1, logicalDpiX());
    const double twips = width() * twipsPerPixel;
    m_view->setColumnWidth(0, w.markerWidth);
    // The designed widths hold where the texts fit; a column that would cut its caption or a
    // value takes what it needs and the others give way.
    QList<int> designed, needs;
    QList<int> columns;
    for (int c = 1; c < columnCount(); ++c) {
        if (m_model->column(c).hidden) continue;
        const double weight = c < w.weights.size() ? w.weights.at(c) : -1;
        // A negative weight (or none) leaves the column as it is.
        designed << (weight < 0 ? m_view->columnWidth(c)
                                : int(std::lround(twips / w.base * weight / w.divisor)));
        needs << columnNeed(c);
        columns << c;
    }
    FitSections(m_view, columns, designed, needs);
}

int RecordGrid::columnNeed(int c) const {
    const GridColumn& col = m_model->column(c);
    QStringList texts = col.samples;
    switch (col.kind) {
    case ColumnKind::Month:
        texts << samples::Month;
        break;
    case ColumnKind::Year:
        texts << samples::Year;
        break;
    case ColumnKind::List:
        texts << col.items;
        break;
    default:
        break;
    }
    const bool check = col.kind == ColumnKind::Check;
    if (!check) {
        const int rows = qMin(rowCount(), kSampledRows);
        for (int r = 0; r < rows; ++r)
            texts << m_model->text(r, c);
    }
    const int extra = col.kind == ColumnKind::Button ? RecordGridDelegate::ButtonWidth : 0;
    return ColumnNeed(m_view, col.header, m_view->headerLines(), texts, extra, check);
}

void RecordGrid::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_resized = true;
    applyWidths(m_resizeWidths.weights.isEmpty() ? m_setupWidths : m_resizeWidths);
}

// ---- rows ----

void RecordGrid::setRows(const QList<GridRow>& rows, RowMark mark) {
    ++m_quiet;
    m_model->reset(rows, rows.isEmpty() ? RowMark::None : mark);
    --m_quiet;
    ++m_revision;
    m_failedRevision = quint64(-1);
    int first = 1;
    while (first < columnCount() - 1 && m_model->column(first).hidden)
        ++first;
    setCurrentCell(0, first);
    // The columns follow what the rows show.
    sizeColumns();
}

int RecordGrid::rowCount() const {
    return m_model->rowCount();
}

QString RecordGrid::text(int row, int column) const {
    return m_model->text(row, column);
}

QString RecordGrid::storedText(int row, int column) const {
    return m_model->storedText(row, column);
}

void RecordGrid::setText(int row, int column, const QString& text) {
    if (row < 0 || row >= rowCount() || column <= 0 || column >= columnCount()) return;
    if (m_model->text(row, column) == text) return;
    m_model->setCell(row, column, text);
    ++m_revision;
}

void RecordGrid::editText(int row, int column, const QString& text) {
    if (row < 0 || row >= rowCount() || column <= 0 || column >= columnCount()) return;
    m_model->editCell(row, column, text);
}

RowMark RecordGrid::mark(int row) const {
    return m_model->mark(row);
}

void RecordGrid::setMark(int row, RowMark mark) {
    m_model->setMark(row, mark);
}

bool RecordGrid::isKeyEmpty(int row) const {
    return m_model->isKeyEmpty(row);
}

int RecordGrid::pendingRow() const {
    return m_model->pendingRow();
}

void RecordGrid::setPendingRow(int row) {
    m_model->setPendingRow(row);
}

void RecordGrid::clearPending() {
    m_model->setPendingRow(-1);
}

int RecordGrid::appendEmptyRow() {
    ++m_quiet;
    const int row = m_model->append();
    --m_quiet;
    return row;
}

void RecordGrid::removeRow(int row) {
    if (row < 0 || row >= rowCount()) return;
    const int cur = currentRow();
    const int col = qMax(1, currentColumn());
    ++m_quiet;
    m_model->remove(row);
    if (rowCount() == 0) m_model->reset({}, RowMark::None);
    if (cur == row || !m_view->currentIndex().isValid())
        m_selection->setCurrentIndex(m_model->index(qMin(row, rowCount() - 1), col),
                                     QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    --m_quiet;
    ++m_revision;
    m_view->viewport()->update();
}

int RecordGrid::currentRow() const {
    const QModelIndex i = m_view->currentIndex();
    return i.isValid() ? i.row() : -1;
}

int RecordGrid::currentColumn() const {
    const QModelIndex i = m_view->currentIndex();
    return i.isValid() ? i.column() : -1;
}

void RecordGrid::setCurrentCell(int row, int column) {
    if (row < 0 || row >= rowCount()) return;
    ++m_quiet;
    m_selection->setCurrentIndex(m_model->index(row, qBound(0, column, columnCount() - 1)),
                                 QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    --m_quiet;
    m_view->viewport()->update();
}

bool RecordGrid::moveTo(int row, int column) {
    if (row < 0 || row >= rowCount()) return false;
    const QModelIndex target = m_model->index(row, qBound(0, column, columnCount() - 1));
    m_view->setCurrentIndex(target);
    return m_view->currentIndex() == target;
}

// ---- the editing pattern ----

bool RecordGrid::beforeMove(int fromRow, int fromColumn, int toRow, int toColumn) {
    if (m_busy) return false;
    m_view->commitOpenEditor();
    if (fromColumn > 0) cellLeft(fromRow, fromColumn);
    if (fromRow == toRow) return true;
    return leaveRow(fromRow) && rowChangeAllowed();
}

void RecordGrid::afterMove(int fromRow, int toRow) {
    m_view->viewport()->update();
    if (toRow < 0) return;
    enterRow(toRow);
    emit rowEntered(toRow);
}

bool RecordGrid::leaveRow(int row) {
    if (!m_editingPattern) return true;
    m_busy = true;
    bool ok = checkRow(row);
    // The save acts on the pending row; when that is not the row being left (a grid's own
    // write, such as a dialog's result), it is checked too before it is stored.
    if (ok && pendingRow() != row && isDirty(pendingRow())) ok = checkRow(pendingRow());
    ok = ok && saveRow();
    m_busy = false;
    if (!ok) refusalSaid();
    return ok;
}

bool RecordGrid::isDirty(int row) const {
    return m_model->isDirty(row);
}

bool RecordGrid::hasPendingEdit() {
    if (!m_editingPattern) return false;
    if (!m_busy) m_view->commitOpenEditor();
    return isDirty(pendingRow());
}

void RecordGrid::refusalSaid() {
    m_failedRevision = m_revision;
    m_refusalFresh = true;
    // The memo lasts until the events of this action are handled.
    QTimer::singleShot(0, this, [this] { m_refusalFresh = false; });
}

bool RecordGrid::saveRow() {
    const int row = pendingRow();
    if (!isDirty(row)) return true;
    if (m_model->pendingIsDroppedWhenSaved()) {
        removeRow(row);
        return true;
    }
    const RowMark m = mark(row);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    gridlogic::Verdict refused;
    try {
        refused = m_model->storePending();
    } catch (const DbError& e) {
        QApplication::restoreOverrideCursor();
        showError(e);
        return false;
    }
    QApplication::restoreOverrideCursor();
    // Nothing was written (the person or the record is gone): the row keeps its mark and waits,
    // to be mended or given up.
    if (!refused.passed()) {
        sayRefusal(row, refused);
        return false;
    }
    rowStored(row, m);
    return true;
}

bool RecordGrid::checkRow(int row) {
    if (row < 0 || row >= rowCount()) return false;
    gridlogic::Verdict verdict;
    try {
        verdict = m_source->check(m_model->rowTexts(row));
    } catch (const DbError& e) {
        // The row stays, and the clerk is told why it cannot be left.
        showError(e);
        return false;
    }
    if (verdict.passed()) return true;
    sayRefusal(row, verdict);
    return false;
}

void RecordGrid::sayRefusal(int row, const gridlogic::Verdict& verdict) {
    // A refusal without a text has been explained already.
    if (verdict.text.isEmpty()) {
    } else if (verdict.kind == gridlogic::Verdict::Kind::Warning) {
        m_notifier.message(QString(), verdict.text, MsgIcon::Warning);
    } else {
        m_notifier.notice(verdict.text);
    }
    if (verdict.clearColumn > 0) setText(row, verdict.clearColumn, QString());
}

QString DbErrorTitle(const DbError& error) {
    // A statement that never reached the database (an empty statement, a closed file) has no
    // code of the database's own and is named by its kind.
    if (error.kind() == DbError::Kind::Empty || error.kind() == DbError::Kind::NotOpen)
        return QStringLiteral("Error: ") + QString::number(int(error.kind()) + 1000);
    return QStringLiteral("Error: ") + QString::number(error.extendedCode());
}

void RecordGrid::showError(const DbError& error) {
    m_notifier.message(DbErrorTitle(error), error.clerkText(), MsgIcon::Warning);
}

bool RecordGrid::savePending() {
    if (!m_editingPattern || m_busy) return true;
    m_view->commitOpenEditor();
    const int row = pendingRow();
    if (!isDirty(row)) return true;
    // Refused a moment ago within this same action and unchanged since: the clerk has just
    // been told why.
    if (m_refusalFresh && m_failedRevision == m_revision) return false;
    if (currentRow() == row && currentColumn() > 0) cellLeft(row, currentColumn());
    return leaveRow(row);
}

void RecordGrid::discardPending() {
    const int row = pendingRow();
    clearPending();
    m_failedRevision = quint64(-1);
    if (row < 0 || row >= rowCount()) return;
    // What is typed in an open cell belongs to the edit being given up.
    m_view->dropOpenEditor();
    const bool activeRowGoes = mark(row) == RowMark::New && currentRow() == row;
    if (mark(row) == RowMark::Edited) {
        m_model->restoreStored(row);
    } else if (mark(row) == RowMark::New) {
        if (rowCount() > 1) {
            removeRow(row);
        } else {
            for (int c = 1; c < columnCount(); ++c)
                m_model->setCell(row, c, QString());
            m_model->setMark(row, RowMark::None);
        }
    }
    clearPending();
    ++m_revision;
    // The new row the clerk stood in is gone: the row now active is entered, so that what it
    // selects (the staff grid's person) follows.
    if (activeRowGoes && currentRow() >= 0) afterMove(-1, currentRow());
    m_view->viewport()->update();
}

bool RecordGrid::handleKey(int key) {
    switch (key) {
    // Typed in a cell, the key has stored the cell and closed its editor before it gets here
    // (KeyboardHabits.h), whether or not there is a row to move to.
    case Qt::Key_Down:
        if (!m_editingPattern) return false;
        keyDown();
        return true;
    case Qt::Key_Up:
        if (!m_editingPattern) return false;
        keyUp();
        return true;
    case Qt::Key_Right: {
        if (!m_editingPattern) return false;
        const int row = currentRow();
        if (row < 0 || !isKeyEmpty(row)) return false;
        moveTo(row, 1);
        return true;
    }
    case Qt::Key_Delete:
        keyDelete();
        return true;
    case Qt::Key_Escape:
        if (!m_editingPattern || !isDirty(currentRow())) return false;
        keyEscape();
        return true;
    default:
        return false;
    }
}

void RecordGrid::keyDown() {
    const int row = currentRow();
    const int col = qMax(1, currentColumn());
    if (row < 0) return;
    // Above the last row Down moves to the next row as any move does (the row left is stored);
    // the grid's precondition is that of a new row, asked only where one would be added.
    if (row != rowCount() - 1) {
        moveTo(row + 1, col);
        return;
    }
    if (!mayAddRow()) return;
    int newRow = row;
    if (!isKeyEmpty(row)) {
        // The row being left is checked and saved before the new one appears, so that a
        // refused row leaves no stray new row behind.
        if (m_busy) return;
        m_view->commitOpenEditor();
        cellLeft(row, col);
        if (!leaveRow(row) || !rowChangeAllowed()) return;
        newRow = appendEmptyRow();
    }
    m_model->setMark(newRow, RowMark::New);
    prepareNewRow(newRow);
    setCurrentCell(newRow, m_entryColumn);
    if (newRow != row) afterMove(row, newRow);
    m_view->scrollTo(m_view->currentIndex());
}

void RecordGrid::keyUp() {
    const int col = qMax(1, currentColumn());
    const int cur = currentRow();
    const int last = rowCount() - 1;
    bool movedAlready = false;
    if (last >= 0 && isKeyEmpty(last)) {
        if (last == 0) {
            setText(last, 1, QString());
        } else {
            // Dropping the active row enters the one above it.
            if (cur == last && !rowChangeAllowed()) return;
            removeRow(last);
            if (cur == last) {
                movedAlready = true;
                afterMove(cur, currentRow());
            }
        }
    }
    // The pending row stays the row that was edited: moving it to the last row would leave
    // the edit of any other row unsaved as the cursor moves up.
    upKeyHandled();
    if (!movedAlready && cur > 0) moveTo(cur - 1, col);
}

void RecordGrid::keyDelete() {
    const int row = currentRow();
    if (row < 0) return;
    const QString question = deleteQuestion(row);
    if (question.isEmpty()) return;
    if (!holdsRecord(row)) {
        m_notifier.notice(QStringLiteral("请选择要删除的记录！"));
        return;
    }
    // The reload after the delete replaces the rows.
    if (!rowChangeAllowed()) return;
    if (!m_notifier.confirmDeletion(question)) return;
    if (!deleteRecord(row)) return;
    clearPending();
    reloadAfterDelete();
}

void RecordGrid::keyEscape() {
    const int row = currentRow();
    // Giving up a new row enters another row.
    if (mark(row) == RowMark::New && !rowChangeAllowed()) return;
    setPendingRow(row);
    discardPending();
}

bool RecordGrid::holds(QWidget* w) const {
    // Walks through window boundaries too: a drop-down list's popup belongs to the grid.
    for (; w; w = w->parentWidget())
        if (w == this) return true;
    return false;
}

void RecordGrid::onFocusChanged(QWidget* old, QWidget* now) {
    if (m_busy || !m_editingPattern) return;
    if (!old || !now || !holds(old) || holds(now)) return;
    m_busy = true;
    m_view->commitOpenEditor();
    const int r = currentRow();
    if (r >= 0 && currentColumn() > 0) cellLeft(r, currentColumn());
    bool ok = true;
    const int row = pendingRow();
    if (isDirty(row)) ok = checkRow(row) && saveRow();
    m_busy = false;
    if (!ok) refusalSaid();
}

bool RecordGrid::deleteRecord(int row) {
    try {
        m_source->remove(m_model->rowTexts(row));
    } catch (const DbError& e) {
        showError(e);
        return false;
    }
    return true;
}

// ---- default hooks ----

void RecordGrid::rowStored(int, RowMark) {}
bool RecordGrid::mayAddRow() {
    return true;
}
void RecordGrid::prepareNewRow(int) {}
QString RecordGrid::deleteQuestion(int) const {
    return QString();
}
void RecordGrid::reloadAfterDelete() {}
void RecordGrid::cellLeft(int, int) {}
void RecordGrid::enterRow(int) {}
void RecordGrid::listChosen(int, int) {}
void RecordGrid::buttonPressed(int, int) {}
QStringList RecordGrid::listItems(int, int column) const {
    return m_model->column(column).items;
}
void RecordGrid::upKeyHandled() {}
bool RecordGrid::rowChangeAllowed() {
    return true;
}
bool RecordGrid::holdsRecord(int row) const {
    return !isKeyEmpty(row);
}

} // namespace kav
