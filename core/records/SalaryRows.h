#pragma once
// Salary-change rows (gzbd): one row a change of a person's pay. The newest row is the person's
// current salary, and the staff row keeps a copy of it (SyncSalarySummary).

#include "RecordTable.h"
#include "StaffRecords.h"

#include <QHash>

#include <optional>
#include <utility>
#include <vector>

namespace kav::records {

// The 23 columns of gzbd, in the order the engine inserts them.
struct SalaryRow {
    DbText key;       // 序号
    DbText unitCode;  // 单位编号
    DbText unitName;  // 所属单位
    DbText reason;    // 变化原因
    DbText month;     // 执行年月
    DbText category;  // 职务类别
    DbText post;      // 职务
    DbText nonLeader; // 非领导
    DbText specialPost;
    DbText level; // 级别
    DbText step;  // 档次
    DbText postWage, gradeWage;
    DbText teacherNurse, housing, allowance, special1, special2, special3, remote;
    DbText total;         // 合计
    DbText increase;      // 月增资
    DbText approvalMonth; // 审批年月
};

// A salary-change row of a person with the staff columns a printed page shows of them. rowId
// keeps two rows of one person, reason and month apart.
struct StaffSalaryRow {
    qint64 rowId = 0;
    SalaryRow row;
    DbText name, sex, born, formerPay; // dab.姓名, 性别, 出生年月, 原工资
};

// A salary-change row as a list of records names it: its identity, and the person key, name,
// reason and month trimmed (NULL as empty).
struct SalaryRowItem {
    qint64 rowId = 0;
    QString key, name, reason, month;
};

// The six allowances a clerk may change by hand, in the order the editing boxes show them.
enum class AllowanceColumn { Subsidy, Housing, Special1, Special2, Special3, Remote };
inline constexpr int kAllowanceColumnCount = 6;

// The rows a bulk allowance change covers: all of the person's, or those up to or from a month
// (both bounds include every row of that month).
enum class MonthScope { All, UpTo, From };

class SalaryRows {
  public:
    explicit SalaryRows(Db& db) : m_db(db) {}

    static std::span<const Column<SalaryRow>> Columns();
    // "序号,单位编号,...,审批年月", the insert's column list.
    static QString ColumnList();

    // The order of a person's rows (the ORDER BY texts above and rows held in memory): by the
    // trimmed 执行年月, then val(合计), then as entered.
    static const RowOrder<SalaryRow>& Order();
    // The order clause of inOrder: oldest first, the current row last.
    static QString OldestFirstOrder();

    // The person's rows from oldest to newest: by the trimmed 执行年月, then by the numeric 合计,
    // then as entered. The last is the current salary.
    std::vector<SalaryRow> inOrder(const QString& key);
    // The same order, each row with its identity (rowid), so that two rows of one reason and
    // month stay apart.
    std::vector<std::pair<qint64, SalaryRow>> inOrderWithIds(const QString& key);
    // The current row (the last of that order), read alone.
    std::optional<SalaryRow> newest(const QString& key);
    // The greatest trimmed 执行年月 of the person's rows; empty without one.
    QString lastChangeMonth(const QString& key);

    // The duplicate guard: whether the person has a row of the reason at the month (both
    // compared trimmed).
    bool hasRowAt(const QString& key, const QString& reason, const QString& month);
    // Whether the person has any row of the reason (compared trimmed).
    bool hasReason(const QString& key, const QString& reason);
    bool hasAny(const QString& key);
    // The newest row of the reason (compared trimmed), in the order of inOrder.
    std::optional<SalaryRow> newestOfReason(const QString& key, const QString& reason);
    // Whether the person has a row of the reason dated in the year ('YYYY'); both trimmed.
    bool hasReasonInYear(const QString& key, const QString& reason, const QString& year);
    // Whether the person has a row of another reason (trimmed; NULL as the empty text) dated on
    // or before the month (trimmed).
    bool hasOtherReasonBy(const QString& key, const QString& reason, const QString& month);
    // The oldest row whose reason (trimmed) is one of the reasons.
    std::optional<SalaryRow> firstOfReasons(const QString& key, const QStringList& reasons);

    // Inserts the row as the builders write values: trailing blanks cut, NULL kept.
    void insert(const SalaryRow& row);

