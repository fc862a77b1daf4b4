#include "PaySums.h"

namespace kav {

Amount AmountOf(const records::DbText& text) {
    return Amount::fromText(text.text());
}

Amount AllowanceTotal(const records::SalaryRow& r, PageKind kind) {
    Amount a = AmountOf(r.allowance) + AmountOf(r.housing) + AmountOf(r.special1) + AmountOf(r.special2) +
               AmountOf(r.special3);
    if (kind == PageKind::Organ) a += AmountOf(r.teacherNurse);
    return a;
}

void AddTo(Amount& total, const Amount& amount) {
    total = (total + amount).rounded(2, Rounding::HalfUp);
}

void PaySums::add(const records::SalaryRow& r, PageKind kind) {
    AddTo(total, AmountOf(r.total));
    AddTo(postWage, AmountOf(r.postWage));
    AddTo(gradeWage, AmountOf(r.gradeWage));
    AddTo(teacherNurse, AmountOf(r.teacherNurse));
    AddTo(allowances, AllowanceTotal(r, kind));
    AddTo(remote, AmountOf(r.remote));
}

} // namespace kav
