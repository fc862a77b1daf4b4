#pragma once
// Keeping the units: adding a unit under the right parent, renaming one with every copy of its
// name, deleting an empty branch with its staff, ordering siblings and clearing the marks a
// merge left. Each change is one transaction: it is kept whole or not at all.

#include "Db.h"
#include "UnitRecords.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace kav::units {

// What a clerk fills in for a unit. The level and the parent are read only when a unit is added.
struct UnitFields {
    QString name;        // 单位名称
    QString level;       // 层次
    QString nature;      // 单位性质
    QString funding;     // 经费来源
    QString extraSteps;  // 转正高定
    QString remoteClass; // 边远津贴类别
    QString mayFloat;    // 可否浮动工资
    QString parent;      // 上级单位
};

enum class Refusal { None, NameEmpty, LevelEmpty, NatureEmpty, NameTaken, NoUnit, HasChildren };

// The clerk's words for a refusal; empty for None and NoUnit, which show nothing.
QString RefusalText(Refusal refusal);

// "一" .. "四" for the levels 1 .. 4; empty otherwise. LevelNumber is the reverse, 0 for any
// other text.
QString LevelName(int level);
int LevelNumber(const QString& levelName);

// The levels a new unit may take when a unit of the given level is selected (0: none): its own
// and the one below; a level-四 unit only its own, and without a selection only 一.
QStringList OfferedLevels(int selectedLevel);

// The parent of a new unit of the given level, taken from the unit selected in the tree: the
// selected unit itself for the level below it, the selected unit's own parent for its level,
// none for level 一. Nothing for any other level, which the add command never offers.
std::optional<QString> ParentFor(const std::optional<records::UnitRow>& selected, const QString& level);

struct SaveResult {
    Refusal refusal = Refusal::None;
    QString code; // the unit's code
    QString name; // its stored name
};

class UnitMaintenance {
  public:
    explicit UnitMaintenance(Db& db) : m_db(db) {}

    std::optional<records::UnitRow> find(const QString& code);
    QString nextCode();

    // The checks a save runs, in the order the clerk meets them. exceptCode is the unit being
    // changed (empty when adding): its own name is no clash.
    Refusal check(const UnitFields& fields, const QString& exceptCode);

    // Adds a unit with the next code, its order that code's value and the trimmed fields.
    SaveResult add(const UnitFields& fields);
    // Writes the name and settings of an existing unit; its level, parent, code and order stay.
    // A changed name (compared trimmed) is carried into the children's parent, the staff rows,
    // the person records and the retirees; the yearly retiree adjustments keep the name they
    // were made under. A unit without a name has nothing to carry.
    SaveResult update(const QString& code, const UnitFields& fields);
    // Deletes a unit without children, its serving staff and their records; its retirees with
    // theirs stay. NoUnit when the code names no unit.
    Refusal remove(const QString& code);

  private:
    Db& m_db;
};

// One unit of a sibling list.
struct Sibling {
    QString code;
    QString name; // trimmed
    qint64 order = 0;
};

// The units of one level under one parent, by order. Units without an order first take their
// code's value, so every listed unit has one.
std::vector<Sibling> ListSiblings(Db& db, const QString& level, const QString& parent);
// Hands the listed units' own order values out again in the new list order (the smallest to the
// first), by code. No value is made up, so units listed elsewhere never clash with these.
void SaveSiblingOrder(Db& db, const std::vector<Sibling>& newOrder);

// Empties the data-check marks of the staff of one unit; nothing without a unit.
void ClearCheckMarks(Db& db, const QString& unitCode);

} // namespace kav::units
