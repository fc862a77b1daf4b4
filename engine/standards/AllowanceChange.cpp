#include "AllowanceChange.h"

#include "AllowanceLookups.h"
#include "EntryPosts.h"
#include "PersonHistory.h"
#include "RecordQueries.h"
#include "SqlBuild.h"
#include "StandardLookups.h"
#include "Standards.h"
#include "Values.h"
#include "Vocabulary.h"
#include "YearlySteps.h"
#include "records/SalaryRows.h"
#include "records/StaffRecords.h"

namespace kav {

using namespace prog;

bool HasAllowanceStandardBetween(EngineContext& ctx, const QString& fromMonth, const QString& toMonth,
                                 const QString& category, const QString& post) {
    // Asked every year of every person, each with the months of their own last change: the
    // months of the category's and post's standards are kept with the standards' other answers,
    // and the range is looked at here. It is the range 执行年月>=? and 执行年月<=? of the table's
    // text column: only a stored text lies in it (NULL never does), compared as its UTF-8 bytes.
    const RecordSet months =
        ctx.standards().query(QStringLiteral("select 执行年月 from jtbt where 职务类别=? and 职务=? and "
                                             "津贴金额 is not null and trim(津贴金额)<>''"),
                              {category, MapPoliceRank(post)});
    for (const Row& r : months) {
        const QVariant& month = r.at(0);
        if (month.typeId() != QMetaType::QString) continue;
        const QString& text = *static_cast<const QString*>(month.constData());
        if (CompareStored(text, fromMonth) >= 0 && CompareStored(text, toMonth) <= 0) return true;
    }
    return false;
}

QString AllowanceLookupPost(const PersonHistory& person, const QString& category, const QString& staffPost) {
    QString post = staffPost.trimmed();
    if (post.isEmpty()) {
        const QString c = category.trimmed();
        const vocab::StaffCategory kind = vocab::ParseStaffCategory(c);
        if (vocab::IsCivilServant(kind) || kind == vocab::StaffCategory::InstitutionManagement)
            post = GetEntryPost(c, GetLatestEducation(person));
        else if (vocab::IsGeneralWorker(kind))
            post = QStringLiteral("熟练期"); // the allowance window's name for the skilled-trial period
        else if (vocab::IsSkilledWorker(kind) || kind == vocab::StaffCategory::InstitutionProfessional)
            post = QStringLiteral("学徒期"); // and for the apprenticeship
    }
    return MapPoliceRank(post);
}

namespace {

// The 岗位 a 事业专技 person's standards are filed under: the newest career record's 岗位等级, or
// the level of its post. Without any career record the staff row's post decides; when that
// has no level either, every 岗位 is taken.
QString professionalLookupLevel(const PersonHistory& person, const records::StaffRow& staff) {
    const std::optional<records::CareerEventRow> newest = person.newestEvent();
    if (!newest)
        return GetPostLevel(vocab::StaffCategoryText(vocab::StaffCategory::InstitutionProfessional),
                            staff.post.trimmed());
    const QString given = newest->postGrade.text();
    if (!given.isEmpty()) return given;
    return GetPostLevel(newest->category.text(), newest->post.text());
}

} // namespace

void ApplyAllowanceStandards(EngineContext& ctx, PersonHistory& person, const QString& fromMonth,
                             const QString& toMonth) {
    const std::optional<records::StaffRow> staff = person.staff();
    if (!staff) return;
    const QString category = staff->category.text();
    const QString staffPost = staff->post.text();
    const QString lookupPost = AllowanceLookupPost(person, category, staffPost);
    QString level;
    const bool byLevel =
        vocab::ParseStaffCategoryTrimmed(category) == vocab::StaffCategory::InstitutionProfessional;
    if (byLevel) level = professionalLookupLevel(person, *staff);

    const std::optional<records::SalaryRow> newest = person.newestSalary();
    const QString nonLeader = newest ? newest->nonLeader.text() : QString();

    QString sql =
        QStringLiteral("select 执行年月, 津贴金额 from jtbt where 职务类别=? and 职务=? and 执行年月>=? "
                       "and 执行年月<=?");
    QVariantList values = {category, lookupPost, fromMonth, toMonth};
    if (byLevel && !level.isEmpty()) {
        sql += QStringLiteral(" and 岗位=?");
        values << level;
    }
    sql += QStringLiteral(" order by 执行年月, rowid");
    const RecordSet standards = ctx.standards().query(sql, values);

    for (const Row& standard : standards) {
        const QString amount = standard.text(QStringLiteral("津贴金额"));
        if (amount.trimmed().isEmpty()) continue;
        const QString month = standard.text(QStringLiteral("执行年月"));
        if (person.hasSalaryRowAt(vocab::SalaryReasonText(vocab::SalaryReason::Allowance), month)) continue;
        // Read again for every standard: the second one copies the row written for the first.
        const std::optional<records::SalaryRow> base = person.newestSalary();
        if (!base) continue;
        const QString remote = GetRemoteAreaAllowance(ctx.standards(), category, QString(lookupPost), month);
        Amount allowances = Val(amount) + Val(remote);
        for (const records::DbText* carried :
             {&base->teacherNurse, &base->housing, &base->special1, &base->special2, &base->special3})
            allowances += Val(carried->toValue());
        const Amount sum = Val(base->postWage.toValue()) + Val(base->gradeWage.toValue()) + allowances;
        const Amount increase = sum - Val(base->total.toValue());
        // Everything but the allowance, the remote-area allowance and the sums is carried.
        records::SalaryRow row = *base;
        row.key = person.key();
        row.unitCode = ctx.CurrentUnitCode;
        row.unitName = staff->unitName;
        row.reason = vocab::SalaryReasonText(vocab::SalaryReason::Allowance);
        row.month = month;
        row.category = category;
        row.post = staffPost;
        row.nonLeader = nonLeader;
        row.allowance = records::DbText::fromValue(standard.value(QStringLiteral("津贴金额")));
        row.remote = remote;
        row.total = sum.toPlain();
        row.increase = increase.toPlain();
        row.approvalMonth = QString();
        person.insertSalary(row);
        // 工资 stays: neither the post nor the grade changed.
        person.writeSalarySummary({.allowance = allowances.toPlain(), .total = sum.toPlain()});
    }
}

} // namespace kav
