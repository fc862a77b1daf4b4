/*
 * Builds one salary-change row for a career-event handler in two stages, joined by
 * WriteSalaryChangeRow. ReadSalaryRowFacts gathers the newest salary and career rows and every
 * standard-table look-up into a SalaryRowFacts. PriceSalaryChangeRow then turns those facts and
 * the handler's SalaryRowParams into a records::SalaryRow without querying anything. The writer
 * inserts that row into the PersonHistory and updates the staff summary as the params ask. Pricing
 * returns an unwritten result whenever the facts are not complete, so the read must come first.
 * The smaller helpers settle the post, the grade columns and the 教护 amount for handlers that build
 * rows themselves.
 */
#include "SalaryRowWriter.h"

#include "AllowanceLookups.h"
#include "GradeKey.h"
#include "GradeScale.h"
#include "RecordQueries.h"
#include "SqlBuild.h"
#include "StandardLookups.h"
#include "Vocabulary.h"
#include "records/CareerEvents.h"
#include "records/SalaryRows.h"
#include "records/StaffRecords.h"

namespace kav {

namespace {

bool isInstitution(const QString& category) {
    return vocab::IsInstitution(vocab::ParseStaffCategory(category));
}

bool isOrganWorker(const QString& category) {
    return vocab::IsOrganWorker(vocab::ParseStaffCategory(category));
}

bool isCivilServant(const QString& category) {
    return vocab::IsCivilServant(vocab::ParseStaffCategory(category));
}

} // namespace

// Fixed2 gives 1630 as "1630.00", and Whole gives 1630.5 as "1631". Plain and AsGiven both fall
// through to the shortest plain text.
QString FormAmountText(const Amount& amount, AmountForm form) {
    switch (form) {
    case AmountForm::Fixed2:
        return amount.toFixed2();
    case AmountForm::Whole:
        return amount.rounded(0, Rounding::HalfUp).toPlain();
    case AmountForm::Plain:
    case AmountForm::AsGiven:
        break;
    }
    return amount.toPlain();
}

std::optional<QString> CareerEvent::givenPostGrade() const {
    // An invalid variant and an empty text both mean no grade was given, so callers fall back to a
    // derived level in either case.
    if (!postGrade.isValid()) return std::nullopt;
    const QString text = postGrade.toString();
    if (text.isEmpty()) return std::nullopt;
    return text;
}

// An empty result (exists false, all texts empty) stands for a person with no salary row. The last
// salary entry is taken as the newest.
PreviousSalaryRow ReadPreviousSalaryRow(const PersonHistory& person) {
    PreviousSalaryRow p;
    if (!person.hasAnySalary()) return p;
    const records::SalaryRow& r = person.salaryEntries().back().row;
    p.exists = true;
    p.unitName = r.unitName.text();
    p.category = r.category.text();
    p.post = r.post.text();
    p.nonLeader = r.nonLeader.text();
    p.specialPost = r.specialPost.text();
    p.level = r.level.text();
    p.step = r.step.text();
    p.postWage = r.postWage.text();
    p.gradeWage = r.gradeWage.text();
    p.total = r.total.text();
    p.teacherNurse = r.teacherNurse.text();
    p.housing = r.housing.text();
    p.allowance = r.allowance.text();
    p.special1 = r.special1.text();
    p.special2 = r.special2.text();
    p.special3 = r.special3.text();
    p.remote = r.remote.text();
    return p;
}

CareerEvent ReadNewestCareerEvent(const PersonHistory& person) {
    // With no career entry the event keeps exists false and every field empty, so later month and
    // post reads see empty texts.
    CareerEvent e;
    if (person.careerEntries().empty()) return e;
    const records::CareerEventRow& r = person.careerEntries().back().row;
    e.exists = true;
    e.month = r.month.text();
    e.reason = r.reason.text();
    e.category = r.category.text();
    e.post = r.post.text();
    e.postGrade = r.postGrade.toValue();
    e.nonLeader = r.nonLeader.text();
    e.specialPost = r.specialPost.text();
    return e;
}

bool ReasonKeepsPost(const QString& reason) {
    using vocab::ChangeReason;
    // Only these seven parsed reasons keep the post. Any other reason, including text that does
    // not parse, moves the post to the event's.
    switch (vocab::ParseChangeReason(reason)) {
    case ChangeReason::Award:
    case ChangeReason::HighFixed1:
    case ChangeReason::HighFixed2:
    case ChangeReason::FloatToFixed:
    case ChangeReason::Detention:
    case ChangeReason::KeptOnProbation:
    case ChangeReason::LabourReeducation:
        return true;
    default:
        return false;
    }
}

bool KeepsPreviousPost(const CareerEvent& event, const PreviousSalaryRow& prev, const QString& reason) {
    // All three must hold: there is a previous row, the event's post is blank after trimming
    // (whitespace-only counts as blank), and the reason keeps the post.
    return prev.exists && event.post.trimmed().isEmpty() && ReasonKeepsPost(reason);
}

QString PostOfEvent(const CareerEvent& event, const PreviousSalaryRow& prev, const QString& reason) {
    return KeepsPreviousPost(event, prev, reason) ? prev.post : event.post;
}

QString TeacherNurseAmount(const Amount& wages) {
    // The tenth is taken rounding up at the millionth too: a half-up tenth could drop a last
    // digit and turn 223.0000001 into 223 where the whole-yuan ceiling is 224.
    return QString::number(rounding::CeilInt(wages.mulDiv(1, 10, Rounding::Ceiling)));
}

QString TeacherNurseAmount(const Amount& postWage, const Amount& gradeWage) {
    return TeacherNurseAmount(postWage + gradeWage);
}

GradeColumns SettleGradeColumns(const QString& category, const QString& post, const CareerEvent& event,
                                const QString& newLevel, const QString& newStep) {
    GradeColumns g;
    // The step is always the new step, and the grade key defaults to it. Only the civil-servant
    // branch builds a compound key.
    g.step = newStep;
    g.gradeKey = newStep;
    if (isCivilServant(category)) {
        // Example: level "10" and step "3" give the key "10.3". Level "10" with an empty step
        // still gives "10.".
        g.level = newLevel;
        // A civil servant's grade is 级别.档次; with neither part there is no grade to price.
        g.gradeKey =
            (newLevel.isEmpty() && newStep.isEmpty()) ? QString() : newLevel + QLatin1Char('.') + newStep;
    } else if (isOrganWorker(category)) {
        g.level = post; // the technical grade, or 普工
    } else if (isInstitution(category)) {
        // For institution staff a post grade given on the event wins; otherwise the level is
        // derived from the category and post.
        if (const auto given = event.givenPostGrade())
            g.level = *given;
        else
            g.level = GetPostLevel(category, post);
    } else {
        g.level = newLevel;
    }
    return g;
}

void KeepGradeColumnsInTable(Standards& standards, const QString& category, const QString& post,
                             const PreviousSalaryRow& prev, GradeColumns& grade) {
    // The previous row's grade is the fallback only while it is a grade of the same category.
    QString current;
    // Example: a previous civil-servant row with level "12" and step "4" offers "12.4" as the
    // fallback. A previous row of another category offers nothing.
    if (prev.exists && prev.category.trimmed() == category.trimmed())
        current = isCivilServant(category) ? prev.level + QLatin1Char('.') + prev.step : prev.step;
    const QString kept = KeepGradeInTable(standards, category, post, grade.gradeKey, current);
    // When the table already holds the key, the level and step columns stay exactly as settled.
    if (kept == grade.gradeKey) return;
    grade.gradeKey = kept;
    if (isCivilServant(category)) {
        // A moved civil-servant key is split back so that the written level and step match the key
        // that is priced. Other categories move only the step and leave the level alone.
        const GradeKeyParts parts = SplitGradeKey(kept);
        grade.level = parts.level;
        grade.step = parts.step;
    } else {
        grade.step = kept;
    }
}

SalaryRowFacts ReadSalaryRowFacts(EngineContext& ctx, const PersonHistory& person, const SalaryRowParams& p) {
    SalaryRowFacts f;
    Standards& standards = ctx.standards();
    // The unit code is set before any early return, so even an incomplete result carries it.
    f.unitCode = ctx.CurrentUnitCode;
    f.prev = ReadPreviousSalaryRow(person);
    // Returns with complete false, which makes pricing write nothing.
    if (!f.prev.exists && !p.writeWithoutPreviousRow) return f;
    const CareerEvent event = ReadNewestCareerEvent(person);
    const PreviousSalaryRow& prev = f.prev;

    f.category = p.category.value_or(prev.category);
    // Without a given month the row falls one month after the newest career event.
    f.rowMonth = p.rowMonth.value_or(AddMonths(event.month, 1));
    // A row without a month would sort before every other row and corrupt the history.
    if (f.rowMonth.isEmpty()) return f;
    const QString& category = f.category;
    const QString allowanceMonth = p.allowanceMonth.value_or(f.rowMonth);
    // A post the handler gives is never replaced by the previous row's post.
    const bool keepsPost = !p.post && KeepsPreviousPost(event, prev, p.reason);
    f.post = p.post.value_or(keepsPost ? prev.post : event.post);
    const QString& post = f.post;

    f.grade = SettleGradeColumns(category, post, event, p.newLevel, p.newStep);
    // These overrides come before the table check, so an overridden key is also moved onto an
    // existing step unless the handler priced the grade wage itself.
    if (p.levelWritten) f.grade.level = *p.levelWritten;
    if (p.gradeKey) f.grade.gradeKey = *p.gradeKey;
    // A grade the wage tables do not hold would leave the row without its grade wage: the person
    // stays on the last step that exists. A wage the handler priced itself is left alone.
    if (!p.gradeWage) KeepGradeColumnsInTable(standards, category, post, prev, f.grade);

    QString wagePost = post;
    if (p.wagePost)
        wagePost = *p.wagePost;
    else if (isInstitution(category))
        wagePost = event.givenPostGrade().value_or(post);
    // The previous non-leader flag is kept only along with a kept post, and only when the event
    // leaves the flag blank.
    f.nonLeader = p.nonLeader.value_or(keepsPost && event.nonLeader.trimmed().isEmpty() ? prev.nonLeader
                                                                                        : event.nonLeader);
    f.specialPost = p.specialPost.value_or(event.specialPost);
    const QString wageEducation =
        p.wageEducation.value_or(isCivilServant(category) ? GetLatestEducation(person) : QString());

    // The look-ups turn the post they are handed in place; the written 职务 stays as given.
    if (p.postWage) {
        f.postWage = *p.postWage;
    } else {
        // A copy, because the look-up may rewrite its post argument, for example a management
        // level number turned into the post name.
        QString turned = wagePost;
        f.postWage = GetPostWage(standards, category, turned, f.nonLeader, wageEducation);
    }
    f.gradeWage = p.gradeWage ? *p.gradeWage : GetGradeWage(standards, category, post, f.grade.gradeKey);

    // The guard runs after the wage look-ups, so those look-ups have already run when an existing
    // row of this reason and month stops the write.
    if (p.duplicateGuard && person.hasSalaryRowAt(p.reason, f.rowMonth)) return f;

    // Eligibility is read only when 教护 may be recomputed. This means any mode but Carry, and
    // Default only for institution categories, which matches how pricing resolves Default.
    if (p.teacherNurseMode != TeacherNurseMode::Carry &&
        !(p.teacherNurseMode == TeacherNurseMode::Default && !isInstitution(category)))
        f.earnsTeacherNurse = EarnsTeacherNurseAllowance(person);
    if (p.allowanceSource == AllowanceSource::LookedUp) {
        const QString level = GetProfessionalPostLevel(person);
        auto lookUp = [&](const QString& cat) {
            // Each look-up gets its own copy of the professional level.
            QString postLevel = level;
            return GetAllowanceAmount(standards, p.key, cat, post, postLevel, allowanceMonth);
        };
        f.allowance = lookUp(p.allowanceCategory.value_or(category));
        // The counted amount is the written one unless a separate category is asked for the total.
        f.countedAllowance = p.countedAllowanceCategory ? lookUp(*p.countedAllowanceCategory) : f.allowance;
    }
    if (p.special3Source == AllowanceSource::LookedUp)
        f.special3 = GetSpecialPostAllowance(standards, person, f.postWage, f.gradeWage, f.grade.gradeKey,
                                             allowanceMonth);
    if (p.remoteSource == AllowanceSource::LookedUp) {
        QString remotePost = post;
        f.remote = GetRemoteAreaAllowance(standards, category, remotePost, allowanceMonth);
    }
    // Reached only after every early return has been passed, so complete marks facts fit for
    // pricing.
    f.complete = true;
    return f;
}

SalaryRowResult PriceSalaryChangeRow(const SalaryRowParams& p, const SalaryRowFacts& f) {
    SalaryRowResult result;
    if (!f.complete) return result;
    const PreviousSalaryRow& prev = f.prev;
    const Amount postWage = Val(f.postWage);
    const Amount gradeWage = Val(f.gradeWage);

    records::SalaryRow row;
    row.key = p.key;
    row.unitCode = f.unitCode;
    // Without a previous row and without a given unit name, the unit name is written empty.
    row.unitName = p.unitName.value_or(prev.unitName);
    row.reason = p.reason;
    row.month = f.rowMonth;
    row.category = f.category;
    row.post = f.post;
    row.nonLeader = f.nonLeader;
    row.specialPost = f.specialPost;
    row.level = f.grade.level;
    row.step = f.grade.step;
    row.postWage = f.postWage;
    row.gradeWage = f.gradeWage;

    TeacherNurseMode mode = p.teacherNurseMode;
    // Default resolves to Recompute for institution categories and to Carry for all others.
    if (mode == TeacherNurseMode::Default)
        mode = isInstitution(f.category) ? TeacherNurseMode::Recompute : TeacherNurseMode::Carry;
    QString teacherNurse;
    switch (mode) {
    case TeacherNurseMode::Carry:
        teacherNurse = prev.teacherNurse;
        break;
    case TeacherNurseMode::Recompute:
        teacherNurse =
            f.earnsTeacherNurse ? TeacherNurseAmount(postWage, gradeWage) : p.teacherNurseNotEarned;
        break;
    case TeacherNurseMode::RecomputeElseCarry:
    case TeacherNurseMode::Default:
        teacherNurse = f.earnsTeacherNurse ? TeacherNurseAmount(postWage, gradeWage) : prev.teacherNurse;
        break;
    }
    row.teacherNurse = teacherNurse;
    // Housing and the first two special columns are always carried from the previous row, or left
    // empty without one.
    row.housing = prev.housing;
    row.special1 = prev.special1;
    row.special2 = prev.special2;

    // A carried 津贴补贴 is both written and counted.
    const QString allowance = p.allowanceSource == AllowanceSource::Carried ? prev.allowance : f.allowance;
    const QString countedAllowance =
        p.allowanceSource == AllowanceSource::Carried ? prev.allowance : f.countedAllowance;
    row.allowance = allowance;
    QString special3;
    if (p.special3Source == AllowanceSource::Carried)
        special3 = prev.special3;
    else
        special3 = p.special3Form == AmountForm::AsGiven ? f.special3
                                                         : FormAmountText(Val(f.special3), p.special3Form);
    row.special3 = special3;
    const QString remote = p.remoteSource == AllowanceSource::Carried ? prev.remote : f.remote;
    row.remote = remote;

    // Added exactly; the total form decides its rounding when it is written.
    const Amount allowanceTotal = salarysums::AllowanceSum({.teacherNurse = teacherNurse,
                                                            .subsidy = countedAllowance,
                                                            .housing = prev.housing,
                                                            .special1 = prev.special1,
                                                            .special2 = prev.special2,
                                                            .special3 = special3,
                                                            .remote = remote},
                                                           p.countedColumns);
    // Example: an exact allowance total of 1234.6 in Whole form is written "1235", and 1235 is
    // what enters the sum below.
    const QString totalText = FormAmountText(allowanceTotal, p.totalForm);
    // The total enters 合计 as it is written: a whole-number total enters rounded.
    const Amount writtenTotal = Val(totalText);
    const Amount pay = postWage + gradeWage;
    const Amount sum = pay + writtenTotal;
    // The increase is measured from the handler's base if given, else from the previous row's
    // total, else from zero.
    const Amount base = p.increaseBase.value_or(prev.exists ? Val(prev.total) : Amount());
    row.total = FormAmountText(sum, p.sumForm);
    // Example: a sum of 5235 against a previous total of 5000 writes "235.00".
    row.increase = (sum - base).toFixed2();
    row.approvalMonth = QString();

    result.written = true;
    result.row = row;
    result.postWage = postWage;
    result.gradeWage = gradeWage;
    result.allowanceTotal = writtenTotal;
    result.sum = sum;
    // The summary's 津贴 reuses the total text unless a separate form is asked. Either way it starts
    // from the written, already rounded total.
    result.summaryAllowance =
        p.summaryAllowanceForm ? FormAmountText(writtenTotal, *p.summaryAllowanceForm) : totalText;
    return result;
}

SalaryRowResult WriteSalaryChangeRow(EngineContext& ctx, PersonHistory& person, const SalaryRowParams& p) {
    // The facts are read and priced in one expression. An incomplete read yields an unwritten
    // result and nothing is inserted.
    SalaryRowResult result = PriceSalaryChangeRow(p, ReadSalaryRowFacts(ctx, person, p));
    if (!result.written) return result;
    person.insertSalary(result.row);
    switch (p.summary) {
    case SummaryUpdate::Standard:
        // The summary wage and total use their own forms. With the defaults the row's total of
        // 5235 appears in the summary as "5235.00".
        person.writeSalarySummary(
            {.category = result.row.category.toValue(),
             .post = p.summaryPost.value_or(result.row.post.text()),
             .step = result.row.step.toValue(),
             .level = result.row.level.toValue(),
             .pay = FormAmountText(result.postWage + result.gradeWage, p.summaryWageForm),
             .allowance = result.summaryAllowance,
             .total = FormAmountText(result.sum, p.summarySumForm)});
        break;
    case SummaryUpdate::Sync:
        // Sync copies the newest stored row instead of the values priced here.
        person.syncSalarySummary();
        break;
    case SummaryUpdate::None:
        break;
    }
    return result;
}

} // namespace kav
