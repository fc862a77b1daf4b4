#include "PersonRecordGrid.h"

namespace kav {

PersonRecordGrid::PersonRecordGrid(std::unique_ptr<gridlogic::PersonGridSource> source, Notifier& notifier,
                                   const QString& noPersonMessage, QWidget* parent)
    : RecordGrid(std::move(source), notifier, parent),
      m_personSource(static_cast<gridlogic::PersonGridSource*>(&RecordGrid::source())),
      m_noPersonMessage(noPersonMessage) {}

bool PersonRecordGrid::loadPerson(const QString& key) {
    if (!savePending()) return false;
    m_personSource->setPersonKey(key);
    fill();
    return true;
}

bool PersonRecordGrid::fill() {
    QList<GridRow> rows;
    try {
        for (const gridlogic::LoadedRow& r : m_personSource->load())
            rows.append(GridRow(r.cells));
        m_loadFailed = false;
    } catch (const DbError& e) {
        // The rows of the person before must not stay on screen under this person's key.
        m_loadFailed = true;
        setRows({});
        showError(e);
        return false;
    }
    setRows(rows);
    return true;
}

void PersonRecordGrid::reloadAfterDelete() {
    fill();
}

bool PersonRecordGrid::mayAddRow() {
    // Records that could not be read cannot be added to: a duplicate would go unseen.
    if (m_loadFailed && !fill()) return false;
    bool stored = false;
    try {
        stored = m_personSource->personStored();
    } catch (const DbError& e) {
        showError(e);
        return false;
    }
    if (!stored) {
        notifier().notice(m_noPersonMessage);
        return false;
    }
    return true;
}

} // namespace kav
