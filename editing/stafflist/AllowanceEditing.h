#pragma once
// Changing the allowances of a person's salary-change records by hand, outside the engine: the
// six allowances of one chosen record with its 合计 recomputed, or one allowance across all of
// the person's records or those up to or from a month, each 合计 moved by the difference.
// Either change, with the staff row's copy of the current salary, is one transaction.

#include "SalaryRows.h"

#include <optional>

namespace kav::stafflist {

// The record a clerk chose in the salary list, as read when it was chosen.
struct ChosenRecord {
    QString personKey;
    qint64 id = 0;
    QString month;  // 执行年月, trimmed
    QString reason; // 变化原因, trimmed
    // 津贴补贴, 房贴, 特殊津贴1, 特殊津贴2, 特殊津贴3, 边远津贴, trimmed, in that order.
    QStringList allowances;
    // The three amounts that enter 合计 but are not edited here.
    QString postWage, gradeWage, teacherNurse;
};

// The answer of a change: done, or refused with the text the clerk is shown (nothing written).
struct ChangeResult {
    bool done = false;
    QString message;
    int rowsChanged = 0;
    // The record named was not found (deleted meanwhile): the list must be read again.
    bool stale = false;

    static ChangeResult refused(const QString& text, bool stale = false) { return {false, text, 0, stale}; }
};

// "请选择要编辑的工资变动记录！": no record chosen, no column chosen, or the record is gone.
QString NoRecordChosenText();

// Whether a box's text is an amount that may be stored: empty, or digits with at most one point
// and at least one digit, within the range of amounts.
bool IsStorableAmount(const QString& text);

class AllowanceEditor {
  public:
    explicit AllowanceEditor(Db& db) : m_db(db) {}

    // The person's record with that identity; nothing when it is gone. Throws DbError.
    std::optional<ChosenRecord> load(const QString& personKey, qint64 id);

    // Stores the six boxes (津贴补贴 .. 边远津贴, as typed, trimmed) into the chosen record and
    // sets its 合计 to the sum of the nine amounts with two decimals; then the staff row's copy.
    // Throws DbError (rolled back).
    ChangeResult saveOne(const std::optional<ChosenRecord>& chosen, const QStringList& boxes);

    // Sets the column to the amount (as typed, trimmed; empty stores the empty text) in the
    // person's records of the scope, moving each 合计 by new - old; then the staff row's copy.
    // boundMonth is the month of the chosen record; without it, or without a column, nothing is
    // done. Throws DbError (rolled back).
    ChangeResult bulkChange(const QString& personKey, const QString& boundMonth,
                            std::optional<records::AllowanceColumn> column, const QString& amount,
                            records::MonthScope scope);

  private:
    Db& m_db;
};

} // namespace kav::stafflist
