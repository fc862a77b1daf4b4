/*
 * Reads and writes two kinds of standard tables. StandardAmounts works on the table, month column
 * and amount column named by its m_kind, so one class serves every kind. insertStandard gives a
 * month one row per post of m_kind.posts with an empty amount, and setAmount then fills one of
 * those rows, matched by month, category and post. StandardDocuments keeps the jtwj table of
 * months and document numbers; its lookups compare trimmed stored values with trimmed input, while
 * deleteMonth matches the month as stored. Every text read back is trimmed.
 */
#include "StandardTables.h"

namespace kav::order {

using namespace Qt::StringLiterals;

// Runs the query and maps each row to month, category, post and amount, in that order and each
// trimmed. The month and amount are read under m_kind's column names, so the query must select
// them under those names.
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
    // Table and column names go into the text through arg, not as bound values, because
    // placeholders can carry only values.
    return read(u"select %1, 职务类别, 职务, %2 from %3 order by rowid"_s.arg(
                    m_kind.monthColumn, m_kind.amountColumn, m_kind.table),
                {});
}

std::vector<StandardRow> StandardAmounts::ofMonth(const QString& month) {
    // %1 is used twice, so the month column is both selected and filtered on; the month itself is
    // bound.
    return read(u"select %1, 职务类别, 职务, %2 from %3 where %1=? order by rowid"_s.arg(
                    m_kind.monthColumn, m_kind.amountColumn, m_kind.table),
                {month});
}

bool StandardAmounts::exists(const QString& month) {
    // exists gives 0 or 1, read back as an integer: true as soon as any row holds the month.
    return m_db.scalar(u"select exists(select 1 from %1 where %2=?)"_s.arg(m_kind.table, m_kind.monthColumn),
                       {month})
               .toInt() != 0;
}

// Writes whether or not the month already has rows (exists tells beforehand); with no posts in
// m_kind nothing is written.
void StandardAmounts::insertStandard(const QString& month) {
    const QString sql = u"insert into %1 (%2, 职务类别, 职务, %3) values (?, ?, ?, '')"_s.arg(
        m_kind.table, m_kind.monthColumn, m_kind.amountColumn);
    for (const StandardPost& p : m_kind.posts)
        m_db.exec(sql, {month, p.category, p.post});
}

void StandardAmounts::deleteMonth(const QString& month) {
    m_db.exec(u"delete from %1 where %2=?"_s.arg(m_kind.table, m_kind.monthColumn), {month});
}

// Sets the amount on every row whose month, category and post match exactly as stored; with no
// match nothing changes.
void StandardAmounts::setAmount(const StandardRow& row) {
    m_db.exec(u"update %1 set %2=? where %3=? and 职务类别=? and 职务=?"_s.arg(
                  m_kind.table, m_kind.amountColumn, m_kind.monthColumn),
              {row.amount, row.month, row.category, row.post});
}

std::vector<StandardDocument> StandardDocuments::all() {
    std::vector<StandardDocument> out;
    // Sorted by month, and by rowid among the rows of one month.
    for (const Row& r : m_db.query(u"select 执行年月, 执行文号 from jtwj order by 执行年月, rowid"_s))
        out.push_back({r.text(u"执行年月"_s).trimmed(), r.text(u"执行文号"_s).trimmed()});
    return out;
}

// Binds the trimmed value into the given query and builds a document from the first row; an empty
// result gives nullopt. The query must select both the month and the number columns.
std::optional<StandardDocument> StandardDocuments::first(const QString& sql, const QString& value) {
    const RecordSet rs = m_db.query(sql, {value.trimmed()});
    if (rs.isEmpty()) return std::nullopt;
    return StandardDocument{rs.first().text(u"执行年月"_s).trimmed(),
                            rs.first().text(u"执行文号"_s).trimmed()};
}

std::optional<StandardDocument> StandardDocuments::byMonth(const QString& month) {
    // trim on the column also matches stored months with stray spaces; when several match, limit 1
    // with rowid order takes the lowest rowid.
    return first(u"select 执行年月, 执行文号 from jtwj where trim(执行年月)=? order by rowid limit 1"_s,
                 month);
}

std::optional<StandardDocument> StandardDocuments::byNumber(const QString& number) {
    return first(u"select 执行年月, 执行文号 from jtwj where trim(执行文号)=? order by rowid limit 1"_s,
                 number);
}

// True when any row already uses either the month or the number, so a new document needs both to
// be unused.
bool StandardDocuments::taken(const QString& month, const QString& number) {
    return m_db.scalar(u"select exists(select 1 from jtwj where trim(执行年月)=? or trim(执行文号)=?)"_s,
                       {month.trimmed(), number.trimmed()})
               .toInt() != 0;
}

void StandardDocuments::insert(const StandardDocument& document) {
    m_db.exec(u"insert into jtwj (执行年月, 执行文号) values (?, ?)"_s, {document.month, document.number});
}

void StandardDocuments::deleteMonth(const QString& month) {
    // Unlike byMonth and taken, this compares the stored month untrimmed.
    m_db.exec(u"delete from jtwj where 执行年月=?"_s, {month});
}

} // namespace kav::order
