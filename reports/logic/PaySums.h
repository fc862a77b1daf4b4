#pragma once
// The sums the unit sheets print: a side (before or after a change) of salary-change rows,
// each a running sum rounded half up to the cent at every addition (AddRoundedCents).

#include "IndividualReport.h"
#include "SalaryRows.h"
#include "Values.h"

namespace kav {

// The amount of a stored text; NULL and empty count 0.
Amount AmountOf(const records::DbText& text);
// The allowances shown together: 津贴补贴, 房贴 and the three special allowances, and 教护 on
// organ sheets (institution sheets show it apart). 边远津贴 is never among them.
Amount AllowanceTotal(const records::SalaryRow& row, PageKind kind);

struct PaySums {
    Amount total, postWage, gradeWage, teacherNurse, allowances, remote;
    void add(const records::SalaryRow& row, PageKind kind);
};

} // namespace kav
