#include "DatabaseCopies.h"

#include "BackgroundWork.h"
#include "DbError.h"
#include "NamePlaces.h"

#include <QFileInfo>
#include <QStringList>

namespace kav {

namespace {

DbError copyFailure(const QString& target, const QString& cause, const QString& detail = QString()) {
    return DbError::ForClerk(
        DbError::Kind::Other,
        DbError::WithDetail(QStringLiteral("不能把数据库复制为 %1：%2。").arg(target, cause), detail));
}

QString checkDatabaseFile(const QString& path, const QString& key) {
    Db db;
    try {
        // The key, the core and the standard tables: the open refuses a file without them.
        db.openReadOnly(path, key);
        // Every page read once and every table's structure looked at: a damaged stretch
        // anywhere in the file is found here, not by a clerk's later query. Each page is read
        // once, so a small cache does: the program's large one only costs the check its memory
        // (more than twice the time on a province's file).
        db.setPageCacheMegabytes(2);
        const RecordSet check = db.query(QStringLiteral("pragma quick_check"));
        QStringList problems;
        for (const Row& r : check)
            if (r.size() > 0 && r.at(0).toString() != QLatin1String("ok")) problems << r.at(0).toString();
        if (check.isEmpty() || !problems.isEmpty())
            return DbError::WithDetail(QStringLiteral("文件 %1 已损坏（完整性检查没有通过）。").arg(path),
                                       problems.mid(0, 5).join(QStringLiteral("；")));
        db.close();
    } catch (const DbError& e) {
        if (e.cause() == DbError::Cause::Damaged ||
            (e.cause() == DbError::Cause::NotOurs && e.kind() != DbError::Kind::WrongKeyOrForeign))
            return DbError::WithDetail(QStringLiteral("文件 %1 已损坏（完整性检查没有通过）。").arg(path),
                                       e.text());
        return e.clerkText();
    }
    return QString();
}

} // namespace

QString MakeExchangeFile(const QString& path, const QString& key, const std::function<void()>& tick) {
    QString failure;
    RunInBackground([&] { failure = Db::SwitchToRollbackJournal(path, key); }, tick);
    return failure;
}

QString CheckDatabaseFile(const QString& path, const QString& key, const std::function<void()>& tick) {
    // SQLite's quick check is one step of its program: no progress handler is called while it
    // reads the whole file. It runs aside, on a connection of its own, while `tick` is called.
    QString failure;
    RunInBackground([&] { failure = checkDatabaseFile(path, key); }, tick);
    return failure;
}

void PlaceDatabaseCopy(Db& source, const QString& target, const QString& key, Replace replace) {
    if (!source.isOpen()) throw DbError(DbError::Kind::NotOpen, QStringLiteral("数据库没有打开"));
    const QFileInfo to(target);
    if (SameFile(target, source.path()))
        throw copyFailure(target, QStringLiteral("源文件与目标文件是同一个文件"));
    if (to.isDir()) throw copyFailure(target, QStringLiteral("目标位置是一个文件夹"));
    QString error;
    const bool placed = PlaceFile(
        target, [&](const QString& temp) { return source.copyInto(temp, key); },
        [&](const QString& temp) -> QString {
            if (QString why = CheckDatabaseFile(temp, key); !why.isEmpty())
                return QStringLiteral("复制出的文件不能使用：") + why;
            Db copy;
            try {
                copy.openReadOnly(temp, key);
                for (const QString& table : CoreTables()) {
                    const QString count = QStringLiteral("select count(*) from \"%1\"").arg(table);
                    if (copy.scalar(count).toLongLong() != source.scalar(count).toLongLong())
                        return QStringLiteral("复制出的文件中数据表 %1 的行数与原文件不同").arg(table);
                }
            } catch (const DbError& e) {
                return QStringLiteral("复制出的文件不能正常打开：") + e.clerkText();
            }
            return QString();
        },
        &error, {}, replace);
    if (!placed) throw copyFailure(target, error);
}
} // namespace kav
