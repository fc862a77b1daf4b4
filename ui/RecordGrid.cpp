#include "RecordGrid.h"

#include <sqlite3.h>

#include <QAbstractTableModel>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QRegularExpressionValidator>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace kav {

QString RowMarkText(RowMark mark) {
    switch (mark) {
    case RowMark::Loaded:
        return QStringLiteral("U");
    case RowMark::Edited:
        return QStringLiteral("E");
    case RowMark::New:
        return QStringLiteral("N");
    case RowMark::None:
        break;
    }
    return QString();
}

// ---------------------------------------------------------------------------------------------
// The model: owns the rows, their marks and the texts they had when loaded or last saved.

class RecordGridModel : public QAbstractTableModel {
  public:
    struct RowData {
        QStringList cells; // indexed by column, entry 0 unused
        QStringList stored;
        RowMark mark = RowMark::None;
        QColor background;
        QColor foreground;
        int colouredFrom = 1;
    };

    explicit RecordGridModel(RecordGrid* grid) : QAbstractTableModel(grid), m_grid(grid) {}

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : int(rows.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : int(columns.size());
    }

    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid()) return {};
        const RowData& r = rows.at(index.row());
        const int c = index.column();
        if (role == RecordGrid::MarkRole) return RowMarkText(r.mark);
        if (c == 0) return {};
        const GridColumn& col = columns.at(c);
        const QString& text = r.cells.at(c);
        switch (role) {
        case Qt::DisplayRole:
            return col.kind == ColumnKind::Check ? QVariant() : QVariant(text);
        case Qt::EditRole:
            return text;
        case Qt::CheckStateRole:
            if (col.kind != ColumnKind::Check) return {};
            if (text == QLatin1String("1")) return int(Qt::Checked);
            if (text == QLatin1String("0")) return int(Qt::Unchecked);
            return {};
        case Qt::TextAlignmentRole:
            return int(col.alignment);
        case Qt::BackgroundRole:
            if (r.background.isValid() && c >= r.colouredFrom) return r.background;
            return {};
        case Qt::ForegroundRole:
            if (r.foreground.isValid() && c >= r.colouredFrom) return r.foreground;
            return {};
        default:
            return {};
        }
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < columns.size())
            return columns.at(section).header;
        return {};
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override {
        if (!index.isValid()) return Qt::NoItemFlags;
        Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        if (index.column() == 0) return f;
        const bool editable = m_grid->isCellEditable(index.row(), index.column());
        if (columns.at(index.column()).kind == ColumnKind::Check) {
            if (editable) f |= Qt::ItemIsUserCheckable;
        } else if (editable) {
            f |= Qt::ItemIsEditable;
        }
        return f;
    }

    bool setData(const QModelIndex& index, const QVariant& value, int role) override {
        if (!index.isValid() || index.column() == 0) return false;
        QString text;
        if (role == Qt::CheckStateRole) {
            text = value.toInt() == int(Qt::Checked) ? QStringLiteral("1") : QStringLiteral("0");
        } else if (role == Qt::EditRole) {
            text = value.toString();
        } else {
            return false;
        }
        if (!m_grid->isCellEditable(index.row(), index.column())) return false;
        QString& cell = rows[index.row()].cells[index.column()];
        if (cell == text) return true;
        cell = text;
        emit dataChanged(index, index);
        m_grid->userEdited(index.row(), index.column());
        return true;
    }

    // The grid's own writes: no mark, no pending row.
    void setCell(int row, int column, const QString& text) {
        QString& cell = rows[row].cells[column];
        if (cell == text) return;
        cell = text;
        const QModelIndex i = index(row, column);
        emit dataChanged(i, i);
    }

    void setMark(int row, RowMark mark) {
        rows[row].mark = mark;
        // The mark decides which cells are editable; let the view ask again.
        emit dataChanged(index(row, 0), index(row, int(columns.size()) - 1));
    }

    void reset(const QList<GridRow>& in, RowMark mark) {
        beginResetModel();
        rows.clear();
        rows.reserve(qMax<qsizetype>(in.size(), 1));
        for (const GridRow& g : in) {
            RowData r;
            r.cells.reserve(columns.size());
            r.cells.append(QString());
            for (int c = 1; c < columns.size(); ++c)
                r.cells.append(c - 1 < g.cells.size() ? g.cells.at(c - 1) : QString());
            r.stored = r.cells;
            r.mark = mark;
            r.background = g.background;
            r.foreground = g.foreground;
            r.colouredFrom = g.colouredFrom;
            rows.append(std::move(r));
        }
        if (rows.isEmpty()) rows.append(emptyRow());
        endResetModel();
    }

    RowData emptyRow() const {
        RowData r;
        for (int c = 0; c < columns.size(); ++c)
            r.cells.append(QString());
        r.stored = r.cells;
        return r;
    }

    int append() {
        const int row = int(rows.size());
        beginInsertRows({}, row, row);
        rows.append(emptyRow());
        endInsertRows();
        return row;
    }

    void remove(int row) {
        beginRemoveRows({}, row, row);
        rows.removeAt(row);
        endRemoveRows();
    }

    void setColumns(const QList<GridColumn>& cols) {
        beginResetModel();
        columns = cols;
        rows.clear();
        rows.append(emptyRow());
        endResetModel();
    }

    QList<GridColumn> columns;
    QList<RowData> rows;

  private:
    RecordGrid* m_grid;
};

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

