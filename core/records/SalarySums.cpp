/*
 * Turns a salary row's amount texts into sums and leaves rounding to the function that a rule
 * names. Pay and AllowanceSum add exactly, AllowanceSumCents and RowTotal round the finished sum
 * once, and AddRoundedCents rounds after every addition.
 */
#include "SalarySums.h"

namespace kav::salarysums {

RowAmounts RowAmounts::of(const records::SalaryRow& row) {
    return {.postWage = row.postWage.text(),
            .gradeWage = row.gradeWage.text(),
            .teacherNurse = row.teacherNurse.text(),
            .subsidy = row.allowance.text(),
            .housing = row.housing.text(),
            .special1 = row.special1.text(),
            .special2 = row.special2.text(),
            .special3 = row.special3.text(),
            .remote = row.remote.text()};
}

Amount Pay(const RowAmounts& row) {
    return Val(row.postWage) + Val(row.gradeWage);
}

Amount AllowanceSum(const RowAmounts& row, unsigned allowances) {
    // Each flag set in allowances picks one text, so Allowance::Specials adds only 特殊津贴1 to 3, and
    // All adds all seven.
    const struct {
        unsigned flag;
        const QString& text;
    } parts[] = {{Allowance::TeacherNurse, row.teacherNurse},
                 {Allowance::Housing, row.housing},
                 {Allowance::Subsidy, row.subsidy},
                 {Allowance::Special1, row.special1},
                 {Allowance::Special2, row.special2},
                 {Allowance::Special3, row.special3},
                 {Allowance::Remote, row.remote}};
    Amount sum;
    for (const auto& part : parts)
        if (allowances & part.flag) sum += Val(part.text);
    return sum;
}

Amount AllowanceSumCents(const RowAmounts& row, unsigned allowances) {
    return rounding::HalfUpCents(AllowanceSum(row, allowances));
}

Amount RowTotal(const RowAmounts& row) {
    // Pay joins the sum before the single rounding, unlike SummaryOf, which rounds the allowances
    // alone and then adds the exact pay.
    return rounding::HalfUpCents(Pay(row) + AllowanceSum(row));
}

Amount AddRoundedCents(const Amount& sum, const Amount& value) {
    return rounding::HalfUpCents(sum + value);
}

} // namespace kav::salarysums
