#include "Progression.h"

#include "AutoConfirmation.h"
#include "EducationRegrade.h"
#include "GradePromotion.h"
#include "PersonRecords.h"
#include "RecordQueries.h"
#include "StepRaise.h"
#include "Vocabulary.h"
#include "YearlySteps.h"
#include "records/StaffRecords.h"

namespace kav {

namespace {

using namespace prog;

// The yearly schedule of one person, steps 2 to 5 of the driver. The category is the trimmed
// 职务类别 of the staff row; currentMonth is fixed by the caller (once per unit run).
void progressPerson(EngineContext& ctx, const QString& key, const QString& category,
                    const QString& currentMonth) {
    const CareerSnapshot snapshot{key, CareerRows(ctx.db, key)};
    // Whatever way this ends, the snapshot is not left behind in the context.
    struct Scope {
        EngineContext& ctx;
        const CareerSnapshot* before;
        ~Scope() { ctx.careerSnapshot = before; }
    } scope{ctx, ctx.careerSnapshot};
    ctx.careerSnapshot = &snapshot;
    const std::vector<records::CareerEventRow>& career = snapshot.rows;
    const vocab::StaffCategory kind = vocab::ParseStaffCategoryTrimmed(category);
    if (!career.empty() && vocab::IsKnown(kind)) {
        const int currentYear = ctx.clock.today().year();
        const bool organWorker = vocab::IsOrganWorker(kind);
        const bool civilServant = vocab::IsCivilServant(kind);
        const int firstYear = organWorker ? 2008 : 2007;
        const bool newHire =
            vocab::ParseChangeReason(career.back().reason.text()) == vocab::ChangeReason::NewHire;

        bool run = true;
        if (newHire) {
            // The call also removes a 不定等次 appraisal of the start year, so that result never
            // stops the run below.
            const QString startYear = GetStartWorkMonth(ctx.db, key).left(4);
            if (IsFailedAppraisal(ctx, key, startYear)) run = false;
        }
        if (run) {
            if (newHire) ConfirmAfterProbation(ctx, key);
            for (int y = firstYear; y <= currentYear; ++y) {
                const QString year = QString::number(y);
                if (civilServant) ApplyYearlyGradePromotion(ctx, key, year);
                // A civil servant's first year is the promotion check alone.
                if (civilServant && y == 2007) continue;
                ApplyYearlyStepRaise(ctx, key, year);
                if (newHire) ConfirmAfterProbation(ctx, key);
            }
        }
    }
    // The regrade once more, against the current month, whatever happened above.
    const QString graduation = GetLatestGraduationIfSeveral(ctx.db, key);
    if (graduation < currentMonth && IsEducationRegradeDue(ctx, key)) RegradeForNewEducation(ctx, key);
}

} // namespace

void RunPersonProgression(EngineContext& ctx, const QString& personKey) {
    Transaction tx(ctx.db);
    PersonSession person(ctx, personKey);
    QString category;
    if (const std::optional<records::StaffRow> staff = person::StaffRecords(ctx.db).find(personKey)) {
        ctx.CurrentUnitCode = staff->unitCode.trimmed();
        category = staff->category.trimmed();
    }
    progressPerson(ctx, personKey, category, ctx.clock.currentMonth());
    person.finish();
    tx.commit();
}

void ProgressUnitMember(EngineContext& ctx, const QString& personKey, const records::StaffRow& listed,
                        const QString& currentMonth) {
    PersonSession person(ctx, personKey);
    const std::optional<records::StaffRow> now = person::StaffRecords(ctx.db).find(personKey);
    ctx.CurrentUnitCode = listed.unitCode.trimmed();
    progressPerson(ctx, personKey, (now ? now->category : listed.category).trimmed(), currentMonth);
    person.finish();
}

void RunUnitProgression(EngineContext& ctx) {
    const QString currentMonth = ctx.clock.currentMonth();
    const std::vector<records::StaffRow> staff =
        records::StaffRecords(ctx.db).inUnitByKey(ctx.CurrentUnitCode);
    if (staff.empty()) return;
    if (ctx.progress) ctx.progress->setRange(int(staff.size()));
    const StandardAnswers answers(ctx.db);
    int done = 0;
    for (const records::StaffRow& r : staff) {
        Transaction tx(ctx.db);
        ProgressUnitMember(ctx, r.key.trimmed(), r, currentMonth);
        tx.commit();
        ++done;
        if (ctx.progress) ctx.progress->setValue(done);
    }
}

} // namespace kav
