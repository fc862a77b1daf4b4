#pragma once
// The sums the unit sheets print: a side (before or after a change) of salary-change rows,
// added exactly with half-up rounding to the cent at every step.

#include "IndividualReport.h"
#include "SalaryRows.h"
#include "Values.h"

namespace kav {

// The amount of a stored text; NULL and empty count 0.
Amount AmountOf(const records::DbText& text);
// The allowances shown together: 津贴补贴, 房贴 and the three special allowances, and 教护 on
// organ sheets (institution sheets show it apart). 边远津贴 is never among them.
Amount AllowanceTotal(const records::SalaryRow& row, PageKind kind);
// The total grows by the amount and is rounded half up to the cent; no cent is ever lost
// however large it becomes.
void AddTo(Amount& total, const Amount& amount);

struct PaySums {
    Amount total, postWage, gradeWage, teacherNurse, allowances, remote;
    void add(const records::SalaryRow& row, PageKind kind);
};

} // namespace kav
