#include "SalaryRowWriter.h"

#include "AllowanceLookups.h"
#include "GradeKey.h"
#include "GradeScale.h"
#include "RecordHelpers.h"
#include "RecordQueries.h"
#include "SqlBuild.h"
#include "StandardLookups.h"

namespace kav {

namespace {

const QString kSummaryColumns = QStringLiteral("职务类别,职务,档次,级别,工资,津贴,合计");

bool isInstitution(const QString& category) {
    switch (ParseStaffCategory(category)) {
    case StaffCategory::InstitutionManagement:
    case StaffCategory::InstitutionProfessional:
    case StaffCategory::InstitutionSkilledWorker:
    case StaffCategory::InstitutionGeneralWorker:
        return true;
    default:
        return false;
    }
}

bool isOrganWorker(const QString& category) {
    const StaffCategory c = ParseStaffCategory(category);
    return c == StaffCategory::OrganSkilledWorker || c == StaffCategory::OrganGeneralWorker;
}

bool isCivilServant(const QString& category) {
    return ParseStaffCategory(category) == StaffCategory::CivilServant;
}

} // namespace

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
    if (!postGrade.isValid()) return std::nullopt;
    const QString text = postGrade.toString();
    if (text.isEmpty()) return std::nullopt;
    return text;
}

PreviousSalaryRow ReadPreviousSalaryRow(Db& db, const QString& key) {
    PreviousSalaryRow p;
    const std::optional<Row> newest = NewestSalaryRow(db, key);
    if (!newest) return p;
    const Row& r = *newest;
    p.exists = true;
    p.unitName = r.text(QStringLiteral("所属单位"));
    p.category = r.text(QStringLiteral("职务类别"));
    p.post = r.text(QStringLiteral("职务"));
    p.nonLeader = r.text(QStringLiteral("非领导"));
    p.specialPost = r.text(QStringLiteral("特殊岗位"));
    p.level = r.text(QStringLiteral("级别"));
    p.step = r.text(QStringLiteral("档次"));
    p.postWage = r.text(QStringLiteral("岗位工资"));
    p.gradeWage = r.text(QStringLiteral("薪级工资"));
    p.total = r.text(QStringLiteral("合计"));
    p.teacherNurse = r.text(QStringLiteral("教护"));
    p.housing = r.text(QStringLiteral("房贴"));
    p.allowance = r.text(QStringLiteral("津贴补贴"));
    p.special1 = r.text(QStringLiteral("特殊津贴1"));
    p.special2 = r.text(QStringLiteral("特殊津贴2"));
    p.special3 = r.text(QStringLiteral("特殊津贴3"));
    p.remote = r.text(QStringLiteral("边远津贴"));
    return p;
}

CareerEvent ReadNewestCareerEvent(Db& db, const QString& key) {
    CareerEvent e;
    // Within one month the row entered last counts as the newer one.
    const RecordSet rows =
        db.query(QStringLiteral("select * from jlb where 序号=? order by 变化年月, rowid"), {key});
    if (rows.isEmpty()) return e;
    const Row& r = rows.last();
    e.exists = true;
    e.month = r.text(QStringLiteral("变化年月"));
    e.reason = r.text(QStringLiteral("变化原因"));
    e.category = r.text(QStringLiteral("职务类别"));
    e.post = r.text(QStringLiteral("职务"));
    e.postGrade = r.value(QStringLiteral("岗位等级"));
    e.nonLeader = r.text(QStringLiteral("非领导"));
    e.specialPost = r.text(QStringLiteral("特殊岗位"));
    return e;
}

bool ReasonKeepsPost(const QString& reason) {
    static const QStringList reasons = {QStringLiteral("奖励"),       QStringLiteral("高定固1"),
                                        QStringLiteral("高定固2"),    QStringLiteral("浮转固"),
                                        QStringLiteral("拘役、缓刑"), QStringLiteral("留用察看"),
                                        QStringLiteral("劳动教养")};
    return reasons.contains(reason.trimmed());
}

bool KeepsPreviousPost(const CareerEvent& event, const PreviousSalaryRow& prev, const QString& reason) {
    return prev.exists && event.post.trimmed().isEmpty() && ReasonKeepsPost(reason);
}

QString PostOfEvent(const CareerEvent& event, const PreviousSalaryRow& prev, const QString& reason) {
    return KeepsPreviousPost(event, prev, reason) ? prev.post : event.post;
}

QString SalaryChangeColumns() {
    return QStringLiteral(
        "序号,单位编号,所属单位,变化原因,执行年月,职务类别,职务,非领导,特殊岗位,级别,档次,岗位工资,"
        "薪级工资,教护,房贴,津贴补贴,特殊津贴1,特殊津贴2,特殊津贴3,边远津贴,合计,月增资,审批年月");
}