// ---------------------------------------------------------------------------------------------
// The pencil that marks the active row, drawn once.

static const QPixmap& pencilIcon() {
    static const QPixmap icon = [] {
        QPixmap pm(16, 16);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.translate(8, 8);
        p.rotate(-45);
        // body
        p.setPen(QPen(QColor(90, 70, 20), 0.8));
        p.setBrush(QColor(245, 190, 40));
        p.drawRect(QRectF(-4.5, -2.2, 9, 4.4));
        // eraser and ferrule
        p.setBrush(QColor(230, 120, 140));
        p.drawRect(QRectF(-7.5, -2.2, 2.2, 4.4));
        p.setBrush(QColor(170, 170, 170));
        p.drawRect(QRectF(-5.3, -2.2, 0.8, 4.4));
        // sharpened wood and lead
        QPainterPath tip;
        tip.moveTo(4.5, -2.2);
        tip.lineTo(8.0, 0);
        tip.lineTo(4.5, 2.2);
        tip.closeSubpath();
        p.setBrush(QColor(235, 205, 160));
        p.drawPath(tip);
        QPainterPath lead;
        lead.moveTo(6.8, -0.7);
        lead.lineTo(8.0, 0);
        lead.lineTo(6.8, 0.7);
        lead.closeSubpath();
        p.setBrush(QColor(40, 40, 40));
        p.drawPath(lead);
        return pm;
    }();
    return icon;
}

// ---------------------------------------------------------------------------------------------
// The delegate: editors by column kind, the pencil, and the cell button.

class RecordGridDelegate : public QStyledItemDelegate {
  public:
    explicit RecordGridDelegate(RecordGrid* grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    static constexpr int ButtonWidth = 18;

    QWidget* openEditor() const { return m_editor; }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        const GridColumn& col = m_grid->column(index.column());
        QWidget* editor = nullptr;
        switch (col.kind) {
        case ColumnKind::List: {
            auto* combo = new QComboBox(parent);
            combo->addItems(m_grid->listItems(index.row(), index.column()));
            combo->setEditable(!col.listOnly);
            combo->setMaxVisibleItems(20);
            QPersistentModelIndex at(index);
            auto* self = const_cast<RecordGridDelegate*>(this);
            connect(combo, &QComboBox::activated, combo, [self, combo, at](int) {
                // A choice is stored at once, as typing and leaving the cell would.
                emit self->commitData(combo);
                if (at.isValid()) self->m_grid->choiceMade(at.row(), at.column());
            });
            editor = combo;
            break;
        }
        case ColumnKind::Check:
            return nullptr;
        default: {
            auto* line = new QLineEdit(parent);
            line->setFrame(false);
            if (col.kind == ColumnKind::Month)
                line->setValidator(new QRegularExpressionValidator(
                    QRegularExpression(QStringLiteral("[0-9]{0,4}(\\.[0-9]{0,2})?")), line));
            else if (col.kind == ColumnKind::Year)
                line->setValidator(
                    new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,4}")), line));
            editor = line;
            break;
        }
        }
        m_editor = editor;
        return editor;
    }

