#include "Progression.h"

#include "AllowanceChange.h"
#include "AllowanceLookups.h"
#include "AutoConfirmation.h"
#include "EducationRegrade.h"
#include "GradePromotion.h"
#include "RecordHelpers.h"
#include "RecordQueries.h"
#include "SalaryRowWriter.h"
#include "SqlBuild.h"
#include "StandardLookups.h"
#include "StepRaise.h"

#include <stdexcept>

namespace kav {

namespace prog {

namespace {

const QStringList& institutionCategories() {
    static const QStringList list = {QStringLiteral("事业管理"), QStringLiteral("事业专技"),
                                     QStringLiteral("事业技工"), QStringLiteral("事业普工")};
    return list;
}

const QStringList& knownCategories() {
    static const QStringList list = {QStringLiteral("公务员"),   QStringLiteral("机关技工"),
                                     QStringLiteral("机关普工"), QStringLiteral("事业管理"),
                                     QStringLiteral("事业专技"), QStringLiteral("事业技工"),
                                     QStringLiteral("事业普工")};
    return list;
}

} // namespace

bool IsInstitution(const QString& category) {
    return institutionCategories().contains(category.trimmed());
}
bool IsKnownStaffCategory(const QString& category) {
    return knownCategories().contains(category.trimmed());
}

std::optional<Row> ReadStaff(Db& db, const QString& key) {
    const RecordSet rs = db.query(QStringLiteral("select * from dab where 序号=?"), {key});
    if (rs.isEmpty()) return std::nullopt;
    return rs.first();
}

RecordSet CareerRows(Db& db, const QString& key) {
    // rowid keeps two events of one month in the order they were entered.
    return db.query(QStringLiteral("select * from jlb where 序号=? order by 变化年月, rowid"), {key});
}

RecordSet CareerRows(EngineContext& ctx, const QString& key) {
    if (ctx.careerSnapshot && ctx.careerSnapshot->key == key) return ctx.careerSnapshot->rows;
    return CareerRows(ctx.db, key);
}

void CatchUpAllowanceStandards(EngineContext& ctx, const QString& key, const QString& january,
                               std::optional<Row>& summary) {
    const QString lastChange = GetLastChangeMonth(ctx.db, key);
    if (!HasAllowanceStandardBetween(ctx, lastChange, january, summary->text(QStringLiteral("职务类别")),
                                     summary->text(QStringLiteral("职务"))))
        return;
    ApplyAllowanceStandards(ctx, key, lastChange, january);
    summary = ReadStaff(ctx.db, key);
}

void RegradeBeforeYear(EngineContext& ctx, const QString& key, const QString& year,
                       std::optional<Row>& summary) {
    if (!(GetLatestGraduationIfSeveral(ctx.db, key).left(4) < year && IsEducationRegradeDue(ctx, key)))
        return;
    RegradeForNewEducation(ctx, key);
    summary = ReadStaff(ctx.db, key);
}

bool HasSalaryRowOfReason(Db& db, const QString& key, const QString& reason) {
    return db.scalar(QStringLiteral("select count(*) from gzbd where 序号=? and 变化原因=?"), {key, reason})
               .toLongLong() > 0;
}

namespace {
const QString kPostReasonFilter =
    QStringLiteral("变化原因 in ('职务变动','聘用岗位','岗位变动','转正定级','2006套改')");
}

bool HasPostRecord(Db& db, const QString& key) {
    return db.scalar(QStringLiteral("select count(*) from gzbd where 序号=? and ") + kPostReasonFilter, {key})
               .toLongLong() > 0;
}

QString FirstPostRecordMonth(Db& db, const QString& key) {
    const RecordSet rs = db.query(QStringLiteral("select 执行年月 from gzbd where 序号=? and ") +
                                      kPostReasonFilter + QStringLiteral(" order by 执行年月, rowid limit 1"),
                                  {key});
    return rs.isEmpty() ? QString() : rs.first().text(QStringLiteral("执行年月"));
}

void SetStaffYear(Db& db, const QString& key, const QString& column, const QString& year) {
    // Only the two progression years are written here, each by its own fixed statement (the
    // builder wants at least two columns).
    if (column == QStringLiteral("任职时间"))
        db.exec(QStringLiteral("update dab set 任职时间=? where 序号=?"), {year, key});
    else if (column == QStringLiteral("考核年起"))
        db.exec(QStringLiteral("update dab set 考核年起=? where 序号=?"), {year, key});
    else
        throw std::invalid_argument("SetStaffYear: not a progression year column");
}

QString ShiftYear(const QString& year, int delta) {
    return QString::number(WholeOf(year) + delta);
}

QString JanuaryOf(const QString& year) {
    return year.trimmed() + QStringLiteral(".01");
}

int WholeOf(const QString& text) {
    return int(Val(text).wholePart());
}

QString SalaryColumns() {
    return QStringLiteral("序号,单位编号,所属单位,变化原因,执行年月,职务类别,职务,非领导,特殊岗位,级别,档次,"
                          "岗位工资,薪级工资,教护,房贴,津贴补贴,特殊津贴1,特殊津贴2,特殊津贴3,边远津贴,合计,"
                          "月增资,审批年月");
}

WrittenRow WriteProgressionRow(EngineContext& ctx, const ProgressionRow& wanted) {
    // The yearly rows are priced and written by the one row writer of the engine; only the
    // values in which they differ from a handler's row are stated here.
    SalaryRowParams p;
    p.key = wanted.key;
    p.reason = wanted.reason;
    p.newLevel = wanted.level;
    p.newStep = wanted.step;
    p.category = wanted.category;
    p.unitName = wanted.unitName;
    p.rowMonth = wanted.month;
    p.allowanceMonth = wanted.allowanceMonth;
    p.post = wanted.post;
    p.wagePost = wanted.wagePost;
    p.nonLeader = wanted.nonLeader;
    p.specialPost = wanted.specialPost;
    p.levelWritten = wanted.level;
    p.gradeKey = wanted.gradeKey;
    p.wageEducation = wanted.wageEducation;
    p.teacherNurseMode =
        wanted.recomputeTeacherNurse ? TeacherNurseMode::RecomputeElseCarry : TeacherNurseMode::Carry;
    p.allowanceSource = wanted.lookUpAllowance ? AllowanceSource::LookedUp : AllowanceSource::Carried;
    if (wanted.lookUpAllowance) p.allowanceCategory = wanted.allowanceCategory;
    p.totalForm = AmountForm::Fixed2;
    p.sumForm = AmountForm::Fixed2;
    // As looked up, like the handlers: a person without a special post keeps the empty text.
    p.special3Form = AmountForm::AsGiven;
    p.increaseBase = wanted.increaseBase;
    p.writeWithoutPreviousRow = wanted.writeWithoutPreviousRow;
    p.summaryPost = wanted.post;
    p.summaryWageForm = AmountForm::Plain;
    p.summaryAllowanceForm = AmountForm::Fixed2;
    p.summarySumForm = AmountForm::Fixed2;
    const SalaryRowResult r = WriteSalaryChangeRow(ctx, p);
    return {r.written, r.row.gradeWage};
}

} // namespace prog

namespace {

using namespace prog;

// The yearly schedule of one person, steps 2 to 5 of the driver. The category is the trimmed
// 职务类别 of the staff row; currentMonth is fixed by the caller (once per unit run).
void progressPerson(EngineContext& ctx, const QString& key, const QString& category,
                    const QString& currentMonth) {
    Db& db = ctx.db;
    const CareerSnapshot snapshot{key, CareerRows(db, key)};
    // Whatever way this ends, the snapshot is not left behind in the context.
    struct Scope {
        EngineContext& ctx;
        const CareerSnapshot* before;
        ~Scope() { ctx.careerSnapshot = before; }
    } scope{ctx, ctx.careerSnapshot};
    ctx.careerSnapshot = &snapshot;
    const RecordSet& career = snapshot.rows;
    if (!career.isEmpty() && IsKnownStaffCategory(category)) {
        const int currentYear = ctx.clock.today().year();
        const bool organWorker =
            category == QStringLiteral("机关技工") || category == QStringLiteral("机关普工");
        const bool civilServant = category == QStringLiteral("公务员");
        const int firstYear = organWorker ? 2008 : 2007;
        const bool newHire = career.last().text(QStringLiteral("变化原因")).trimmed() == kReasonNewHire;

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
    QString category;
    if (const std::optional<Row> staff = ReadStaff(ctx.db, personKey)) {
        ctx.CurrentUnitCode = staff->text(QStringLiteral("单位编号")).trimmed();
        category = staff->text(QStringLiteral("职务类别")).trimmed();
    }
    progressPerson(ctx, personKey, category, ctx.clock.currentMonth());
    tx.commit();
}

void RunUnitProgression(EngineContext& ctx) {
    const QString currentMonth = ctx.clock.currentMonth();
    const RecordSet staff = ctx.db.query(
        QStringLiteral("select 序号, 单位编号, 职务类别 from dab where 单位编号=? order by 序号"),
        {ctx.CurrentUnitCode});
    if (staff.isEmpty()) return;
    if (ctx.progress) ctx.progress->setRange(staff.size());
    int done = 0;
    for (const Row& r : staff) {
        const QString key = r.text(QStringLiteral("序号")).trimmed();
        Transaction tx(ctx.db);
        ctx.CurrentUnitCode = r.text(QStringLiteral("单位编号")).trimmed();
        progressPerson(ctx, key, r.text(QStringLiteral("职务类别")).trimmed(), currentMonth);
        tx.commit();
        ++done;
        if (ctx.progress) ctx.progress->setValue(done);
    }
}

} // namespace kav
