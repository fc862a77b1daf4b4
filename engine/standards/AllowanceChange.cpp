#include "AllowanceChange.h"

#include "AllowanceLookups.h"
#include "EntryPosts.h"
#include "Progression.h"
#include "RecordQueries.h"
#include "SqlBuild.h"
#include "StandardLookups.h"
#include "Values.h"

namespace kav {

using namespace prog;

bool HasAllowanceStandardBetween(EngineContext& ctx, const QString& fromMonth, const QString& toMonth,
                                 const QString& category, const QString& post) {
    return ctx.db
               .scalar(QStringLiteral("select count(*) from jtbt where 执行年月>=? and 执行年月<=? and 职务类别=? "
                                      "and 职务=? and 津贴金额 is not null and trim(津贴金额)<>''"),
                       {fromMonth, toMonth, category, MapPoliceRank(post)})
               .toLongLong() > 0;
}

QString AllowanceLookupPost(EngineContext& ctx, const QString& personKey, const QString& category,
                            const QString& staffPost) {
    QString post = staffPost.trimmed();
    if (post.isEmpty()) {
        const QString c = category.trimmed();
        if (c == QStringLiteral("公务员") || c == QStringLiteral("事业管理"))
            post = GetEntryPost(c, GetLatestEducation(ctx.db, personKey));
        else if (c == QStringLiteral("机关普工") || c == QStringLiteral("事业普工"))
            post = QStringLiteral("熟练期"); // the allowance window's name for the skilled-trial period
        else if (c == QStringLiteral("机关技工") || c == QStringLiteral("事业技工") || c == QStringLiteral("事业专技"))
            post = QStringLiteral("学徒期"); // and for the apprenticeship
    }
    return MapPoliceRank(post);
}

namespace {

// The 岗位 a 事业专技 person's standards are filed under: the newest career record's 岗位等级, or
// the level of its post. Without any career record the staff row's post decides; when that
// has no level either, every 岗位 is taken.
QString professionalLookupLevel(Db& db, const QString& key, const Row& staff) {
    const RecordSet career = CareerRows(db, key);
    if (career.isEmpty()) return GetPostLevel(QStringLiteral("事业专技"), staff.text(QStringLiteral("职务")).trimmed());
    const Row& newest = career.last();
    const QString given = newest.text(QStringLiteral("岗位等级"));
    if (!given.isEmpty()) return given;
    return GetPostLevel(newest.text(QStringLiteral("职务类别")), newest.text(QStringLiteral("职务")));
}

} // namespace

void ApplyAllowanceStandards(EngineContext& ctx, const QString& personKey, const QString& fromMonth,
                             const QString& toMonth) {
    Db& db = ctx.db;
    const std::optional<Row> staff = ReadStaff(db, personKey);
    if (!staff) return;
    const QString category = staff->text(QStringLiteral("职务类别"));
    const QString staffPost = staff->text(QStringLiteral("职务"));
    const QString lookupPost = AllowanceLookupPost(ctx, personKey, category, staffPost);
    QString level;
    const bool byLevel = category.trimmed() == QStringLiteral("事业专技");
    if (byLevel) level = professionalLookupLevel(db, personKey, *staff);

    const std::optional<Row> newest = NewestSalaryRow(db, personKey);
    const QString nonLeader = newest ? newest->text(QStringLiteral("非领导")) : QString();

    QString sql = QStringLiteral("select 执行年月, 津贴金额 from jtbt where 职务类别=? and 职务=? and 执行年月>=? "
                                 "and 执行年月<=?");
    QVariantList values = {category, lookupPost, fromMonth, toMonth};
    if (byLevel && !level.isEmpty()) {
        sql += QStringLiteral(" and 岗位=?");
        values << level;
    }
    sql += QStringLiteral(" order by 执行年月, rowid");
    const RecordSet standards = db.query(sql, values);

    for (const Row& standard : standards) {
        const QString amount = standard.text(QStringLiteral("津贴金额"));
        if (amount.trimmed().isEmpty()) continue;
        const QString month = standard.text(QStringLiteral("执行年月"));
        if (HasSalaryRowAt(db, personKey, kReasonAllowance, month)) continue;
        // Read again for every standard: the second one copies the row written for the first.
        const std::optional<Row> base = NewestSalaryRow(db, personKey);
        if (!base) continue;
        const QString remote = GetRemoteAreaAllowance(db, category, QString(lookupPost), month);
        Amount allowances = Val(amount) + Val(remote);
        for (const char* col : {"教护", "房贴", "特殊津贴1", "特殊津贴2", "特殊津贴3"})
            allowances += Val(base->value(QString::fromUtf8(col)));
        const Amount sum = Val(base->value(QStringLiteral("岗位工资"))) + Val(base->value(QStringLiteral("薪级工资"))) +
                           allowances;
        const Amount increase = sum - Val(base->value(QStringLiteral("合计")));
        auto carried = [&](const char* col) { return base->value(QString::fromUtf8(col)); };
        db.exec(BuildInsertSql(
            QStringLiteral("gzbd"), SalaryColumns(),
            {personKey, ctx.CurrentUnitCode, staff->value(QStringLiteral("所属单位")), kReasonAllowance, month, category,
             staffPost, nonLeader, carried("特殊岗位"), carried("级别"), carried("档次"), carried("岗位工资"),
             carried("薪级工资"), carried("教护"), carried("房贴"), standard.value(QStringLiteral("津贴金额")),
             carried("特殊津贴1"), carried("特殊津贴2"), carried("特殊津贴3"), remote, sum.toPlain(), increase.toPlain(),
             QString()}));
        // 工资 stays: neither the post nor the grade changed.
        db.exec(BuildUpdateSql(QStringLiteral("dab"), QStringLiteral("序号=?"), {personKey},
                               QStringLiteral("津贴,合计"), {allowances.toPlain(), sum.toPlain()}));
    }
}

} // namespace kav
