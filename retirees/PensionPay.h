#pragma once
// The arithmetic and the stored form of a retiree's pay sheet: the next number of a year, the
// discounted pay, the total of the pay after retirement, and the cells kept in txtz.内容.

#include "Db.h"
#include "Values.h"

#include <QStringList>

namespace kav::retirees {

// The number a new sheet of the year proposes: one above the year's largest, at least four
// digits with leading zeros; "0001" for a year without sheets.
QString NextPensionPayNumber(Db& db, const QString& year);

// Every amount the pay sheet works out, and the two forms and the retiree's row after it: the
// discounted pay, the total, the allowances before and after retirement. Two decimals, rounded
// half away from zero, so one sum never reads 1281.60 in one cell and 1281.6 in the next.
QString PensionAmountText(const Amount& value);

// (post pay + grade pay) x percentage / 100: 200, 150 and 80 give 280.00.
QString DiscountedPay(const QString& postPay, const QString& gradePay, const QString& percentage);

// The sum of the amounts, rounded to cents after each addition (as the sheet always summed):
// 280.00, 30 and 15.5 give 325.50.
QString PensionPayTotal(const QStringList& amounts);

// The packed cells: each item trimmed and ended by "$". A "$" inside an item would shift every
// later one, so it is dropped.
QString PackPensionPayCells(const QStringList& items);
// The items of a packed text, exactly `count` of them: missing items are empty, extra ones are
// ignored, so a short or damaged text still loads.
QStringList UnpackPensionPayCells(const QString& packed, int count);

} // namespace kav::retirees
