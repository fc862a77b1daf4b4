#pragma once
// How the grids show and take stored texts: check boxes over 是/否, 特殊岗位, typed months and
// years, and the amounts of the current salary row summed on screen.

#include <QString>
#include <QStringList>

namespace kav::gridlogic {

// "是" when a check-box cell is ticked ("1"), else "否".
QString YesNo(const QString& checkText);
// "1" for a stored "是" (blanks ignored), else "0".
QString CheckText(const QString& yesNo);
// 特殊岗位 as the grids show it: "是" and "教护" as "教护", "特教" and "农林水" as stored,
// anything else empty.
QString SpecialPostShown(const QString& stored);

// A typed month brought into form when it is one ('2005.3' -> '2005.03'); empty typing becomes
// empty; typing that is no month is returned as typed, for the row check to refuse.
QString TypedMonth(const QString& typed);
// Whether a text, trimmed, is a month in form.
bool IsMonthInForm(const QString& text);
// A typed appraisal year as the grid completes it: 5 -> 2005, 86 -> 1986, 150 -> empty,
// 30 and four digits stay.
QString ExpandYear(const QString& typed);

// An amount of the current salary row as the clerk leaves it: its plain number, zero empty.
QString TidyAmount(const QString& typed);
// The total of the current salary row's addends, and the raise over the row before (the total
// itself for the first row).
struct SalaryLineTotals {
    QString total;
    QString raise;
};
SalaryLineTotals SumSalaryLine(const QStringList& addends, const QString* previousTotal);

} // namespace kav::gridlogic
