/*
 * Reads the year's sheets of txtz: the largest numeric 编号, and whether a year and number pair is
 * already taken.
 */
#include "PaySheetRecords.h"

namespace kav::records {

using namespace Qt::StringLiterals;

std::optional<qint64> PaySheetRecords::largestNumber(const QString& year) {
    const QVariant v =
        m_db.scalar(u"select max(cast(val(编号) as integer)) from txtz where 年份=?"_s, {year});
    // max over no matching rows gives NULL, read here as a year without a sheet.
    if (!v.isValid() || v.isNull()) return std::nullopt;
    return v.toLongLong();
}

bool PaySheetRecords::exists(const QString& year, const QString& number) {
    return m_db.scalar(u"select 1 from txtz where 年份=? and 编号=? limit 1"_s, {year, number}).isValid();
}

} // namespace kav::records
