#include "RecordTable.h"

namespace kav::records {

QString OldestFirst(const QString& monthColumn) {
    return QStringLiteral("trim(ifnull(%1, '')), rowid").arg(monthColumn);
}

QString NewestFirst(const QString& monthColumn) {
    return QStringLiteral("trim(ifnull(%1, '')) desc, rowid desc").arg(monthColumn);
}

const QStringList& PersonTables() {
    static const QStringList tables = {QStringLiteral("dab"), QStringLiteral("jlb"), QStringLiteral("xlb"),
                                       QStringLiteral("khb"), QStringLiteral("gzbd")};
    return tables;
}

} // namespace kav::records
