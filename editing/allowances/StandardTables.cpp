/*
 * Reads and writes the amount rows of one kind's table. Table and column names come from the kind
 * and are spliced into the SQL text, while months, posts and amounts are bound as parameters.
 * Nothing here opens a transaction or catches a database error.
 */
#include "StandardTables.h"

namespace kav::allowances {

using namespace Qt::StringLiterals;

std::vector<StandardRow> StandardAmounts::read(const QString& sql, const QVariantList& values) {
    std::vector<StandardRow> rows;
    const RecordSet rs = m_db.query(sql, values);
    rows.reserve(size_t(rs.size()));
    for (const Row& r : rs)
        rows.push_back({r.text(m_kind.monthColumn).trimmed(), r.text(u"职务类别"_s).trimmed(),
                        r.text(u"职务"_s).trimmed(), r.text(m_kind.amountColumn).trimmed()});
    return rows;
}

std::vector<StandardRow> StandardAmounts::all() {
    // Ordered by rowid, so standards come back in the order they were added, each with its rows in
    // the kind's post order.
    return read(u"select %1, 职务类别, 职务, %2 from %3 order by rowid"_s.arg(
                    m_kind.monthColumn, m_kind.amountColumn, m_kind.table),
                {});
}

std::vector<StandardRow> StandardAmounts::ofMonth(const QString& month) {
    // %1 appears twice, and arg fills both with the month column.
    return read(u"select %1, 职务类别, 职务, %2 from %3 where %1=? order by rowid"_s.arg(
                    m_kind.monthColumn, m_kind.amountColumn, m_kind.table),
                {month});
}

bool StandardAmounts::exists(const QString& month) {
    return m_db.scalar(u"select exists(select 1 from %1 where %2=?)"_s.arg(m_kind.table, m_kind.monthColumn),
                       {month})
               .toInt() != 0;
}

void StandardAmounts::insertStandard(const QString& month) {
    // The amount starts as an empty string; one statement runs per post, 19 for the allowance kind
    // and 40 for the remote-area kind.
    const QString sql = u"insert into %1 (%2, 职务类别, 职务, %3) values (?, ?, ?, '')"_s.arg(
        m_kind.table, m_kind.monthColumn, m_kind.amountColumn);
    for (const StandardPost& p : m_kind.posts)
        m_db.exec(sql, {month, p.category, p.post});
}

void StandardAmounts::deleteMonth(const QString& month) {
    m_db.exec(u"delete from %1 where %2=?"_s.arg(m_kind.table, m_kind.monthColumn), {month});
}

void StandardAmounts::setAmount(const StandardRow& row) {
    // Every row matching the month, category and post gets the amount.
    m_db.exec(u"update %1 set %2=? where %3=? and 职务类别=? and 职务=?"_s.arg(
                  m_kind.table, m_kind.amountColumn, m_kind.monthColumn),
              {row.amount, row.month, row.category, row.post});
}

} // namespace kav::allowances
