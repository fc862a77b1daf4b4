/*
 * Looks up fixed entry posts, start grade keys, and probation and apprentice wages in seven-slot
 * tables indexed by EducationRung, picking the table from the parsed staff category. It also
 * derives the confirmation grade by raising the start grade by the unit's extra steps. Each lookup
 * goes through pick, which gives empty text for a rung below 1 or an empty slot. The unit's
 * extra-steps flag is read through Standards::kept, so repeat calls for one unit name reuse the
 * kept value. GetConfirmationGrade writes the month and the education it used back into its in-out
 * arguments.
 */
#include "EntryPosts.h"

#include "GradeKey.h"
#include "RecordQueries.h"
#include "Standards.h"
#include "Values.h"
#include "records/StaffRecords.h"
#include "records/UnitRecords.h"

namespace kav {

namespace {

using namespace Qt::StringLiterals;

// A value per education rung 1 (初中) to 7 (博士); nullptr where there is none.
using ByRung = const char16_t* [7];

// Slot rung - 1 holds rung's value, so rung 4 reads table[3]; a null slot such as a worker's last
// two rungs in GetProbationWage also yields empty.
QString pick(const ByRung& table, const QString& education) {
    const int rung = EducationRung(education);
    if (rung < 1 || !table[rung - 1]) return QString();
    return QString::fromUtf16(table[rung - 1]);
}

bool isOrganOrInstitutionWorker(vocab::StaffCategory c) {
    return c == vocab::StaffCategory::OrganSkilledWorker ||
           c == vocab::StaffCategory::InstitutionSkilledWorker ||
           c == vocab::StaffCategory::OrganGeneralWorker ||
           c == vocab::StaffCategory::InstitutionGeneralWorker;
}

} // namespace

QString GetEntryPost(const QString& category, const QString& education) {
    // Both tables are static, so they are built once and shared by every call.
    static const ByRung administrative = {u"办事员", u"办事员",   u"办事员", u"科员",
                                          u"科员",   u"副乡科级", u"乡科级"};
    static const ByRung professional = {u"员级", u"员级", u"员级", u"助理级", u"助理级", u"助理级", u"中级"};
    switch (vocab::ParseStaffCategory(category)) {
    case vocab::StaffCategory::CivilServant:
    case vocab::StaffCategory::InstitutionManagement:
        return pick(administrative, education);
    case vocab::StaffCategory::InstitutionProfessional:
        return pick(professional, education);
    case vocab::StaffCategory::OrganSkilledWorker:
    case vocab::StaffCategory::InstitutionSkilledWorker:
        return u"初级工"_s; // whatever the education, also none
    case vocab::StaffCategory::OrganGeneralWorker:
    case vocab::StaffCategory::InstitutionGeneralWorker:
        return u"普工"_s;
    case vocab::StaffCategory::Unknown:
        break;
    }
    return QString();
}

QString GetEducationStartGrade(const QString& category, const QString& education) {
    static const ByRung civil = {u"27.1", u"27.2", u"26.2", u"25.2", u"25.3", u"24.3", u"22.1"};
    static const ByRung organWorker = {u"1", u"2", u"3", u"3", u"3", u"3", u"3"};
    static const ByRung institutionSkilled = {u"2", u"3", u"6", u"6", u"6", u"6", u"6"};
    static const ByRung institutionStaff = {u"1", u"2", u"5", u"7", u"9", u"11", u"14"};
    static const ByRung institutionGeneral = {u"1", u"3", u"5", u"5", u"5", u"5", u"5"};
    switch (vocab::ParseStaffCategory(category)) {
    case vocab::StaffCategory::CivilServant:
        // The blank check trims but the education passed on is untrimmed; a blank education reads
        // slot 1, giving "27.1".
        return pick(civil, education.trimmed().isEmpty() ? u"初中"_s : education);
    case vocab::StaffCategory::OrganSkilledWorker:
    case vocab::StaffCategory::OrganGeneralWorker:
        return pick(organWorker, education);
    case vocab::StaffCategory::InstitutionSkilledWorker:
        return pick(institutionSkilled, education);
    case vocab::StaffCategory::InstitutionManagement:
    case vocab::StaffCategory::InstitutionProfessional:
        return pick(institutionStaff, education);
    case vocab::StaffCategory::InstitutionGeneralWorker:
        return pick(institutionGeneral, education);
    case vocab::StaffCategory::Unknown:
        break;
    }
    return QString();
}

QString GetProbationWage(const QString& category, const QString& education) {
    static const ByRung staff = {u"570", u"590", u"655", u"685", u"710", u"770", u"845"};
    static const ByRung workers = {u"570", u"590", u"610", u"610", u"610", nullptr, nullptr};
    const vocab::StaffCategory c = vocab::ParseStaffCategory(category);
    // Unknown is caught before pick, so an unparsed category gets empty text rather than falling
    // through to the staff table.
    if (c == vocab::StaffCategory::Unknown) return QString();
    // The four worker categories share one table; every other known category uses the staff table.
    return pick(isOrganOrInstitutionWorker(c) ? workers : staff, education);
}

QString GetApprenticeSecondYearWage(const QString& education) {
    static const ByRung wage = {u"590", u"610", u"640", u"640", u"640", u"640", u"640"};
    return pick(wage, education);
}

QString GetUnitExtraSteps(Standards& standards, const QString& unitName) {
    // A unit's flag, kept with the standards: nothing edits a unit while the engine runs.
    static const char question = 0;
    // The static's address identifies this question within Standards::kept and the unit name is
    // its argument; the lambda supplies the stored value from the unit records.
    return standards
        .kept(&question, {unitName},
              [&] { return QVariant(records::UnitRecords(standards.db()).extraStepsOf(unitName)); })
        .toString();
}

namespace {

// The unit's extra steps as a whole number (empty or not found = 0).
int unitExtraSteps(Standards& standards, const QString& unitName) {
    // Rounding is half-even before the whole part is taken, so "2.5" gives 2 and "3.5" gives 4.
    return int(Val(GetUnitExtraSteps(standards, unitName)).rounded(0, Rounding::HalfEven).wholePart());
}

bool isSchoolLevel(const QString& education) {
    return education == u"初中"_s || education == u"高中"_s;
}

} // namespace

QString GetConfirmationExtraSteps(Standards& standards, const PersonHistory& person,
                                  const QString& unitName) {
    // The check uses the latest education, not the education at a particular month.
    if (isSchoolLevel(GetLatestEducation(person))) return QString();
    return QString::number(unitExtraSteps(standards, unitName));
}

QString GetConfirmationGrade(Standards& standards, PersonHistory& person, QString& month,
                             QString& education) {
    const std::optional<records::StaffRow>& staff = person.staff();
    const QString category = staff ? staff->category.trimmed() : QString();
    const QString unitName = staff ? staff->unitName.trimmed() : QString();
    // An empty month is filled from the start-work month, and the person's start-year 不定等次
    // appraisal is removed as a side effect, so the caller's PersonHistory changes.
    if (month.isEmpty()) {
        month = GetStartWorkMonth(person);
        RemoveStartYearUndeterminedAppraisal(person);
    }
    education = GetEducationAt(person, month);
    const int extra = unitExtraSteps(standards, unitName);
    const QString base = GetEducationStartGrade(category, education);
    // No start grade (an education outside the ladder): there is nothing to raise, and a bare
    // count of extra steps would be no grade at all.
    if (base.isEmpty() || extra == 0 || isSchoolLevel(education)) return base;
    // Institution management with start grade "7" and 2 extra steps gives "9"; a civil servant at
    // "25.2" with 1 extra step gives "25.3".
    return RaiseGradeStep(base, extra);
}

} // namespace kav
