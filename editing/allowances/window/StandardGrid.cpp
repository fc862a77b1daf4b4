#include "StandardGrid.h"

#include "BoxFilters.h"

#include <QEvent>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QTableView>

namespace kav {

using Src = allowances::StandardSource;

StandardGrid::StandardGrid(Db& db, Notifier& notifier, const allowances::StandardKind& kind, QWidget* parent)
    : RecordGrid(std::make_unique<Src>(db, kind), notifier, parent),
      m_source(static_cast<Src*>(&RecordGrid::source())) {
    QList<GridColumn> columns;
    for (int c = Src::Month; c <= Src::Amount; ++c) {
        GridColumn col(kind.headers.value(c - 1));
        col.locked = c != Src::Amount;
        columns << col;
    }
    setColumns(columns, 1);
    setKeyColumn(Src::Month);
    setEntryColumn(Src::Amount);
    setDropsEmptyNewRow(true);
    setDrawsPencil(true);
    const ColumnWidths widths{370 * 15.0, 1.08, {0, 80, 130, 80, 80}, 10};
    setWidths(widths, widths);
    setRows({});
    // The amount cell's editor is a child of the viewport: it gets the key filter when it shows.
    view()->viewport()->installEventFilter(this);
    connect(view()->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &StandardGrid::amountCellLeft);
}

bool StandardGrid::eventFilter(QObject* watched, QEvent* event) {
    if (watched == view()->viewport() && event->type() == QEvent::ChildPolished) {
        auto* child = static_cast<QChildEvent*>(event)->child();
        if (auto* line = qobject_cast<QLineEdit*>(child);
            line && !line->property("amountBox").toBool() && currentColumn() == Src::Amount) {
            line->setProperty("amountBox", true);
            MakeAmountBox(line);
        }
    }
    return RecordGrid::eventFilter(watched, event);
}

bool StandardGrid::mayAddRow() {
    // A standard's rows come with the standard; none is added by hand.
    return false;
}

void StandardGrid::amountCellLeft(const QModelIndex& now, const QModelIndex& before) {
    // Leaving the row, or the grid, stores the row already; leaving the amount for another
    // cell of the same row stores it here.
    if (before.isValid() && now.isValid() && before.column() == Src::Amount && now.row() == before.row() &&
        now.column() != Src::Amount)
        savePending();
}

bool StandardGrid::loadAll() {
    if (!savePending()) return false;
    m_source->showAll();
    return reload();
}

bool StandardGrid::loadMonth(const QString& month) {
    if (!savePending()) return false;
    m_source->showMonth(month);
    return reload();
}

bool StandardGrid::reload() {
    std::vector<gridlogic::LoadedRow> loaded;
    try {
        loaded = m_source->load();
    } catch (const DbError& e) {
        notifier().message(QStringLiteral("提示信息"), e.clerkText(), MsgIcon::Critical);
        return false;
    }
    QList<GridRow> rows;
    rows.reserve(qsizetype(loaded.size()));
    for (const auto& r : loaded)
        rows << GridRow(r.cells);
    setRows(rows);
    return true;
}

} // namespace kav
