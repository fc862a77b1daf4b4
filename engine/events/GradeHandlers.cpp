/*
 * Each handler reads the person's previous salary-change row, sorts its staff category into a
 * group, works out a new step (and for civil servants a new 级别), and passes the result in a
 * SalaryRowParams to WriteSalaryChangeRow. Each handler returns without writing when there is no
 * previous row or the group is not one the event covers. The raises start from the previous row's
 * grade. 留用察看 and 劳动教养 start from ReconstructGrade instead. The bounds come from ctx.standards(),
 * looked up by the post of the person's newest career event.
 */
#include "GradeHandlers.h"

#include "GradeKey.h"
#include "GradeReconstruction.h"
#include "SalaryRowWriter.h"
#include "StandardLookups.h"

#include <algorithm>
#include <functional>

namespace kav {

namespace {

const QString kCivilServant = vocab::StaffCategoryText(vocab::StaffCategory::CivilServant);

// Other collects StaffCategory::Unknown; each handler that meets it writes nothing.
enum class Group { CivilServant, OrganWorker, Institution, InstitutionWorker, Other };

// 事业普工 is split off because demotion and removal leave it out of the 事业 group.
Group groupOf(const QString& category) {
    switch (vocab::ParseStaffCategory(category)) {
    case vocab::StaffCategory::CivilServant:
        return Group::CivilServant;
    case vocab::StaffCategory::OrganSkilledWorker:
    case vocab::StaffCategory::OrganGeneralWorker:
        return Group::OrganWorker;
    case vocab::StaffCategory::InstitutionManagement:
    case vocab::StaffCategory::InstitutionProfessional:
    case vocab::StaffCategory::InstitutionSkilledWorker:
        return Group::Institution;
    case vocab::StaffCategory::InstitutionGeneralWorker:
        return Group::InstitutionWorker;
    case vocab::StaffCategory::Unknown:
        break;
    }
    return Group::Other;
}

bool isInstitution(Group g) {
    return g == Group::Institution || g == Group::InstitutionWorker;
}

// Adds k to the whole number of the step and returns it as text, so step "7" raised by 2 gives
// "9".
QString raised(const QString& step, int k) {
    return QString::number(GradeWholeNumber(step) + k);
}

// The starting 薪级 of the event's post, the floor of the institution cuts.
std::optional<QString> startingGradeOf(Standards& standards, const QString& category, const QString& post) {
    return GetPostStartingGrade(standards, category, QString(post));
}

// Only the key and the reason are set here; every other field keeps its SalaryRowParams default
// until a handler overrides it.
SalaryRowParams paramsFor(const QString& key, const QString& reason) {
    SalaryRowParams p;
    p.key = key;
    p.reason = reason;
    return p;
}

// The family that raises the grade by k steps in every category, differing only in a few
// parameters of the written row.
void raiseByEvent(EngineContext& ctx, PersonHistory& person, const QString& reason, int k,
                  const std::function<void(SalaryRowParams&, Group, const PreviousSalaryRow&)>& adjust = {}) {
    // All four raise events share this path: the only differences between them are k and the
    // optional adjust.
    const PreviousSalaryRow prev = ReadPreviousSalaryRow(person);
    if (!prev.exists) return;
    const Group group = groupOf(prev.category);
    if (group == Group::Other) return;
    SalaryRowParams p = paramsFor(person.key(), reason);
    // A civil servant keeps his 级别 on a raise; for the other groups newLevel stays at its default.
    if (group == Group::CivilServant) p.newLevel = prev.level;
    p.newStep = raised(prev.step, k); // the row writer keeps it on the scale's last step
    // adjust runs last, so it can override any field set above it, newStep included.
    if (adjust) adjust(p, group, prev);
    WriteSalaryChangeRow(ctx, person, p);
}

// The base of the two cuts from the reconstructed grade. A reconstruction that gives nothing
// usable leaves the previous row's grade as the base, as a civil servant's grade without a dot
// does.
CivilServantGrade reconstructedBase(EngineContext& ctx, PersonHistory& person, const PreviousSalaryRow& prev,
                                    Group group) {
    // Only 留用察看 and 劳动教养 use this base; the other cuts start from the previous row's grade.
    const QString rebuilt = ReconstructGrade(ctx, person);
    if (group == Group::CivilServant) {
        const GradeKeyParts parts = SplitGradeKey(rebuilt);
        // With a dot, the rebuilt key's two parts replace the previous row's 级别 and step.
        if (!parts.hasDot) return {prev.level, prev.step};
        return {parts.level, parts.step};
    }
    if (rebuilt.isEmpty()) return {prev.level, prev.step};
    // Outside the civil service the rebuilt text is the whole step or 薪级, and the level is left
    // empty.
    return {QString(), rebuilt};
}

} // namespace

CivilServantGrade DemoteCivilServant(const QString& level, const QString& step, const QString& lowestLevel) {
    const int l = GradeWholeNumber(level);
    const int s = GradeWholeNumber(step);
    // A higher 级别 number is a lower grade. Example: level 20, step 3, bound "22": 21 is not above
    // 22, so the result is {21, 4}. Level 22 with the same bound gives {22, 2}.
    if (!lowestLevel.isEmpty() && l + 1 > GradeWholeNumber(lowestLevel))
        return {lowestLevel, QString::number(std::max(1, s - 1))};
    return {QString::number(l + 1), QString::number(s + 1)};
}

CivilServantGrade RemoveCivilServantFromPost(const QString& level, const QString& step, int grades,
                                             const QString& lowestLevel) {
    const int l = GradeWholeNumber(level);
    const QString newStep = QString::number(GradeWholeNumber(step) + grades);
    // Here reaching the bound already holds it. Example: level 20, 2 grades, bound "22": 22 >= 22
    // gives {"22", step+2}. Level 19 gives {"21", step+2}.
    if (!lowestLevel.isEmpty() && l + grades >= GradeWholeNumber(lowestLevel)) return {lowestLevel, newStep};
    return {QString::number(l + grades), newStep};
}

QString CutStep(const QString& base, int k, const std::optional<QString>& startingGrade) {
    // Example: base "10", k 4, starting "8": the cut is 6, which is below 8, so the result is "8".
    // With no starting grade and base "2", the cut is -2 and the result is "1".
    const int cut = GradeWholeNumber(base) - k;
    if (startingGrade && !startingGrade->isEmpty()) {
        // With a starting 薪级 the lower bound is that grade alone; the floor of 1 applies only in
        // the branch below.
        if (GradeWholeNumber(*startingGrade) > cut) return *startingGrade;
        return QString::number(cut);
    }
    return QString::number(std::max(1, cut));
}

void ApplyAward(EngineContext& ctx, PersonHistory& person) {
    raiseByEvent(ctx, person, vocab::ChangeReasonText(vocab::ChangeReason::Award), 1);
}

void ApplyHighFixed1(EngineContext& ctx, PersonHistory& person) {
    raiseByEvent(ctx, person, vocab::ChangeReasonText(vocab::ChangeReason::HighFixed1), 1);
}

void ApplyHighFixed2(EngineContext& ctx, PersonHistory& person) {
    raiseByEvent(ctx, person, vocab::ChangeReasonText(vocab::ChangeReason::HighFixed2), 2);
}

void ApplyFloatToFixed(EngineContext& ctx, PersonHistory& person) {
    raiseByEvent(ctx, person, vocab::ChangeReasonText(vocab::ChangeReason::FloatToFixed), 1,
                 [&](SalaryRowParams& p, Group group, const PreviousSalaryRow& prev) {
                     // The allowance written is that of the event's category; the institutions
                     // count the one of the row's category.
                     p.allowanceCategory = ReadNewestCareerEvent(person).category;
                     if (group == Group::CivilServant) p.totalForm = AmountForm::Whole;
                     if (isInstitution(group)) p.countedAllowanceCategory = prev.category;
                 });
}

void ApplyDetention(EngineContext& ctx, PersonHistory& person) {
    const PreviousSalaryRow prev = ReadPreviousSalaryRow(person);
    if (!prev.exists) return;
    const Group group = groupOf(prev.category);
    SalaryRowParams p = paramsFor(person.key(), vocab::ChangeReasonText(vocab::ChangeReason::Detention));
    // The Fixed2 sum form is set before the group check, but it only reaches a row for organ
    // workers and institutions.
    p.sumForm = AmountForm::Fixed2;
    if (group == Group::OrganWorker) {
        // Organ workers are cut four steps with only the floor of 1, and their total is written in
        // plain form.
        p.newStep = CutStep(prev.step, 4, std::nullopt);
        p.totalForm = AmountForm::Plain;
    } else if (isInstitution(group)) {
        const CareerEvent event = ReadNewestCareerEvent(person);
        p.newStep =
            CutStep(prev.step, 4,
                    startingGradeOf(ctx.standards(), prev.category, PostOfEvent(event, prev, p.reason)));
    } else {
        return;
    }
    WriteSalaryChangeRow(ctx, person, p);
}

void ApplyKeptOnProbation(EngineContext& ctx, PersonHistory& person) {
    const PreviousSalaryRow prev = ReadPreviousSalaryRow(person);
    if (!prev.exists) return;
    const Group group = groupOf(prev.category);
    if (group != Group::OrganWorker && !isInstitution(group)) return;
    // Only the step of the base is used, since neither group handled here carries a 级别.
    const QString base = reconstructedBase(ctx, person, prev, group).step;
    SalaryRowParams p =
        paramsFor(person.key(), vocab::ChangeReasonText(vocab::ChangeReason::KeptOnProbation));
    if (group == Group::OrganWorker) {
        p.newStep = CutStep(base, 3, std::nullopt);
    } else {
        const CareerEvent event = ReadNewestCareerEvent(person);
        p.newStep = CutStep(
            base, 3, startingGradeOf(ctx.standards(), prev.category, PostOfEvent(event, prev, p.reason)));
    }
    WriteSalaryChangeRow(ctx, person, p);
}

void ApplyLabourReeducation(EngineContext& ctx, PersonHistory& person) {
    const PreviousSalaryRow prev = ReadPreviousSalaryRow(person);
    if (!prev.exists) return;
    const Group group = groupOf(prev.category);
    if (group == Group::Other) return;
    const CivilServantGrade base = reconstructedBase(ctx, person, prev, group);
    SalaryRowParams p =
        paramsFor(person.key(), vocab::ChangeReasonText(vocab::ChangeReason::LabourReeducation));
    if (group == Group::CivilServant) {
        const CareerEvent event = ReadNewestCareerEvent(person);
        // The 级别 floor is the starting grade of the event's post among civil-servant posts,
        // applied to the reconstructed grade.
        const CivilServantGrade g = DemoteCivilServant(
            base.level, base.step,
            GetPostStartingGrade(ctx.standards(), kCivilServant, PostOfEvent(event, prev, p.reason)));
        p.newLevel = g.level;
        p.newStep = g.step;
    } else {
        // Organ workers and both institution groups are cut two steps, bounded only at 1.
        p.newStep = CutStep(base.step, 2, std::nullopt);
        // Only the institution groups get the 护教 field set to "0"; organ workers keep its default.
        if (isInstitution(group)) p.teacherNurseNotEarned = QStringLiteral("0");
    }
    WriteSalaryChangeRow(ctx, person, p);
}

void ApplyDemotion(EngineContext& ctx, PersonHistory& person) {
    const PreviousSalaryRow prev = ReadPreviousSalaryRow(person);
    if (!prev.exists) return;
    const Group group = groupOf(prev.category);
    const CareerEvent event = ReadNewestCareerEvent(person);
    SalaryRowParams p = paramsFor(person.key(), vocab::ChangeReasonText(vocab::ChangeReason::Demotion));
    if (group == Group::CivilServant) {
        // Unlike 劳动教养, demotion starts from the previous row's grade, and the bound comes from the
        // event's own post.
        const CivilServantGrade g = DemoteCivilServant(
            prev.level, prev.step, GetPostStartingGrade(ctx.standards(), kCivilServant, QString(event.post)));
        p.newLevel = g.level;
        p.newStep = g.step;
        p.totalForm = AmountForm::Plain;
    } else if (group == Group::Institution) {
        p.newStep = CutStep(prev.step, 1, startingGradeOf(ctx.standards(), prev.category, event.post));
        p.teacherNurseNotEarned = QStringLiteral("0");
    } else {
        return;
    }
    WriteSalaryChangeRow(ctx, person, p);
}

void ApplyRemovalFromPost(EngineContext& ctx, PersonHistory& person) {
    const PreviousSalaryRow prev = ReadPreviousSalaryRow(person);
    if (!prev.exists) return;
    const Group group = groupOf(prev.category);
    const CareerEvent event = ReadNewestCareerEvent(person);
    SalaryRowParams p =
        paramsFor(person.key(), vocab::ChangeReasonText(vocab::ChangeReason::RemovalFromPost));
    // The AsGiven form for 特殊3 is set for both groups that write a row.
    p.special3Form = AmountForm::AsGiven;
    if (group == Group::CivilServant) {
        // Removed to a post that pays less: one grade, and one more for every post (police ranks
        // aside) that pays strictly between the new post and the old one.
        const Amount oldWage = Val(
            GetPostWage(ctx.standards(), kCivilServant, QString(prev.post), QStringLiteral("否"), QString()));
        const Amount newWage = Val(GetPostWage(ctx.standards(), kCivilServant, QString(event.post),
                                               QStringLiteral("否"), QString()));
        // Example: if one civil-servant post pays strictly between the new post's wage and the old
        // post's wage, the count is 1 and the person falls 2 grades.
        const int grades = 1 + CountCivilServantPostsBetween(ctx.standards(), newWage, oldWage);
        const CivilServantGrade g = RemoveCivilServantFromPost(
            prev.level, prev.step, grades,
            GetPostStartingGrade(ctx.standards(), kCivilServant, QString(event.post)));
        p.newLevel = g.level;
        p.newStep = g.step;
        // A civil servant's row is written with an empty wage education.
        p.wageEducation = QString();
    } else if (group == Group::Institution) {
        // Institution managers, professionals and skilled workers lose two 薪级, not below the new
        // post's starting 薪级.
        p.newStep = CutStep(prev.step, 2, startingGradeOf(ctx.standards(), prev.category, event.post));
    } else {
        return;
    }
    WriteSalaryChangeRow(ctx, person, p);
}

} // namespace kav
