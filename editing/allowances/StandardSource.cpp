/*
 * Links the standard grid to the amount table. load reads every row, or one month's rows, as set
 * by showAll or showMonth. check refuses a non-numeric amount before anything is stored, and store
 * writes the amount under the key the row was loaded with.
 */
#include "StandardSource.h"

#include "AllowanceStandards.h"

namespace kav::allowances {

std::vector<gridlogic::LoadedRow> StandardSource::load() {
    StandardAmounts amounts(m_db, m_kind);
    // Each call makes its own StandardAmounts, and a database error is not caught here, so it
    // reaches StandardGrid::reload, which shows it.
    const std::vector<StandardRow> rows = m_month ? amounts.ofMonth(*m_month) : amounts.all();
    std::vector<gridlogic::LoadedRow> out;
    out.reserve(rows.size());
    for (const StandardRow& r : rows)
        out.push_back({{r.month, r.category, r.post, r.amount}, QString()});
    return out;
}

gridlogic::Verdict StandardSource::check(const gridlogic::RowTexts& row) {
    if (!AllowanceStandards::IsAmountText(row.text(Amount)))
        return gridlogic::Verdict::notice(AllowanceStandards::AmountRefusal());
    return gridlogic::Verdict::pass();
}

gridlogic::Verdict StandardSource::store(const gridlogic::RowTexts& row) {
    // The key as loaded: the locked columns cannot change, and the placeholder row has none.
    const StandardRow key{row.storedText(Month).trimmed(), row.storedText(Category).trimmed(),
                          row.storedText(Post).trimmed(), row.text(Amount).trimmed()};
    // Stores nothing for a row missing any key part, yet still passes, so the grid treats it as
    // stored.
    if (key.month.isEmpty() || key.category.isEmpty() || key.post.isEmpty())
        return gridlogic::Verdict::pass();
    StandardAmounts(m_db, m_kind).setAmount(key);
    return gridlogic::Verdict::pass();
}

} // namespace kav::allowances
