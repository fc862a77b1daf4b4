#include "RecordQueries.h"

#include "PersonRecords.h"
#include "Vocabulary.h"
#include "records/AppraisalRecords.h"
#include "records/CareerEvents.h"
#include "records/EducationRecords.h"
#include "records/SalaryRows.h"
#include "records/StaffRecords.h"

#include <optional>

namespace kav {

namespace {

using namespace Qt::StringLiterals;
using records::CareerEventRow;
using records::EducationRow;

// The year of a 'YYYY.MM' month as a whole number, or nullopt when the text does not start
// with four digits (an empty or damaged month gives no year to count from).
std::optional<int> yearOf(const QString& month) {
    const QString y = month.trimmed().left(4);
    if (y.size() != 4) return std::nullopt;
    for (QChar c : y)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
    return y.toInt();
}

int yearNumber(const QString& year) {
    return int(Val(year).wholePart());
}

QString educationOrFirstSchool(const std::optional<EducationRow>& row) {
    const QString e = row ? row->level.trimmed() : QString();
    return e.isEmpty() ? vocab::LowestEducationText() : e;
}

bool hasMonth(const records::DbText& month) {
    return !month.trimmed().isEmpty();
}

bool isNewHire(const CareerEventRow& event) {
    return vocab::ParseChangeReason(event.reason.text()) == vocab::ChangeReason::NewHire;
}

// The month of the person's first career event with a month, when that event is 新参加工作;
// nothing otherwise. A row without a month says nothing about when work began; sorted first it
// would hide the real start and stop every yearly raise that waits on it.
std::optional<QString> newHireMonth(Db& db, const QString& personKey) {
    for (const CareerEventRow& r : person::CareerEvents(db).rows(personKey))
        if (hasMonth(r.month)) {
            if (!isNewHire(r)) return std::nullopt;
            return r.month.text();
        }
    return std::nullopt;
}

// The year of the earliest 新参加工作 career record, when it has a month.
std::optional<int> startYear(Db& db, const QString& personKey) {
    for (const CareerEventRow& r : person::CareerEvents(db).rows(personKey))
        if (isNewHire(r) && hasMonth(r.month)) return yearOf(r.month.text());
    return std::nullopt;
}

} // namespace

int EducationRung(const QString& education) {
    static const QHash<QString, int> rungs = {
        {u"初中"_s, 1},       {u"高中"_s, 2},     {u"中专"_s, 2},   {u"专科"_s, 3},       {u"大学专科"_s, 3},
        {u"本科"_s, 4},       {u"大学本科"_s, 4}, {u"双学士"_s, 5}, {u"研究生班"_s, 5},   {u"硕士"_s, 6},
        {u"硕士研究生"_s, 6}, {u"研究生"_s, 6},   {u"博士"_s, 7},   {u"博士研究生"_s, 7},
    };
    return rungs.value(education.trimmed(), 0);
}

QString GetLatestEducation(Db& db, const QString& personKey) {
    return educationOrFirstSchool(person::EducationRecords(db).newest(personKey));
}

QString GetEducationAt(Db& db, const QString& personKey, const QString& month) {
    // A degree without a graduation month is not counted as held at any month.
    std::optional<EducationRow> held;
    const QString until = month.trimmed();
    for (const EducationRow& r : person::EducationRecords(db).rows(personKey))
        if (!r.graduated.isNull() && r.graduated.trimmed() <= until) held = r;
    return educationOrFirstSchool(held);
}

QString GetLatestGraduationIfSeveral(Db& db, const QString& personKey) {
    person::EducationRecords education(db);
    if (education.count(personKey) < 2) return QString();
    const std::optional<EducationRow> newest = education.newest(personKey);
    return newest ? newest->graduated.text() : QString();
}

QString GetStartWorkMonth(Db& db, const QString& personKey) {
    const std::optional<QString> started = newHireMonth(db, personKey);
    if (!started) return kNoMonth;
    const QString month = *started;
    person::AppraisalRecords(db).removeUndeterminedOfYear(personKey, month.left(4));
    return month;
}

int GetSchoolingAdjustment(Db& db, const QString& personKey) {
    const std::optional<records::StaffRow> staff = person::StaffRecords(db).find(personKey);
    const Amount deducted = rounding::HalfEvenWhole(staff ? Val(staff->deductedYears.toValue()) : Amount());
    Amount sum;
    // The running sum is rounded after each addition, so the order of the records matters:
    // they are taken in the order of graduation.
    for (const EducationRow& r : person::EducationRecords(db).rows(personKey))
        if (r.counts.trimmed() == vocab::YesText()) sum = rounding::HalfEvenWhole(sum + Val(r.years.text()));
    return int((sum - deducted).wholePart());
}

QString GetServiceYears(Db& db, const QString& personKey, const QString& year) {
    const auto start = startYear(db, personKey);
    if (!start) return QString();
    return QString::number(yearNumber(year) - *start + 1 + GetSchoolingAdjustment(db, personKey));
}

QString GetCreditedServiceYears(Db& db, const QString& personKey, const QString& year) {
    const auto start = startYear(db, personKey);
    if (!start) return QString();
    return QString::number(yearNumber(year) - *start + 1 + GetSchoolingAdjustment(db, personKey) -
                           CountWeakAppraisalsBefore(db, personKey, year));
}

std::optional<int> GetYearsInCurrentPost(Db& db, const QString& personKey, const QString& year) {
    const std::optional<records::StaffRow> staff = person::StaffRecords(db).find(personKey);
    std::optional<int> start;
    if (staff && !staff->post.isNull()) {
        for (const CareerEventRow& r : person::CareerEvents(db).rows(personKey)) {
            const vocab::ChangeReason reason = vocab::ParseChangeReason(r.reason.text());
            if (r.post.isNull() || r.post.text() != staff->post.text() || !hasMonth(r.month) ||
                reason == vocab::ChangeReason::Award || reason == vocab::ChangeReason::FloatToFixed)
                continue;
            start = yearOf(r.month.text());
            break;
        }
    }
    if (!start) {
        for (const records::SalaryRow& r : person::SalaryRows(db).rows(personKey)) {
            if (vocab::ParseSalaryReason(r.reason.text()) != vocab::SalaryReason::Confirmation ||
                !hasMonth(r.month))
                continue;
            start = yearOf(r.month.text());
            break;
        }
    }
    if (!start) return std::nullopt;
    return yearNumber(year) - *start + 1;
}

int CountWeakAppraisalsBefore(Db& db, const QString& personKey, const QString& year) {
    return person::AppraisalRecords(db).countWeakBefore(personKey, year);
}

bool HasCategoryChanged(Db& db, const QString& personKey) {
    const std::vector<CareerEventRow> two = person::CareerEvents(db).newestTwo(personKey);
    if (two.size() < 2) return false;
    return two.at(0).category.text() != two.at(1).category.text();
}

QString GetLastChangeMonth(Db& db, const QString& personKey) {
    return person::SalaryRows(db).lastChangeMonth(personKey);
}

QString BlankIfZero(const QString& value) {
    return Val(value).isZero() ? QString() : value;
}

QString BlankIfZero(const QVariant& value) {
    if (!value.isValid() || value.isNull()) return QString();
    return BlankIfZero(value.toString());
}

} // namespace kav
