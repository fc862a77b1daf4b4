/*
 * Turns stored salary-row texts into Amounts and keeps running per-column sums of rows for the
 * unit sheets.
 */
#include "PaySums.h"

#include "SalarySums.h"

namespace kav {

Amount AmountOf(const records::DbText& text) {
    return Amount::fromText(text.text());
}

Amount AllowanceTotal(const records::SalaryRow& r, PageKind kind) {
    // The allowance parts are added exactly, without rounding; rounding happens only when PaySums
    // adds the result.
    Amount a = AmountOf(r.allowance) + AmountOf(r.housing) + AmountOf(r.special1) + AmountOf(r.special2) +
               AmountOf(r.special3);
    if (kind == PageKind::Organ) a += AmountOf(r.teacherNurse);
    return a;
}

void PaySums::add(const records::SalaryRow& r, PageKind kind) {
    using salarysums::AddRoundedCents;
    // Each column rounds at every addition, so a sum can differ from the exact total rounded once.
    total = AddRoundedCents(total, AmountOf(r.total));
    postWage = AddRoundedCents(postWage, AmountOf(r.postWage));
    gradeWage = AddRoundedCents(gradeWage, AmountOf(r.gradeWage));
    teacherNurse = AddRoundedCents(teacherNurse, AmountOf(r.teacherNurse));
    allowances = AddRoundedCents(allowances, AllowanceTotal(r, kind));
    remote = AddRoundedCents(remote, AmountOf(r.remote));
}

} // namespace kav
