/*
 * Keeps one unit's staff as an in-memory list with a selected index. up, down and insertAt reorder
 * the list through move, and save writes the list as the new order and then reloads it. The
 * selection is -1 after every load and save, and each move leaves the moved person selected.
 */
#include "StaffOrder.h"

#include "ActionError.h"

namespace kav::order {

bool StaffOrder::load(const QString& unitCode) {
    m_unitCode = unitCode;
    std::vector<Item> items;
    try {
        for (records::StaffKeyName& p : records::StaffRecords(m_db).keyNamesByOrder(unitCode))
            items.push_back({std::move(p.storedKey), std::move(p.key), std::move(p.name)});
    } catch (const DbError& e) {
        editing::ShowActionError(m_notifier, e);
        return false;
    }
    // The list and selection change only after a full read, so a failed read leaves them as they
    // were.
    m_items = std::move(items);
    m_selected = -1;
    return true;
}

void StaffOrder::select(int row) {
    m_selected = (row >= 0 && row < count()) ? row : -1;
}

QString StaffOrder::selectedName() const {
    if (m_selected < 0) return {};
    // For a five-character key, the key plus "----" is 9 characters, so mid(9) leaves just the
    // name.
    return m_items[size_t(m_selected)].text().mid(9);
}

bool StaffOrder::find(const QString& text) {
    const QString wanted = text.trimmed();
    for (int i = 0; i < count(); ++i)
        if (m_items[size_t(i)].text().contains(wanted)) {
            m_selected = i;
            return true;
        }
    return false;
}

QString StaffOrder::NormalizeKey(const QString& typed) {
    const QString t = typed.trimmed();
    if (t.isEmpty()) return {};
    for (const QChar c : t)
        if (!c.isDigit() || c.unicode() > 0x7f) return {};
    bool ok = false;
    const qint64 n = t.toLongLong(&ok);
    if (!ok) return {};
    return QStringLiteral("%1").arg(n, 5, 10, QLatin1Char('0'));
}

bool StaffOrder::insertAt(const QString& typedKey) {
    const QString key = NormalizeKey(typedKey);
    if (key.isEmpty() || count() < 2 || m_selected < 0) return false;
    int target = -1;
    for (int i = 0; i < count() && target < 0; ++i)
        if (m_items[size_t(i)].key == key) target = i;
    if (target < 0) return false;
    // The target position is taken before the selected person is taken out: moving up lands
    // before the key person, moving down after.
    move(m_selected, target);
    return true;
}

bool StaffOrder::up() {
    if (count() < 2 || m_selected <= 0) return false;
    move(m_selected, m_selected - 1);
    return true;
}

bool StaffOrder::down() {
    if (count() < 2 || m_selected < 0 || m_selected >= count() - 1) return false;
    move(m_selected, m_selected + 1);
    return true;
}

void StaffOrder::move(int from, int to) {
    Item item = m_items[size_t(from)];
    m_items.erase(m_items.begin() + from);
    m_items.insert(m_items.begin() + to, std::move(item));
    m_selected = to;
}

bool StaffOrder::save() {
    QStringList keys;
    keys.reserve(count());
    for (const Item& item : m_items)
        keys << item.storedKey;
    try {
        records::StaffRecords(m_db).setOrder(keys);
    } catch (const DbError& e) {
        editing::ShowActionError(m_notifier, e);
        return false;
    }
    // A successful save reloads the list, which clears the selection.
    return load(m_unitCode);
}

} // namespace kav::order
