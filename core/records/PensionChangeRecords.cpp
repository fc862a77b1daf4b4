/*
 * Reads a retiree's pension changes from txbd into typed rows, each text trimmed. For the three
 * columns whose names differ between files, a helper takes whichever name of a fixed pair the row
 * holds.
 */
#include "PensionChangeRecords.h"

namespace kav::records {

using namespace Qt::StringLiterals;

namespace {

// The first name wins when a row holds both; a row holding neither gives the empty text.
QString firstOf(const Row& row, const QString& name, const QString& olderName) {
    if (row.has(name)) return row.text(name).trimmed();
    if (row.has(olderName)) return row.text(olderName).trimmed();
    return {};
}

} // namespace

std::vector<PensionChangeRow> PensionChangeRecords::listFor(const QString& key) {
    std::vector<PensionChangeRow> rows;
    // select *: the column names differ between files, and each is picked from a fixed pair.
    const RecordSet rs = m_db.query(u"select * from txbd where 序号=? order by 变化年月, rowid"_s, {key});
    rows.reserve(size_t(rs.size()));
    for (const Row& r : rs) {
        PensionChangeRow p;
        p.month = r.text(u"变化年月"_s).trimmed();
        p.pensionBefore = r.text(u"原退休费"_s).trimmed();
        p.pensionRaise = r.text(u"增加退休费"_s).trimmed();
        p.pensionNow = r.text(u"现退休费"_s).trimmed();
        p.allowanceBefore = firstOf(r, u"原津贴"_s, u"原津补贴"_s);
        p.allowanceRaise = r.text(u"增加津贴"_s).trimmed();
        p.allowanceNow = firstOf(r, u"现津贴"_s, u"现津补贴"_s);
        p.payNow = firstOf(r, u"现工资"_s, u"合计"_s);
        rows.push_back(std::move(p));
    }
    return rows;
}

} // namespace kav::records
