/*
 * Reads staff lists for the transfer window and moves the picked persons to another unit. Each
 * read goes through read, which opens StaffRecords, shows any database error through the notifier
 * and then returns nothing. Callers therefore get either a full list or none.
 */
#include "StaffTransfer.h"

#include "ActionError.h"

namespace kav::order {

const QStringList& StaffTransfer::Duties() {
    // Built once on first call and returned by reference.
    static const QStringList duties = {
        QStringLiteral("办事员"),   QStringLiteral("科员"),     QStringLiteral("副乡科级"),
        QStringLiteral("乡科级"),   QStringLiteral("副县处级"), QStringLiteral("县处级"),
        QStringLiteral("副厅局级"), QStringLiteral("厅局级"),   QStringLiteral("初级工"),
        QStringLiteral("中级工"),   QStringLiteral("高级工"),   QStringLiteral("技师"),
        QStringLiteral("高级技师"), QStringLiteral("员级"),     QStringLiteral("助理级"),
        QStringLiteral("中级"),     QStringLiteral("副高级"),   QStringLiteral("正高级"),
        QStringLiteral("普工")};
    return duties;
}

template <class F> std::optional<std::vector<records::StaffBrief>> StaffTransfer::read(F&& f) {
    try {
        records::StaffRecords staff(m_db);
        return f(staff);
    } catch (const DbError& e) {
        editing::ShowActionError(m_notifier, e);
        return std::nullopt;
    }
}

std::optional<std::vector<records::StaffBrief>> StaffTransfer::unitStaff(const QString& unitCode) {
    return read([&](records::StaffRecords& s) { return s.briefsOfUnit(unitCode); });
}

std::optional<std::vector<records::StaffBrief>> StaffTransfer::postHolders(const QString& unitCode,
                                                                           const QString& post) {
    return read([&](records::StaffRecords& s) { return s.briefsOfPost(unitCode, post); });
}

std::optional<std::vector<records::StaffBrief>> StaffTransfer::byName(const QString& text) {
    // A blank name returns nothing at once, with no message and no read.
    if (text.trimmed().isEmpty()) return std::nullopt;
    return read([&](records::StaffRecords& s) { return s.briefsByName(text.trimmed()); });
}

int StaffTransfer::transfer(const QStringList& storedKeys, const QString& unitName, const QString& unitCode) {
    // The unit is checked before the key list, so an empty pick with no unit still gets the
    // notice.
    if (unitName.trimmed().isEmpty() || unitCode.trimmed().isEmpty()) {
        m_notifier.notice(QStringLiteral("请选择要调入的单位"));
        return -1;
    }
    if (storedKeys.isEmpty()) return 0;
    try {
        records::StaffRecords(m_db).moveToUnit(storedKeys, {unitCode, unitName});
    } catch (const DbError& e) {
        editing::ShowActionError(m_notifier, e);
        return -1;
    }
    // -1 means refused or failed, 0 means nothing was picked, and otherwise the result is the
    // number of keys passed, counted as given rather than as rows changed.
    return int(storedKeys.size());
}

} // namespace kav::order
