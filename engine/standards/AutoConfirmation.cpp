#include "AutoConfirmation.h"

#include "AllowanceChange.h"
#include "AllowanceLookups.h"
#include "EntryPosts.h"
#include "GradeKey.h"
#include "Progression.h"
#include "RecordHelpers.h"
#include "RecordQueries.h"
#include "SalaryRowWriter.h"
#include "SqlBuild.h"
#include "Values.h"

namespace kav {

using namespace prog;

ProbationTerms ProbationTermsOf(const QString& category, const QString& education) {
    const QString c = category.trimmed();
    const QString e = education.trimmed();
    auto among = [&](std::initializer_list<const char*> list) {
        for (const char* s : list)
            if (e == QString::fromUtf8(s)) return true;
        return false;
    };
    if (c == QStringLiteral("公务员")) return {12, QString()}; // the 级别 comes from the grade
    if (c == QStringLiteral("机关技工")) return {24, QStringLiteral("初级工")};
    if (c == QStringLiteral("机关普工")) return {12, QStringLiteral("普工")};
    if (c == QStringLiteral("事业技工")) return {24, QString()};
    if (c == QStringLiteral("事业普工")) return {12, QString()};
    if (c == QStringLiteral("事业管理")) {
        if (among({"初中", "高中", "中专", "专科", "大学专科"})) return {12, QStringLiteral("10")};
        if (among({"本科", "大学本科", "双学士", "研究生班"})) return {12, QStringLiteral("9")};
        if (among({"硕士研究生", "硕士", "研究生"})) return {12, QStringLiteral("8")};
        if (among({"博士研究生", "博士"})) return {12, QStringLiteral("7")};
        return {};
    }
    if (c == QStringLiteral("事业专技")) {
        if (among({"初中", "高中", "中专", "专科", "大学专科"})) return {12, QStringLiteral("13")};
        if (among({"本科", "大学本科", "双学士", "研究生班", "硕士研究生", "硕士", "研究生"}))
            return {12, QStringLiteral("12")};
        if (among({"博士研究生", "博士"})) return {12, QStringLiteral("10")};
        return {};
    }
    return {};
}

void ConfirmAfterProbation(EngineContext& ctx, const QString& personKey) {
    Db& db = ctx.db;
    std::optional<Row> summary = ReadStaff(db, personKey);
    if (!summary) return;
    const QString category = summary->text(QStringLiteral("职务类别")).trimmed();
    if (!IsKnownStaffCategory(category)) return;
    // Without a leading 新参加工作 record there is no probation to end.
    const QString start = GetStartWorkMonth(db, personKey);
    if (!IsMonthText(start)) return;
    QString education = GetEducationAt(db, personKey, AddMonths(start, 12));
    const ProbationTerms terms = ProbationTermsOf(category, education);
    QString confirmation = AddMonths(start, terms.months);
    const QString grade = GetConfirmationGrade(db, personKey, confirmation, education);
    QString level = terms.level, step = grade;
    if (const GradeKeyParts parts = SplitGradeKey(grade); parts.hasDot) {
        level = parts.level;
        step = parts.step;
    }
    const QString currentMonth = ctx.clock.currentMonth();
    const bool confirmed = HasSalaryRowOfReason(db, personKey, kReasonConfirmation);

    // The apprentice year belongs to an apprentice only: a skilled worker hired into a post was
    // confirmed at hire and never serves one.
    if (terms.months == 24 && confirmation > kReformMonth && AddMonths(start, 12) < currentMonth &&
        !confirmed)
        ApplyApprenticeSecondYear(ctx, personKey);
    if (confirmation > currentMonth) return;

    summary = ReadStaff(db, personKey);
    if (!summary) return;
    if (GetLastAllowanceStandardMonth(db) < confirmation)
        ApplyAllowanceStandards(ctx, personKey, GetLastChangeMonth(db, personKey), confirmation);
    // A probation that ended by the reform month is covered by the reform placement.
    if (confirmation <= kReformMonth) return;

    const QString post = GetEntryPost(category, education);
    const QString nonLeader = category == QStringLiteral("公务员") && post != QStringLiteral("办事员") &&
                                      post != QStringLiteral("科员")
                                  ? QStringLiteral("是")
                                  : QString();
    if (HasSalaryRowOfReason(db, personKey, kReasonConfirmation)) return;
    const RecordSet career = CareerRows(ctx, personKey);
    if (career.isEmpty()) return;
    const Row& newest = career.last();
    const QString rowMonth = AddMonths(newest.text(QStringLiteral("变化年月")).trimmed(), terms.months);
    if (rowMonth.isEmpty()) return;

    const bool hasRows = NewestSalaryRow(db, personKey).has_value();
    ProgressionRow row;
    row.key = personKey;
    row.reason = kReasonConfirmation;
    row.category = summary->text(QStringLiteral("职务类别"));
    row.unitName = summary->text(QStringLiteral("所属单位"));
    row.month = row.allowanceMonth = rowMonth;
    row.post = row.wagePost = post;
    row.nonLeader = nonLeader;
    row.specialPost = GetSpecialPostKind(db, personKey);
    row.level = level;
    row.step = step;
    row.gradeKey = grade;
    row.wageEducation = GetLatestEducation(db, personKey);
    row.recomputeTeacherNurse = true;
    row.lookUpAllowance = true;
    row.allowanceCategory = newest.text(QStringLiteral("职务类别"));
    row.increaseBase = hasRows ? Val(summary->value(QStringLiteral("合计"))) : Amount();
    row.writeWithoutPreviousRow = true;
    WriteProgressionRow(ctx, row);
}

void ApplyApprenticeSecondYear(EngineContext& ctx, const QString& personKey) {
    Db& db = ctx.db;
    const std::optional<Row> summary = ReadStaff(db, personKey);
    if (!summary) return;
    ctx.CurrentUnitCode = summary->text(QStringLiteral("单位编号")).trimmed();
    const QString latestEducation = GetLatestEducation(db, personKey);
    const QString wage = GetApprenticeSecondYearWage(latestEducation);
    const RecordSet hires = db.query(
        QStringLiteral(
            "select * from jlb where 序号=? and trim(变化原因)='新参加工作' order by 变化年月, rowid"),
        {personKey});
    if (hires.isEmpty()) return;
    const Row& hire = hires.first();
    const QString month = AddMonths(hire.text(QStringLiteral("变化年月")).trimmed(), 12);
    if (month.isEmpty()) return;

    const std::optional<Row> prev = NewestSalaryRow(db, personKey);
    if (prev && HasSalaryRowOfReason(db, personKey, kReasonApprentice)) return;
    auto carried = [&](const char* col) {
        return prev ? prev->value(QString::fromUtf8(col)) : QVariant(QString());
    };

    const QVariant teacherNurse =
        EarnsTeacherNurseAllowance(db, personKey) ? QVariant(TeacherNurseAmount(Val(wage))) : carried("教护");
    const QString category = summary->text(QStringLiteral("职务类别"));
    const QString post = GetEntryPost(category.trimmed(), latestEducation);
    const QVariant specialPost =
        prev ? prev->value(QStringLiteral("特殊岗位")) : QVariant(hire.text(QStringLiteral("特殊岗位")));

    QString sum, increase, summaryWage, summarySum;
    QString summaryAllowance;
    if (prev) {
        Amount allowances = Val(teacherNurse);
        for (const char* col : {"房贴", "津贴补贴", "特殊津贴1", "特殊津贴2", "特殊津贴3", "边远津贴"})
            allowances += Val(carried(col));
        const QString total = allowances.toFixed2();
        const Amount s = Val(wage) + Val(total);
        sum = s.toFixed2();
        increase = (s - Val(summary->value(QStringLiteral("合计")))).toFixed2();
        summaryWage = Val(wage).toPlain();
        summaryAllowance = total;
        summarySum = sum;
    } else {
        const Amount s = Val(wage) + Val(teacherNurse);
        sum = increase = s.toPlain();
        summaryWage = s.toFixed2();
        summarySum = (s + Val(summary->value(QStringLiteral("津贴")))).toFixed2();
    }
    db.exec(BuildInsertSql(QStringLiteral("gzbd"), SalaryColumns(),
                           {personKey,
                            ctx.CurrentUnitCode,
                            summary->value(QStringLiteral("所属单位")),
                            kReasonApprentice,
                            month,
                            category,
                            post,
                            QString(),
                            specialPost,
                            QString(),
                            QString(),
                            wage,
                            QString(),
                            teacherNurse,
                            carried("房贴"),
                            carried("津贴补贴"),
                            carried("特殊津贴1"),
                            carried("特殊津贴2"),
                            carried("特殊津贴3"),
                            carried("边远津贴"),
                            sum,
                            increase,
                            QString()}));
    if (prev)
        db.exec(BuildUpdateSql(
            QStringLiteral("dab"), QStringLiteral("序号=?"), {personKey},
            QStringLiteral("职务类别,职务,档次,级别,工资,津贴,合计"),
            {category, QString(), QString(), QString(), summaryWage, summaryAllowance, summarySum}));
    else
        // 津贴 stays as it was.
        db.exec(BuildUpdateSql(QStringLiteral("dab"), QStringLiteral("序号=?"), {personKey},
                               QStringLiteral("职务类别,职务,档次,级别,工资,合计"),
                               {category, QString(), QString(), QString(), summaryWage, summarySum}));
}

} // namespace kav
