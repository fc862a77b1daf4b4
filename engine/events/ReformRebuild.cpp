#include "ReformRebuild.h"

#include "AllowanceLookups.h"
#include "EntryPosts.h"
#include "GradeKey.h"
#include "GradeReconstruction.h"
#include "GradeScale.h"
#include "NewHirePlacement.h"
#include "PersonHistory.h"
#include "PlacementCodes.h"
#include "RecordQueries.h"
#include "ReformPlacement.h"
#include "SalaryRowWriter.h"
#include "SqlBuild.h"
#include "StandardLookups.h"
#include "Values.h"
#include "records/CareerEvents.h"
#include "records/EducationRecords.h"
#include "records/StaffRecords.h"

#include <algorithm>

namespace kav {

namespace {

const QString kReformYear = QStringLiteral("2006");
const QString kJuniorWorker = QStringLiteral("初级工");

int wholeNumber(const QString& text) {
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok ? n : 0;
}

// Years in a post by 2006, counted from the year of the month the post was taken.
int yearsInPostBy2006(const QString& month) {
    return 2006 - wholeNumber(month.left(4)) + 1;
}

// Steps and 薪级 are compared by their numeric value; an empty grade reads 0.
Amount gradeNumber(const QString& gradeKey) {
    return Val(gradeKey);
}

QString settleCivilServant(const ReformGradeInputs& in, const GradeWageLookup& lookup) {
    const auto wage = [&](const QString& post, const QString& g) { return Val(lookup(post, g)); };
    const auto up = [](const QString& g) { return RaiseGradeStep(g, 1); };
    const QString& R = in.placement;
    const QString& K = in.confirmation;
    const QString& P = in.post;

    QString G;
    const bool rGrade = SplitGradeKey(R).hasDot;
    const bool kGrade = SplitGradeKey(K).hasDot;
    if (!rGrade || !kGrade) {
        // A key without a "." names no 级别 to compare: the other grade is taken.
        G = rGrade ? R : (kGrade ? K : (R.isEmpty() ? K : R));
    } else {
        const int rl = GradeLevelOf(R);
        const int kl = GradeLevelOf(K);
        if (rl == kl) {
            G = GradeStepOf(K) > GradeStepOf(R) ? K : R;
        } else if (rl < kl) {
            // The placement lies in the higher 级别 but may pay less than the confirmation grade.
            if (wage(P, R) < wage(P, K)) {
                G = up(R);
                if (wage(P, K) > wage(P, G)) G = up(G);
            } else {
                G = R;
            }
        } else {
            if (wage(P, R) > wage(P, K)) {
                G = up(K);
                if (wage(P, R) > wage(P, G)) G = up(G);
            } else {
                G = K;
            }
        }
    }

    const QString& R0 = in.previousPlacement;
    if (!in.hasPrevious || !SplitGradeKey(R0).hasDot || !SplitGradeKey(G).hasDot) return G;
    const int l0 = GradeLevelOf(R0);
    const int lg = GradeLevelOf(G);
    if (l0 == lg) {
        // Both posts place in the same 级别: one 级别 higher.
        const QString& X = GradeStepOf(R0) > GradeStepOf(G) ? R0 : G;
        G = ComposeGradeKey(GradeLevelOf(X) - 1, std::max(GradeStepOf(X) - 1, 1));
    } else if (l0 > lg) {
        const Amount previousWage = wage(in.previousPost, R0);
        if (previousWage > wage(P, G)) {
            G = up(G);
            if (previousWage > wage(P, G)) G = up(G);
        }
    } else {
        G = R0;
    }
    return G;
}

QString settleOrganTechnician(const ReformGradeInputs& in, const GradeWageLookup& lookup) {
    const auto wage = [&](const QString& post, const QString& g) { return Val(lookup(post, g)); };
    const QString& R = in.placement;
    const QString& K = in.confirmation;
    const QString& P = in.post;

    QString G;
    if (gradeNumber(R) > gradeNumber(K) && P == kJuniorWorker)
        G = R;
    else
        G = wage(kJuniorWorker, K) < wage(P, R) ? R : K;

    if (!in.hasPrevious) return G;
    const QString& R0 = in.previousPlacement;
    const Amount previousWage = wage(in.previousPost, R0);
    if (gradeNumber(R0) < gradeNumber(G)) {
        if (!(previousWage < wage(P, G))) G = R0;
    } else if (!(previousWage < wage(P, G))) {
        // Raise step by step until the grade pays more than the previous post's placement, but
        // never past the last step the standard tables hold for the technical grade: a grade
        // that no step of P outpays ends at that last step.
        while (!(wage(P, G) > previousWage)) {
            const QString next = RaiseGradeStep(G, 1);
            if (next.isEmpty() || next == G || lookup(P, next).isEmpty()) break;
            G = next;
        }
    }
    return G;
}

QString settleOther(const ReformGradeInputs& in, const GradeWageLookup& lookup) {
    const auto wage = [&](const QString& post, const QString& g) { return Val(lookup(post, g)); };
    const QString& R = in.placement;
    const QString& K = in.confirmation;
    QString G = gradeNumber(R) > gradeNumber(K) ? R : K;
    if (in.hasPrevious && !(wage(in.previousPost, in.previousPlacement) < wage(in.post, G)))
        G = in.previousPlacement;
    if (gradeNumber(K) > gradeNumber(G)) G = K;
    return G;
}

} // namespace

QString SettleReformGrade(const ReformGradeInputs& in, const GradeWageLookup& gradeWage) {
    switch (vocab::ParseStaffCategory(in.category)) {
    case vocab::StaffCategory::CivilServant:
        return settleCivilServant(in, gradeWage);
    case vocab::StaffCategory::OrganSkilledWorker:
        return settleOrganTechnician(in, gradeWage);
    default:
        return settleOther(in, gradeWage);
    }
}

void RebuildReformPlacement(EngineContext& ctx, PersonHistory& person) {
    const std::optional<records::StaffRow> staff = person.staff();
    if (!staff) return;
    // The events before the reform that have a month: an event without one says nothing about
    // the post held at the reform.
    std::vector<records::CareerEventRow> events;
    for (const records::CareerEventRow& r : person.careerRows())
        if (!r.month.trimmed().isEmpty() && r.month.trimmed() < kReformMonth) events.push_back(r);
    // Nothing to place from: the history stays as it is rather than being thrown away.
    if (events.empty()) return;

    person.refreshPromotionYears();
    const QString unitName = staff->unitName.text();
    const Amount formerPay = Val(staff->formerPay.toValue());
    QString preReformEducation;
    for (const records::EducationRow& r : person.educationInOrder())
        if (!r.graduated.isNull() && r.graduated.trimmed() < kReformMonth)
            preReformEducation = r.level.trimmed();

    person.deleteAllSalary();

    const records::CareerEventRow& e1 = events.back();
    const QString storedCategory = e1.category.text();
    const QString C = storedCategory.trimmed();
    const QString e1Month = e1.month.trimmed();
    if (vocab::ParseChangeReason(e1.reason.text()) == vocab::ChangeReason::NewHire) {
        PlaceNewHire(ctx, person, C, e1Month, preReformEducation);
        return;
    }

    const int S = wholeNumber(GetCreditedServiceYears(person, kReformYear));
    // The post as the event names it; the look-ups below take P in-out and may leave a level
    // number in it.
    const QString recordedPost = e1.post.trimmed();
    QString P = recordedPost;
    const QString R = LookupReformPlacement(C, P, yearsInPostBy2006(e1Month), S);

    ReformGradeInputs in;
    in.category = C;
    in.placement = R;
    if (events.size() >= 2) {
        const records::CareerEventRow& e0 = events.at(events.size() - 2);
        const QString e0Month = e0.month.trimmed();
        QString P0 = e0.post.trimmed();
        if (vocab::ParseChangeReason(e0.reason.text()) != vocab::ChangeReason::NewHire &&
            !e0Month.isEmpty() && !P0.isEmpty()) {
            in.hasPrevious = true;
            in.previousPlacement = LookupReformPlacement(C, P0, yearsInPostBy2006(e0Month), S);
            in.previousPost = P0;
        }
    }
    QString confirmationMonth = kReformMonth;
    QString educationAtReform;
    in.confirmation = GetConfirmationGrade(ctx.standards(), person, confirmationMonth, educationAtReform);
    in.post = P;

    QString G = SettleReformGrade(in, [&](const QString& post, const QString& grade) {
        return GetGradeWage(ctx.standards(), C, post, grade);
    });
    const bool civilServant = vocab::ParseStaffCategory(C) == vocab::StaffCategory::CivilServant;
    // A civil servant's grade without a "." has no 级别 for the placement code to move.
    if (!civilServant || SplitGradeKey(G).hasDot)
        G = ApplyPlacementAdjustment(G, GetHighPlacementRaise(person), GetLowPlacementCut(person));
    // A raise past the last step of the scale stops on that step.
    G = KeepGradeInTable(ctx.standards(), C, P, G);

    QString level;
    QString step;
    const GradeKeyParts parts = SplitGradeKey(G);
    if (civilServant ||
        (parts.hasDot && vocab::ParseStaffCategory(C) != vocab::StaffCategory::OrganSkilledWorker)) {
        level = parts.level;
        step = parts.step;
    } else {
        level = GetPostLevel(C, P);
        step = G;
    }

    const QString postWage = GetPostWage(ctx.standards(), C, P, e1.nonLeader.text(), educationAtReform);
    const QString gradeWage = GetGradeWage(ctx.standards(), C, P, civilServant ? G : step);
    // A person's rows name the post one way: by its name, as the handlers and the yearly rows
    // carry it forward and as the allowance standards, the review sheets and the statistics
    // match it. The look-ups leave a 事业专技 post as its level number (级别 holds that level),
    // a 事业管理 or 事业技工 one as its name.
    const bool professional = vocab::ParseStaffCategory(C) == vocab::StaffCategory::InstitutionProfessional;
    const QString postName = professional ? recordedPost : P;
    QString postWritten = postName;
    if (!civilServant && vocab::ParseStaffCategory(C) != vocab::StaffCategory::OrganSkilledWorker &&
        P.isEmpty())
        postWritten = GetEntryPost(C, educationAtReform);

    const Amount pay = Val(postWage) + Val(gradeWage);
    const QString teacherNurse = !civilServant && EarnsTeacherNurseAllowance(person)
                                     ? TeacherNurseAmount(Val(postWage), Val(gradeWage))
                                     : QString();
    const QString remote = GetRemoteAreaAllowance(ctx.standards(), C, QString(postName), kReformMonth);
    const Amount allowances = Val(teacherNurse) + Val(remote);
    const Amount sum = pay + allowances;

    records::SalaryRow row;
    row.key = person.key();
    row.unitCode = ctx.CurrentUnitCode;
    row.unitName = unitName;
    row.reason = vocab::SalaryReasonText(vocab::SalaryReason::Reform);
    row.month = kReformMonth;
    row.category = storedCategory;
    row.post = postWritten;
    row.nonLeader = e1.nonLeader.text();
    row.specialPost = e1.specialPost.text();
    row.level = level;
    row.step = step;
    row.postWage = postWage;
    row.gradeWage = gradeWage;
    row.teacherNurse = teacherNurse;
    // Nothing is carried into the reform row: the other allowances start empty.
    row.housing = row.allowance = row.special1 = row.special2 = row.special3 = QString();
    row.remote = remote;
    row.approvalMonth = QString();
    row.total = civilServant ? sum.toPlain() : sum.toFixed2();
    row.increase = (sum - formerPay).toFixed2();
    person.insertSalary(row);

    person.writeSalarySummary({.category = storedCategory,
                               .post = postWritten,
                               .step = step,
                               .level = level,
                               .pay = pay.toPlain(),
                               .allowance = allowances.toPlain(),
                               .total = sum.toFixed2()});
}

} // namespace kav
