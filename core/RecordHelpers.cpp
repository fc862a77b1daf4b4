/*
 * Keeps a person's summary row in dab in step with their salary rows in gzbd. Salary rows are
 * ordered by 执行年月, then val(合计), then rowid, so the newest row is the one from the latest month
 * with the highest total. SyncSalarySummary copies that row's post, grade and pay into dab, or
 * blanks the pay columns when no row is left. RefreshPromotionYears writes the years of the latest
 * 正常晋档 and 正常晋级 rows. Both read only gzbd, so either may run first after a person's rows change.
 */
#include "RecordHelpers.h"

#include "SqlBuild.h"
#include "StaffRecords.h"
#include "Values.h"

namespace kav {

QString NextPersonKey(Db& db) {
    return records::StaffRecords(db).nextPersonKey();
}

// rowid breaks ties between rows with the same month and total, so every read gives the same
// order.
RecordSet SalaryRowsInOrder(Db& db, const QString& personKey) {
    return db.query(QStringLiteral("select * from gzbd where 序号=? order by 执行年月, val(合计), rowid"),
                    {personKey});
}

// The same order reversed, so this single row is the last one SalaryRowsInOrder would give.
std::optional<Row> NewestSalaryRow(Db& db, const QString& personKey) {
    const RecordSet rs = db.query(
        QStringLiteral(
            "select * from gzbd where 序号=? order by 执行年月 desc, val(合计) desc, rowid desc limit 1"),
        {personKey});
    if (rs.isEmpty()) return std::nullopt;
    return rs.first();
}

bool HasSalaryRowAt(Db& db, const QString& personKey, const QString& reason, const QString& month) {
    return db.scalar(QStringLiteral("select count(*) from gzbd where 序号=? and 变化原因=? and 执行年月=?"),
                     {personKey, reason, month})
               .toLongLong() > 0;
}

void SyncSalarySummary(Db& db, const QString& personKey) {
    const std::optional<Row> newest = NewestSalaryRow(db, personKey);
    // With no salary row, 职务类别 and 职务 keep their values while the five pay columns become empty.
    if (!newest) {
        db.exec(BuildUpdateSql(QStringLiteral("dab"), QStringLiteral("序号=?"), {personKey},
                               QStringLiteral("档次,级别,工资,津贴,合计"),
                               {QString(""), QString(""), QString(""), QString(""), QString("")}));
        return;
    }
    const Row& r = *newest;
    Amount allowances;
    for (const char* col : {"教护", "房贴", "津贴补贴", "特殊津贴1", "特殊津贴2", "特殊津贴3", "边远津贴"})
        allowances += Val(r.value(QString::fromUtf8(col)));
    // The sum is rounded half-up to 2 places (100.125 becomes 100.13), and 合计 adds this rounded
    // figure to the pay.
    allowances = allowances.rounded(2, Rounding::HalfUp);
    const Amount pay = Val(r.value(QStringLiteral("岗位工资"))) + Val(r.value(QStringLiteral("薪级工资")));
    db.exec(BuildUpdateSql(QStringLiteral("dab"), QStringLiteral("序号=?"), {personKey},
                           QStringLiteral("职务类别,职务,档次,级别,工资,津贴,合计"),
                           {r.value(QStringLiteral("职务类别")), r.value(QStringLiteral("职务")),
                            r.value(QStringLiteral("档次")), r.value(QStringLiteral("级别")),
                            FormatAmount(pay.toPlain()), allowances.toPlain(),
                            FormatAmount((pay + allowances).toPlain())}));
}

void RefreshPromotionYears(Db& db, const QString& personKey) {
    const RecordSet steps = db.query(
        QStringLiteral("select 执行年月 from gzbd where 序号=? and 变化原因='正常晋档' order by 执行年月"),
        {personKey});
    // Takes the first four characters of the latest step month, so a month starting 2023 gives
    // 2023.
    const QString stepYear =
        steps.isEmpty() ? QStringLiteral(" ") : steps.last().text(QStringLiteral("执行年月")).left(4);
    // Written directly: the builder would cut the single blank that marks "no step raise".
    db.exec(QStringLiteral("update dab set 考核年起=? where 序号=?"), {stepYear, personKey});
    const RecordSet grades = db.query(
        QStringLiteral("select 执行年月 from gzbd where 序号=? and 变化原因='正常晋级' order by 执行年月"),
        {personKey});
    // Unlike 考核年起, the month is trimmed first, and having no grade row gives empty text rather
    // than a blank.
    const QString gradeYear =
        grades.isEmpty() ? QString("") : grades.last().text(QStringLiteral("执行年月")).trimmed().left(4);
    db.exec(QStringLiteral("update dab set 任职时间=? where 序号=?"), {gradeYear, personKey});
}

} // namespace kav