    void destroyEditor(QWidget* editor, const QModelIndex& index) const override {
        if (m_editor == editor) m_editor = nullptr;
        QStyledItemDelegate::destroyEditor(editor, index);
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        const QString text = index.data(Qt::EditRole).toString();
        if (auto* combo = qobject_cast<QComboBox*>(editor)) {
            const int i = combo->findText(text);
            if (combo->isEditable()) {
                if (i >= 0) combo->setCurrentIndex(i);
                combo->setEditText(text);
            } else {
                combo->setCurrentIndex(i);
            }
            return;
        }
        if (auto* line = qobject_cast<QLineEdit*>(editor)) {
            line->setText(text);
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
        if (auto* combo = qobject_cast<QComboBox*>(editor)) {
            // A list that takes only its own items leaves a value it does not list alone
            // until an item is chosen.
            if (!combo->isEditable() && combo->currentIndex() < 0) return;
            model->setData(index, combo->currentText(), Qt::EditRole);
            return;
        }
        if (auto* line = qobject_cast<QLineEdit*>(editor)) {
            model->setData(index, line->text(), Qt::EditRole);
            return;
        }
        QStyledItemDelegate::setModelData(editor, model, index);
    }

    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override {
        QRect r = option.rect;
        if (m_grid->column(index.column()).kind == ColumnKind::Button) r.setRight(r.right() - ButtonWidth);
        editor->setGeometry(r);
    }

    static QRect buttonRect(const QRect& cell) {
        return QRect(cell.right() - ButtonWidth + 1, cell.top() + 1, ButtonWidth - 1, cell.height() - 2);
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        if (index.column() == 0) {
            // The marker column shows no text; the active row carries the pencil.
            painter->fillRect(option.rect, option.palette.button());
            if (m_grid->m_drawsPencil && index.row() == m_grid->currentRow()) {
                const QRect r = option.rect;
                const int x = int(std::lround(r.left() + (r.width() - 16) / 2.0));
                const int y = int(std::lround(r.top() + (r.height() - 16) / 2.0));
                painter->drawPixmap(x, y, pencilIcon());
            }
            return;
        }
        const GridColumn& col = m_grid->column(index.column());
        if (col.kind != ColumnKind::Button) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionViewItem textOpt(option);
        textOpt.rect.setRight(textOpt.rect.right() - ButtonWidth);
        QStyledItemDelegate::paint(painter, textOpt, index);
        QStyleOptionButton button;
        button.rect = buttonRect(option.rect);
        button.text = QStringLiteral("…");
        button.state = QStyle::State_Raised;
        if (col.buttonEnabled) button.state |= QStyle::State_Enabled;
        const QWidget* w = option.widget;
        QStyle* style = w ? w->style() : QApplication::style();
        style->drawControl(QStyle::CE_PushButton, &button, painter, w);
    }

    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override {
        if (index.column() > 0 && m_grid->column(index.column()).kind == ColumnKind::Button &&
            (event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::MouseButtonPress ||
             event->type() == QEvent::MouseButtonDblClick)) {
            auto* me = static_cast<QMouseEvent*>(event);
            if (buttonRect(option.rect).contains(me->position().toPoint())) {
                if (event->type() == QEvent::MouseButtonRelease &&
                    m_grid->column(index.column()).buttonEnabled)
                    m_grid->buttonPressed(index.row(), index.column());
                return true;
            }
        }
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    }

  private:
    RecordGrid* m_grid;
    mutable QPointer<QWidget> m_editor;
};

// ---------------------------------------------------------------------------------------------
// The view: the grid's own keys first, then the table's.

class RecordGridView : public QTableView {
  public:
    RecordGridView(RecordGrid* grid) : QTableView(grid), m_grid(grid) {}

