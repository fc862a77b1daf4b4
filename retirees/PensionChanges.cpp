/*
 * Turns a retiree's stored pension changes into the text rows of the lower list, adding the 合计增加
 * column worked out from the two raises; the row builder keeps the order of the header list.
 */
#include "PensionChanges.h"

#include "PensionChangeRecords.h"
#include "Values.h"

namespace kav::retirees {

using namespace Qt::StringLiterals;

QString PensionRaiseTotal(const QString& pensionRaise, const QString& allowanceRaise) {
    return (Val(pensionRaise) + Val(allowanceRaise)).toPlain();
}

const QStringList& PensionChangeHeaders() {
    static const QStringList headers = {u"变化年月"_s, u"原退休费"_s, u"增加退休费"_s,
                                        u"现退休费"_s, u"原津贴"_s,   u"增加津贴"_s,
                                        u"现津贴"_s,   u"合计增加"_s, u"现工资"_s};
    return headers;
}

std::vector<QStringList> PensionChangeRows(Db& db, const QString& key) {
    std::vector<QStringList> rows;
    // A blank key gives no rows without querying the database; otherwise the records are listed by
    // the trimmed key.
    if (key.trimmed().isEmpty()) return rows;
    for (const records::PensionChangeRow& p : records::PensionChangeRecords(db).listFor(key.trimmed()))
        rows.push_back({p.month, p.pensionBefore, p.pensionRaise, p.pensionNow, p.allowanceBefore,
                        p.allowanceRaise, p.allowanceNow, PensionRaiseTotal(p.pensionRaise, p.allowanceRaise),
                        p.payNow});
    return rows;
}

} // namespace kav::retirees
