/*
 * Turns SQLite result codes into the clerk's Chinese words for a DbError. CauseOf maps a code to a
 * Cause, CauseWords gives that cause as a clause, and CauseAdvice gives what the clerk can do
 * about it. clerkSentence joins these two, and clerkText adds SQLite's own text after them as the
 * detail.
 */
#include "DbError.h"

#include <sqlite3.h>

namespace kav {

DbError::DbError(Kind kind, const QString& text, int resultCode, int extendedCode)
    : std::runtime_error(text.toStdString()), m_kind(kind), m_text(text), m_resultCode(resultCode),
      m_extendedCode(extendedCode) {}

DbError DbError::ForClerk(Kind kind, const QString& text, int resultCode, int extendedCode) {
    DbError e(kind, text, resultCode, extendedCode);
    e.m_forClerk = true;
    return e;
}

DbError::Cause DbError::CauseOf(int rc) {
    // Masking keeps only the primary code, so an extended code maps like its primary:
    // SQLITE_IOERR_READ (266) becomes 10, SQLITE_IOERR, and reads as DiskIo.
    switch (rc & 0xff) {
    case SQLITE_FULL:
        return Cause::DiskFull;
    case SQLITE_IOERR:
        return Cause::DiskIo;
    case SQLITE_READONLY:
        return Cause::ReadOnly;
    // A busy file and a locked table both tell the clerk that another program is using the file.
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return Cause::Busy;
    case SQLITE_CORRUPT:
        return Cause::Damaged;
    case SQLITE_NOTADB:
        return Cause::NotOurs;
    case SQLITE_CANTOPEN:
        return Cause::CannotOpen;
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return Cause::NoPermission;
    case SQLITE_NOMEM:
        return Cause::NoMemory;
    default:
        return Cause::Other;
    }
}

QString DbError::CauseWords(Cause cause) {
    switch (cause) {
    case Cause::DiskFull:
        return QStringLiteral("磁盘已满");
    case Cause::DiskIo:
        return QStringLiteral("读写磁盘时出错");
    case Cause::ReadOnly:
        return QStringLiteral("文件或所在文件夹是只读的，不能写入");
    case Cause::Busy:
        return QStringLiteral("文件正被另一个程序使用");
    case Cause::Damaged:
        return QStringLiteral("文件已损坏");
    case Cause::NotOurs:
        // Every page carries a checksum under the key: a wrong key and a damaged first page read
        // alike, and a file of another program as well.
        return QStringLiteral("密码错误或文件已损坏（也可能不是本系统的数据库文件）");
    case Cause::CannotOpen:
        return QStringLiteral("文件或它的日志文件打不开（文件夹不能写入，或文件被占用）");
    case Cause::NoPermission:
        return QStringLiteral("没有访问这个文件的权限");
    case Cause::NoMemory:
        return QStringLiteral("内存不足");
    // Other leaves the switch and gets the generic words below.
    case Cause::Other:
        break;
    }
    return QStringLiteral("数据库出错");
}

QString DbError::CauseAdvice(Cause cause) {
    switch (cause) {
    case Cause::DiskFull:
        return QStringLiteral("请腾出磁盘空间后再试。");
    case Cause::DiskIo:
        return QStringLiteral("请检查存放数据库文件的磁盘。");
    case Cause::ReadOnly:
        return QStringLiteral("请检查数据库文件和它所在的磁盘是否允许写入。");
    case Cause::Busy:
        return QStringLiteral("请关闭使用这个文件的程序后再试。");
    case Cause::Damaged:
        return QStringLiteral("请用备份的数据恢复。");
    case Cause::NoMemory:
        return QStringLiteral("请关闭其他程序后再试。");
    // NotOurs, CannotOpen, NoPermission and Other have no advice, so their sentence ends with the
    // cause.
    default:
        return QString();
    }
}

QString DbError::clerkSentence() const {
    // An error marked for the clerk, or one without SQLite codes, already holds its sentence; only
    // its first line is taken, and any detail after a line break is dropped.
    if (m_forClerk || (m_resultCode == 0 && m_extendedCode == 0))
        return m_text.section(QLatin1Char('\n'), 0, 0);
    const Cause c = cause();
    // For example, DiskFull gives "数据库出错：磁盘已满。" followed by its advice.
    QString sentence = c == Cause::Other ? QStringLiteral("数据库出错。")
                                         : QStringLiteral("数据库出错：%1。").arg(CauseWords(c));
    return sentence + CauseAdvice(c);
}

QString DbError::clerkText() const {
    // Texts the program composed itself, and those it raised without SQLite, are the clerk's
    // already.
    if (m_forClerk || (m_resultCode == 0 && m_extendedCode == 0)) return m_text;
    // SQLite's own text follows on a new line, in parentheses as the detail.
    return clerkSentence() + QStringLiteral("\n（详细信息：") + m_text + QStringLiteral("）");
}

} // namespace kav
