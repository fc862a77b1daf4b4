#include "PrintChoices.h"

#include "Values.h"

namespace kav {

using namespace Qt::StringLiterals;

const QStringList& PrintReasonTexts() {
    static const QStringList reasons = {
        u"新参加工作"_s, u"学徒第二年"_s, u"转正定级"_s, u"职务变动"_s,   u"聘用岗位"_s, u"津贴补贴"_s,
        u"正常晋档"_s,   u"正常晋级"_s,   u"2006套改"_s, u"拘役、缓刑"_s, u"劳动教养"_s, u"降级降职"_s,
        u"撤职"_s,       u"留用察看"_s,   u"奖励"_s,     u"转定级"_s,     u"岗位变动"_s, u"浮转固"_s};
    return reasons;
}

QString NormalizeFromMonth(const QString& typed) {
    const QString m = NormalizeYearMonth(typed.trimmed());
    return m < u"2006.07"_s ? u"2006.07"_s : m;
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
    return (paySystem == u"机关工资"_s ? u"jg"_s : u"sy"_s) + halves[i];
}

QString CategoryOfOption(int option) {
    return QString::number(option + 1);
}

QString CategoryListText(const QString& category, bool isNull) {
    if (isNull) return {};
    if (category == u"1"_s) return u"组织部"_s;
    if (category == u"2"_s) return u"人事局"_s;
    if (category == u"3"_s) return u"人事代理"_s;
    if (category.isEmpty()) return u"未设置"_s;
    return {};
}

} // namespace kav
