/*
 * Performs the two steps run before a yearly row: allowance standards are caught up to January and
 * a due education regrade is applied. Each step refreshes summary from person when it writes.
 */
#include "YearStart.h"

#include "AllowanceChange.h"
#include "EducationRegrade.h"
#include "RecordQueries.h"

namespace kav::prog {

void CatchUpAllowanceStandards(EngineContext& ctx, PersonHistory& person, const QString& january,
                               std::optional<records::StaffRow>& summary) {
    const QString lastChange = GetLastChangeMonth(person);
    // Allowances are applied only when a standard exists between the last change and January.
    if (!HasAllowanceStandardBetween(ctx, lastChange, january, summary->category.text(),
                                     summary->post.text()))
        return;
    ApplyAllowanceStandards(ctx, person, lastChange, january);
    summary = person.staff();
}

void RegradeBeforeYear(EngineContext& ctx, PersonHistory& person, const QString& year,
                       std::optional<records::StaffRow>& summary) {
    // The graduation year must come before the year, compared as four-character text.
    if (!(GetLatestGraduationIfSeveral(person).left(4) < year && IsEducationRegradeDue(ctx, person))) return;
    RegradeForNewEducation(ctx, person);
    summary = person.staff();
}

} // namespace kav::prog
