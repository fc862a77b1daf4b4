/*
 * Reads and writes the jtwj table through Db. Lookups trim the compared column in SQL and the
 * argument before binding, and when several rows match take the first by rowid; all() orders by
 * month, then rowid. Inserts and deletes bind the texts as given, untrimmed.
 */
#include "AllowanceDocuments.h"

#include "SqlBuild.h"

namespace kav::records {

using namespace Qt::StringLiterals;

namespace {

// Shared by byMonth and storedNumberOfMonth.
const QString kByMonth =
    u"select 执行年月, 执行文号 from jtwj where trim(执行年月)=? order by rowid limit 1"_s;

} // namespace

std::vector<AllowanceDocument> AllowanceDocuments::all() {
    std::vector<AllowanceDocument> out;
    for (const Row& r : m_db.query(u"select 执行年月, 执行文号 from jtwj order by 执行年月, rowid"_s))
        out.push_back({r.text(u"执行年月"_s).trimmed(), r.text(u"执行文号"_s).trimmed()});
    return out;
}

RecordSet AllowanceDocuments::first(const QString& sql, const QString& value) {
    return m_db.query(sql, {value.trimmed()});
}

std::optional<AllowanceDocument> AllowanceDocuments::trimmed(const RecordSet& rs) {
    // Only the first row is used; none gives no document.
    if (rs.isEmpty()) return std::nullopt;
    return AllowanceDocument{rs.first().text(u"执行年月"_s).trimmed(),
                             rs.first().text(u"执行文号"_s).trimmed()};
}

std::optional<AllowanceDocument> AllowanceDocuments::byMonth(const QString& month) {
    return trimmed(first(kByMonth, month));
}

std::optional<AllowanceDocument> AllowanceDocuments::byNumber(const QString& number) {
    return trimmed(first(
        u"select 执行年月, 执行文号 from jtwj where trim(执行文号)=? order by rowid limit 1"_s, number));
}

QString AllowanceDocuments::storedNumberOfMonth(const QString& month) {
    const RecordSet rs = first(kByMonth, month);
    // The number goes through NzText untrimmed.
    return rs.isEmpty() ? QString() : NzText(rs.first().value(u"执行文号"_s));
}

bool AllowanceDocuments::taken(const QString& month, const QString& number) {
    // True when either matches, so an unused month with a used number counts as taken.
    return m_db.scalar(u"select exists(select 1 from jtwj where trim(执行年月)=? or trim(执行文号)=?)"_s,
                       {month.trimmed(), number.trimmed()})
               .toInt() != 0;
}

void AllowanceDocuments::insert(const AllowanceDocument& document) {
    m_db.exec(u"insert into jtwj (执行年月, 执行文号) values (?, ?)"_s, {document.month, document.number});
}

void AllowanceDocuments::deleteMonth(const QString& month) {
    // The stored month is compared exactly here, untrimmed.
    m_db.exec(u"delete from jtwj where 执行年月=?"_s, {month});
}

} // namespace kav::records
