#pragma once
// How the grids show and take stored texts: check boxes over 是/否, 特殊岗位, typed months and
// years, and the amounts of the current salary row summed on screen.

#include <QString>
#include <QStringList>

namespace kav::records {
struct SalaryRow;
}

namespace kav::gridlogic {

// How a list shows the amounts of a salary-change row. Each list keeps its own form, and every
// list builds its rows through SalaryRowTexts, so one amount never takes two forms in one list.
enum class SalaryAmounts {
    // Every amount as stored, trimmed: the staff list window, where the clerk sees what was
    // written before changing allowances by hand.
    AsStored,
    // 合计 and 月增资 through FormatAmount, the others as stored: the person editor.
    TotalsShown,
    // 教护, 房贴, 特殊津贴1, 合计 and 月增资 through FormatAmount, the others as stored: the main
    // window's salary history.
    History,
};
// The nineteen texts a list shows for a salary row, 变化原因 to 月增资: names trimmed, 非领导
// as a check box, 特殊岗位 as shown, the amounts in the list's form.
QStringList SalaryRowTexts(const records::SalaryRow& row, SalaryAmounts amounts);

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
