/*
 * Turns stored record texts into the texts the grids show, and typed cell texts back into stored
 * forms: a salary row into its nineteen column texts, ticks into 是/否 and back, 特殊岗位 into its shown
 * form, typed months and appraisal years into form, and the current salary row's addends into a
 * total and a raise. The functions keep no state; each takes texts and returns texts, using Val,
 * FormatAmount and NormalizeYearMonth for numbers and months.
 */
#include "GridTexts.h"

#include "SalaryRows.h"
#include "Values.h"
#include "Vocabulary.h"

namespace kav::gridlogic {

QStringList SalaryRowTexts(const records::SalaryRow& r, SalaryAmounts amounts) {
    // totals holds for TotalsShown and History, history only for History, so History formats five
    // amounts, TotalsShown two and AsStored none.
    const bool totals = amounts != SalaryAmounts::AsStored;
    const bool history = amounts == SalaryAmounts::History;
    auto amount = [](const records::DbText& v, bool shown) {
        return shown ? FormatAmount(v.toValue()) : v.trimmed();
    };
    return {r.reason.trimmed(),
            r.month.trimmed(),
            r.category.trimmed(),
            r.post.trimmed(),
            CheckText(r.nonLeader.text()),
            SpecialPostShown(r.specialPost.text()),
            r.level.trimmed(),
            r.step.trimmed(),
            r.postWage.trimmed(),
            r.gradeWage.trimmed(),
            amount(r.teacherNurse, history),
            r.allowance.trimmed(),
            amount(r.housing, history),
            amount(r.special1, history),
            r.special2.trimmed(),
            r.special3.trimmed(),
            r.remote.trimmed(),
            amount(r.total, totals),
            amount(r.increase, totals)};
}

QString YesNo(const QString& checkText) {
    // The compare is exact and untrimmed: " 1" gives 否.
    return checkText == QLatin1String("1") ? vocab::YesText() : vocab::NoText();
}

QString CheckText(const QString& yesNo) {
    return yesNo.trimmed() == vocab::YesText() ? QStringLiteral("1") : QStringLiteral("0");
}

QString SpecialPostShown(const QString& stored) {
    const QString s = stored.trimmed();
    const QStringList& posts = vocab::SpecialPostTexts(); // 否, 教护, 特教, 农林水
    // A stored 是 and the entry at index 1 both show as index 1; index 2 and 3 show as stored;
    // anything else, index 0 and blank included, shows empty.
    if (s == vocab::YesText() || s == posts.at(1)) return posts.at(1);
    if (s == posts.at(2) || s == posts.at(3)) return s;
    return QString();
}

QString TypedMonth(const QString& typed) {
    const QString month = NormalizeYearMonth(typed);
    // Typing left untrimmed when it is no month, so the row check sees exactly what was typed.
    if (!month.isEmpty() || typed.trimmed().isEmpty()) return month;
    return typed;
}

bool IsMonthInForm(const QString& text) {
    const QString t = text.trimmed();
    // In form means normalizing changes nothing: '2005.03' passes, '2005.3' fails because it
    // normalizes to '2005.03'.
    return !t.isEmpty() && NormalizeYearMonth(t) == t;
}

QString ExpandYear(const QString& typed) {
    const Amount v = Val(typed);
    const Amount v30 = Amount::fromInt(30), v100 = Amount::fromInt(100), v1930 = Amount::fromInt(1930);
    const qint64 whole = v.rounded(0, Rounding::HalfUp).wholePart();
    // The test uses the unrounded value: 5 gives "2" + "005" = "2005", and 29.6 rounds to 30 and
    // gives "2030".
    if (v < v30) return QStringLiteral("2%1").arg(whole, 3, 10, QLatin1Char('0'));
    if (v > v30 && v < v100) return QStringLiteral("19%1").arg(whole, 2, 10, QLatin1Char('0'));
    if (v > v100 && v < v1930) return QString();
    // Reached by exactly 30, exactly 100 and anything from 1930 up, written plainly.
    return v.toPlain();
}

QString TidyAmount(const QString& typed) {
    const Amount v = Val(typed);
    return v.isZero() ? QString() : v.toPlain();
}

SalaryLineTotals SumSalaryLine(const QStringList& addends, const QString* previousTotal) {
    SalaryLineTotals out;
    Amount total;
    for (const QString& a : addends)
        total += Val(a);
    out.total = total.toPlain();
    if (!previousTotal) {
        out.raise = total.toPlain();
    } else {
        const Amount d = total - Val(*previousTotal);
        // Example: addends "800" and "450.5" give a total of 1250.5; over a previous "1200" the
        // raise is 50.5, shown "50.50"; over "1150.5" it is whole, shown "100".
        out.raise = d.isWhole() ? QString::number(d.wholePart()) : d.toFixed2();
    }
    return out;
}

} // namespace kav::gridlogic
