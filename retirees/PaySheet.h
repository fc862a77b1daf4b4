#pragma once
// The arithmetic and the stored form of a retiree's pay sheet: the next number of a year, the
// discounted pay, the total of the pay after retirement, and the cells kept in txtz.内容.

#include "Db.h"

#include <QStringList>

namespace kav::retirees {

// The number a new sheet of the year proposes: one above the year's largest, at least four
// digits with leading zeros; "0001" for a year without sheets.
QString NextSheetNumber(Db& db, const QString& year);

// (post pay + grade pay) x percentage / 100, with two decimals rounded half away from zero.
QString DiscountedPay(const QString& postPay, const QString& gradePay, const QString& percentage);

// The sum of the amounts, rounded to cents after each addition (as the sheet always showed it),
// written without trailing zeros: 280.00, 30 and 15.5 give 325.5.
QString SheetTotal(const QStringList& amounts);

// The packed cells: each item trimmed and ended by "$". A "$" inside an item would shift every
// later one, so it is dropped.
QString PackSheetCells(const QStringList& items);
// The items of a packed text, exactly `count` of them: missing items are empty, extra ones are
// ignored, so a short or damaged text still loads.
QStringList UnpackSheetCells(const QString& packed, int count);

} // namespace kav::retirees
