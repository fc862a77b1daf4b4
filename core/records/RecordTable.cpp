/*
 * Shared pieces the record classes use outside the templates: the list of person tables, the text
 * a clerk is told when a write stored nothing, and the copy of one person's rows of a table from a
 * reported file.
 */
#include "RecordTable.h"

namespace kav::records {

const QStringList& PersonTables() {
    static const QStringList tables = {QStringLiteral("dab"), QStringLiteral("jlb"), QStringLiteral("xlb"),
                                       QStringLiteral("khb"), QStringLiteral("gzbd")};
    return tables;
}

QString RefusalText(Written written) {
    switch (written) {
    case Written::Stored:
        break;
    case Written::NoPerson:
        return QStringLiteral("该人员已被删除，未能保存！");
    case Written::NoRecord:
        return QStringLiteral("该记录已被删除，未能保存！");
    }
    // Stored falls through the switch to the empty text.
    return QString();
}

void CopyPersonRows(Db& db, Db& source, const QString& table, const QStringList& columns,
                    const QString& orderColumn, const QString& sourceKey, const QString& key,
                    const QString& unitCode, const QString& condition, const QVariantList& conditionValues) {
    const QString list = columns.join(QLatin1Char(','));
    QString select = QStringLiteral("select %1 from %2 where 序号=?").arg(list, table);
    if (!condition.isEmpty()) select += QStringLiteral(" and (%1)").arg(condition);
    select += QStringLiteral(" order by %1, rowid").arg(orderColumn);
    QStringList marks;
    // Two marks more than the columns: the insert takes 序号 and 单位编号 ahead of the copied columns.
    for (qsizetype i = 0; i < columns.size() + 2; ++i)
        marks << QStringLiteral("?");
    const QString insert = QStringLiteral("insert into %1 (序号,单位编号,%2) values (%3)")
                               .arg(table, list, marks.join(QLatin1Char(',')));
    // The source key binds first, ahead of the condition's values, because 序号=? comes before the
    // condition in the select; key and unitCode fill the two leading insert columns.
    db.copyRows(source, select, QVariantList{sourceKey} + conditionValues, insert, {key, unitCode});
}

} // namespace kav::records
