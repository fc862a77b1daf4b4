#pragma once
// The sums of a salary-change row: its pay, its allowances and its total 合计, and the running
// sum of the printed forms and the statistics. The rules that add them differ only in where
// they round, so each rounding has a function of its own and a caller names the one its rule
// takes.

#include "SalaryRows.h"
#include "Values.h"

#include <QString>

namespace kav::salarysums {

// The seven allowance columns of a salary-change row, as flags for the set a sum takes.
namespace Allowance {
enum : unsigned {
    TeacherNurse = 1u << 0, // 教护
    Housing = 1u << 1,      // 房贴
    Subsidy = 1u << 2,      // 津贴补贴
    Special1 = 1u << 3,     // 特殊津贴1
    Special2 = 1u << 4,     // 特殊津贴2
    Special3 = 1u << 5,     // 特殊津贴3
    Remote = 1u << 6,       // 边远津贴
    Specials = Special1 | Special2 | Special3,
    All = 0x7fu,
};
} // namespace Allowance

// The amounts of one row as their texts, each read by its leading number (empty counts 0), in
// the order the person editor's boxes show them.
struct RowAmounts {
    QString postWage, gradeWage;                  // 岗位工资, 薪级工资
    QString teacherNurse, subsidy, housing;       // 教护, 津贴补贴, 房贴
    QString special1, special2, special3, remote; // 特殊津贴1 .. 3, 边远津贴

    static RowAmounts of(const records::SalaryRow& row);
};

// 岗位工资 + 薪级工资, exact.
Amount Pay(const RowAmounts& row);
// The chosen allowances added exactly, no rounding.
Amount AllowanceSum(const RowAmounts& row, unsigned allowances = Allowance::All);
// The chosen allowances added exactly and rounded once to cents, halves away from zero.
Amount AllowanceSumCents(const RowAmounts& row, unsigned allowances = Allowance::All);
// The 合计 of a row whose amounts a clerk edits: the pay and the seven allowances added exactly
// and rounded once to cents, halves away from zero. The person editor's box and the staff
// list's allowance editing both write it, so a row totals the same in either window.
Amount RowTotal(const RowAmounts& row);
// A running sum that is rounded to cents (halves away from zero) at each addition: the totals
// of the printed forms, the statistics and a retiree's pay.
Amount AddRoundedCents(const Amount& sum, const Amount& value);

} // namespace kav::salarysums
