#include "PostChange.h"

#include "AllowanceLookups.h"
#include "Confirmation.h"
#include "GradeKey.h"
#include "GradeScale.h"
#include "PersonHistory.h"
#include "RecordQueries.h"
#include "SalaryRowWriter.h"
#include "SqlBuild.h"
#include "StandardLookups.h"
#include "Standards.h"
#include "Values.h"
#include "records/StaffRecords.h"

#include <vector>

namespace kav {

namespace {

// What a category branch settles for the new row and the staff row.
struct PostChangeCase {
    QString reason;
    QString level, step; // 级别, 档次 of the row
    QString postWage, gradeWage;
    QString gradeKey; // the grade 特殊津贴3 is priced for
    QString teacherNurse;
    AmountForm allowanceTotalForm = AmountForm::Fixed2;
    AmountForm sumForm = AmountForm::Plain;         // the row's 合计
    AmountForm summarySumForm = AmountForm::Fixed2; // the staff row's 合计
    bool summaryStep = false;                       // the staff row takes the new 档次
    bool summaryLevel = false;                      // and the new 级别
    QString tenureYear; // 任职时间 written after the row (also when none is written), or empty
};

// A step lowered by n, never below step 1.
QString LowerStep(const QString& step, int n) {
    const int v = GradeWholeNumber(step) - n;
    return QString::number(v <= 0 ? 1 : v);
}

// The step-raise wait counts again from the year of the change.
void RestartStepRaiseYear(PersonHistory& person, const QString& changeMonth) {
    person.setStepYear(changeMonth.left(4));
}

// 事业管理, 事业专技 and 事业技工: 级别 becomes the new post's level; the 薪级 rises to the new
// post's starting 薪级 when the new post pays more and starts above the person's 薪级.
PostChangeCase ApplyPostChangeInInstitution(EngineContext& ctx, PersonHistory& person,
                                            vocab::StaffCategory kind, const QString& category,
                                            const PreviousSalaryRow& prev, const CareerEvent& event) {
    const bool professional = kind == vocab::StaffCategory::InstitutionProfessional;
    // Professional staff are paid by the post level when one is entered.
    const std::optional<QString> given = professional ? event.givenPostGrade() : std::nullopt;
    const QString newPost = given.value_or(event.post);
    const QString level = given ? *given : GetPostLevel(category, event.post);
    const QString newWage =
        GetPostWage(ctx.standards(), category, QString(newPost), event.nonLeader, QString(""));
    const QString oldWage =
        GetPostWage(ctx.standards(), category, QString(prev.post), event.nonLeader, QString(""));
    // The starting 薪级 goes by the post's name, also when a level is entered.
    const QString start = GetPostStartingGrade(ctx.standards(), category, QString(event.post));
    const bool paysMore = Val(newWage) > Val(oldWage);
    const bool raised = paysMore && Val(start) > Val(prev.step);

    PostChangeCase c;
    c.reason = vocab::SalaryReasonText(vocab::SalaryReason::Hired);
    c.level = level;
    c.postWage = newWage;
    c.summaryLevel = true;
    if (raised) {
        c.step = start;
        c.gradeWage = GetGradeWage(ctx.standards(), category, event.post, start);
        c.summaryStep = true;
    } else {
        c.step = prev.step;
        c.gradeWage = prev.gradeWage;
    }
    c.gradeKey = c.step;
    c.teacherNurse = EarnsTeacherNurseAllowance(person)
                         ? TeacherNurseAmount(Val(c.postWage), Val(c.gradeWage))
                         : QString("");
    c.sumForm = (professional && raised) ? AmountForm::Fixed2 : AmountForm::Plain;
    c.summarySumForm = (kind == vocab::StaffCategory::InstitutionSkilledWorker && !raised && paysMore)
                           ? AmountForm::Plain
                           : AmountForm::Fixed2;
    return c;
}

// One stage of a technical-grade promotion and the steps it cuts.
struct TechnicianStage {
    QString from, to;
    int cut;
};

// The stages from one technical grade to a higher one, lowest first; none for any other pair.
std::vector<TechnicianStage> TechnicianStages(const QString& from, const QString& to) {
    static const QStringList ladder = {QStringLiteral("初级工"), QStringLiteral("中级工"),
                                       QStringLiteral("高级工"), QStringLiteral("技师"),
                                       QStringLiteral("高级技师")};
    // The cut of the stage that ends at ladder[i].
    static const int cutInto[] = {0, 2, 2, 3, 3};
    const qsizetype a = ladder.indexOf(from), b = ladder.indexOf(to);
    std::vector<TechnicianStage> stages;
    if (a < 0 || b <= a) return stages;
    for (qsizetype i = a; i < b; ++i)
        stages.push_back({ladder[i], ladder[i + 1], cutInto[i + 1]});
    return stages;
}

// 机关技工: a move to a better-paid technical grade cuts the step by the grades gained; any
// other move keeps grade, step and grade wage and takes the new post's wage.
PostChangeCase ApplyPostChangeOfOrganTechnician(EngineContext& ctx, PersonHistory& person,
                                                const QString& category, const PreviousSalaryRow& prev,
                                                const CareerEvent& event, const QString& changeMonth) {
    const QString prevPost = prev.post.trimmed();
    const QString newWage =
        GetPostWage(ctx.standards(), category, QString(event.post), event.nonLeader, QString(""));
    const bool promotion = Val(GetPostWage(ctx.standards(), category, QString(prev.post), event.nonLeader,
                                           QString(""))) < Val(newWage);

    std::optional<QString> newStep;
    if (promotion) {
        if (prevPost == QStringLiteral("普工")) {
            newStep = QStringLiteral("1");
        } else {
            const std::vector<TechnicianStage> stages = TechnicianStages(prevPost, event.post.trimmed());
            // A better-paid post that is no higher grade of the ladder, or a previous post off the
            // ladder (an empty one included), gives no step to cut from: such a move is priced
            // as a carry-over below, so the person keeps a step. An empty step would later pass
            // the person to the confirmation handler, which discards the history.
            if (!stages.empty()) {
                int cutBefore = 0;
                for (size_t i = 0; i < stages.size(); ++i) {
                    const TechnicianStage& s = stages[i];
                    const QString fromStep = i == 0 ? prev.step : LowerStep(prev.step, cutBefore);
                    const int cutThrough = cutBefore + s.cut;
                    const QString toStep = LowerStep(prev.step, cutThrough);
                    const Amount fromWage =
                        i == 0 ? Val(prev.gradeWage)
                               : Val(GetGradeWage(ctx.standards(), category, s.from, fromStep));
                    const Amount raise =
                        Val(GetGradeWage(ctx.standards(), category, s.to, toStep)) - fromWage;
                    const Amount increment =
                        Val(GetStepIncrement(ctx.standards(), category, s.from, fromStep));
                    // A stage that gains more than one step of the lower grade restarts the wait.
                    if (increment < raise) RestartStepRaiseYear(person, changeMonth);
                    cutBefore = cutThrough;
                }
                newStep =
                    KeepGradeInTable(ctx.standards(), category, event.post, LowerStep(prev.step, cutBefore));
            }
        }
    }

    PostChangeCase c;
    c.reason = vocab::SalaryReasonText(vocab::SalaryReason::PostChange);
    c.teacherNurse = prev.teacherNurse;
    if (newStep) {
        c.level = event.post;
        c.step = *newStep;
        c.postWage = newWage;
        c.gradeWage = GetGradeWage(ctx.standards(), category, event.post, *newStep);
        c.summaryStep = true;
        c.summaryLevel = true;
    } else {
        c.level = prev.level;
        c.step = prev.step;
        c.postWage = GetPostWage(ctx.standards(), category, QString(event.post), event.nonLeader,
                                 GetLatestEducation(person));
        c.gradeWage = prev.gradeWage;
    }
    c.gradeKey = c.step;
    return c;
}

// 公务员: a promotion raises the 级别 by the posts gained (or to the new post's starting 级别)
// and lowers the 档次 alike; police ranks move by one 级别 or keep their grade.
PostChangeCase ApplyPostChangeOfCivilServant(EngineContext& ctx, PersonHistory& person,
                                             const QString& category, const PreviousSalaryRow& prev,
                                             const CareerEvent& event, const QString& changeMonth) {
    const QString newPost = event.post.trimmed();
    const QString prevPost = prev.post.trimmed();
    const int prevStart =
        GradeWholeNumber(GetPostStartingGrade(ctx.standards(), category, QString(prev.post)));
    const QString newStartText = GetPostStartingGrade(ctx.standards(), category, QString(event.post));
    const int newStart = GradeWholeNumber(newStartText);
    const QString latestEducation = GetLatestEducation(person);
    const QString newWage =
        GetPostWage(ctx.standards(), category, QString(event.post), event.nonLeader, latestEducation);
    // A post without a starting grade has no 级别 to place the person at; it is priced as a
    // carry-over rather than as a promotion to an empty 级别 without grade wage.
    const bool promotion =
        !newStartText.trimmed().isEmpty() && prevStart > newStart && Val(newWage) > Val(prev.postWage);

    PostChangeCase c;
    c.reason = vocab::SalaryReasonText(vocab::SalaryReason::PostChange);
    c.teacherNurse = prev.teacherNurse;
    c.postWage = newWage;
    if (!promotion) {
        c.level = prev.level;
        c.step = prev.step;
        c.gradeWage = prev.gradeWage;
        c.gradeKey = prev.level + QLatin1Char('.') + prev.step;
        c.allowanceTotalForm = AmountForm::Plain;
        c.sumForm = AmountForm::Plain;
        return c;
    }

    const int prevLevel = GradeWholeNumber(prev.level);
    int gained = 0;  // posts gained (n)
    int toStart = 0; // 级别 up to the new post's start (k)
    bool floorPlaced = false;
    QString level = prev.level, step = prev.step;
    auto placeAtStart = [&] {
        level = newStartText;
        toStart = prevLevel - newStart;
        step = LowerStep(prev.step, toStart);
        floorPlaced = true;
    };
    const bool atOrAboveStart = prevLevel <= newStart;
    if (newPost.contains(QStringLiteral("警"))) {
        if (newPost == QStringLiteral("四级警长") && prevPost == QStringLiteral("副乡科级")) {
            if (!atOrAboveStart) placeAtStart();
        } else if (newPost == QStringLiteral("四级警长") && prevPost == QStringLiteral("一级警员")) {
            // the same rank under another name: the grade stays
        } else if (atOrAboveStart) {
            level = QString::number(prevLevel - 1);
            step = LowerStep(prev.step, 1);
        } else {
            placeAtStart();
        }
    } else {
        const Amount leadingNew =
            Val(GetPostWage(ctx.standards(), category, QString(newPost), QStringLiteral("否"), QString("")));
        const Amount leadingPrev = Val(
            GetPostWage(ctx.standards(), category, QString(prev.post), QStringLiteral("否"), QString("")));
        gained = 1 + CountCivilServantPostsBetween(ctx.standards(), leadingPrev, leadingNew);
        level = QString::number(prevLevel - gained);
        step = LowerStep(prev.step, gained);
        if (prevLevel > newStart) placeAtStart();
    }

    // Each 级别 passed on the way up is one stage; a stage that gains more than one step's pay
    // restarts the step-raise wait.
    const int stages = floorPlaced ? toStart : gained;
    for (int i = 1; i <= stages; ++i) {
        const QString toKey = QString::number(prevLevel - i) + QLatin1Char('.') + LowerStep(prev.step, i);
        const Amount fromWage = i == 1
                                    ? Val(prev.gradeWage)
                                    : Val(GetGradeWage(ctx.standards(), category, event.post,
                                                       QString::number(prevLevel - i + 1) + QLatin1Char('.') +
                                                           LowerStep(prev.step, i - 1)));
        const Amount raise = Val(GetGradeWage(ctx.standards(), category, event.post, toKey)) - fromWage;
        const Amount increment =
            Val(GetStepIncrement(ctx.standards(), category, QString::number(prevLevel - i + 1), QString("")));
        if (raise > increment) RestartStepRaiseYear(person, changeMonth);
    }

    // The lowered step never lies past the last step of the new 级别.
    const QString kept =
        KeepGradeInTable(ctx.standards(), category, event.post, level + QLatin1Char('.') + step,
                         prev.level + QLatin1Char('.') + prev.step);
    c.level = SplitGradeKey(kept).level;
    c.step = SplitGradeKey(kept).step;
    c.gradeKey = kept;
    c.gradeWage = GetGradeWage(ctx.standards(), category, event.post, c.gradeKey);
    c.sumForm = AmountForm::Fixed2;
    c.summaryStep = true;
    c.summaryLevel = true;
    // A promotion over two 级别 or more counts the five years to the next grade promotion anew.
    if (gained >= 2 || toStart >= 2) c.tenureYear = changeMonth.trimmed().left(4);
    return c;
}

} // namespace

void ApplyPostChange(EngineContext& ctx, PersonHistory& person) {
    const PreviousSalaryRow prev = ReadPreviousSalaryRow(person);
    if (!prev.exists) return;
    const CareerEvent event = ReadNewestCareerEvent(person);
    if (!event.exists) return;

    // A person still on the probation wage has no grade to move: the change is priced as the
    // confirmation, which rebuilds the rows after the hire.
    if (prev.step.trimmed().isEmpty()) {
        ApplyConfirmation(ctx, person);
        return;
    }

    const QString category = prev.category.trimmed();
    const vocab::StaffCategory kind = vocab::ParseStaffCategory(category);
    switch (kind) {
    case vocab::StaffCategory::CivilServant:
    case vocab::StaffCategory::OrganSkilledWorker:
    case vocab::StaffCategory::InstitutionManagement:
    case vocab::StaffCategory::InstitutionProfessional:
    case vocab::StaffCategory::InstitutionSkilledWorker:
        break;
    default:
        return;
    }

    const QString changeMonth = event.month.trimmed();
    const QString rowMonth = AddMonths(changeMonth, 1);
    // A row without a month would sort before every other row of the person.
    if (rowMonth.isEmpty()) return;

    PostChangeCase c;
    if (kind == vocab::StaffCategory::CivilServant)
        c = ApplyPostChangeOfCivilServant(ctx, person, category, prev, event, changeMonth);
    else if (kind == vocab::StaffCategory::OrganSkilledWorker)
        c = ApplyPostChangeOfOrganTechnician(ctx, person, category, prev, event, changeMonth);
    else
        c = ApplyPostChangeInInstitution(ctx, person, kind, category, prev, event);

    if (!person.hasSalaryRowAt(c.reason, rowMonth)) {
        records::SalaryRow row;
        row.key = person.key();
        row.unitCode = ctx.CurrentUnitCode;
        row.unitName = prev.unitName;
        row.reason = c.reason;
        row.month = rowMonth;
        row.category = category;
        row.post = event.post;
        row.nonLeader = event.nonLeader;
        row.specialPost = event.specialPost;
        row.level = c.level;
        row.step = c.step;
        row.postWage = c.postWage;
        row.gradeWage = c.gradeWage;
        row.teacherNurse = c.teacherNurse;
        row.housing = prev.housing;
        row.allowance = GetAllowanceAmount(ctx.standards(), person.key(), event.category, event.post,
                                           GetProfessionalPostLevel(person), rowMonth);
        row.special1 = prev.special1;
        row.special2 = prev.special2;
        row.special3 =
            GetSpecialPostAllowance(ctx.standards(), person, c.postWage, c.gradeWage, c.gradeKey, rowMonth);
        row.remote = GetRemoteAreaAllowance(ctx.standards(), category, QString(event.post), rowMonth);

        Amount allowances;
        for (const records::DbText* part : {&row.teacherNurse, &row.housing, &row.allowance, &row.special1,
                                            &row.special2, &row.special3, &row.remote})
            allowances += Val(part->text());
        const QString allowanceText = FormAmountText(allowances, c.allowanceTotalForm);
        const Amount pay = Val(c.postWage) + Val(c.gradeWage);
        const Amount sum = pay + Val(allowanceText);
        row.total = FormAmountText(sum, c.sumForm);
        row.increase = (sum - Val(prev.total)).toFixed2();
        row.approvalMonth = QString("");
        person.insertSalary(row);

        records::SalarySummary summary{.category = category,
                                       .post = event.post,
                                       .pay = pay.toPlain(),
                                       .allowance = allowanceText,
                                       .total = FormAmountText(sum, c.summarySumForm)};
        if (c.summaryStep) summary.step = c.step;
        if (c.summaryLevel) summary.level = c.level;
        person.writeSalarySummary(summary);
    }

    if (!c.tenureYear.isEmpty()) person.setTenureYear(c.tenureYear);
}

} // namespace kav