    void commitOpenEditor() {
        if (QWidget* e = m_grid->m_delegate->openEditor()) commitData(e);
    }
    // Closes the open editor without taking its text.
    void dropOpenEditor() {
        if (QWidget* e = m_grid->m_delegate->openEditor()) closeEditor(e, QAbstractItemDelegate::NoHint);
    }

  protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
            if (m_grid->handleKey(event->key())) {
                event->accept();
                return;
            }
        }
        QTableView::keyPressEvent(event);
    }

  private:
    RecordGrid* m_grid;
};

// A header of one or two text lines whose captions wrap inside their column.
class WrapHeader : public QHeaderView {
  public:
    explicit WrapHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
        setSectionsClickable(false);
        setHighlightSections(false);
    }
    void setLines(int lines) {
        m_lines = lines;
        setFixedHeight(m_lines * fontMetrics().lineSpacing() + 10);
    }

  protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override {
        if (!rect.isValid()) return;
        QStyleOptionHeader opt;
        initStyleOption(&opt);
        opt.rect = rect;
        opt.section = logicalIndex;
        opt.text.clear();
        // The style may leave the painter clipped; each step keeps its own state.
        painter->save();
        style()->drawControl(QStyle::CE_Header, &opt, painter, this);
        painter->restore();
        const QString text =
            model() ? model()->headerData(logicalIndex, Qt::Horizontal).toString() : QString();
        painter->save();
        painter->setClipRect(rect);
        painter->setPen(palette().color(QPalette::ButtonText));
        painter->drawText(rect.adjusted(2, 2, -2, -2), Qt::AlignCenter | Qt::TextWrapAnywhere, text);
        painter->restore();
    }

  private:
    int m_lines = 1;
};

// ---------------------------------------------------------------------------------------------

RecordGrid::RecordGrid(Db& db, Notifier& notifier, QWidget* parent)
    : QWidget(parent), m_db(db), m_notifier(notifier) {
    m_model = new RecordGridModel(this);
    m_view = new RecordGridView(this);
    m_view->setModel(m_model);
    QItemSelectionModel* old = m_view->selectionModel();
    m_selection = new RecordGridSelection(m_model, this);
    m_view->setSelectionModel(m_selection);
    delete old;
    m_delegate = new RecordGridDelegate(this);
    m_view->setItemDelegate(m_delegate);
    m_view->setHorizontalHeader(new WrapHeader(m_view));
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
    static_cast<WrapHeader*>(m_view->horizontalHeader())->setLines(headerLines);
    m_view->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    m_view->horizontalHeader()->setMinimumSectionSize(0);
}

int RecordGrid::columnCount() const {
    return int(m_model->columns.size());
}
const GridColumn& RecordGrid::column(int column) const {
    return m_model->columns.at(column);
}
void RecordGrid::setKeyColumn(int column) {
    m_keyColumn = column;
}
void RecordGrid::setEntryColumn(int column) {
    m_entryColumn = column;
}
void RecordGrid::setDrawsPencil(bool draws) {
    m_drawsPencil = draws;
}
void RecordGrid::setEditingPattern(bool on) {
    m_editingPattern = on;
}
void RecordGrid::setDropsEmptyNewRow(bool on) {
    m_dropsEmptyNewRow = on;
}

void RecordGrid::setColumnLocked(int column, bool locked) {
    m_model->columns[column].locked = locked;
    m_view->viewport()->update();
}
bool RecordGrid::isColumnLocked(int column) const {
    return m_model->columns.at(column).locked;
}
void RecordGrid::setColumnItems(int column, const QStringList& items) {
    m_model->columns[column].items = items;
}
void RecordGrid::setColumnButtonEnabled(int column, bool enabled) {
    m_model->columns[column].buttonEnabled = enabled;
    m_view->viewport()->update();
}

