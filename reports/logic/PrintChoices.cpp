/*
 * Helpers behind the print dialog and the category window, apart from any widget. They map typed
 * text and list choices to the values the report code reads.
 */
#include "PrintChoices.h"

#include "Values.h"
#include "Vocabulary.h"

namespace kav {

using namespace Qt::StringLiterals;

const QStringList& PrintReasonTexts() {
    return vocab::SalaryRowReasonTexts();
}

QString NormalizeFromMonth(const QString& typed) {
    const QString m = NormalizeYearMonth(typed.trimmed());
    // Months compare as normalised text; an empty month sorts first and so also becomes
    // kReformMonth.
    return m < kReformMonth ? kReformMonth : m;
}

QString NormalizeToMonth(const QString& typed, const QDate& today) {
    const QString m = NormalizeYearMonth(typed.trimmed());
    return m.isEmpty() ? MakeMonth(today.year(), today.month()) : m;
}

bool CountAllowsTick(const QString& countLabel) {
    return !Val(countLabel).isZero();
}

const QStringList& ReportKindTexts() {
    static const QStringList kinds = {u"个人呈报表"_s, u"单位明细表"_s, u"方案审核表"_s, u"历史沿革表"_s};
    return kinds;
}

bool ReportKindAvailable(const QString& kind) {
    return ReportKindTexts().contains(kind.trimmed());
}

QString ReportKeyFor(const QString& kindText, const QString& paySystem, const QString& previous) {
    static const QStringList halves = {u"db"_s, u"mx"_s, u"sh"_s, u"yg"_s};
    const qsizetype i = ReportKindTexts().indexOf(kindText.trimmed());
    if (i < 0) return previous;
    // halves runs parallel to ReportKindTexts. For example, 单位明细表 under 机关工资 gives jgmx, and any
    // other pay system, empty included, gives the sy prefix.
    return (paySystem == u"机关工资"_s ? u"jg"_s : u"sy"_s) + halves[i];
}

QString CategoryOfOption(int option) {
    // Option 0 stores '1', so options 0..2 give '1'..'3'.
    return QString::number(option + 1);
}

QString CategoryListText(const QString& category, bool isNull) {
    // NULL is checked before the empty text, so only a stored empty text shows 未设置.
    if (isNull) return {};
    if (category == u"1"_s) return u"组织部"_s;
    if (category == u"2"_s) return u"人事局"_s;
    if (category == u"3"_s) return u"人事代理"_s;
    if (category.isEmpty()) return u"未设置"_s;
    return {};
}

} // namespace kav
