#pragma once
// The pension changes of one retiree as the lower list of the retirees window shows them.

#include "Db.h"

#include <QStringList>

#include <vector>

namespace kav::retirees {

// The raise of a change: the leading numbers of the two raises added exactly (empty or
// non-numeric texts count 0), written in the shortest form: 12.5 and 3 give 15.5.
QString PensionRaiseTotal(const QString& pensionRaise, const QString& allowanceRaise);

// The headers of columns 1 to 9 of the list.
const QStringList& PensionChangeHeaders();

// The rows of a retiree, by month: 变化年月, 原退休费, 增加退休费, 现退休费, 原津贴, 增加津贴,
// 现津贴, 合计增加, 现工资. No key: no rows. Throws DbError.
std::vector<QStringList> PensionChangeRows(Db& db, const QString& key);

} // namespace kav::retirees
