#include "RecordQueries.h"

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
    return !QStringView(month.text()).trimmed().isEmpty();
}

bool isNewHire(const CareerEventRow& event) {
    return vocab::ParseChangeReason(event.reason.text()) == vocab::ChangeReason::NewHire;
}

// The month of the person's first career event with a month, when that event is 新参加工作;
// nothing otherwise. A row without a month says nothing about when work began; sorted first it
// would hide the real start and stop every yearly raise that waits on it.
std::optional<QString> newHireMonth(const RowsView<CareerEventRow>& career) {
    for (const CareerEventRow& r : career)
        if (hasMonth(r.month)) {
            if (!isNewHire(r)) return std::nullopt;
            return r.month.text();
        }
    return std::nullopt;
}

// The year of the earliest 新参加工作 career record, when it has a month.
std::optional<int> startYear(const RowsView<CareerEventRow>& career) {
    for (const CareerEventRow& r : career)
        if (isNewHire(r) && hasMonth(r.month)) return yearOf(r.month.text());
    return std::nullopt;
}

int schoolingAdjustment(const records::StaffRow* staff, const RowsView<EducationRow>& education) {
    const Amount deducted = rounding::HalfEvenWhole(staff ? Val(staff->deductedYears.toValue()) : Amount());
    Amount sum;
    // The running sum is rounded after each addition, so the order of the records matters:
    // they are taken in the order of graduation.
    for (const EducationRow& r : education)
        if (r.counts.trimmed() == vocab::YesText()) sum = rounding::HalfEvenWhole(sum + Val(r.years.text()));
    return int((sum - deducted).wholePart());
}

QString serviceYears(std::optional<int> start, int schooling, const QString& year, int weak) {
    if (!start) return QString();
    return QString::number(yearNumber(year) - *start + 1 + schooling - weak);
}

