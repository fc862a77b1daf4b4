#pragma once
// Organisational units (dwmc): a tree of four levels (一 .. 四) linked by 上级单位 = the parent's
// 单位名称, each level ordered by 排序 and then as entered.

#include "RecordTable.h"

#include <optional>
#include <vector>

namespace kav::records {

struct UnitRow {
    DbText code;                 // 编号
    DbText name;                 // 单位名称
    DbText level;                // 层次
    DbText nature;               // 单位性质
    DbText funding;              // 经费来源
    DbText extraSteps;           // 转正高定
    DbText remoteClass;          // 边远津贴类别
    DbText mayFloat;             // 可否浮动工资
    DbText parentName;           // 上级单位
    std::optional<qint64> order; // 排序 (an integer column)
};

class UnitRecords {
  public:
    explicit UnitRecords(Db& db) : m_db(db) {}

    // The text columns (排序 apart, which is an integer).
    static std::span<const Column<UnitRow>> Columns();

    bool isEmpty();
    // A file without units gets its first: 编号 1, the given name, level 一, the rest empty.
    // Nothing happens when a unit exists.
    void ensureFirstUnit(const QString& name);
    // The units of the top level; the units of a level below the named parent.
    std::vector<UnitRow> topLevel();
    std::vector<UnitRow> childrenOf(const QString& levelName, const QString& parentName);
    // The stored 单位名称 of the unit with the code, or nothing.
    std::optional<QString> nameOf(const QString& code);
    // 转正高定 of the first unit with that 单位名称, as stored; empty when there is none.
    QString extraStepsOf(const QString& unitName);
    // 单位性质 (the pay system) of a unit with that 单位名称; empty without one.
    QString paySystemOf(const QString& unitName);

    void insert(const UnitRow& row);
    // Removes every unit.
    void deleteAll();

    // The stored row of the unit with the code, or nothing.
    std::optional<UnitRow> find(const QString& code);
    // One above the largest numeric code (codes are whole numbers kept as text, so "10" comes
    // after "9"); 1 without units.
    qint64 nextCode();
    // Whether another unit than the one with exceptCode bears the name, both trimmed.
    bool nameTaken(const QString& name, const QString& exceptCode);
    // Whether a unit below level 一 names the unit (its trimmed name) as its parent.
    bool hasChildren(const QString& code, const QString& name);
    // Writes what a clerk may change of a unit: its name and its five settings. The level, the
    // parent, the code and the order stay.
    void updateSettings(const QString& code, const UnitRow& row);
    // Children naming the old parent name (trimmed) name the new one.
    void renameParent(const QString& oldName, const QString& newName);
    void deleteUnit(const QString& code);

    // ---- the merge of a reported file ----
    // The top-level units whose name (trimmed) is the one given, as entered.
    std::vector<UnitRow> topLevelNamed(const QString& name);
    // The name of the first top-level unit as entered (trimmed), or nothing without one.
    std::optional<QString> firstTopLevelName();
    // The code (trimmed) of the first unit as entered whose name (trimmed) is the one given, at
    // any level; of the first with that name at that level beneath that parent.
    std::optional<QString> codeNamed(const QString& name);
    std::optional<QString> childCodeNamed(const QString& name, const QString& levelName,
                                          const QString& parentName);

    // Units without an order take their code's value.
    void fillMissingOrder();
    // The units of a level beneath the named parent (every top-level unit for level 一), by
    // order and then as entered.
    std::vector<UnitRow> siblings(const QString& levelName, const QString& parentName);
    void setOrder(const QString& code, qint64 order);

  private:
    std::vector<UnitRow> read(const RecordSet& rs);
    Db& m_db;
};

} // namespace kav::records
