#pragma once
// The two steps every yearly procedure (grade promotion, step raise) takes before its own
// record: the allowance standards that came into force since the person's last change are
// written up to the year's January, and a regrade for an education finished before the year is
// brought forward. They stand apart from YearlySteps.h, which the allowance change and the
// regrade build on themselves.

#include "EngineContext.h"
#include "PersonHistory.h"
#include "records/StaffRecords.h"

#include <QString>

#include <optional>

namespace kav::prog {

// Each re-reads the staff row into summary when it wrote something.
void CatchUpAllowanceStandards(EngineContext& ctx, PersonHistory& person, const QString& january,
                               std::optional<records::StaffRow>& summary);
void RegradeBeforeYear(EngineContext& ctx, PersonHistory& person, const QString& year,
                       std::optional<records::StaffRow>& summary);

} // namespace kav::prog