std::optional<int> yearsInPost(const records::StaffRow* staff, const RowsView<CareerEventRow>& career,
                               const RowsView<records::SalaryRow>& salary, const QString& year) {
    std::optional<int> start;
    if (staff && !staff->post.isNull()) {
        for (const CareerEventRow& r : career) {
            const vocab::ChangeReason reason = vocab::ParseChangeReason(r.reason.text());
            if (r.post.isNull() || r.post.text() != staff->post.text() || !hasMonth(r.month) ||
                reason == vocab::ChangeReason::Award || reason == vocab::ChangeReason::FloatToFixed)
                continue;
            start = yearOf(r.month.text());
            break;
        }
    }
    if (!start) {
        for (const records::SalaryRow& r : salary) {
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

const records::StaffRow* staffOf(const std::optional<records::StaffRow>& row) {
    return row ? &*row : nullptr;
}

// The service years read from the tables, with the weak appraisal years before `year` taken off
// when `credited` (counted only for a person whose start is known).
QString serviceYearsFromTables(Db& db, const QString& personKey, const QString& year, bool credited) {
    const auto start = startYear(RowsView<CareerEventRow>(records::CareerEvents(db).inOrder(personKey)));
    if (!start) return QString();
    const std::optional<records::StaffRow> staff = records::StaffRecords(db).find(personKey);
    const int schooling = schoolingAdjustment(
        staffOf(staff), RowsView<EducationRow>(records::EducationRecords(db).inOrder(personKey)));
    const int weak = credited ? records::AppraisalRecords(db).countWeakBefore(personKey, year) : 0;
    return serviceYears(start, schooling, year, weak);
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

QString GetLatestEducation(const PersonHistory& person) {
    return educationOrFirstSchool(person.newestEducation());
}

QString GetEducationAt(const PersonHistory& person, const QString& month) {
    // A degree without a graduation month is not counted as held at any month.
    const EducationRow* held = nullptr;
    const QString until = month.trimmed();
    for (const EducationRow& r : person.educationInOrder())
        if (!r.graduated.isNull() && r.graduated.trimmed() <= until) held = &r;
    return educationOrFirstSchool(held ? std::optional<EducationRow>(*held) : std::nullopt);
}

QString GetLatestGraduationIfSeveral(const PersonHistory& person) {
    const std::vector<EducationRow>& education = person.educationInOrder();
    if (education.size() < 2) return QString();
    return education.back().graduated.text();
}

QString GetStartWorkMonth(const PersonHistory& person) {
    return newHireMonth(person.careerRows()).value_or(kNoMonth);
}

QString GetStartWorkMonth(Db& db, const QString& personKey) {
    return newHireMonth(RowsView<CareerEventRow>(records::CareerEvents(db).inOrder(personKey)))
        .value_or(kNoMonth);
}

void RemoveStartYearUndeterminedAppraisal(PersonHistory& person) {
    if (const std::optional<QString> started = newHireMonth(person.careerRows()))
        person.removeUndeterminedAppraisalOfYear(started->left(4));
}

void RemoveStartYearUndeterminedAppraisal(Db& db, const QString& personKey) {
    if (const std::optional<QString> started =
            newHireMonth(RowsView<CareerEventRow>(records::CareerEvents(db).inOrder(personKey))))
        records::AppraisalRecords(db).removeUndeterminedOfYear(personKey, started->left(4));
}

int GetSchoolingAdjustment(const PersonHistory& person) {
    return schoolingAdjustment(staffOf(person.staff()), person.educationRows());
}

QString GetServiceYears(const PersonHistory& person, const QString& year) {
    const auto start = startYear(person.careerRows());
    if (!start) return QString();
    return serviceYears(start, GetSchoolingAdjustment(person), year, 0);
}

QString GetServiceYears(Db& db, const QString& personKey, const QString& year) {
    return serviceYearsFromTables(db, personKey, year, false);
}

QString GetCreditedServiceYears(const PersonHistory& person, const QString& year) {
    const auto start = startYear(person.careerRows());
    if (!start) return QString();
    return serviceYears(start, GetSchoolingAdjustment(person), year, CountWeakAppraisalsBefore(person, year));
}

QString GetCreditedServiceYears(Db& db, const QString& personKey, const QString& year) {
    return serviceYearsFromTables(db, personKey, year, true);
}

std::optional<int> GetYearsInCurrentPost(const PersonHistory& person, const QString& year) {
    return yearsInPost(staffOf(person.staff()), person.careerRows(), person.salaryRows(), year);
}

std::optional<int> GetYearsInCurrentPost(Db& db, const QString& personKey, const QString& year) {
    const std::optional<records::StaffRow> staff = records::StaffRecords(db).find(personKey);
    // The salary rows are read only when the career rows do not date the post.
    std::vector<records::SalaryRow> salary;
    const RowsView<CareerEventRow> career(records::CareerEvents(db).inOrder(personKey));
    const RowsView<records::SalaryRow> none(salary);
    if (const auto years = yearsInPost(staffOf(staff), career, none, year)) return years;
    return yearsInPost(staffOf(staff), career,
                       RowsView<records::SalaryRow>(records::SalaryRows(db).inOrder(personKey)), year);
}

int CountWeakAppraisalsBefore(const PersonHistory& person, const QString& year) {
    return person.countWeakAppraisalsBefore(year);
}

bool HasCategoryChanged(const PersonHistory& person) {
    const std::vector<CareerEventRow> two = person.newestTwoEvents();
    if (two.size() < 2) return false;
    return two.at(0).category.text() != two.at(1).category.text();
}

QString GetLastChangeMonth(const PersonHistory& person) {
    return person.lastChangeMonth();
}

QString BlankIfZero(const QString& value) {
    return Val(value).isZero() ? QString() : value;
}

QString BlankIfZero(const QVariant& value) {
    if (!value.isValid() || value.isNull()) return QString();
    return BlankIfZero(value.toString());
}

} // namespace kav
