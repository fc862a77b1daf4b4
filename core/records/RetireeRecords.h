#pragma once
// Retired staff (txb): one row a person, under the key the person had while serving.

#include "Clock.h"
#include "RecordTable.h"

#include <QSet>

#include <optional>
#include <vector>

namespace kav::records {

struct RetireeRow {
    DbText key;          // 序号
    DbText unitCode;     // 单位编号
    DbText unitName;     // 所属单位
    DbText name;         // 姓名
    DbText sex;          // 性别
    DbText born;         // 出生年月
    DbText workStart;    // 工作时间
    DbText category;     // 职务类别
    DbText post;         // 职务
    DbText payBefore;    // 离退前工资
    DbText allowance;    // 离退津贴
    DbText pay;          // 工资
    DbText total;        // 合计
    DbText kind;         // 离退类别
    DbText retiredMonth; // 离退时间
};

class RetireeRecords {
  public:
    explicit RetireeRecords(Db& db) : m_db(db) {}

    static std::span<const Column<RetireeRow>> Columns();
    static QString ColumnList();

    std::optional<RetireeRow> find(const QString& key);
    bool exists(const QString& key);

    // Inserts the retiree row of a serving person, made from the staff row: unit, name, sex,
    // birth and start months, category and post, the current 工资 as 离退前工资, empty 离退津贴,
    // 工资 and 合计, 离退类别 退休 and 离退时间 the current month. It deletes nothing. A key without
    // a staff row raises DbError.
    void addFromStaff(const Clock& clock, const QString& key);
    // The whole move as one transaction: the retiree row is inserted and the staff row deleted,
    // so a person is never both serving and retired. The other records stay.
    void convertFromStaff(const Clock& clock, const QString& key);

    // Retirees whose 所属单位 equals the old unit name, trimmed, take the new name.
    void renameUnitCopies(const QString& oldName, const QString& newName);

    // The keys of the retiree rows (NULL keys left out).
    QSet<QString> keys();
    // Gives the retiree row of one key another key. The records a retiree left under the key
    // while serving are the person tables' (StaffRecords::changeKey).
    void changeKey(const QString& from, const QString& to);

    void insert(const RetireeRow& row);
    // Empties the retirees, their pay changes and the yearly retiree adjustments (txb, txbd,
    // txtz), as one transaction.
    void deleteAll();

    // The retirees of a unit; of a unit holding one post (NULL read as the empty post); of every
    // unit whose name holds the text literally (% and _ included). Each by 离退时间.
    std::vector<RetireeRow> listUnit(const QString& unitCode);
    std::vector<RetireeRow> listPost(const QString& unitCode, const QString& post);
    std::vector<RetireeRow> searchName(const QString& text);

    // Writes what a clerk edits of a stored retiree: 姓名 .. 离退类别 (the key and the unit stay),
    // addressed by the key the row was loaded with. Each text trimmed.
    void updateEdited(const QString& storedKey, const RetireeRow& row);

    // Writes the pension a saved pay sheet sets: 工资, 离退津贴 and 合计. False when the key has
    // no retiree row, so nothing was written.
    bool setPension(const QString& key, const QString& pay, const QString& allowance, const QString& total);

    // Deletes a retiree with the pay sheets and pension changes held under the key, as one
    // transaction. The records the person left while serving go as well unless a serving person
    // holds the key, so that a key handed out again never brings another person's history.
    void deleteRetiree(const QString& key);

  private:
    std::vector<RetireeRow> list(const QString& where, const QVariantList& values);
    Db& m_db;
};

} // namespace kav::records
