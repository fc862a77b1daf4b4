#include "NewHirePlacement.h"

#include "AllowanceLookups.h"
#include "EntryPosts.h"
#include "GradeKey.h"
#include "GradeScale.h"
#include "PersonHistory.h"
#include "RecordQueries.h"
#include "ReformPlacement.h"
#include "SalaryRowWriter.h"
#include "SqlBuild.h"
#include "StandardLookups.h"
#include "Values.h"
#include "records/StaffRecords.h"

#include <optional>

namespace kav {

namespace {

const QString kReformYear = QStringLiteral("2006");

// When the person started, measured against the reform.
enum class Window {
    Early,     // placed by the reform tables on a 2006套改 row
    Late,      // a 2006套改 row at the start grade or the probation wage
    PostReform // a 新参加工作 row at the start month
};

// What one call knows and looks up about the person. Every look-up gives the same answer
// however often it is asked within a call, so the ones several branches need are kept.
class NewHireFacts {
  public:
    NewHireFacts(EngineContext& ctx, PersonHistory& person, const QString& category,
                 const QString& startMonth, const QString& education, const QString& unitName)
        : standards(ctx.standards()), person(person), key(person.key()), category(category),
          startMonth(startMonth), education(education), unitName(unitName) {}

    Standards& standards;
    PersonHistory& person;
    const QString key;
    const QString category;
    const QString startMonth;
    const QString education; // the education handed in by the caller
    const QString unitName;

    QString educationAtReform() {
        if (!m_educationAtReform) m_educationAtReform = GetEducationAt(person, kReformMonth);
        return *m_educationAtReform;
    }
    QString educationAtStart() {
        if (!m_educationAtStart) m_educationAtStart = GetEducationAt(person, startMonth);
        return *m_educationAtStart;
    }
    QString latestEducation() {
        if (!m_latestEducation) m_latestEducation = GetLatestEducation(person);
        return *m_latestEducation;
    }
    // The unit's extra confirmation steps apply unless the education is 初中 or 高中 or the unit
    // grants none.
    bool confirmationStepsApply() {
        if (!m_stepsApply) {
            const QString steps = GetConfirmationExtraSteps(standards, person, unitName);
            m_stepsApply = !steps.isEmpty() && steps != QStringLiteral("0");
        }
        return *m_stepsApply;
    }
    int creditedServiceYears() {
        if (!m_creditedYears)
            m_creditedYears = GradeWholeNumber(GetCreditedServiceYears(person, kReformYear));
        return *m_creditedYears;
    }
    // The grade at confirmation as of the reform month (for the category of the staff row).
    QString confirmationGrade() {
        QString month = kReformMonth;
        QString educationHeld;
        return kept(entryPost(educationAtReform()),
                    GetConfirmationGrade(standards, person, month, educationHeld));
    }
    // Every grade a placement starts from stays on its table: extra confirmation steps or a
    // placement past a 级别's last step stop on that step.
    QString kept(const QString& post, const QString& grade) {
        return KeepGradeInTable(standards, category, post, grade);
    }

    QString entryPost(const QString& educationLevel) const { return GetEntryPost(category, educationLevel); }
    QString postLevel(const QString& post) const { return GetPostLevel(category, post); }
    QString startGrade(const QString& educationLevel) {
        return kept(entryPost(educationLevel), GetEducationStartGrade(category, educationLevel));
    }
    QString probationWage(const QString& educationLevel) const {
        return GetProbationWage(category, educationLevel);
    }
    // The look-ups below turn a post they are handed in place; the callers keep the post name
    // they write, so each gets a copy.
    QString reformPlacement(const QString& post, int serviceYears) {
        QString turned = post;
        return kept(post, LookupReformPlacement(category, turned, 1, serviceYears));
    }
    QString postWage(const QString& post, const QString& nonLeading, const QString& educationLevel) {
        return GetPostWage(standards, category, QString(post), nonLeading, educationLevel);
    }
    QString gradeWage(const QString& post, const QString& grade) {
        return GetGradeWage(standards, category, post, grade);
    }
    QString specialAllowance(const QString& postWage, const QString& gradeWage, const QString& grade,
                             const QString& month) {
        return GetSpecialPostAllowance(standards, person, postWage, gradeWage, grade, month);
    }

  private:
    std::optional<QString> m_educationAtReform, m_educationAtStart, m_latestEducation;
    std::optional<bool> m_stepsApply;
    std::optional<int> m_creditedYears;
};

// What a category branch settles: the row's post and grade columns, its two wages and its
// 特殊津贴3, and the post and grade columns of the staff row.
struct Placement {
    QString post, level, step; // 职务, 级别, 档次 of the row
    QString postWage, gradeWage;
    QString special3;
    QString summaryPost, summaryStep, summaryLevel;

