#include "Progression.h"

#include "AutoConfirmation.h"
#include "EducationRegrade.h"
#include "GradePromotion.h"
#include "PersonHistory.h"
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
void progressPerson(EngineContext& ctx, PersonHistory& person, const QString& category,
                    const QString& currentMonth) {
    // The progression never writes career rows: the view holds throughout.
    const RowsView<records::CareerEventRow> career = person.careerRows();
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
            // A 不定等次 appraisal of the start year is removed first, so that result never stops
            // the run below.
            const QString startYear = GetStartWorkMonth(person).left(4);
            RemoveStartYearUndeterminedAppraisal(person);
            if (IsFailedAppraisal(ctx, person, startYear)) run = false;
        }
        if (run) {
            if (newHire) ConfirmAfterProbation(ctx, person);
            for (int y = firstYear; y <= currentYear; ++y) {
                const QString year = QString::number(y);
                if (civilServant) ApplyYearlyGradePromotion(ctx, person, year);
                // A civil servant's first year is the promotion check alone.
                if (civilServant && y == 2007) continue;
                ApplyYearlyStepRaise(ctx, person, year);
                if (newHire) ConfirmAfterProbation(ctx, person);
            }
        }
    }
    // The regrade once more, against the current month, whatever happened above.
    const QString graduation = GetLatestGraduationIfSeveral(person);
    if (graduation < currentMonth && IsEducationRegradeDue(ctx, person)) RegradeForNewEducation(ctx, person);
}

} // namespace

void RunPersonProgression(EngineContext& ctx, PersonHistory& person) {
    QString category;
    if (const std::optional<records::StaffRow>& staff = person.staff()) {
        ctx.CurrentUnitCode = staff->unitCode.trimmed();
        category = staff->category.trimmed();
    }
    progressPerson(ctx, person, category, ctx.clock.currentMonth());
}

void ProgressUnitMember(EngineContext& ctx, PersonHistory& person, const records::StaffRow& listed,
                        const QString& currentMonth) {
    const std::optional<records::StaffRow>& now = person.staff();
    ctx.CurrentUnitCode = listed.unitCode.trimmed();
    progressPerson(ctx, person, (now ? now->category : listed.category).trimmed(), currentMonth);
}

void RunUnitProgression(EngineContext& ctx) {
    const QString currentMonth = ctx.clock.currentMonth();
    const std::vector<records::StaffRow> staff =
        records::StaffRecords(ctx.db).inUnitByKey(ctx.CurrentUnitCode);
    if (staff.empty()) return;
    if (ctx.progress) ctx.progress->setRange(int(staff.size()));
    const KeptStandards standards(ctx);
    int done = 0;
    for (const records::StaffRow& r : staff) {
        Transaction tx(ctx.db);
        PersonHistory person = PersonHistory::load(ctx.db, r.key.trimmed());
        ProgressUnitMember(ctx, person, r, currentMonth);
        WriteBack(ctx, person);
        tx.commit();
        ++done;
        if (ctx.progress) ctx.progress->setValue(done);
    }
}

} // namespace kav