void InsertSalaryChangeRow(Db& db, const SalaryChangeRow& r) {
    const QVariantList values{r.key,       r.unitCode, r.unitName,     r.reason,       r.month,
                              r.category,  r.post,     r.nonLeader,    r.specialPost,  r.level,
                              r.step,      r.postWage, r.gradeWage,    r.teacherNurse, r.housing,
                              r.allowance, r.special1, r.special2,     r.special3,     r.remote,
                              r.total,     r.increase, r.approvalMonth};
    db.exec(BuildInsertSql(QStringLiteral("gzbd"), SalaryChangeColumns(), values));
}

QString TeacherNurseAmount(const Amount& wages) {
    // The tenth is taken rounding up at the millionth too: a half-up tenth could drop a last
    // digit and turn 223.0000001 into 223 where the whole-yuan ceiling is 224.
    return QString::number(CeilInt(wages.mulDiv(1, 10, Rounding::Ceiling)));
}

QString TeacherNurseAmount(const Amount& postWage, const Amount& gradeWage) {
    return TeacherNurseAmount(postWage + gradeWage);
}

GradeColumns SettleGradeColumns(EngineContext& ctx, const QString& category, const QString& post,
                                const CareerEvent& event, const QString& newLevel, const QString& newStep) {
    GradeColumns g;
    g.step = newStep;
    g.gradeKey = newStep;
    if (isCivilServant(category)) {
        g.level = newLevel;
        // A civil servant's grade is 级别.档次; with neither part there is no grade to price.
        g.gradeKey =
            (newLevel.isEmpty() && newStep.isEmpty()) ? QString() : newLevel + QLatin1Char('.') + newStep;
    } else if (isOrganWorker(category)) {
        g.level = post; // the technical grade, or 普工
    } else if (isInstitution(category)) {
        if (const auto given = event.givenPostGrade())
            g.level = *given;
        else
            g.level = GetPostLevel(ctx.db, category, post);
    } else {
        g.level = newLevel;
    }
    return g;
}

void KeepGradeColumnsInTable(Db& db, const QString& category, const QString& post,
                             const PreviousSalaryRow& prev, GradeColumns& grade) {
    // The previous row's grade is the fallback only while it is a grade of the same category.
    QString current;
    if (prev.exists && prev.category.trimmed() == category.trimmed())
        current = isCivilServant(category) ? prev.level + QLatin1Char('.') + prev.step : prev.step;
    const QString kept = KeepGradeInTable(db, category, post, grade.gradeKey, current);
    if (kept == grade.gradeKey) return;
    grade.gradeKey = kept;
    if (isCivilServant(category)) {
        const GradeKeyParts parts = SplitGradeKey(kept);
        grade.level = parts.level;
        grade.step = parts.step;
    } else {
        grade.step = kept;
    }
}

