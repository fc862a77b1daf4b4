/*
 * Validates and writes hand-changed allowance amounts into a person's salary-change records. load
 * reads one record as a ChosenRecord, and saveOne later writes the six boxes back into that same
 * record by its key and id. bulkChange sets one allowance column across the records of a month
 * scope. Both writers check every typed amount before opening a transaction, recompute or shift
 * 合计, and refresh the staff row's summary before committing.
 */
#include "AllowanceEditing.h"

#include "SalarySums.h"
#include "Values.h"

#include <QRegularExpression>

namespace kav::stafflist {

using namespace Qt::StringLiterals;
using records::AllowanceColumn;
using records::kAllowanceColumnCount;

namespace {

QString badAmountText(AllowanceColumn column, const QString& typed) {
    return u"“%1”的金额“%2”不正确，请重新输入！"_s.arg(records::SalaryRows::AllowanceColumnName(column),
                                                       typed.trimmed());
}

} // namespace

QString NoRecordChosenText() {
    return u"请选择要编辑的工资变动记录！"_s;
}

// The pattern takes "12", "12.", "12.5" and ".5", but refuses "-1", "1e3" and "1,000".
// Amount::parse then refuses digit strings outside the amount range.
bool IsStorableAmount(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return true;
    static const QRegularExpression pattern(u"^(\\d+\\.?\\d*|\\.\\d+)$"_s);
    return pattern.match(t).hasMatch() && Amount::parse(t).has_value();
}

// The allowances are collected through the pointer-to-member table, so their order follows
// AllowanceColumn 0 onward, matching the boxes saveOne expects.
std::optional<ChosenRecord> AllowanceEditor::load(const QString& personKey, qint64 id) {
    const QString key = personKey.trimmed();
    const std::optional<records::SalaryRow> row = records::SalaryRows(m_db).findById(key, id);
    if (!row) return std::nullopt;
    ChosenRecord c;
    c.personKey = key;
    c.id = id;
    c.month = row->month.trimmed();
    c.reason = row->reason.trimmed();
    for (int i = 0; i < kAllowanceColumnCount; ++i)
        c.allowances << ((*row).*records::SalaryRows::AllowanceMember(AllowanceColumn(i))).trimmed();
    c.postWage = row->postWage.trimmed();
    c.gradeWage = row->gradeWage.trimmed();
    c.teacherNurse = row->teacherNurse.trimmed();
    return c;
}

// An empty month or reason counts as no choice. All six boxes are checked before the transaction
// starts, so a refusal writes nothing.
ChangeResult AllowanceEditor::saveOne(const std::optional<ChosenRecord>& chosen, const QStringList& boxes) {
    if (!chosen || chosen->month.isEmpty() || chosen->reason.isEmpty())
        return ChangeResult::refused(NoRecordChosenText());
    QStringList values;
    for (int i = 0; i < kAllowanceColumnCount; ++i) {
        const QString typed = boxes.value(i).trimmed();
        // A value that is no amount would be counted as 0 in 合计 and stored as typed: refused.
        if (!IsStorableAmount(typed)) return ChangeResult::refused(badAmountText(AllowanceColumn(i), typed));
        values << typed;
    }

    records::SalaryRows gzbd(m_db);
    Transaction t(m_db);
    // The three amounts not edited here are read with the record itself, so 合计 sums what is
    // stored now.
    std::optional<records::SalaryRow> row = gzbd.findById(chosen->personKey, chosen->id);
    // A record deleted since it was chosen gives stale, telling the caller to read the list again.
    if (!row) return ChangeResult::refused(NoRecordChosenText(), true);
    for (int i = 0; i < kAllowanceColumnCount; ++i)
        (*row).*records::SalaryRows::AllowanceMember(AllowanceColumn(i)) = values[i];
    // The total is taken from the row after the new values are put in, so it covers the six new
    // allowances plus the three stored amounts.
    const Amount total = salarysums::RowTotal(salarysums::RowAmounts::of(*row));
    if (!gzbd.setAllowancesById(chosen->personKey, chosen->id, values, total.toFixed2()))
        return ChangeResult::refused(NoRecordChosenText(), true);
    // The summary is synced inside the transaction, so it commits or rolls back with the record.
    gzbd.syncSalarySummary(chosen->personKey);
    t.commit();
    return {true, QString(), 1, false};
}

ChangeResult AllowanceEditor::bulkChange(const QString& personKey, const QString& boundMonth,
                                         std::optional<AllowanceColumn> column, const QString& amount,
                                         records::MonthScope scope) {
    const QString key = personKey.trimmed();
    if (key.isEmpty() || boundMonth.trimmed().isEmpty() || !column)
        return ChangeResult::refused(NoRecordChosenText());
    const QString typed = amount.trimmed();
    if (!IsStorableAmount(typed)) return ChangeResult::refused(badAmountText(*column, typed));
    const Amount newAmount = Val(typed);
    const auto member = records::SalaryRows::AllowanceMember(*column);

    records::SalaryRows gzbd(m_db);
    Transaction t(m_db);
    int changed = 0;
    for (const auto& [id, row] : gzbd.inScope(key, scope, boundMonth)) {
        // The rest of the total (its old amount taken out, to the cent) keeps whatever else the
        // record holds; a NULL old amount counts 0.
        const Amount rest = Val((Val(row.total.text()) - Val((row.*member).text())).toFixed2());
        if (gzbd.setAllowanceById(key, id, *column, typed, (rest + newAmount).toFixed2())) ++changed;
    }
    gzbd.syncSalarySummary(key);
    t.commit();
    // done is true even when no record in the scope was changed; rowsChanged is then 0.
    return {true, QString(), changed, false};
}

} // namespace kav::stafflist