bool RecordGrid::isCellEditable(int row, int column) const {
    if (column <= 0 || column >= columnCount() || row < 0 || row >= rowCount()) return false;
    const GridColumn& col = m_model->columns.at(column);
    if (col.locked) return false;
    const RowMark m = mark(row);
    // The placeholder row of an empty list holds no record to edit until Down makes it new.
    if (m == RowMark::None) return false;
    if (col.newRowOnly && m != RowMark::New) return false;
    return true;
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
    for (int c = 1; c < columnCount() && c < w.weights.size(); ++c) {
        if (m_model->columns.at(c).hidden) continue;
        const double weight = w.weights.at(c);
        if (weight < 0) continue; // this sizing leaves the column as it is
        m_view->setColumnWidth(c, int(std::lround(twips / w.base * weight / w.divisor)));
    }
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
    m_pendingRow = -1;
    ++m_revision;
    m_failedRevision = quint64(-1);
    int first = 1;
    while (first < columnCount() - 1 && m_model->columns.at(first).hidden)
        ++first;
    setCurrentCell(0, first);
}

int RecordGrid::rowCount() const {
    return int(m_model->rows.size());
}

QString RecordGrid::text(int row, int column) const {
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount()) return QString();
    return m_model->rows.at(row).cells.at(column);
}

QString RecordGrid::storedText(int row, int column) const {
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount()) return QString();
    return m_model->rows.at(row).stored.at(column);
}

void RecordGrid::setText(int row, int column, const QString& text) {
    if (row < 0 || row >= rowCount() || column <= 0 || column >= columnCount()) return;
    if (m_model->rows.at(row).cells.at(column) == text) return;
    m_model->setCell(row, column, text);
    ++m_revision;
}

void RecordGrid::editText(int row, int column, const QString& text) {
    if (row < 0 || row >= rowCount() || column <= 0 || column >= columnCount()) return;
    if (m_model->rows.at(row).cells.at(column) == text) return;
    m_model->setCell(row, column, text);
    userEdited(row, column);
}

RowMark RecordGrid::mark(int row) const {
    if (row < 0 || row >= rowCount()) return RowMark::None;
    return m_model->rows.at(row).mark;
}

void RecordGrid::setMark(int row, RowMark mark) {
    if (row < 0 || row >= rowCount()) return;
    m_model->setMark(row, mark);
}

bool RecordGrid::isKeyEmpty(int row) const {
    return text(row, m_keyColumn).trimmed().isEmpty();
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
    if (m_pendingRow == row)
        m_pendingRow = -1;
    else if (m_pendingRow > row)
        --m_pendingRow;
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
    if (ok && m_pendingRow != row && isDirty(m_pendingRow)) ok = checkRow(m_pendingRow);
    ok = ok && saveRow();
    m_busy = false;
    if (!ok) refusalSaid();
    return ok;
}

bool RecordGrid::isDirty(int row) const {
    const RowMark m = mark(row);
    return m == RowMark::Edited || m == RowMark::New;
}

bool RecordGrid::hasPendingEdit() {
    if (!m_editingPattern) return false;
    if (!m_busy) m_view->commitOpenEditor();
    return isDirty(m_pendingRow);
}

void RecordGrid::refusalSaid() {
    m_failedRevision = m_revision;
    m_refusalFresh = true;
    // The memo lasts until the events of this action are handled.
    QTimer::singleShot(0, this, [this] { m_refusalFresh = false; });
}

bool RecordGrid::saveRow() {
    const int row = m_pendingRow;
    if (row < 0 || row >= rowCount()) return true;
    const RowMark m = mark(row);
    if (m != RowMark::Edited && m != RowMark::New) return true;
    if (m == RowMark::New && m_dropsEmptyNewRow && isKeyEmpty(row)) {
        removeRow(row);
        return true;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        storeRow(row, m);
    } catch (const DbError& e) {
        QApplication::restoreOverrideCursor();
        showError(e);
        return false;
    }
    m_model->rows[row].stored = m_model->rows.at(row).cells;
    m_model->setMark(row, RowMark::Loaded);
    QApplication::restoreOverrideCursor();
    return true;
}

void RecordGrid::showError(const DbError& error) {
    int number = m_db.handle() ? sqlite3_extended_errcode(m_db.handle()) : 0;
    if (error.kind() == DbError::Kind::Empty || error.kind() == DbError::Kind::NotOpen)
        number = int(error.kind()) + 1000;
    m_notifier.message(QStringLiteral("Error: ") + QString::number(number), error.text(), MsgIcon::Warning);
}

