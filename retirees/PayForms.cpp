/*
 * Fills the retirement notice and the approval form from a PensionPayModel. The templates are
 * found in the cel folder by their file names. FillNotice copies the person row and the panel rows
 * into the notice. FillApproval picks the organ or the institution layout from the staff category
 * and sums the allowances with Amount. It then builds its closing paragraph from cells it has
 * already written, so those cells must be set before the paragraph.
 */
#include "PayForms.h"

#include "PensionPay.h"
#include "Values.h"
#include "Vocabulary.h"

#include <QDir>

namespace kav::retirees {

using namespace Qt::StringLiterals;
using M = PensionPayModel;

namespace {

// The year a month text begins with, when it begins with four digits.
std::optional<int> LeadingYear(const QString& month) {
    // Trimmed, then the first four characters: "2025-01" gives 2025, while "202" or "ab12" give
    // none.
    const QString t = month.trimmed().left(4);
    if (t.size() != 4) return std::nullopt;
    for (QChar c : t)
        if (c < u'0' || c > u'9') return std::nullopt;
    return t.toInt();
}

// "从2024年12月起" as the paragraphs say it: the first four and the last two characters of the
// pension's start month.
QString StartYear(const M& s) {
    // "2025-01" gives "2025" here and "01" from StartMonth.
    return s.text(M::PersonRow, M::PayStartCol).trimmed().left(4);
}
QString StartMonth(const M& s) {
    return s.text(M::PersonRow, M::PayStartCol).trimmed().right(2);
}

} // namespace

QString YearsOfService(const QString& workStart, const QString& payStart) {
    const std::optional<int> from = LeadingYear(workStart);
    const std::optional<int> to = LeadingYear(payStart);
    // Empty when either text lacks four leading digits; only the years count, so "1990…" to
    // "2025…" gives "35".
    if (!from || !to) return {};
    return QString::number(*to - *from);
}

bool TakesOrganForm(const QString& category) {
    const vocab::StaffCategory c = vocab::ParseStaffCategoryTrimmed(category);
    // A civil servant or organ worker category, read after trimming, takes the organ form.
    return vocab::IsCivilServant(c) || vocab::IsOrganWorker(c);
}

QString FormDateText(const QDate& today) {
    // The year, then the month and day zero-padded to two digits each, with the Chinese year,
    // month and day marks.
    return today.toString(u"yyyy年MM月dd日"_s);
}

QString NoticeTemplate(const QString& celFolder) {
    return QDir(celFolder).filePath(u"txtz.cel"_s);
}

QString ApprovalTemplate(const QString& celFolder) {
    return QDir(celFolder).filePath(u"txsh.cel"_s);
}

void FillNotice(Form& sheet, const M& s, const QDate& today) {
    // The year and the number are both trimmed before they go into the file number.
    sheet.setText(2, 6, u"%1 字第 %2 号"_s.arg(s.year().trimmed(), s.number().trimmed()));
    sheet.setText(
        3, 1,
        u"    "_s + s.text(M::PersonRow, M::NameCol).trimmed() +
            u"同志符合《国务院关于安置老弱病残干部的暂行办法》或《国务院关于工人退休、退职的暂行办法》"
            u"的规定，经批准同意退休（职）。希望接通知后，从"_s +
            StartYear(s) + u"年"_s + StartMonth(s) + u"月起，按以下核定数额发给退休费。"_s);
    sheet.setText(4, 1, u"     此致"_s);
    sheet.setText(5, 7, FormDateText(today));
    for (int c = M::NameCol; c <= M::UnitCol; ++c)
        sheet.setText(7, c, s.text(M::PersonRow, c));
    // Each panel row r of the model lands on sheet row r + 5, in the four label and amount
    // columns.
    for (int r = M::FirstPanelRow; r <= M::TotalRow; ++r)
        for (int c : {M::LeftLabel, M::LeftAmount, M::RightLabel, M::RightAmount})
            sheet.setText(r + 5, c, s.text(r, c));
}

void FillApproval(Form& sheet, const M& s, const QDate& today) {
    const bool organ = TakesOrganForm(s.category());
    // The organ form keeps its title and puts the grade in (5,6); the other form gets a new title,
    // the label 薪级 in (5,5), and (6,5) cleared.
    if (organ) {
        sheet.setText(5, 6, s.grade());
    } else {
        sheet.setText(1, 1, u"事业单位工作人员离退休费审核表"_s);
        sheet.setText(5, 5, u"薪级"_s);
        sheet.setText(6, 5, QString());
    }
    // The step goes in (6,6) on both forms.
    sheet.setText(6, 6, s.step());
    sheet.setText(2, 2, s.text(M::PersonRow, M::UnitCol));
    sheet.setText(3, 2, s.text(M::PersonRow, M::NameCol));
    sheet.setText(3, 4, s.text(M::PersonRow, M::SexCol));
    sheet.setText(3, 6, s.category());
    sheet.setText(3, 8, s.text(M::PersonRow, M::BornCol));
    sheet.setText(4, 2, s.text(M::PersonRow, M::WorkStartCol));
    sheet.setText(4, 4, s.text(M::PersonRow, M::PayStartCol));
    sheet.setText(
        4, 6, YearsOfService(s.text(M::PersonRow, M::WorkStartCol), s.text(M::PersonRow, M::PayStartCol)));
    sheet.setText(4, 8, s.text(M::PercentRow, M::RightAmount));
    sheet.setText(5, 2, s.text(M::PersonRow, M::PostCol));
    sheet.setText(5, 4, s.text(M::PercentRow, M::LeftAmount));
    sheet.setText(5, 8, s.text(M::GradePayRow, M::LeftAmount));

    // The allowances before retirement: every left amount below the grade pay, summed exactly
    // and rounded once.
    Amount before;
    for (int r = M::HigherRow; r <= M::TotalRow; ++r)
        before += Val(s.text(r, M::LeftAmount));
    sheet.setText(7, 2, PensionAmountText(before));
    const QString discounted = s.text(M::DiscountRow, M::RightAmount);
    const QString total = s.text(M::TotalRow, M::RightAmount);
    // The allowance is the total less the discounted amount: a total of 5000 and a discounted 3200
    // give 1800.
    sheet.setText(7, 6, PensionAmountText(Val(total) - Val(discounted)));
    sheet.setText(7, 8, total);

    // The paragraph reads back (4,6), (4,8), (7,6) and (7,8), so it must come after the lines that
    // set them.
    sheet.setText(15, 2,
                  u"     根据Zorq人2007[19]文件规定，"_s + s.text(M::PersonRow, M::NameCol).trimmed() +
                      u"同志工作年限满"_s + sheet.text(4, 6) + u"年，计发退休费比例"_s + sheet.text(4, 8) +
                      u"%，月基本退休费"_s + discounted + u"元，津贴补贴"_s + sheet.text(7, 6) +
                      u"元，合计退休费总额"_s + sheet.text(7, 8) + u"元。从"_s + StartYear(s) + u"年"_s +
                      StartMonth(s) + u"月起执行。"_s);
    sheet.setText(16, 6, FormDateText(today));
}

} // namespace kav::retirees