    void summaryAsRow() {
        summaryPost = post;
        summaryStep = step;
        summaryLevel = level;
    }
};

// Some branches write 特殊津贴3 as a number: nothing looked up is written 0.
QString AsNumber(const QString& amount) {
    return Val(amount).toPlain();
}

QString WindowMonth(const NewHireFacts& f, Window window) {
    return window == Window::PostReform ? f.startMonth : kReformMonth;
}

// 公务员. The grade is 级别.档次; the row keeps the two parts in their own columns.
Placement PlaceNewHireCivilServant(NewHireFacts& f, Window window) {
    Placement p;
    switch (window) {
    case Window::Early: {
        const QString post = f.entryPost(f.educationAtReform());
        const QString passedPost = f.entryPost(f.education);
        const int years = f.creditedServiceYears();
        const QString reform = f.reformPlacement(passedPost, years);
        const QString confirmation = f.confirmationGrade();
        // The higher 级别 wins; within one 级别 the higher step, and equal grades take the reform
        // placement. Both parts are whole numbers: 25.10 is step 10 and lies above 25.2. An empty
        // reform placement reads as 级别 0 and so wins, to be looked up again below.
        const bool sameLevel = GradeLevelOf(reform) == GradeLevelOf(confirmation);
        const int order = CompareGradeKeys(vocab::StaffCategory::CivilServant, reform, confirmation);
        QString grade, wagePost;
        if (!sameLevel && order > 0) {
            grade = f.reformPlacement(post, years);
            wagePost = post;
        } else if (sameLevel && order < 0) {
            grade = confirmation;
            wagePost = post;
        } else if (!sameLevel) {
            grade = confirmation;
            wagePost = passedPost;
        } else {
            grade = reform;
            wagePost = passedPost;
        }
        // A grade without a dot is a step of no 级别; it is priced as ".step", which finds nothing.
        QString gradeKey = grade;
        const qsizetype dot = grade.indexOf(QLatin1Char('.'));
        if (dot >= 0) {
            p.level = grade.left(dot);
            p.step = grade.mid(dot + 1);
        } else {
            p.step = grade;
            gradeKey = QLatin1Char('.') + grade;
        }
        p.post = post;
        p.postWage = f.postWage(wagePost, QString(""), f.educationAtReform());
        p.gradeWage = f.gradeWage(post, gradeKey);
        p.special3 = f.specialAllowance(p.postWage, p.gradeWage, gradeKey, kReformMonth);
        p.summaryAsRow();
        break;
    }
    case Window::Late: {
        const QString education = f.educationAtReform();
        const QString post = f.entryPost(education);
        QString grade;
        if (f.confirmationStepsApply()) {
            grade = f.startGrade(education);
            p.postWage = f.postWage(post, QString(""), f.latestEducation());
            p.gradeWage = f.gradeWage(post, grade);
        } else {
            p.postWage = f.probationWage(education);
        }
        // The grade prices the wages but is not written: the row waits for its confirmation.
        p.post = post;
        p.special3 = AsNumber(f.specialAllowance(p.postWage, p.gradeWage, grade, kReformMonth));
        p.summaryPost = post;
        break;
    }
    case Window::PostReform: {
        const QString education = f.educationAtStart();
        QString grade;
        if (f.confirmationStepsApply()) {
            const QString post = f.entryPost(education);
            grade = f.startGrade(education);
            // A new hire is paid from the non-leading column.
            p.postWage = f.postWage(post, QStringLiteral("是"), education);
            p.gradeWage = f.gradeWage(post, grade);
        } else {
            p.postWage = f.probationWage(education);
        }
        p.special3 = f.specialAllowance(p.postWage, p.gradeWage, grade, f.startMonth);
        break;
    }
    }
    return p;
}

// 事业管理 and 事业专技. 级别 holds the post level, 档次 the 薪级.
Placement PlaceNewHireInstitutionStaff(NewHireFacts& f, Window window) {
    const bool management =
        f.category == vocab::StaffCategoryText(vocab::StaffCategory::InstitutionManagement);
    Placement p;
    switch (window) {
    case Window::Early: {
        const QString post = f.entryPost(f.educationAtReform());
        const QString passedPost = f.entryPost(f.education);
        const int years = f.creditedServiceYears();
        const QString confirmation = f.confirmationGrade();
        const bool reformWins = Val(f.reformPlacement(passedPost, years)) > Val(confirmation);
        QString grade = confirmation;
        if (reformWins) {
            if (management) {
                // Placed for the post compared, with the service years before any weak
                // appraisal is taken off.
                const int startYear = GradeWholeNumber(f.startMonth.left(4));
                const int serviceYears = 2006 - startYear + 1 + GetSchoolingAdjustment(f.person);
                grade = f.reformPlacement(passedPost, serviceYears);
            } else {
                grade = f.reformPlacement(post, years);
            }
        }
        p.post = post;
        p.level = f.postLevel(post);
        p.step = grade;
        p.postWage = f.postWage(post, QString(""), QString(""));
        p.gradeWage = f.gradeWage(post, grade);
        const QString special = f.specialAllowance(p.postWage, p.gradeWage, grade, kReformMonth);
        p.special3 = (management && !reformWins) ? AsNumber(special) : special;
        p.summaryAsRow();
        break;
    }
    case Window::Late: {
        const QString education = f.educationAtReform();
        const QString post = f.entryPost(education);
        QString grade;
        if (f.confirmationStepsApply()) {
            if (management) {
                // Management staff take the confirmation grade, the unit's steps included.
                grade = f.confirmationGrade();
                p.postWage = f.postWage(post, QString(""), education);
            } else {
                grade = f.startGrade(education);
                p.postWage = f.postWage(post, QString(""), f.latestEducation());
            }
            p.gradeWage = f.gradeWage(post, grade);
        } else {
            p.postWage = f.probationWage(education);
        }
        p.post = post;
        p.step = grade;
        p.summaryPost = post;
        const QString special = f.specialAllowance(p.postWage, p.gradeWage, grade, kReformMonth);
        if (management) {
            p.special3 = AsNumber(special);
        } else {
            // Professional staff keep their post level also on the probation wage.
            p.level = f.postLevel(post);
            p.summaryLevel = p.level;
            p.special3 = special;
        }
        break;
    }
    case Window::PostReform: {
        const QString education = f.educationAtStart();
        QString grade;
        if (f.confirmationStepsApply()) {
            const QString post = f.entryPost(education);
            grade = f.startGrade(education);
            p.postWage = f.postWage(post, QString(""), f.latestEducation());
            p.gradeWage = f.gradeWage(post, grade);
            p.step = grade;
        } else {
            p.postWage = f.probationWage(education);
        }
        p.special3 = f.specialAllowance(p.postWage, p.gradeWage, grade, f.startMonth);
        break;
    }
    }
    return p;
}

// 机关技工, 事业技工 (enter as 初级工), 机关普工, 事业普工 (enter as 普工).
Placement PlaceNewHireWorker(NewHireFacts& f, Window window) {
    const bool skilled =
        f.category == vocab::StaffCategoryText(vocab::StaffCategory::OrganSkilledWorker) ||
        f.category == vocab::StaffCategoryText(vocab::StaffCategory::InstitutionSkilledWorker);
    // The entry post does not depend on the education.
    const QString post = f.entryPost(f.educationAtReform());
    Placement p;
    switch (window) {
    case Window::Early: {
        const int years = f.creditedServiceYears();
        const QString confirmation = f.confirmationGrade();
        const bool reformWins = Val(f.reformPlacement(f.entryPost(f.education), years)) > Val(confirmation);
        const QString grade = reformWins ? f.reformPlacement(post, years) : confirmation;
        p.post = post;
        p.level = f.postLevel(post);
        p.step = grade;
        p.postWage = f.postWage(post, QString(""), QString(""));
        p.gradeWage = f.gradeWage(post, grade);
        p.special3 = f.specialAllowance(p.postWage, p.gradeWage, grade, kReformMonth);
        p.summaryAsRow();
        break;
    }
    case Window::Late: {
        const QString education = f.educationAtReform();
        QString grade;
        // Apprentices who started after 2004.07 are on the probation wage whatever the unit grants.
        if (!skilled && f.confirmationStepsApply()) {
            grade = f.startGrade(education);
            p.postWage = f.postWage(post, QString(""), f.latestEducation());
            p.gradeWage = f.gradeWage(post, grade);
            p.step = grade;
        } else {
            p.postWage = f.probationWage(education);
        }
        p.special3 = f.specialAllowance(p.postWage, p.gradeWage, grade, kReformMonth);
        if (!skilled) p.summaryPost = post;
        break;
    }
    case Window::PostReform: {
        const QString education = f.educationAtStart();
        QString grade;
        if (f.confirmationStepsApply()) {
            grade = f.startGrade(education);
            p.postWage = f.postWage(post, QString(""), f.latestEducation());
            p.gradeWage = f.gradeWage(post, grade);
            p.step = grade;
        } else {
            p.postWage = f.probationWage(education);
        }
        p.special3 = f.specialAllowance(p.postWage, p.gradeWage, grade, f.startMonth);
        break;
    }
    }
    return p;
}

} // namespace

void PlaceNewHire(EngineContext& ctx, PersonHistory& person, const QString& category,
                  const QString& startMonth, const QString& education) {
    const std::optional<records::PersonUnit> unit = person.ownUnit();
    if (!unit)
        throw DbError(DbError::Kind::Other,
                      QStringLiteral("人员档案中没有序号为 %1 的人员").arg(person.key()));
    const QString unitName = unit->name.trimmed();

    const vocab::StaffCategory kind = vocab::ParseStaffCategory(category);
    if (kind == vocab::StaffCategory::Unknown) return;

    // The entry-period post picks the allowance standard of a new entrant; the amount is looked
    // up once, at the start month, for every window.
    QString entryPeriodPost;
    if (kind == vocab::StaffCategory::CivilServant)
        entryPeriodPost = QStringLiteral("办事员");
    else if (kind == vocab::StaffCategory::OrganSkilledWorker)
        entryPeriodPost = QStringLiteral("学徒期");
    else if (kind == vocab::StaffCategory::OrganGeneralWorker)
        entryPeriodPost = QStringLiteral("熟练期");
    const QString allowance = GetAllowanceAmount(ctx.standards(), person.key(), category, entryPeriodPost,
                                                 GetProfessionalPostLevel(person), startMonth);

    // Months compare as text; an empty start month lies before every month.
    const bool skilled = kind == vocab::StaffCategory::OrganSkilledWorker ||
                         kind == vocab::StaffCategory::InstitutionSkilledWorker;
    const QString earlyLimit = skilled ? QStringLiteral("2004.07") : QStringLiteral("2005.07");
    Window window = Window::PostReform;
    if (startMonth <= earlyLimit)
        window = Window::Early;
    else if (startMonth < kReformMonth)
        window = Window::Late;

    NewHireFacts facts(ctx, person, category, startMonth, education, unitName);
    Placement p;
    switch (kind) {
    case vocab::StaffCategory::CivilServant:
        p = PlaceNewHireCivilServant(facts, window);
        break;
    case vocab::StaffCategory::InstitutionManagement:
    case vocab::StaffCategory::InstitutionProfessional:
        p = PlaceNewHireInstitutionStaff(facts, window);
        break;
    default:
        p = PlaceNewHireWorker(facts, window);
        break;
    }

    const QString month = WindowMonth(facts, window);
    const Amount pay = Val(p.postWage) + Val(p.gradeWage);
    QString teacherNurse("");
    if (kind != vocab::StaffCategory::CivilServant && EarnsTeacherNurseAllowance(person))
        teacherNurse = TeacherNurseAmount(Val(p.postWage), Val(p.gradeWage));
    // The remote-area standard of the post the handed-in education enters at.
    const QString remote =
        GetRemoteAreaAllowance(ctx.standards(), category, facts.entryPost(education), month);
    const Amount allowances = Val(teacherNurse) + Val(allowance) + Val(p.special3) + Val(remote);
    const Amount sum = pay + allowances;

    records::SalaryRow row;
    row.key = person.key();
    row.unitCode = ctx.CurrentUnitCode;
    row.unitName = unitName;
    row.reason = vocab::SalaryReasonText(window == Window::PostReform ? vocab::SalaryReason::NewHire
                                                                      : vocab::SalaryReason::Reform);
    row.month = month;
    row.category = category;
    row.post = p.post;
    row.nonLeader = QString("");
    row.specialPost = GetSpecialPostKind(person);
    row.level = p.level;
    row.step = p.step;
    row.postWage = p.postWage;
    row.gradeWage = p.gradeWage;
    row.teacherNurse = teacherNurse;
    row.housing = QString("");
    row.allowance = allowance;
    row.special1 = QString("");
    row.special2 = QString("");
    row.special3 = p.special3;
    row.remote = remote;
    // The person has no earlier row: the whole pay is the increase.
    row.total = sum.toPlain();
    row.increase = sum.toPlain();
    row.approvalMonth = QString("");
    person.insertSalary(row);

    person.writeSalarySummary({.workStart = startMonth,
                               .category = category,
                               .post = p.summaryPost,
                               .step = p.summaryStep,
                               .level = p.summaryLevel,
                               .pay = pay.toPlain(),
                               .allowance = allowances.toPlain(),
                               .total = sum.toPlain()});
}

} // namespace kav