bool RecordGrid::savePending() {
    if (!m_editingPattern || m_busy) return true;
    m_view->commitOpenEditor();
    const int row = m_pendingRow;
    if (!isDirty(row)) return true;
    // Refused a moment ago within this same action and unchanged since: the clerk has just
    // been told why.
    if (m_refusalFresh && m_failedRevision == m_revision) return false;
    if (currentRow() == row && currentColumn() > 0) cellLeft(row, currentColumn());
    return leaveRow(row);
}

void RecordGrid::discardPending() {
    const int row = m_pendingRow;
    m_pendingRow = -1;
    m_failedRevision = quint64(-1);
    if (row < 0 || row >= rowCount()) return;
    // What is typed in an open cell belongs to the edit being given up.
    m_view->dropOpenEditor();
    const bool activeRowGoes = mark(row) == RowMark::New && currentRow() == row;
    if (mark(row) == RowMark::Edited) {
        for (int c = 1; c < columnCount(); ++c)
            m_model->setCell(row, c, m_model->rows.at(row).stored.at(c));
        m_model->setMark(row, RowMark::Loaded);
    } else if (mark(row) == RowMark::New) {
        if (rowCount() > 1) {
            removeRow(row);
        } else {
            for (int c = 1; c < columnCount(); ++c)
                m_model->setCell(row, c, QString());
            m_model->setMark(row, RowMark::None);
        }
    }
    m_pendingRow = -1;
    ++m_revision;
    // The new row the clerk stood in is gone: the row now active is entered, so that what it
    // selects (the staff grid's person) follows.
    if (activeRowGoes && currentRow() >= 0) afterMove(-1, currentRow());
    m_view->viewport()->update();
}

void RecordGrid::userEdited(int row, int column) {
    if (mark(row) != RowMark::New) m_model->setMark(row, RowMark::Edited);
    m_pendingRow = row;
    ++m_revision;
}

void RecordGrid::choiceMade(int row, int column) {
    listChosen(row, column);
}

bool RecordGrid::handleKey(int key) {
    switch (key) {
    case Qt::Key_Down:
        if (!m_editingPattern) return false;
        m_view->commitOpenEditor();
        keyDown();
        return true;
    case Qt::Key_Up:
        if (!m_editingPattern) return false;
        m_view->commitOpenEditor();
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
    if (!mayAddRow()) return;
    int row = currentRow();
    const int col = qMax(1, currentColumn());
    if (row < 0) return;
    if (row != rowCount() - 1) {
        moveTo(row + 1, col);
        return;
    }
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
    if (!m_notifier.confirm(question)) return;
    try {
        deleteRecord(row);
    } catch (const DbError& e) {
        showError(e);
        return;
    }
    m_pendingRow = -1;
    reloadAfterDelete();
}

void RecordGrid::keyEscape() {
    const int row = currentRow();
    // Giving up a new row enters another row.
    if (mark(row) == RowMark::New && !rowChangeAllowed()) return;
    m_pendingRow = row;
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
    const int row = m_pendingRow;
    if (isDirty(row)) ok = checkRow(row) && saveRow();
    m_busy = false;
    if (!ok) refusalSaid();
}

// ---- default hooks ----

bool RecordGrid::checkRow(int) {
    return true;
}
void RecordGrid::storeRow(int, RowMark) {}
bool RecordGrid::mayAddRow() {
    return true;
}
void RecordGrid::prepareNewRow(int) {}
QString RecordGrid::deleteQuestion(int) const {
    return QString();
}
void RecordGrid::deleteRecord(int) {}
void RecordGrid::reloadAfterDelete() {}
void RecordGrid::cellLeft(int, int) {}
void RecordGrid::enterRow(int) {}
void RecordGrid::listChosen(int, int) {}
void RecordGrid::buttonPressed(int, int) {}
QStringList RecordGrid::listItems(int, int column) const {
    return m_model->columns.at(column).items;
}
void RecordGrid::upKeyHandled() {}
bool RecordGrid::rowChangeAllowed() {
    return true;
}
bool RecordGrid::holdsRecord(int row) const {
    return !isKeyEmpty(row);
}

} // namespace kav