SalaryRowResult WriteSalaryChangeRow(EngineContext& ctx, const SalaryRowParams& p) {
    SalaryRowResult result;
    Db& db = ctx.db;
    const PreviousSalaryRow prev = ReadPreviousSalaryRow(db, p.key);
    if (!prev.exists && !p.writeWithoutPreviousRow) return result;
    const CareerEvent event = ReadNewestCareerEvent(db, p.key);

    const QString category = p.category.value_or(prev.category);
    const QString rowMonth = p.rowMonth.value_or(AddMonths(event.month, 1));
    // A row without a month would sort before every other row and corrupt the history.
    if (rowMonth.isEmpty()) return result;
    const QString allowanceMonth = p.allowanceMonth.value_or(rowMonth);
    const bool keepsPost = !p.post && KeepsPreviousPost(event, prev, p.reason);
    const QString post = p.post.value_or(keepsPost ? prev.post : event.post);

    GradeColumns grade = SettleGradeColumns(ctx, category, post, event, p.newLevel, p.newStep);
    if (p.levelWritten) grade.level = *p.levelWritten;
    if (p.gradeKey) grade.gradeKey = *p.gradeKey;
    // A grade the wage tables do not hold would leave the row without its grade wage: the person
    // stays on the last step that exists. A wage the handler priced itself is left alone.
    if (!p.gradeWage) KeepGradeColumnsInTable(db, category, post, prev, grade);

    QString wagePost = post;
    if (p.wagePost)
        wagePost = *p.wagePost;
    else if (isInstitution(category))
        wagePost = event.givenPostGrade().value_or(post);
    const QString nonLeader = p.nonLeader.value_or(
        keepsPost && event.nonLeader.trimmed().isEmpty() ? prev.nonLeader : event.nonLeader);
    const QString specialPost = p.specialPost.value_or(event.specialPost);
    const QString wageEducation =
        p.wageEducation.value_or(isCivilServant(category) ? GetLatestEducation(db, p.key) : QString());

    // The look-ups turn the post they are handed in place; the written 职务 stays as given.
    QString postWageText;
    if (p.postWage) {
        postWageText = *p.postWage;
    } else {
        QString turned = wagePost;
        postWageText = GetPostWage(db, category, turned, nonLeader, wageEducation);
    }
    const QString gradeWageText = p.gradeWage.value_or(GetGradeWage(db, category, post, grade.gradeKey));
    const Amount postWage = Val(postWageText);
    const Amount gradeWage = Val(gradeWageText);

    if (p.duplicateGuard && HasSalaryRowAt(db, p.key, p.reason, rowMonth)) return result;

    SalaryChangeRow row;
    row.key = p.key;
    row.unitCode = ctx.CurrentUnitCode;
    row.unitName = p.unitName.value_or(prev.unitName);
    row.reason = p.reason;
    row.month = rowMonth;
    row.category = category;
    row.post = post;
    row.nonLeader = nonLeader;
    row.specialPost = specialPost;
    row.level = grade.level;
    row.step = grade.step;
    row.postWage = postWageText;
    row.gradeWage = gradeWageText;

    TeacherNurseMode mode = p.teacherNurseMode;
    if (mode == TeacherNurseMode::Default)
        mode = isInstitution(category) ? TeacherNurseMode::Recompute : TeacherNurseMode::Carry;
    switch (mode) {
    case TeacherNurseMode::Carry:
        row.teacherNurse = prev.teacherNurse;
        break;
    case TeacherNurseMode::Recompute:
        row.teacherNurse = EarnsTeacherNurseAllowance(db, p.key) ? TeacherNurseAmount(postWage, gradeWage)
                                                                 : p.teacherNurseNotEarned;
        break;
    case TeacherNurseMode::RecomputeElseCarry:
    case TeacherNurseMode::Default:
        row.teacherNurse = EarnsTeacherNurseAllowance(db, p.key) ? TeacherNurseAmount(postWage, gradeWage)
                                                                 : prev.teacherNurse;
        break;
    }
    row.housing = prev.housing;
    row.special1 = prev.special1;
    row.special2 = prev.special2;

    QString countedAllowance;
    if (p.allowanceSource == AllowanceSource::Carried) {
        row.allowance = prev.allowance;
        countedAllowance = row.allowance;
    } else {
        const QString level = GetProfessionalPostLevel(db, p.key);
        auto lookUp = [&](const QString& cat) {
            QString postLevel = level;
            return GetAllowanceAmount(db, p.key, cat, post, postLevel, allowanceMonth);
        };
        row.allowance = lookUp(p.allowanceCategory.value_or(category));
        countedAllowance = p.countedAllowanceCategory ? lookUp(*p.countedAllowanceCategory) : row.allowance;
    }
    if (p.special3Source == AllowanceSource::Carried) {
        row.special3 = prev.special3;
    } else {
        const QString looked =
            GetSpecialPostAllowance(db, p.key, postWageText, gradeWageText, grade.gradeKey, allowanceMonth);
        row.special3 =
            p.special3Form == AmountForm::AsGiven ? looked : FormAmountText(Val(looked), p.special3Form);
    }
    if (p.remoteSource == AllowanceSource::Carried) {
        row.remote = prev.remote;
    } else {
        QString remotePost = post;
        row.remote = GetRemoteAreaAllowance(db, category, remotePost, allowanceMonth);
    }

    const struct {
        unsigned flag;
        const QString& text;
    } parts[] = {{Counted::TeacherNurse, row.teacherNurse},
                 {Counted::Housing, row.housing},
                 {Counted::Subsidy, countedAllowance},
                 {Counted::Special1, row.special1},
                 {Counted::Special2, row.special2},
                 {Counted::Special3, row.special3},
                 {Counted::Remote, row.remote}};
    Amount allowanceTotal;
    for (const auto& part : parts)
        if (p.countedColumns & part.flag) allowanceTotal += Val(part.text);
    const QString totalText = FormAmountText(allowanceTotal, p.totalForm);
    // The total enters 合计 as it is written: a whole-number total enters rounded.
    const Amount writtenTotal = Val(totalText);
    const Amount pay = postWage + gradeWage;
    const Amount sum = pay + writtenTotal;
    const Amount base = p.increaseBase.value_or(prev.exists ? Val(prev.total) : Amount());
    row.total = FormAmountText(sum, p.sumForm);
    row.increase = (sum - base).toFixed2();
    row.approvalMonth = QString("");

    InsertSalaryChangeRow(db, row);

    switch (p.summary) {
    case SummaryUpdate::Standard: {
        const QString allowanceText =
            p.summaryAllowanceForm ? FormAmountText(writtenTotal, *p.summaryAllowanceForm) : totalText;
        db.exec(BuildUpdateSql(QStringLiteral("dab"), QStringLiteral("序号=?"), {p.key}, kSummaryColumns,
                               {category, p.summaryPost.value_or(post), row.step, row.level,
                                FormAmountText(pay, p.summaryWageForm), allowanceText,
                                FormAmountText(sum, p.summarySumForm)}));
        break;
    }
    case SummaryUpdate::Sync:
        SyncSalarySummary(db, p.key);
        break;
    case SummaryUpdate::None:
        break;
    }

    result.written = true;
    result.row = row;
    result.postWage = postWage;
    result.gradeWage = gradeWage;
    result.allowanceTotal = writtenTotal;
    result.sum = sum;
    return result;
}

} // namespace kav
