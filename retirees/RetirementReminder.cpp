/*
 * Serves the retirement reminder. Threshold turns a set month and an age into the birth month that
 * listDue compares against. listUnit and listDue turn staff records into rows of text cells in Col
 * order. convert moves one person into the retirees after checking both record tables, and
 * ExportTable shapes the same rows for a spreadsheet, Headers naming its eleven columns from Count
 * to Total.
 */
#include "RetirementReminder.h"

#include "RetireeConversion.h"
#include "RetireeRecords.h"
#include "StaffRecords.h"
#include "Values.h"

namespace kav::retirees {

using namespace Qt::StringLiterals;

std::optional<QString> RetirementReminder::Threshold(const QString& setMonth, const QString& age) {
    const QString month = NormalizeYearMonth(setMonth.trimmed());
    if (month.isEmpty()) return std::nullopt;
    bool ok = false;
    const int years = age.trimmed().toInt(&ok);
    if (!ok || years < 1 || years > 100) return std::nullopt;
    // Only the year moves. A set month in year 2024, month 6, with age 60 gives year 1964, month
    // 6. A year below 1 yields nothing: set year 50 with age 60 gives -10.
    const int year = MonthYear(month) - years;
    if (year < 1) return std::nullopt;
    return MakeMonth(year, MonthNumber(month));
}

QString RetirementReminder::MissingInputText() {
    return u"请输入设定年龄！"_s;
}

const QStringList& RetirementReminder::Headers() {
    static const QStringList headers = {u"人数"_s,     u"编号"_s,     u"姓名"_s,     u"性别"_s,
                                        u"出生年月"_s, u"工作时间"_s, u"职务类别"_s, u"职务"_s,
                                        u"两项工资"_s, u"津贴合计"_s, u"合计工资"_s};
    return headers;
}

namespace {

std::vector<QStringList> Cells(const std::vector<records::StaffRow>& persons) {
    std::vector<QStringList> rows;
    rows.reserve(persons.size());
    // The running count restarts at 1 on every call, and the amounts come through text() as they
    // stand, untrimmed.
    int n = 0;
    for (const records::StaffRow& p : persons)
        rows.push_back({QString::number(++n), p.key.trimmed(), p.name.trimmed(), p.sex.trimmed(),
                        p.born.trimmed(), p.workStart.trimmed(), p.category.trimmed(), p.post.trimmed(),
                        p.pay.text(), p.allowance.text(), p.total.text()});
    return rows;
}

} // namespace

std::vector<QStringList> RetirementReminder::listUnit(const QString& unitCode) {
    // A blank unit code returns no rows without reading the database.
    if (unitCode.trimmed().isEmpty()) return {};
    return Cells(records::StaffRecords(m_db).unitRows(unitCode.trimmed()));
}

std::vector<QStringList> RetirementReminder::listDue(const QString& unitCode, const QString& threshold,
                                                     const QString& category) {
    if (unitCode.trimmed().isEmpty()) return {};
    return Cells(records::StaffRecords(m_db).dueToRetire(unitCode.trimmed(), threshold, category.trimmed()));
}

QString RetirementReminder::convert(const Clock& clock, const QString& key) {
    const QString k = key.trimmed();
    // The retiree check comes first, so a key found both among the staff and among the retirees is
    // reported as already retired.
    if (records::RetireeRecords(m_db).exists(k)) return u"编号为“%1”的人员已在离退休人员中。"_s.arg(k);
    if (!records::StaffRecords(m_db).exists(k)) return u"编号为“%1”的在职人员已不存在。"_s.arg(k);
    ConvertStaffToRetiree(m_db, clock, k);
    return {};
}

SheetTable RetirementReminder::ExportTable(const std::vector<QStringList>& rows) {
    SheetTable t;
    for (int c = Count; c <= Total; ++c) {
        SheetColumn col;
        col.width = 11;
        if (c == Count) col.kind = SheetColumnKind::Count;
        // Count is column 1, and Pay, Allowance and Total are 9 to 11, so the text columns between
        // them keep the default kind.
        if (c >= Pay) col.kind = SheetColumnKind::Amount;
        t.columns << col;
    }
    t.headerRows << Headers();
    for (const QStringList& r : rows)
        t.rows << r;
    return t;
}

} // namespace kav::retirees
