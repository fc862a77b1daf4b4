#include "EducationRegrade.h"

#include "AllowanceChange.h"
#include "AllowanceLookups.h"
#include "EntryPosts.h"
#include "GradeKey.h"
#include "GradeScale.h"
#include "Progression.h"
#include "RecordHelpers.h"
#include "RecordQueries.h"
#include "SalaryRowWriter.h"
#include "SqlBuild.h"
#include "StandardLookups.h"
#include "Values.h"

namespace kav {

using namespace prog;

namespace {

const QString kCivilServant = QStringLiteral("公务员");

Amount postWageOf(Db& db, const QString& category, const QString& post, const QString& flag,
                  const QString& education) {
    return Val(GetPostWage(db, category, QString(post), flag, education));
}

Amount gradeWageOf(Db& db, const QString& category, const QString& post, const QString& key) {
    return Val(GetGradeWage(db, category, post, key));
}

// The newest salary-change row dated before the month, or nothing.
std::optional<Row> newestRowBefore(Db& db, const QString& key, const QString& month) {
    const RecordSet rs = db.query(
        QStringLiteral("select * from gzbd where 序号=? and 执行年月<? order by 执行年月, val(合计)"),
        {key, month});
    if (rs.isEmpty()) return std::nullopt;
    return rs.last();
}

// The career record in force at the month: the newest dated on or before it.
std::optional<Row> careerAt(Db& db, const QString& key, const QString& month) {
    const RecordSet rs =
        db.query(QStringLiteral("select * from jlb where 序号=? and 变化年月<=? order by 变化年月, rowid"),
                 {key, month});
    if (rs.isEmpty()) return std::nullopt;
    return rs.last();
}

int educationCount(Db& db, const QString& key) {
    return int(db.scalar(QStringLiteral("select count(*) from xlb where 序号=?"), {key}).toLongLong());
}

QString newestEducation(Db& db, const QString& key) {
    const RecordSet rs =
        db.query(QStringLiteral("select 学历 from xlb where 序号=? order by 毕业年月, rowid"), {key});
    return rs.isEmpty() ? QString() : rs.last().text(QStringLiteral("学历")).trimmed();
}

} // namespace

bool IsEducationRegradeDue(EngineContext& ctx, const QString& personKey) {
    Db& db = ctx.db;
    if (educationCount(db, personKey) < 2) return false;
    const QString graduation = GetLatestGraduationIfSeveral(db, personKey);
    if (graduation < kReformMonth) return false;
    const QString regradeMonth = AddMonths(graduation, 1);
    if (HasSalaryRowAt(db, personKey, kReasonRegrade, regradeMonth)) return false;

    QString category, step, level, post;
    if (const std::optional<Row> before = newestRowBefore(db, personKey, regradeMonth)) {
        category = before->text(QStringLiteral("职务类别")).trimmed();
        step = before->text(QStringLiteral("档次")).trimmed();
        level = before->text(QStringLiteral("级别")).trimmed();
        post = before->text(QStringLiteral("职务")).trimmed();
    }
    QString month = graduation;
    QString education = newestEducation(db, personKey);
    const QString newGrade = GetConfirmationGrade(db, personKey, month, education);
    const QString entryPost = GetEntryPost(category, education);

    if (postWageOf(db, category, post, QString(), education) <
        postWageOf(db, category, entryPost, QString(), education))
        return true;

    if (category != kCivilServant) {
        if (!(Val(step) < Val(newGrade))) return false;
        if (category == QStringLiteral("机关技工")) return post == QStringLiteral("初级工") || post.isEmpty();
        return true;
    }
    if (level.isEmpty()) return true;
    // Both pieces are whole numbers: 24.10 is step 10, above step 5 of 24.5.
    const int oldLevel = GradeWholeNumber(level), oldStep = GradeWholeNumber(step);
    const int newLevel = GradeLevelOf(newGrade), newStep = GradeStepOf(newGrade);
    if (oldLevel == newLevel && oldStep == newStep) return false;
    if (oldLevel == newLevel) return oldStep < newStep;
    // The post does not change a civil servant's grade wage; 科员 stands for any.
    const QString anyPost = QStringLiteral("科员");
    return gradeWageOf(db, kCivilServant, anyPost, ComposeGradeKey(oldLevel, oldStep)) <
           gradeWageOf(db, kCivilServant, anyPost, newGrade);
}

void RegradeForNewEducation(EngineContext& ctx, const QString& personKey) {
    Db& db = ctx.db;
    const QString graduation = GetLatestGraduationIfSeveral(db, personKey);
    if (graduation.isEmpty()) return;
    const QString regradeMonth = AddMonths(graduation, 1);
    if (regradeMonth.isEmpty() || HasSalaryRowAt(db, personKey, kReasonRegrade, regradeMonth)) return;

    // Rows after the regrade month were priced from the grade before it; the progression that
    // called this writes its yearly rows again from the new one.
    db.exec(QStringLiteral("delete from gzbd where 序号=? and 执行年月>?"), {personKey, regradeMonth});
    RefreshPromotionYears(db, personKey);
    SyncSalarySummary(db, personKey);

    const std::optional<Row> staff = ReadStaff(db, personKey);
    if (!staff) return;
    const QString unitName = staff->text(QStringLiteral("所属单位"));
    const QString category = staff->text(QStringLiteral("职务类别")).trimmed();
    const bool civilServant = category == kCivilServant;

    QString heldPost, heldFlag;
    if (const std::optional<Row> held = careerAt(db, personKey, graduation)) {
        heldPost = held->text(QStringLiteral("职务")).trimmed();
        heldFlag = held->text(QStringLiteral("非领导")).trimmed();
    }
    QString month = graduation;
    QString education = newestEducation(db, personKey);
    const QString newGrade = GetConfirmationGrade(db, personKey, month, education);
    const QString entryPost = GetEntryPost(category, education);

    const QString latestEducation = GetLatestEducation(db, personKey);
    const QString chosenPost = postWageOf(db, category, heldPost, heldFlag, latestEducation) >
                                       postWageOf(db, category, entryPost, QString(), latestEducation)
                                   ? heldPost
                                   : entryPost;
    const QString nonLeader =
        civilServant && chosenPost != QStringLiteral("办事员") && chosenPost != QStringLiteral("科员")
            ? QStringLiteral("是")
            : QString();

    QString level, step, postWage, gradeWage;
    const bool confirmed = HasSalaryRowOfReason(db, personKey, kReasonConfirmation) ||
                           HasSalaryRowOfReason(db, personKey, kReasonReform);
    if (!confirmed) {
        // Still on probation.
        const QString extra = GetConfirmationExtraSteps(db, personKey, unitName);
        if (!extra.isEmpty() && extra != QStringLiteral("0")) {
            const QString grade =
                KeepGradeInTable(db, category, chosenPost, GetEducationStartGrade(category, education));
            postWage = GetPostWage(db, category, QString(chosenPost), QString(), education);
            gradeWage = GetGradeWage(db, category, chosenPost, grade);
            const GradeKeyParts parts = SplitGradeKey(grade);
            if (parts.hasDot) {
                level = parts.level;
                step = parts.step;
            } else {
                level = GetPostLevel(category, chosenPost);
                step = grade;
            }
        } else {
            postWage = GetProbationWage(category, education);
        }
    } else {
        // The summary mirrors the newest remaining row (refreshed above).
        const std::optional<Row> now = ReadStaff(db, personKey);
        const QString curLevel = now ? now->text(QStringLiteral("级别")).trimmed() : QString();
        const QString curStep = now ? now->text(QStringLiteral("档次")).trimmed() : QString();
        QString gradeKey;
        if (civilServant) {
            const int cl = GradeWholeNumber(curLevel), cs = GradeWholeNumber(curStep);
            const int nl = GradeLevelOf(newGrade), ns = GradeStepOf(newGrade);
            const QString current = ComposeGradeKey(cl, cs);
            if (curLevel.isEmpty()) {
                gradeKey = newGrade;
            } else if (cl == nl) {
                gradeKey = ComposeGradeKey(cl, std::max(cs, ns));
            } else if (cl > nl) {
                // The current 级别 is the lower grade.
                gradeKey = gradeWageOf(db, category, chosenPost, current) <=
                                   gradeWageOf(db, category, chosenPost, newGrade)
                               ? newGrade
                               : current;
            } else if (gradeWageOf(db, category, chosenPost, current) <
                       gradeWageOf(db, category, chosenPost, newGrade)) {
                // The higher 级别 is kept with one more step. When the 级别 has no step above,
                // the new grade is taken: it pays more, and a step without a wage would pay nothing.
                const QString above = ComposeGradeKey(cl, cs + 1);
                gradeKey = IsGradeInTable(db, category, chosenPost, above) ? above : newGrade;
            } else {
                gradeKey = current;
            }
            // A confirmation grade with extra steps can lie past its 级别's last step.
            gradeKey = KeepGradeInTable(db, category, chosenPost, gradeKey, current);
            level = QString::number(GradeLevelOf(gradeKey));
            step = QString::number(GradeStepOf(gradeKey));
        } else {
            gradeKey = KeepGradeInTable(db, category, chosenPost,
                                        Val(curStep) < Val(newGrade) ? newGrade : curStep, curStep);
            level = GetPostLevel(category, chosenPost);
            step = gradeKey;
        }
        postWage = GetPostWage(db, category, QString(chosenPost), nonLeader, education);
        gradeWage = GetGradeWage(db, category, chosenPost, gradeKey);
    }
    const QString gradeKeyForSpecial =
        civilServant && !level.isEmpty() ? level + QStringLiteral(".") + step : step;

    if (GetLastAllowanceStandardMonth(db) <= graduation)
        ApplyAllowanceStandards(ctx, personKey, GetLastChangeMonth(db, personKey), graduation);

    const Amount wages = Val(postWage) + Val(gradeWage);
    const QString teacherNurseEarned =
        EarnsTeacherNurseAllowance(db, personKey) ? TeacherNurseAmount(wages) : QString();
    const QString special3 =
        Val(GetSpecialPostAllowance(db, personKey, postWage, gradeWage, gradeKeyForSpecial, graduation))
            .toPlain();
    const RecordSet career = CareerRows(ctx, personKey);
    const QVariant specialPost =
        career.isEmpty() ? QVariant(QString()) : career.last().value(QStringLiteral("特殊岗位"));
    const std::optional<Row> base = NewestSalaryRow(db, personKey);

    QVariantList values;
    QString summaryAllowance, summarySum;
    if (base) {
        const QVariant teacherNurse =
            teacherNurseEarned.isEmpty() ? base->value(QStringLiteral("教护")) : QVariant(teacherNurseEarned);
        const QString remote = GetRemoteAreaAllowance(db, category, QString(chosenPost), graduation);
        Amount allowances = Val(teacherNurse) + Val(special3) + Val(remote);
        for (const char* col : {"房贴", "特殊津贴1", "津贴补贴", "特殊津贴2"})
            allowances += Val(base->value(QString::fromUtf8(col)));
        const QString total = allowances.toFixed2();
        const Amount sum = wages + Val(total);
        const std::optional<Row> summary = ReadStaff(db, personKey);
        const Amount before = summary ? Val(summary->value(QStringLiteral("合计"))) : Amount();
        values = {personKey,
                  ctx.CurrentUnitCode,
                  unitName,
                  kReasonRegrade,
                  regradeMonth,
                  category,
                  chosenPost,
                  nonLeader,
                  specialPost,
                  level.isEmpty() ? base->value(QStringLiteral("级别")) : QVariant(level),
                  step,
                  postWage,
                  gradeWage,
                  teacherNurse,
                  base->value(QStringLiteral("房贴")),
                  base->value(QStringLiteral("津贴补贴")),
                  base->value(QStringLiteral("特殊津贴1")),
                  base->value(QStringLiteral("特殊津贴2")),
                  special3,
                  remote,
                  sum.toFixed2(),
                  (sum - before).toFixed2(),
                  QString()};
        summaryAllowance = total;
        summarySum = sum.toFixed2();
    } else {
        const QString allowance = GetAllowanceAmount(db, personKey, category, chosenPost,
                                                     GetProfessionalPostLevel(db, personKey), regradeMonth);
        const QString remote = GetRemoteAreaAllowance(db, category, QString(chosenPost), regradeMonth);
        const Amount allowances = Val(teacherNurseEarned) + Val(allowance) + Val(special3) + Val(remote);
        const Amount sum = wages + allowances;
        values = {personKey,     ctx.CurrentUnitCode,
                  unitName,      kReasonRegrade,
                  regradeMonth,  category,
                  chosenPost,    nonLeader,
                  specialPost,   level,
                  step,          postWage,
                  gradeWage,     teacherNurseEarned,
                  QString(),     allowance,
                  QString(),     QString(),
                  special3,      remote,
                  sum.toPlain(), sum.toPlain(),
                  QString()};
        summaryAllowance = allowances.toPlain();
        summarySum = sum.toFixed2();
    }
    db.exec(BuildInsertSql(QStringLiteral("gzbd"), SalaryColumns(), values));
    db.exec(BuildUpdateSql(
        QStringLiteral("dab"), QStringLiteral("序号=?"), {personKey},
        QStringLiteral("职务类别,职务,档次,级别,工资,津贴,合计"),
        {category, chosenPost, step, values.at(9), wages.toPlain(), summaryAllowance, summarySum}));
}

} // namespace kav
