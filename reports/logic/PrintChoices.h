#pragma once
// The choices of the print dialog and the category window, apart from their widgets: the reason
// boxes, the month range, the report kind and its key, the report-to categories.

#include <QDate>
#include <QStringList>

namespace kav {

// The change reasons of the dialog's 18 boxes, in box order.
const QStringList& PrintReasonTexts();

// The from month as the dialog keeps it: normalised, and never before 2006.07 (empty included).
QString NormalizeFromMonth(const QString& typed);
// The to month: normalised, or the current month when empty.
QString NormalizeToMonth(const QString& typed, const QDate& today);

// A reason box may be ticked only while its count reads above 0 (an empty label reads 0).
bool CountAllowsTick(const QString& countLabel);

// The report kinds of the dialog's list, in list order.
const QStringList& ReportKindTexts();
// Whether a kind's form is built; the others stay disabled.
bool ReportKindAvailable(const QString& kind);
// The report key of the typed kind for the unit's pay system ("jgdb", "symx" …); the previous
// key when the text names no kind.
QString ReportKeyFor(const QString& kindText, const QString& paySystem, const QString& previous);

// The report-to categories: '1' 报组织部, '2' 报人事局, '3' 报人事代理, by option index 0..2.
QString CategoryOfOption(int option);
// As the category list shows a stored category: 组织部, 人事局, 人事代理, 未设置 for the empty
// text, nothing for any other value or NULL.
QString CategoryListText(const QString& category, bool isNull);

} // namespace kav
