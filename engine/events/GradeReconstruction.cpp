#include "GradeReconstruction.h"

#include "EntryPosts.h"
#include "GradeKey.h"
#include "PersonHistory.h"
#include "RecordQueries.h"
#include "ReformPlacement.h"
#include "SalaryRowWriter.h"
#include "StandardLookups.h"
#include "Standards.h"
#include "StepRaise.h"
#include "Values.h"
#include "Vocabulary.h"
#include "records/CareerEvents.h"
#include "records/StaffRecords.h"

#include <algorithm>

namespace kav {

namespace {

const QString kCivilServant = vocab::StaffCategoryText(vocab::StaffCategory::CivilServant);
const QString kReformYearText = QStringLiteral("2006");
constexpr int kReformYear = 2006;

// The month of the person's first event of the post (and of the category, when given) dated
// before the month, all compared trimmed; empty without one.
QString firstMonthOfPostBefore(const PersonHistory& person, const QString& post, const QString* category,
                               const QString& before) {
    for (const records::CareerEventRow& r : person.careerRows()) {
        if (r.post.isNull() || r.post.text() != post) continue;
        if (category && (r.category.isNull() || r.category.text() != *category)) continue;
        if (!r.month.isNull() && r.month.trimmed() < before.trimmed()) return r.month.text();
    }
    return QString();
}

int yearOf(const QString& month) {
    return GradeWholeNumber(month.left(4));
}

// Years counted up to the reform year from a first year, never less than 1.
int yearsTo2006From(int firstYear) {
    return std::max(1, kReformYear - firstYear + 1);
}

// Staff who started after the window were still on probation at the reform and are graded by
// education, not by the reform tables. An unknown start counts as an early one.
bool placedByEducation(vocab::StaffCategory c, const QString& startMonth) {
    const QString window =
        (c == vocab::StaffCategory::OrganSkilledWorker || c == vocab::StaffCategory::InstitutionSkilledWorker)
            ? QStringLiteral("2004.07")
            : QStringLiteral("2005.07");
    return !startMonth.isEmpty() && startMonth > window;
}

// What the two reconstructions read once per call.
struct History {
    QString startMonth;
    int startYear = 0;
    int schooling = 0;
    CareerEvent event;
    vocab::StaffCategory category = vocab::StaffCategory::Unknown;
    int eventYear = 0;
};

History readHistory(const PersonHistory& person) {
    History h;
    h.startMonth = ReadStartMonth(person);
    h.startYear = yearOf(h.startMonth);
    h.schooling = GetSchoolingAdjustment(person);
    h.event = ReadNewestCareerEvent(person);
    h.category = vocab::ParseStaffCategory(h.event.category);
    h.eventYear = yearOf(h.event.month);
    return h;
}

// Credited service years at a year: calendar years since the start, the schooling that
// counts, less the weak appraisals before the year when asked.
int serviceYears(const PersonHistory& person, const History& h, int year, bool lessWeakYears = true) {
    int years = year - h.startYear + 1 + h.schooling;
    if (lessWeakYears) years -= CountWeakAppraisalsBefore(person, QString::number(year));
    return years;
}

QString reformPlacement(const QString& category, const QString& post, int yearsInPost, int years) {
    QString turned = post; // the look-up turns a post name into its level; the caller's post stays
    return LookupReformPlacement(category, turned, yearsInPost, years);
}

// The larger of two plain grade numbers, the placement on the first place.
QString largerPlacement(const QString& placement, const QString& other) {
    return GradeWholeNumber(placement) > GradeWholeNumber(other) ? placement : other;
}

// 事业专技: the placement is weighed with the service years counted before the weak-appraisal
// deduction and the deduction then taken from the placement itself.
bool professionalPlacementWins(const PersonHistory& person, const History& h, const QString& post,
                               int yearsInPost, const QString& startGrade) {
    const QString placement =
        reformPlacement(h.event.category, post, yearsInPost, serviceYears(person, h, kReformYear, false));
    const int weighed = GradeWholeNumber(placement) - CountWeakAppraisalsBefore(person, kReformYearText);
    return weighed > GradeWholeNumber(startGrade);
}

void writeGradePromotionYear(PersonHistory& person, int year) {
    person.setTenureYear(QString::number(year));
}

// A civil servant's yearly progression since the reform: a year that passed moves the 级别 one
// up when the reform table for that year's service places the person higher, and every second
// passed year adds a step. A grade or placement without a dot has no 级别 to compare.
QString civilServantProgression(EngineContext& ctx, PersonHistory& person, const History& h, QString grade,
                                const QString& post, int yearsInPost) {
    for (int year = kReformYear + 1; year <= h.eventYear; ++year) {
        if (!IsAppraisalYearPassed(ctx, person, QString::number(year - 1))) continue;
        GradeKeyParts parts = SplitGradeKey(grade);
        if (!parts.hasDot) continue;
        const GradeKeyParts placed =
            SplitGradeKey(reformPlacement(kCivilServant, post, yearsInPost, serviceYears(person, h, year)));
        if (placed.hasDot && GradeWholeNumber(placed.level) < GradeWholeNumber(parts.level)) {
            grade = ComposeGradeKey(GradeWholeNumber(parts.level) - 1,
                                    std::max(1, GradeWholeNumber(parts.step) - 1));
            writeGradePromotionYear(person, year);
        }
        const int passed = CountPassedYearsSinceReform(ctx, person, QString::number(year - 1));
        if (passed != 0 && passed % 2 == 0) grade = RaiseGradeStep(grade, 1);
    }
    return grade;
}

// One 薪级 for every passed year from the reform year to the year before the event.
int institutionPassedYears(EngineContext& ctx, PersonHistory& person, const History& h) {
    int count = 0;
    for (int year = kReformYear; year <= h.eventYear - 1; ++year)
        if (IsAppraisalYearPassed(ctx, person, QString::number(year))) ++count;
    return count;
}

// Not below the post's starting 薪级; the starting grade's own text when it applies.
QString notBelowStartingGrade(Standards& standards, const QString& category, const QString& post, int grade) {
    QString turned = post;
    const QString starting = GetPostStartingGrade(standards, category, turned);
    if (GradeWholeNumber(starting) > grade) return starting;
    return QString::number(grade);
}

// Steps 机关技工 post names stand above the first: the reconstructed step is lowered by them.
int organTechnicianOffset(const QString& post) {
    if (post == QStringLiteral("中级工")) return 2;
    if (post == QStringLiteral("高级工")) return 5;
    if (post == QStringLiteral("技师")) return 9;
    if (post == QStringLiteral("高级技师")) return 13;
    return 0;
}

// Organ workers: a step for every two years passed since the reform; a 机关技工 then loses the
// offset of the post.
QString organWorkerProgression(EngineContext& ctx, PersonHistory& person, const History& h,
                               const QString& grade, const QString& post) {
    int step = GradeWholeNumber(grade) +
               CountPassedYearsSinceReform(ctx, person, QString::number(h.eventYear - 1)) / 2;
    if (h.category == vocab::StaffCategory::OrganSkilledWorker)
        step = std::max(1, step - organTechnicianOffset(post));
    return QString::number(step);
}

// How far an education stands below a graduate degree, for the years in post of a civil servant
// or manager who enters the category without having held a post in it.
int educationOffset(const QString& education) {
    if (education.isEmpty() || education == QStringLiteral("初中")) return 10;
    if (education == QStringLiteral("高中") || education == QStringLiteral("中专")) return 4;
    if (education == QStringLiteral("专科") || education == QStringLiteral("大学专科")) return 3;
    if (education == QStringLiteral("本科") || education == QStringLiteral("大学本科") ||
        education == QStringLiteral("双学士"))
        return 1;
    return 0;
}

PlacementTenths raiseOf(const PersonHistory& person) {
    return GetHighPlacementRaise(person);
}
PlacementTenths cutOf(const PersonHistory& person) {
    return GetLowPlacementCut(person);
}

} // namespace

QString PickBetterGrade(const QString& category, const QString& placement, const QString& other) {
    if (vocab::ParseStaffCategory(category) == vocab::StaffCategory::CivilServant) {
        const GradeKeyParts a = SplitGradeKey(placement);
        const GradeKeyParts b = SplitGradeKey(other);
        // A key without a dot is no 级别.档次 grade (an empty placement above all): reading its
        // 级别 as 0 would make it the highest grade of all.
        if (a.hasDot != b.hasDot) return a.hasDot ? placement : other;
        const int levelA = GradeWholeNumber(a.level);
        const int levelB = GradeWholeNumber(b.level);
        if (levelA != levelB) return levelA < levelB ? placement : other;
        return GradeWholeNumber(a.step) >= GradeWholeNumber(b.step) ? placement : other;
    }
    return largerPlacement(placement, other);
}

QString ApplyPlacementAdjustment(const QString& gradeKey, PlacementTenths raise, PlacementTenths cut) {
    const GradeKeyParts parts = SplitGradeKey(gradeKey);
    if (parts.hasDot) {
        if (raise.isZero() && cut.isZero()) return gradeKey;
        int level = GradeWholeNumber(parts.level);
        int step = GradeWholeNumber(parts.step);
        if (raise.levels() > 0) {
            level -= raise.levels();
            step = std::max(1, step - raise.levels() + raise.steps());
        } else {
            step += raise.steps();
        }
        if (cut.levels() > 0) {
            level += cut.levels();
            step = std::max(1, step + cut.levels() - cut.steps());
        } else {
            step = std::max(1, step - cut.steps());
        }
        return ComposeGradeKey(level, step);
    }
    const int value = GradeWholeNumber(gradeKey) + raise.tenths - cut.tenths;
    return QString::number(std::max(1, value));
}

QString ReadStartMonth(const PersonHistory& person) {
    const std::optional<records::CareerEventRow> hire =
        person.firstEventOfReason(vocab::ChangeReasonText(vocab::ChangeReason::NewHire));
    return hire ? hire->month.trimmed() : QString();
}

QString ReconstructGrade(EngineContext& ctx, PersonHistory& person) {
    const History h = readHistory(person);
    if (!h.event.exists || h.category == vocab::StaffCategory::Unknown) return {};
    const QString& category = h.event.category;
    const QString& post = h.event.post;

    // Years in post: from the first record of this post before the event (any category); a
    // post that is the entry post of the lowest education was held since the start.
    int yearsInPost = 1;
    const QString held = firstMonthOfPostBefore(person, post, nullptr, h.event.month);
    if (!held.isEmpty())
        yearsInPost = yearsTo2006From(yearOf(held));
    else if (post == GetEntryPost(category, QStringLiteral("初中")))
        yearsInPost = yearsTo2006From(h.startYear);

    const QString startGrade = GetEducationStartGrade(category, GetLatestEducation(person));
    QString grade;
    if (placedByEducation(h.category, h.startMonth)) {
        grade = startGrade;
    } else if (h.category == vocab::StaffCategory::InstitutionProfessional) {
        grade = professionalPlacementWins(person, h, post, yearsInPost, startGrade)
                    ? reformPlacement(category, post, yearsInPost, serviceYears(person, h, kReformYear))
                    : startGrade;
    } else {
        grade = PickBetterGrade(
            category, reformPlacement(category, post, yearsInPost, serviceYears(person, h, kReformYear)),
            startGrade);
    }
    grade = ApplyPlacementAdjustment(grade, raiseOf(person), cutOf(person));

    if (h.category == vocab::StaffCategory::CivilServant)
        return civilServantProgression(ctx, person, h, grade, post, yearsInPost);
    if (vocab::IsInstitution(h.category))
        return notBelowStartingGrade(ctx.standards(), category, post,
                                     GradeWholeNumber(grade) + institutionPassedYears(ctx, person, h));
    return organWorkerProgression(ctx, person, h, grade, post);
}

QString GradeForNewCategory(EngineContext& ctx, PersonHistory& person) {
    const History h = readHistory(person);
    if (!h.event.exists || h.category == vocab::StaffCategory::Unknown) return {};
    const QString& category = h.event.category;
    const QString& post = h.event.post;
    const QString education = GetLatestEducation(person);

    // The category of the record before the newest one.
    QString oldCategory;
    const std::vector<records::CareerEventRow> newestTwo = person.newestTwoEvents();
    if (newestTwo.size() >= 2) oldCategory = newestTwo.at(1).category.trimmed();

    // The post the reform tables place the person by, and the years in it.
    QString placementPost = post;
    int yearsInPost = 1;
    bool postHeld = true;
    const QString held = firstMonthOfPostBefore(person, post, &category, h.event.month);
    const auto managerial = [](const QString& c) {
        const vocab::StaffCategory kind = vocab::ParseStaffCategory(c);
        return kind == vocab::StaffCategory::CivilServant ||
               kind == vocab::StaffCategory::InstitutionManagement;
    };
    if (!held.isEmpty()) {
        yearsInPost = yearsTo2006From(yearOf(held));
    } else if (managerial(oldCategory) && managerial(category)) {
        // A move between the two managerial ladders keeps the post.
    } else {
        postHeld = false;
        switch (h.category) {
        case vocab::StaffCategory::OrganSkilledWorker:
        case vocab::StaffCategory::InstitutionSkilledWorker:
            placementPost = QStringLiteral("初级工");
            break;
        case vocab::StaffCategory::OrganGeneralWorker:
        case vocab::StaffCategory::InstitutionGeneralWorker:
            placementPost = QStringLiteral("普工");
            break;
        case vocab::StaffCategory::InstitutionProfessional:
            placementPost = QStringLiteral("员级");
            break;
        default: // 公务员, 事业管理
            placementPost = QStringLiteral("科员");
            yearsInPost = std::max(1, kReformYear - h.startYear + 1 - educationOffset(education));
            break;
        }
        if (post == QStringLiteral("办事员")) {
            placementPost = post;
            yearsInPost = yearsTo2006From(h.startYear);
        }
    }

    const QString startGrade = GetEducationStartGrade(category, education);
    const int years2006 = serviceYears(person, h, kReformYear);
    const QString placement = reformPlacement(category, placementPost, yearsInPost, years2006);
    QString grade;
    if (placedByEducation(h.category, h.startMonth)) {
        grade = startGrade;
    } else if (h.category == vocab::StaffCategory::CivilServant) {
        grade = PickBetterGrade(category, placement, startGrade);
    } else if (h.category == vocab::StaffCategory::InstitutionManagement) {
        grade = largerPlacement(placement, startGrade);
    } else if (h.category == vocab::StaffCategory::InstitutionProfessional) {
        grade = professionalPlacementWins(person, h, placementPost, yearsInPost, startGrade)
                    ? reformPlacement(category, placementPost, 1, years2006)
                    : startGrade;
    } else {
        // Workers enter with one year in the placement post.
        grade = GradeWholeNumber(placement) > GradeWholeNumber(startGrade)
                    ? reformPlacement(category, placementPost, 1, years2006)
                    : startGrade;
    }
    grade = ApplyPlacementAdjustment(grade, raiseOf(person), cutOf(person));

    if (vocab::IsInstitution(h.category)) {
        // An institution ladder carries the 薪级 the person already has.
        const PreviousSalaryRow prev = ReadPreviousSalaryRow(person);
        if (prev.exists) return prev.step;
        int scale = GradeWholeNumber(grade);
        if (placementPost != post && post != QStringLiteral("办事员"))
            scale += institutionPassedYears(ctx, person, h);
        return notBelowStartingGrade(ctx.standards(), category, post, scale);
    }
    if (vocab::IsOrganWorker(h.category)) return organWorkerProgression(ctx, person, h, grade, post);

    // 公务员
    if (!postHeld) grade = civilServantProgression(ctx, person, h, grade, placementPost, yearsInPost);
    const GradeKeyParts parts = SplitGradeKey(grade);
    if (!parts.hasDot) return grade;
    const Amount postWage =
        Val(GetPostWage(ctx.standards(), kCivilServant, QString(post), vocab::NoText(), QString()));
    const Amount placedWage =
        Val(GetPostWage(ctx.standards(), kCivilServant, QString(placementPost), vocab::NoText(), QString()));
    if (postWage > placedWage) {
        // A post that pays more than the one placed by stands that many grades higher.
        const int n = 1 + CountCivilServantPostsBetween(ctx.standards(), placedWage, postWage);
        grade =
            ComposeGradeKey(GradeWholeNumber(parts.level) - n, std::max(1, GradeWholeNumber(parts.step) - n));
    }
    return grade;
}

} // namespace kav
