#include "RetireeConversion.h"

#include "SqlBuild.h"

namespace kav {

void AddRetireeFromStaff(Db& db, const Clock& clock, const QString& personKey) {
    const RecordSet rs = db.query(QStringLiteral("select 单位编号, 所属单位, 姓名, 性别, 出生年月, 工作时间, 职务类别, "
                                                 "职务, 工资 from dab where 序号 = ?"),
                                  {personKey});
    if (rs.isEmpty())
        throw DbError(DbError::Kind::Other, QStringLiteral("没有序号为“%1”的在职人员。").arg(personKey));
    const Row& r = rs.first();
    const QVariantList values = {personKey,
                                 r.value(QStringLiteral("单位编号")),
                                 r.value(QStringLiteral("所属单位")),
                                 r.value(QStringLiteral("姓名")),
                                 r.value(QStringLiteral("性别")),
                                 r.value(QStringLiteral("出生年月")),
                                 r.value(QStringLiteral("工作时间")),
                                 r.value(QStringLiteral("职务类别")),
                                 r.value(QStringLiteral("职务")),
                                 r.value(QStringLiteral("工资")),
                                 QString(QLatin1String("")),
                                 QString(QLatin1String("")),
                                 QString(QLatin1String("")),
                                 QStringLiteral("退休"),
                                 clock.currentMonth()};
    db.exec(BuildInsertSql(QStringLiteral("txb"),
                           QStringLiteral("序号,单位编号,所属单位,姓名,性别,出生年月,工作时间,职务类别,职务,"
                                          "离退前工资,离退津贴,工资,合计,离退类别,离退时间"),
                           values));
}

void ConvertStaffToRetiree(Db& db, const Clock& clock, const QString& personKey) {
    Transaction tx(db);
    AddRetireeFromStaff(db, clock, personKey);
    db.exec(QStringLiteral("delete from dab where 序号 = ?"), {personKey});
    tx.commit();
}

void DeletePersonRecords(Db& db, const QString& personKey) {
    Transaction tx(db);
    // Fixed table names, in the order the records hang off the staff row.
    static const char* const tables[] = {"dab", "jlb", "xlb", "khb", "gzbd"};
    for (const char* table : tables)
        db.exec(QStringLiteral("delete from %1 where 序号 = ?").arg(QLatin1String(table)), {personKey});
    tx.commit();
}

} // namespace kav
