/*
 * Implements the unit rules over records::UnitRecords. Free helpers turn level words into numbers
 * and back, and pick the levels and the parent a new unit may take. UnitMaintenance checks, adds,
 * updates and removes units, each inside one Transaction, and a refusal returns before commit() is
 * reached. Sibling listing and reordering reuse the units' own order values. ClearCheckMarks
 * passes its work to StaffRecords.
 */
#include "UnitMaintenance.h"

#include "RetireeRecords.h"
#include "SqlBuild.h"
#include "StaffRecords.h"

#include <algorithm>

namespace kav::units {

using namespace Qt::StringLiterals;
using records::UnitRow;

namespace {

// Index i holds the word for level i + 1; LevelName and LevelNumber both depend on exactly these
// four entries in this order.
const QString kLevels[] = {u"一"_s, u"二"_s, u"三"_s, u"四"_s};

} // namespace

// None and NoUnit fall through to the empty return, as would any enumerator given no case here.
QString RefusalText(Refusal refusal) {
    switch (refusal) {
    case Refusal::NameEmpty:
        return u"单位名称不能为空！"_s;
    case Refusal::LevelEmpty:
        return u"请选择单位级别层次！"_s;
    case Refusal::NatureEmpty:
        return u"请选择单位工资性质！"_s;
    case Refusal::NameTaken:
        return u"单位名称重复！"_s;
    case Refusal::HasChildren:
        return u"该单位下还有子单位，请先删除子单位！"_s;
    case Refusal::None:
    case Refusal::NoUnit:
        break;
    }
    return {};
}

QString LevelName(int level) {
    // The range is checked before indexing, so level 0 or 5 gives an empty string instead of
    // reading outside kLevels.
    return level >= 1 && level <= 4 ? kLevels[level - 1] : QString();
}

int LevelNumber(const QString& levelName) {
    for (int i = 0; i < 4; ++i)
        if (kLevels[i] == levelName.trimmed()) return i + 1;
    return 0;
}

// Example: a selected level-2 unit offers 二 and 三 (beside it or below it), level 4 has no level
// below and offers only 四, and 0 or any other number offers only 一.
QStringList OfferedLevels(int selectedLevel) {
    switch (selectedLevel) {
    case 1:
    case 2:
    case 3:
        return {LevelName(selectedLevel), LevelName(selectedLevel + 1)};
    case 4:
        return {LevelName(4)};
    default:
        return {LevelName(1)};
    }
}

// Worked case: with a level-二 unit A selected whose parent is B, level 三 gives A, level 二 gives B
// and level 四 gives nullopt. An empty QString means "no parent", while nullopt means "no answer",
// and callers then keep the parent text they had.
std::optional<QString> ParentFor(const std::optional<UnitRow>& selected, const QString& level) {
    const int wanted = LevelNumber(level);
    // Level 一 is answered before the selection is looked at, so a top-level unit can be added with
    // nothing selected.
    if (wanted == 1) return QString();
    if (!selected || wanted == 0) return std::nullopt;
    const int own = LevelNumber(selected->level.text());
    // A selected unit whose stored level is not one of the four words yields no parent, rather
    // than a guess.
    if (own == 0) return std::nullopt;
    if (wanted == own) return selected->parentName.trimmed();
    if (wanted == own + 1) return selected->name.trimmed();
    return std::nullopt;
}

std::optional<UnitRow> UnitMaintenance::find(const QString& code) {
    // A blank code is answered without a database read.
    if (code.trimmed().isEmpty()) return std::nullopt;
    return records::UnitRecords(m_db).find(code);
}

QString UnitMaintenance::nextCode() {
    return QString::number(records::UnitRecords(m_db).nextCode());
}

// The name clash is the only check that reads the database and runs last; exceptCode keeps an
// updated unit from clashing with its own stored name.
Refusal UnitMaintenance::check(const UnitFields& fields, const QString& exceptCode) {
    if (fields.name.trimmed().isEmpty()) return Refusal::NameEmpty;
    if (fields.level.trimmed().isEmpty()) return Refusal::LevelEmpty;
    if (fields.nature.trimmed().isEmpty()) return Refusal::NatureEmpty;
    if (records::UnitRecords(m_db).nameTaken(fields.name, exceptCode)) return Refusal::NameTaken;
    return Refusal::None;
}

SaveResult UnitMaintenance::add(const UnitFields& fields) {
    // The transaction opens before the check, so the name check, the choice of code and the insert
    // share one transaction.
    Transaction t(m_db);
    if (const Refusal r = check(fields, QString()); r != Refusal::None) return {r, {}, {}};
    records::UnitRecords units(m_db);
    const qint64 code = units.nextCode();
    UnitRow row;
    row.code = QString::number(code);
    // The order starts as the code's numeric value, the same value ListSiblings gives to units
    // that have none.
    row.order = code;
    row.name = fields.name.trimmed();
    row.level = fields.level.trimmed();
    row.nature = fields.nature.trimmed();
    row.funding = fields.funding.trimmed();
    row.extraSteps = fields.extraSteps.trimmed();
    row.remoteClass = fields.remoteClass.trimmed();
    row.mayFloat = fields.mayFloat.trimmed();
    row.parentName = fields.parent.trimmed();
    units.insert(row);
    t.commit();
    return {Refusal::None, row.code.text(), row.name.text()};
}

SaveResult UnitMaintenance::update(const QString& code, const UnitFields& fields) {
    Transaction t(m_db);
    const std::optional<UnitRow> stored = find(code);
    if (!stored) return {Refusal::NoUnit, {}, {}};
    // The stored code, not the caller's text, is used for every later write and in the result.
    const QString storedCode = stored->code.text();
    if (const Refusal r = check(fields, storedCode); r != Refusal::None) return {r, storedCode, {}};
    // The row is partial: only name and settings are filled, and the code is passed to
    // updateSettings separately.
    UnitRow row;
    row.name = fields.name.trimmed();
    row.nature = fields.nature.trimmed();
    row.funding = fields.funding.trimmed();
    row.extraSteps = fields.extraSteps.trimmed();
    row.remoteClass = fields.remoteClass.trimmed();
    row.mayFloat = fields.mayFloat.trimmed();
    records::UnitRecords units(m_db);
    units.updateSettings(storedCode, row);
    const QString oldName = stored->name.trimmed();
    const QString newName = row.name.text();
    // Example: renaming A to B rewrites the parent name in A's children and the unit-name copies
    // in staff and retiree records, all before the single commit. An unchanged or blank old name
    // skips this.
    if (!oldName.isEmpty() && oldName != newName) {
        units.renameParent(oldName, newName);
        records::StaffRecords(m_db).renameUnitCopies(oldName, newName);
        records::RetireeRecords(m_db).renameUnitCopies(oldName, newName);
    }
    t.commit();
    return {Refusal::None, storedCode, newName};
}

Refusal UnitMaintenance::remove(const QString& code) {
    Transaction t(m_db);
    const std::optional<UnitRow> stored = find(code);
    if (!stored) return Refusal::NoUnit;
    const QString storedCode = stored->code.text();
    records::UnitRecords units(m_db);
    // Children are looked up by code and by name, because a child row stores its parent's name.
    if (units.hasChildren(storedCode, stored->name.text())) return Refusal::HasChildren;
    units.deleteUnit(storedCode);
    // The staff rows go in the same transaction as the unit; a HasChildren refusal returns before
    // either is touched.
    records::StaffRecords(m_db).deleteServingStaffOf(storedCode);
    t.commit();
    return Refusal::None;
}

std::vector<Sibling> ListSiblings(Db& db, const QString& level, const QString& parent) {
    records::UnitRecords units(db);
    std::vector<Sibling> list;
    // An unknown level returns an empty list before fillMissingOrder, so nothing is written for
    // it.
    if (LevelNumber(level) == 0) return list;
    units.fillMissingOrder();
    for (const UnitRow& r : units.siblings(level, parent))
        list.push_back({r.code.text(), r.name.trimmed(), r.order.value_or(0)});
    return list;
}

void SaveSiblingOrder(Db& db, const std::vector<Sibling>& newOrder) {
    std::vector<qint64> values;
    values.reserve(newOrder.size());
    for (const Sibling& s : newOrder)
        values.push_back(s.order);
    // Worked example: siblings with orders 5, 9 and 12, listed as C, A, B, get C=5, A=9, B=12. The
    // sorted values are handed out by position, so the set of values is unchanged, and duplicates
    // stay duplicates.
    std::sort(values.begin(), values.end());
    records::UnitRecords units(db);
    Transaction t(db);
    for (size_t i = 0; i < newOrder.size(); ++i)
        units.setOrder(newOrder[i].code, values[i]);
    t.commit();
}

void ClearCheckMarks(Db& db, const QString& unitCode) {
    // A blank code returns before StaffRecords is reached, so no staff rows are cleared for an
    // empty unit code.
    if (unitCode.trimmed().isEmpty()) return;
    records::StaffRecords(db).clearCheckMarks(unitCode);
}

} // namespace kav::units
