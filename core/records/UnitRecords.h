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

    void insert(const UnitRow& row);
    // Removes every unit.
    void deleteAll();

  private:
    std::vector<UnitRow> read(const RecordSet& rs);
    Db& m_db;
};

} // namespace kav::records