    // One row by its identity, when it is still the person's.
    std::optional<SalaryRow> findById(const QString& key, qint64 rowId);
    // The fifteen columns a clerk corrects by hand, 职务类别 .. 月增资 in that order.
    static const QStringList& HandEditedColumns();
    // Writes the corrected columns into the one row named by its identity (never into another
    // row of the same month and reason) and copies the person's current salary into the staff
    // row, as one transaction. Nothing is written when the person or the row is gone.
    Written updateChosen(const QString& key, qint64 rowId, const QStringList& values);
    // Deletes the row a clerk chose (named by its trimmed month and reason) and brings the staff
    // row's copy and promotion years up to date, as one transaction.
    void deleteChosen(const QString& key, const QString& month, const QString& reason);
    // Deletes the person's rows dated after the month; every row.
    void deleteAfter(const QString& key, const QString& month);
    void deleteAll(const QString& key);
    // One row named by its identity, for the engine's write-back of a person's history.
    void deleteById(const QString& key, qint64 id);
    // Deletes the person's rows of every reason but the one (compared trimmed; NULL as the empty
    // text).
    void deleteAllBut(const QString& key, const QString& reason);

    // The columns a merge of a reported file takes over (all but 序号 and 单位编号, which it writes
    // itself).
    static const QStringList& MergedColumns();
    // Copies the person's rows of a reported file under the key and unit given, as stored, by
    // 执行年月 as stored; the rows of `exceptReason` (compared trimmed; a NULL reason is no
    // reason) left out when it is given.
    void copyFrom(Db& source, const QString& sourceKey, const QString& key, const QString& unitCode,
                  const QString& exceptReason = QString());

    // Copies the current row into the staff row (SummaryOf).
    void syncSalarySummary(const QString& key);
    // The staff row's copy of a person's current row: 职务类别, 职务, 档次, 级别 as stored, 工资 the two
    // wages, 津贴 the seven allowances (two decimals, half up), 合计 their sum. Without a row the
    // grade and pay columns are emptied and category and post stay. The engine's history copies
    // its newest row by the same rule.
    static SalarySummary SummaryOf(const SalaryRow* newest);
    // Writes the years of the newest step raise (考核年起, a single blank without one) and of the
    // newest grade promotion (任职时间, empty without one) into the staff row.
    void refreshPromotionYears(const QString& key);

    // ---- rows named by their identity (rowid), so that a clerk's choice changes that row
    // alone even when several rows share a month and a reason ----
    // 津贴补贴 .. 边远津贴: the stored column of an allowance, from this fixed list only.
    static QString AllowanceColumnName(AllowanceColumn column);
    static DbText SalaryRow::*AllowanceMember(AllowanceColumn column);
    // The person's rows of the scope, as the table gives them, each with its identity. The month
    // is compared with the trimmed 执行年月 as text.
    std::vector<std::pair<qint64, SalaryRow>> inScope(const QString& key, MonthScope scope,
                                                      const QString& month);
    // Writes the six allowances (in the order of AllowanceColumn, as given) and 合计 into the
    // person's row with that identity; false when there is no such row.
    bool setAllowancesById(const QString& key, qint64 id, const QStringList& allowances,
                           const QString& total);
    // Writes one allowance and 合计; false when there is no such row.
    bool setAllowanceById(const QString& key, qint64 id, AllowanceColumn column, const QString& value,
                          const QString& total);

    // ---- the rows of a unit's staff, as the printed forms select them: the persons of the unit
    // by the staff row's 单位编号, the reason and 执行年月 in [from, to] compared trimmed, by the
    // staff order 排序, then by month, then as entered ----
    std::vector<SalaryRowItem> unitItems(const QString& unitCode, const QString& reason, const QString& from,
                                         const QString& to);
    // The same rows of the persons of one report-to category (dab.套改年限), whole: one statement
    // for a printed sheet.
    std::vector<StaffSalaryRow> unitRowsWithStaff(const QString& unitCode, const QString& reason,
                                                  const QString& from, const QString& to,
                                                  const QString& reportTo);
    // One row by its identity with its person's staff columns.
    std::optional<StaffSalaryRow> withStaff(qint64 rowId);
    // Rows per reason (trimmed) among the rows that carry the unit's name (所属单位) and whose
    // person is of the report-to category, with 执行年月 in [from, to].
    QHash<QString, int> reasonCounts(const QString& unitName, const QString& reportTo, const QString& from,
                                     const QString& to);

  private:
    Db& m_db;
};

} // namespace kav::records
