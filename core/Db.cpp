#include "Db.h"

#include "BackgroundWork.h"
#include "DatabaseLock.h"
#include "Files.h"
#include "LockFile.h"
#include "NamePlaces.h"
#include "Notifier.h"
#include "ProgramLock.h"
#include "Values.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QStringEncoder>
#include <QUrl>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include <sqlite3.h>

#include <sys/stat.h>
#include <unistd.h>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace kav {

DbError::Cause DbError::CauseOf(int rc) {
    switch (rc & 0xff) {
    case SQLITE_FULL:
        return Cause::DiskFull;
    case SQLITE_IOERR:
        return Cause::DiskIo;
    case SQLITE_READONLY:
        return Cause::ReadOnly;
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
    default:
        return QString();
    }
}

QString DbError::clerkSentence() const {
    if (m_forClerk || (m_resultCode == 0 && m_extendedCode == 0))
        return m_text.section(QLatin1Char('\n'), 0, 0);
    const Cause c = cause();
    QString sentence = c == Cause::Other ? QStringLiteral("数据库出错。")
                                         : QStringLiteral("数据库出错：%1。").arg(CauseWords(c));
    return sentence + CauseAdvice(c);
}

QString DbError::clerkText() const {
    // Texts the program composed itself, and those it raised without SQLite, are the clerk's
    // already.
    if (m_forClerk || (m_resultCode == 0 && m_extendedCode == 0)) return m_text;
    return WithDetail(clerkSentence(), m_text);
}

QString DbError::WithDetail(const QString& sentence, const QString& detail) {
    if (detail.isEmpty()) return sentence;
    return sentence + QStringLiteral("\n（详细信息：") + detail + QStringLiteral("）");
}

QVariant Row::value(const QString& column) const {
    if (!m_cols) throw DbError(DbError::Kind::MissingColumn, QStringLiteral("no such column: ") + column);
    auto it = m_cols->constFind(column);
    if (it == m_cols->constEnd())
        throw DbError(DbError::Kind::MissingColumn, QStringLiteral("no such column: ") + column);
    return m_values[size_t(*it)];
}

QString Row::text(const QString& column) const {
    const QVariant v = value(column);
    return v.isValid() ? v.toString() : QString();
}

namespace {

DbError::Kind kindOf(const QString& message) {
    if (message.startsWith(QLatin1String("no such table"))) return DbError::Kind::MissingTable;
    if (message.startsWith(QLatin1String("no such column")) ||
        message.contains(QLatin1String("has no column named")))
        return DbError::Kind::MissingColumn;
    return DbError::Kind::Other;
}

// val(x): the leading decimal number of a text, blanks ignored, 0 when none.
void sqlVal(sqlite3_context* ctx, int, sqlite3_value** argv) {
    switch (sqlite3_value_type(argv[0])) {
    case SQLITE_INTEGER:
        sqlite3_result_int64(ctx, sqlite3_value_int64(argv[0]));
        return;
    case SQLITE_FLOAT:
        sqlite3_result_double(ctx, sqlite3_value_double(argv[0]));
        return;
    case SQLITE_NULL:
        sqlite3_result_int(ctx, 0);
        return;
    default:
        break;
    }
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const Amount a = Amount::fromMicros(p ? LeadingNumberMicros(p, sqlite3_value_bytes(argv[0])) : 0);
    if (a.isWhole())
        sqlite3_result_int64(ctx, a.wholePart());
    else
        sqlite3_result_double(ctx, a.toDouble());
}

// sort_key(v1, v2, ...): a blob whose byte order is the order of ORDER BY v1, v2, ...: NULL
// first, then numbers by value (as doubles, exact to 2^53), texts by their bytes, blobs by their
// bytes. With max() it picks the newest row of each group in one pass, and SQLite takes the
// other columns of the query from that row ("select max(sort_key(...)), * ... group by").
void AppendBigEndian(std::string& out, quint64 v) {
    for (int shift = 56; shift >= 0; shift -= 8)
        out.push_back(char((v >> shift) & 0xff));
}

void sqlSortKey(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    std::string key;
    for (int i = 0; i < argc; ++i) {
        const int type = sqlite3_value_type(argv[i]);
        if (type == SQLITE_NULL) {
            key.push_back(0);
        } else if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) {
            key.push_back(1);
            double d = sqlite3_value_double(argv[i]);
            if (d == 0) d = 0; // -0 sorts as 0
            quint64 bits = 0;
            std::memcpy(&bits, &d, sizeof bits);
            // Negative numbers reversed, positive ones above them.
            bits = (bits >> 63) ? ~bits : (bits | (quint64(1) << 63));
            AppendBigEndian(key, bits);
        } else {
            key.push_back(type == SQLITE_TEXT ? 2 : 3);
            const auto* p = static_cast<const unsigned char*>(
                type == SQLITE_TEXT ? static_cast<const void*>(sqlite3_value_text(argv[i]))
                                    : sqlite3_value_blob(argv[i]));
            const int n = sqlite3_value_bytes(argv[i]);
            // A zero byte inside is written 0 1 and the end 0 0, so a shorter value sorts first.
            for (int k = 0; k < n; ++k) {
                key.push_back(char(p[k]));
                if (p[k] == 0) key.push_back(1);
            }
            key.push_back(0);
            key.push_back(0);
        }
    }
    sqlite3_result_blob(ctx, key.data(), int(key.size()), SQLITE_TRANSIENT);
}

bool changesSchema(const QString& sql) {
    const QString head = sql.trimmed().left(6).toLower();
    return head.startsWith(QLatin1String("alter")) || head.startsWith(QLatin1String("create")) ||
           head.startsWith(QLatin1String("drop"));
}

// A query is read whole into memory: a unit of 10,000 persons is some ten megabytes of small
// texts, freed when the list is read again. By default the C library hands freed memory at the
// top of the heap back to the system at once and serves every block over 128 KB by a mapping of
// its own, so each reading faults the same pages in afresh and costs more a row the bigger the
// unit. The heap keeps what it freed (up to a bound) for the next reading instead.
void KeepFreedHeapForTheNextRead() {
#ifdef __GLIBC__
    static const bool once = [] {
        mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
        mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
        mallopt(M_TOP_PAD, 16 * 1024 * 1024);
        return true;
    }();
    (void)once;
#endif
}

} // namespace

// Marks the connection as used by this thread for the length of one call. A call made inside
// another on the same thread (a statement run by a row visitor) goes through; a call from another
// thread meanwhile, and one made from inside the busy handler, are refused before they touch the
// connection.
class Db::InUse {
  public:
    explicit InUse(const Db& db) : m_db(db) {
        const std::thread::id me = std::this_thread::get_id();
        // The handler has the window's events handled in the middle of a call: inside SQLite's
        // progress call nothing may touch the connection (a statement run again from there never
        // ends), and a call run aside holds it on another thread.
        if (me == m_db.m_busyThread && m_db.m_inHandler > 0)
            throw DbError(
                DbError::Kind::Other,
                QStringLiteral("程序出错：数据库连接正在执行另一项操作，这项操作结束前不能使用它。"));
        std::thread::id user;
        if (m_db.m_user.compare_exchange_strong(user, me, std::memory_order_acquire)) return;
        if (user != me)
            throw DbError(
                DbError::Kind::Other,
                QStringLiteral("程序出错：数据库连接正由另一个线程使用，同一时间只能由一个线程使用。"));
        m_inner = true;
    }
    ~InUse() {
        if (m_inner) return;
        m_db.m_user.store(std::thread::id(), std::memory_order_release);
        m_db.connectionFreed();
    }
    InUse(const InUse&) = delete;
    InUse& operator=(const InUse&) = delete;

  private:
    const Db& m_db;
    bool m_inner = false;
};

Db::Db() {
    KeepFreedHeapForTheNextRead();
}

Db::~Db() {
    if (m_db) {
        try {
            close();
        } catch (...) {
        }
    }
}

void Db::fail(const QString& context) {
    const int code = sqlite3_errcode(m_db);
    const int extended = sqlite3_extended_errcode(m_db);
    const QString msg = QString::fromUtf8(sqlite3_errmsg(m_db));
    const QString text = context.isEmpty() ? msg : msg + QStringLiteral(" [") + context + QLatin1Char(']');
    throw DbError(kindOf(msg), text, code, extended);
}

void Db::failStep(sqlite3_stmt* st, const QString& sql) {
    const int code = sqlite3_errcode(m_db);
    const int extended = sqlite3_extended_errcode(m_db);
    const QString msg = QString::fromUtf8(sqlite3_errmsg(m_db));
    sqlite3_reset(st);
    throw DbError(kindOf(msg), msg + QStringLiteral(" [") + sql + QLatin1Char(']'), code, extended);
}

namespace {

// A connection opened and keyed, the catalogue read once; rc is SQLITE_OK or why it failed
// (the connection then closed).
struct RawOpen {
    sqlite3* db = nullptr;
    int rc = SQLITE_OK;
    QString message;
    bool keyFailed = false;
};

RawOpen openRaw(const QString& path, const QString& key, int flags, bool unchangeable) {
    RawOpen r;
    QByteArray name = path.toUtf8();
    if (unchangeable) {
        name = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toEncoded() + "?immutable=1";
        flags |= SQLITE_OPEN_URI;
    }
    if (const int rc = sqlite3_open_v2(name.constData(), &r.db, flags, nullptr); rc != SQLITE_OK) {
        r.message = r.db ? QString::fromUtf8(sqlite3_errmsg(r.db)) : QStringLiteral("out of memory");
        r.rc = r.db ? sqlite3_extended_errcode(r.db) : rc;
        sqlite3_close(r.db);
        r.db = nullptr;
        return r;
    }
    const QByteArray k = key.toUtf8();
    if (const int rc = sqlite3_key(r.db, k.constData(), int(k.size())); rc != SQLITE_OK) {
        r.message = QString::fromUtf8(sqlite3_errmsg(r.db));
        r.rc = sqlite3_extended_errcode(r.db);
        if (r.rc == SQLITE_OK) r.rc = rc;
        r.keyFailed = true;
        sqlite3_close(r.db);
        r.db = nullptr;
        return r;
    }
    sqlite3_busy_timeout(r.db, 5000);
    // Reading the catalogue is the first read of the file: with a wrong key or a file that
    // is not ours it fails here, before anything could be written. An empty file reads as an
    // empty database.
    char* err = nullptr;
    if (const int rc = sqlite3_exec(r.db, "select count(*) from sqlite_master", nullptr, nullptr, &err);
        rc != SQLITE_OK) {
        r.message = QString::fromUtf8(err ? err : sqlite3_errmsg(r.db));
        sqlite3_free(err);
        r.rc = sqlite3_extended_errcode(r.db);
        if (r.rc == SQLITE_OK) r.rc = rc;
        sqlite3_close(r.db);
        r.db = nullptr;
    }
    return r;
}

DbError openFailure(const QString& path, int rc, const QString& detail) {
    const DbError::Kind kind =
        (rc & 0xff) == SQLITE_NOTADB ? DbError::Kind::WrongKeyOrForeign : DbError::Kind::Other;
    return DbError::ForClerk(kind,
                             DbError::WithDetail(QStringLiteral("不能打开数据库文件 %1：%2。")
                                                     .arg(path, DbError::CauseWords(DbError::CauseOf(rc))),
                                                 detail),
                             rc & 0xff, rc);
}

QStringList tablesOf(sqlite3* db) {
    QStringList names;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "select name from sqlite_master where type='table'", -1, &st, nullptr) ==
        SQLITE_OK)
        while (sqlite3_step(st) == SQLITE_ROW)
            names << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    return names;
}

// Whether a log beside the file holds something the file alone lacks.
bool hasLogContent(const QString& path) {
    return QFileInfo(path + QStringLiteral("-wal")).size() > 0 ||
           QFileInfo(path + QStringLiteral("-journal")).size() > 0;
}

} // namespace

const QStringList& StandardTables() {
    static const QStringList tables = {
        QStringLiteral("gwyzwgz"), QStringLiteral("gwyjbgz"), QStringLiteral("gwyqd"),
        QStringLiteral("jggrzw"),  QStringLiteral("jggrgw"),  QStringLiteral("syglgw"),
        QStringLiteral("syzjgw"),  QStringLiteral("syjggw"),  QStringLiteral("sygljb"),
        QStringLiteral("syzjjb"),  QStringLiteral("syjgjb"),  QStringLiteral("syglqd"),
        QStringLiteral("syjgqd")};
    return tables;
}

const QStringList& CoreTables() {
    static const QStringList tables = {QStringLiteral("dab"), QStringLiteral("dwmc"), QStringLiteral("jlb"),
                                       QStringLiteral("xlb"), QStringLiteral("khb"),  QStringLiteral("gzbd"),
                                       QStringLiteral("czy")};
    return tables;
}

void Db::open(const QString& path, const QString& key) {
    openImpl(path, key, Mode::ReadWrite);
}

namespace {

// Who may let this login use a file that is not its own, as the end of the sentence refusing it:
// the file's owner or an administrator. Empty for a file of this login's own.
QString whoGivesAccessTo(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || st.st_uid == ::geteuid()) return {};
    const QString owner = LoginCalled(st.st_uid);
    return st.st_uid == 0 ? QStringLiteral("（这个文件属于%1，请管理员给本用户读写它的权限）").arg(owner)
                          : QStringLiteral("（这个文件属于%1，请那个用户或%2给本用户读写它的权限）")
                                .arg(owner, LoginCalled(0));
}

} // namespace

namespace {

// Why the path the program opened its file by reaches it no more, for the action that was not done.
QString notTheProgramFileText(const QString& path, bool nothingThere) {
    const QString now =
        nothingThere
            ? QStringLiteral("本程序打开的数据库文件已经不在 %1 了（它所在的文件夹可能被改了名或移走了）。")
            : QStringLiteral("%1 现在是另一个文件，不是本程序打开的那个数据库文件（它所在的文件夹可能被"
                             "改了名，或者那里换成了别的文件或链接），本程序不会用它代替自己打开的文件。");
    return now.arg(path) + QStringLiteral("\n\n本程序在退出以前只使用它打开的那个文件，并一直锁住它；"
                                          "下次启动时，本程序打开的是那时 %1 处的文件。")
                               .arg(path);
}

} // namespace

void Db::checkProgramFileAt(const QString& path) const {
    if (!m_fileId) return;
    const std::optional<FileId> now = FileIdOf(path);
    if (now != m_fileId) throw DbError(DbError::Kind::Other, notTheProgramFileText(path, !now));
}

bool Db::isProgramFile(const QString& path) const {
    if (m_fileId) return FileIdOf(path) == m_fileId;
    return m_db && SameFile(path, m_path);
}

void Db::programFileReplaced(const FileId& placed) {
    if (m_fileId && !m_db && m_lock) m_fileId = placed;
}

void Db::holdLock(const QString& path, Notifier* notifier) {
    // The program works on the file it took first until it ends, wherever the names that led to it
    // lead meanwhile: no other file's lock is taken in its place.
    if (!m_file.isEmpty() && path != m_file)
        throw DbError(
            DbError::Kind::Other,
            QStringLiteral("本程序正在使用数据库文件 %1，在本程序结束以前不能改用 %2。").arg(m_file, path));
    // Once opened, the file is known by what the system says it is: a path that reaches another
    // file now (a folder on it renamed, a link moved) is refused, and the lock stays as it is.
    checkProgramFileAt(path);
    if (m_file.isEmpty()) {
        // The lock lies beside the file itself, whichever path reaches it.
        m_file = path;
        m_lockFile = ProgramLockFileOf(path);
    }
    if (!m_lock) m_lock = std::make_unique<ProgramLock>(m_lockFile);
    try {
        TakeDatabaseLock(*m_lock, path, notifier);
    } catch (...) {
        letGoOfLock();
        throw;
    }
}

void Db::letGoOfLock() {
    // The lock of a file the program has opened is never let go before its end (closeAndRelease);
    // a lock it took for a file it never opened goes, and that file is no file of the program's.
    if (m_fileId) return;
    m_lock.reset();
    m_file.clear();
    m_lockFile.clear();
}

void Db::releaseLock() {
    if (!m_db) letGoOfLock();
}

void Db::openLocked(const QString& path, const QString& key, Notifier* notifier) {
    if (m_db) close();
    // The lock belongs to the program's run: the reopen of a backup or a restore keeps it, and so
    // does the start after a migration that took it.
    const bool heldBefore = m_lock != nullptr;
    holdLock(path, notifier);
    // A second name of the file (a hard link) has a lock and a log of its own beside it: a program
    // started on that name would write the file beside this one. Refused at the program's first
    // open of the file; a reopen while the program holds the file goes on, its work kept on this
    // name. The names a restore killed halfway left are the program's own: with the lock had, no
    // restore of this file runs, and they go.
    if (!m_fileId && !ForgetUnfinishedRestoresNames(path)) {
        letGoOfLock();
        throw DbError(
            DbError::Kind::Other,
            QStringLiteral("数据库文件 %1 还有另一个名字（同一个文件在别处的硬链接）。从那个名字启动的"
                           "工资程序看不到本程序的锁，两个程序同时写这个文件会损坏数据，本程序没有"
                           "打开它。\n\n请删除这个文件多余的名字（或把它复制成一个独立的文件），"
                           "再启动本程序。")
                .arg(path));
    }
    // The file opened is the file checked: the one the program opens first is its file from then
    // on, and a reopen opens that one, unless something took its place during the open.
    const std::optional<FileId> expected = m_fileId ? m_fileId : FileIdOf(path);
    try {
        openImpl(path, key, Mode::ReadWrite);
    } catch (...) {
        // A lock taken for this open alone goes with it; the program's lock stays.
        if (!heldBefore) letGoOfLock();
        throw;
    }
    if (const std::optional<FileId> opened = FileIdOf(path); !expected || opened != expected) {
        close();
        if (!heldBefore) letGoOfLock();
        throw DbError(DbError::Kind::Other, notTheProgramFileText(path, !opened));
    }
    m_fileId = expected;
}

void Db::openReadOnly(const QString& path, const QString& key) {
    openImpl(path, key, Mode::ReadOnly);
}

void Db::create(const QString& path, const QString& key) {
    openImpl(path, key, Mode::Create);
}

void Db::openImpl(const QString& path, const QString& key, Mode mode) {
    const InUse inUse(*this);
    const bool create = mode == Mode::Create;
    if (m_db) close();
    const QFileInfo fi(path);
    if (create && fi.exists()) throw DbError(DbError::Kind::Other, QStringLiteral("文件已存在：") + path);
    if (!create && !fi.isFile())
        throw DbError(DbError::Kind::Other, QStringLiteral("数据库文件不存在：") + path);
    // SQLite would take the one for a busy file, the other for an empty database without tables.
    if (!create && !fi.isReadable())
        throw DbError(DbError::Kind::Other,
                      QStringLiteral("不能打开数据库文件 %1：没有读取这个文件的权限%2。")
                          .arg(path, whoGivesAccessTo(path)));
    if (!create && fi.size() == 0)
        throw DbError(DbError::Kind::WrongKeyOrForeign,
                      QStringLiteral("不能打开数据库文件 %1：文件是空的（0 字节），不是本系统的数据库文件。")
                          .arg(path));
    if (mode == Mode::ReadWrite) {
        // SQLite would fall back to reading, or fail later on its log file with a text that
        // names neither cause.
        if (!fi.isWritable())
            throw DbError(DbError::Kind::Other,
                          QStringLiteral("不能打开数据库文件 %1：文件是只读的，不能写入%2。")
                              .arg(path, whoGivesAccessTo(path)));
        if (!QFileInfo(fi.absolutePath()).isWritable())
            throw DbError(
                DbError::Kind::Other,
                QStringLiteral(
                    "不能打开数据库文件 %1：它所在的文件夹不能写入（程序要在文件旁边建立日志文件）。")
                    .arg(path));
        // A log that another login's program left beside a file shared with this login (through
        // its ACL or its group, the log that login's own), any other log this login may not read
        // and write, or a log that is a link leading nowhere: SQLite would not open the file, and
        // would blame the folder. Every one of them is named at once.
        if (const QStringList logs = LogsInTheWay(path); !logs.isEmpty())
            throw DbError(DbError::Kind::Other,
                          InTheWayText(QStringLiteral("不能打开数据库文件 %1").arg(path), logs));
    }

    const int flags = create                   ? (SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)
                      : mode == Mode::ReadOnly ? SQLITE_OPEN_READONLY
                                               : SQLITE_OPEN_READWRITE;
    // Deriving the key and reading the catalogue take a moment of their own; a window that is
    // being drawn (a handler is set) keeps being drawn meanwhile. The new connection is touched
    // by that other thread alone until it is handed over here.
    RawOpen raw;
    RunInBackground(
        [&] {
            raw = openRaw(path, key, flags, false);
            // A file in write-ahead-log mode is read through a -shm beside it, which cannot be
            // made on a write-protected stick or a CD. With no log beside it the file alone holds
            // everything, so it is read as unchangeable, which needs no -shm.
            if (raw.rc != SQLITE_OK && mode == Mode::ReadOnly && (raw.rc & 0xff) != SQLITE_NOTADB &&
                !hasLogContent(path)) {
                RawOpen again = openRaw(path, key, flags, true);
                if (again.rc == SQLITE_OK) {
                    raw = again;
                }
            }
        },
        handlerTick());
    if (raw.rc != SQLITE_OK) {
        if (raw.keyFailed)
            throw DbError::ForClerk(
                DbError::Kind::Other,
                DbError::WithDetail(QStringLiteral("不能设置数据库文件的密码。"), raw.message), raw.rc & 0xff,
                raw.rc);
        throw openFailure(path, raw.rc, raw.message);
    }
    sqlite3* db = raw.db;
    if (!create) {
        const QStringList present = tablesOf(db);
        QStringList missing;
        for (const QString& t : CoreTables() + StandardTables())
            if (!present.contains(t)) missing << t;
        if (!missing.isEmpty()) {
            sqlite3_close(db);
            throw DbError(
                DbError::Kind::WrongKeyOrForeign,
                QStringLiteral("不能打开数据库文件 %1：文件中没有数据表 %2，不是本系统的数据库文件。")
                    .arg(path, missing.join(QStringLiteral("、"))));
        }
    }
    m_db = db;
    m_path = path;
    // A file opened again may hold anything: the count moves on.
    ++m_changeBase;
    try {
        if (mode == Mode::ReadWrite || mode == Mode::Create) {
            exec(QStringLiteral("pragma journal_mode=WAL"));
            // A committed action survives a power loss: the log is synced at every commit.
            exec(QStringLiteral("pragma synchronous=FULL"));
            // The log is copied into the file once it holds 16 MB, not every megabyte (SQLite's
            // default of 1,000 pages of 1 KB): a unit run rewrites the same pages many times, and
            // every copy syncs the file. The close and the idle moments copy it in whole anyway.
            setLogCheckpointMegabytes(16);
        }
        // A province's file is a few hundred megabytes at most; keeping up to 64 MB of decrypted
        // pages spares re-reading and decrypting them during a unit run.
        setPageCacheMegabytes(64);
    } catch (const DbError& e) {
        const int code = sqlite3_extended_errcode(m_db);
        finalizeAll();
        sqlite3_close_v2(m_db);
        m_db = nullptr;
        m_path.clear();
        throw openFailure(path, code, e.text());
    }
    registerFunctions();
    m_dirty = false;
    m_checkpointedChanges = sqlite3_total_changes(m_db);
}

namespace {

// About a millisecond of a statement's work between two calls: often enough for a window to
// redraw, rare enough to cost nothing measurable.
constexpr int kBusySteps = 20000;

const std::function<void()>& noHandler() {
    static const std::function<void()> none;
    return none;
}

} // namespace

int Db::busyStep(void* self) {
    Db& db = *static_cast<Db*>(self);
    // Events are handled only on the thread that set the handler (the window's).
    if (std::this_thread::get_id() != db.m_busyThread) return 0;
    db.callBusyHandler();
    return 0; // never interrupts the statement
}

void Db::callBusyHandler() {
    ++m_inHandler;
    // Nothing may unwind through SQLite's frames; a handler that fails is simply not heard.
    try {
        m_busy();
    } catch (...) {
    }
    --m_inHandler;
}

std::function<void()> Db::handlerTick() {
    if (!busyHandler()) return {};
    return [this] { callBusyHandler(); };
}

void Db::installBusyHandler() {
    if (!m_db) return;
    if (m_busy)
        sqlite3_progress_handler(m_db, kBusySteps, busyStep, this);
    else
        sqlite3_progress_handler(m_db, 0, nullptr, nullptr);
}

void Db::setBusyHandler(std::function<void()> handler) {
    const InUse inUse(*this);
    m_busy = std::move(handler);
    m_busyThread = std::this_thread::get_id();
    installBusyHandler();
}

const std::function<void()>& Db::busyHandler() const {
    return std::this_thread::get_id() == m_busyThread ? m_busy : noHandler();
}

void Db::runAside(const std::function<void()>& call) {
    const std::function<void()> tick = handlerTick();
    if (!tick) {
        call();
        return;
    }
    sqlite3_progress_handler(m_db, 0, nullptr, nullptr);
    // The call has the connection while it runs: a tick that uses it meanwhile is refused.
    RunInBackground(
        [&] {
            const std::thread::id caller =
                m_user.exchange(std::this_thread::get_id(), std::memory_order_acq_rel);
            call();
            m_user.store(caller, std::memory_order_release);
        },
        tick);
    installBusyHandler();
}

void Db::registerFunctions() {
    sqlite3_create_function_v2(m_db, "val", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, sqlVal, nullptr,
                               nullptr, nullptr);
    sqlite3_create_function_v2(m_db, "sort_key", -1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, sqlSortKey,
                               nullptr, nullptr, nullptr);
    installBusyHandler();
}

void Db::finalizeAll() {
    for (const Prepared& p : std::as_const(m_cache))
        sqlite3_finalize(p.stmt);
    m_cache.clear();
}

void Db::close() {
    const InUse inUse(*this);
    if (!m_db) return;
    while (m_depth > 0)
        rollback();
    finalizeAll();
    if (!sqlite3_db_readonly(m_db, "main")) {
        // Putting a long log into the file and syncing it is one call that runs no statement.
        sqlite3* db = m_db;
        runAside(
            [db] { sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr); });
    }
    m_changeBase += sqlite3_total_changes(m_db);
    sqlite3_close_v2(m_db);
    m_db = nullptr;
    m_path.clear();
    m_dirty = false;
}

void Db::closeAndRelease() {
    close();
    // Released only after the connection is gone: the next program finds a complete file.
    m_lock.reset();
    m_file.clear();
    m_lockFile.clear();
    m_fileId.reset();
}

bool Db::checkpointIfChanged() {
    // Idle moments come also while a call has the connection (the event loop of a box opened
    // meanwhile): the log waits for the next idle moment then.
    if (!isFree()) return false;
    std::optional<InUse> inUse;
    try {
        inUse.emplace(*this);
    } catch (const DbError&) {
        return false; // another thread took it in between
    }
    const qint64 total = sqlite3_total_changes(m_db);
    if (!m_dirty && total == m_checkpointedChanges) return false;
    if (sqlite3_db_readonly(m_db, "main") == 1) return false;
    // TRUNCATE also empties the log, so a hand copy of the file with or without it is whole.
    // After a long run the log is long.
    int rc = SQLITE_OK;
    sqlite3* db = m_db;
    runAside([db, &rc] {
        rc = sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    });
    if (rc != SQLITE_OK) return false; // tried again at the next idle moment
    m_dirty = false;
    m_checkpointedChanges = total;
    return true;
}

const Db::Prepared& Db::prepare(const QString& sql) {
    if (!m_db) throw DbError(DbError::Kind::NotOpen, QStringLiteral("数据库没有打开"));
    if (sql.trimmed().isEmpty())
        throw DbError(DbError::Kind::Empty, QStringLiteral("空的SQL语句（列数与值数不一致）"));
    auto it = m_cache.constFind(sql);
    if (it != m_cache.constEnd()) {
        sqlite3_reset(it->stmt);
        return *it;
    }
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* st = nullptr;
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(m_db, text.constData(), int(text.size()), &st, &tail) != SQLITE_OK) fail(sql);
    if (!st) throw DbError(DbError::Kind::Empty, QStringLiteral("空的SQL语句"));
    Prepared p;
    p.stmt = st;
    auto cols = std::make_shared<QHash<QString, int>>();
    const int n = sqlite3_column_count(st);
    for (int i = 0; i < n; ++i) {
        const QString name = QString::fromUtf8(sqlite3_column_name(st, i));
        p.names << name;
        if (!cols->contains(name)) cols->insert(name, i);
    }
    p.columns = std::move(cols);
    return *m_cache.insert(sql, std::move(p));
}

void Db::bindAll(sqlite3_stmt* st, const QString& sql, const QVariantList& values, BoundTexts& texts) {
    const int expected = sqlite3_bind_parameter_count(st);
    if (expected != values.size())
        throw DbError(DbError::Kind::Other, QStringLiteral("参数个数不符：需要 %1 个，给了 %2 个 [%3]")
                                                .arg(expected)
                                                .arg(values.size())
                                                .arg(sql));
    // Texts, nearly every value bound here, are encoded once into the buffer, sized first so that
    // it never moves while they are bound: no allocation and no copy a value.
    QStringEncoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    // A text with a surrogate (a character beyond the basic plane, or a broken one) goes the way
    // of every other value: toUtf8 writes a broken one as '?', the encoder as U+FFFD.
    auto textOf = [](const QVariant& v) -> const QString* {
        if (!v.isValid() || v.typeId() != QMetaType::QString) return nullptr;
        const QString* t = static_cast<const QString*>(v.constData());
        for (const QChar c : *t)
            if (c.isSurrogate()) return nullptr;
        return t;
    };
    qsizetype space = 0;
    for (const QVariant& v : values)
        if (const QString* t = textOf(v)) space += utf8.requiredSpace(t->size());
    texts.resize(space);
    char* out = texts.data();
    for (int i = 0; i < values.size(); ++i) {
        if (const QString* t = textOf(values[i])) {
            char* const end = utf8.appendToBuffer(out, *t);
            if (sqlite3_bind_text(st, i + 1, out, int(end - out), SQLITE_STATIC) != SQLITE_OK) fail(sql);
            out = end;
        } else if (!bindOne(st, i + 1, values[i])) {
            fail(sql);
        }
    }
}

bool Db::bindOne(sqlite3_stmt* st, int idx, const QVariant& v) {
    int rc = SQLITE_OK;
    if (!v.isValid() || v.typeId() == QMetaType::Nullptr) {
        rc = sqlite3_bind_null(st, idx);
    } else {
        switch (v.typeId()) {
        case QMetaType::Bool:
            rc = sqlite3_bind_int(st, idx, v.toBool() ? 1 : 0);
            break;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Long:
            rc = sqlite3_bind_int64(st, idx, v.toLongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            rc = sqlite3_bind_double(st, idx, v.toDouble());
            break;
        default: {
            const QByteArray b = v.toString().toUtf8();
            rc = sqlite3_bind_text(st, idx, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        }
        }
    }
    return rc == SQLITE_OK;
}

int Db::copyRows(Db& source, const QString& selectSql, const QVariantList& selectValues,
                 const QString& insertSql, const QVariantList& leading) {
    const InUse inUse(*this);
    const InUse sourceInUse(source);
    sqlite3_stmt* from = source.prepare(selectSql).stmt;
    BoundTexts texts;
    source.bindAll(from, selectSql, selectValues, texts);
    // The query is left reset however the copy ends; a failing step reads its codes first.
    struct ResetOnExit {
        sqlite3_stmt* st;
        ~ResetOnExit() { sqlite3_reset(st); }
    } resetFrom{from};
    sqlite3_stmt* to = prepare(insertSql).stmt;
    const int columns = sqlite3_column_count(from);
    const int expected = sqlite3_bind_parameter_count(to);
    if (expected != leading.size() + columns)
        throw DbError(DbError::Kind::Other, QStringLiteral("参数个数不符：需要 %1 个，给了 %2 个 [%3]")
                                                .arg(expected)
                                                .arg(leading.size() + columns)
                                                .arg(insertSql));
    for (int i = 0; i < leading.size(); ++i)
        if (!bindOne(to, i + 1, leading[i])) fail(insertSql);
    ++source.m_statementCount;
    int copied = 0;
    int rc;
    while ((rc = sqlite3_step(from)) == SQLITE_ROW) {
        // A reset keeps the bound values: only the query's columns are bound again.
        sqlite3_reset(to);
        for (int c = 0; c < columns; ++c)
            if (sqlite3_bind_value(to, int(leading.size()) + c + 1, sqlite3_column_value(from, c)) !=
                SQLITE_OK)
                fail(insertSql);
        ++m_statementCount;
        m_dirty = true;
        if (sqlite3_step(to) != SQLITE_DONE) failStep(to, insertSql);
        ++copied;
    }
    sqlite3_reset(to);
    if (rc != SQLITE_DONE) source.failStep(from, selectSql);
    return copied;
}

void Db::exec(const Statement& st) {
    exec(st.sql, st.values);
}

void Db::exec(const QString& sql, const QVariantList& values) {
    const InUse inUse(*this);
    sqlite3_stmt* st = prepare(sql).stmt;
    BoundTexts texts;
    bindAll(st, sql, values, texts);
    ++m_statementCount;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    }
    if (!sqlite3_stmt_readonly(st)) m_dirty = true;
    if (rc != SQLITE_DONE) failStep(st, sql);
    sqlite3_reset(st);
    // A changed schema changes what "select *" gives: the kept statements and their column
    // names are made afresh.
    if (changesSchema(sql)) finalizeAll();
}

void Db::execScript(const QString& script) {
    const InUse inUse(*this);
    if (!m_db) throw DbError(DbError::Kind::NotOpen, QStringLiteral("数据库没有打开"));
    char* err = nullptr;
    const QByteArray s = script.toUtf8();
    m_dirty = true;
    if (const int rc = sqlite3_exec(m_db, s.constData(), nullptr, nullptr, &err); rc != SQLITE_OK) {
        const QString msg = QString::fromUtf8(err ? err : "");
        const int extended = sqlite3_extended_errcode(m_db);
        sqlite3_free(err);
        throw DbError(kindOf(msg), msg, rc, extended);
    }
    finalizeAll();
}

namespace {

// The values of the statement's current row; NULL as an invalid QVariant.
std::vector<QVariant> ReadValues(sqlite3_stmt* st, int n) {
    std::vector<QVariant> values;
    values.reserve(size_t(n));
    for (int i = 0; i < n; ++i) {
        switch (sqlite3_column_type(st, i)) {
        case SQLITE_NULL:
            values.emplace_back();
            break;
        case SQLITE_INTEGER:
            values.emplace_back(qlonglong(sqlite3_column_int64(st, i)));
            break;
        case SQLITE_FLOAT:
            values.emplace_back(sqlite3_column_double(st, i));
            break;
        default: {
            const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
            const int len = sqlite3_column_bytes(st, i);
            values.emplace_back(t ? QString::fromUtf8(t, len) : QString(QLatin1String("")));
        }
        }
    }
    return values;
}

} // namespace

RecordSet Db::query(const QString& sql, const QVariantList& values) {
    const InUse inUse(*this);
    const Prepared& prepared = prepare(sql);
    sqlite3_stmt* st = prepared.stmt;
    BoundTexts texts;
    bindAll(st, sql, values, texts);
    ++m_statementCount;
    RecordSet rs;
    const int n = int(prepared.names.size());
    rs.m_columnNames = prepared.names;
    const std::shared_ptr<const QHash<QString, int>> shared = prepared.columns;
    auto rows = std::make_shared<std::vector<Row>>();
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW)
        rows->emplace_back(shared, ReadValues(st, n));
    if (rc != SQLITE_DONE) failStep(st, sql);
    sqlite3_reset(st);
    rs.m_rows = std::move(rows);
    return rs;
}

void Db::each(const QString& sql, const QVariantList& values, const std::function<void(const Row&)>& visit) {
    const InUse inUse(*this);
    // Copied out of the cache: the visitor's own statements may grow it.
    const Prepared& prepared = prepare(sql);
    sqlite3_stmt* const st = prepared.stmt;
    const std::shared_ptr<const QHash<QString, int>> shared = prepared.columns;
    const int n = int(prepared.names.size());
    BoundTexts texts;
    bindAll(st, sql, values, texts);
    ++m_statementCount;
    // Reset however the walk ends, so that the statement holds no read of the file afterwards.
    struct Reset {
        sqlite3_stmt* st;
        ~Reset() { sqlite3_reset(st); }
    } reset{st};
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW)
        visit(Row(shared, ReadValues(st, n)));
    if (rc != SQLITE_DONE) failStep(st, sql);
}

QVariant Db::scalar(const QString& sql, const QVariantList& values) {
    const RecordSet rs = query(sql, values);
    if (rs.isEmpty() || rs.first().size() == 0) return QVariant();
    return rs.first().at(0);
}

qint64 Db::changes() const {
    const InUse inUse(*this);
    return m_db ? sqlite3_changes(m_db) : 0;
}

qint64 Db::totalChanges() const {
    const InUse inUse(*this);
    return m_changeBase + (m_db ? sqlite3_total_changes(m_db) : 0);
}

qint64 Db::lastInsertRowId() const {
    const InUse inUse(*this);
    return m_db ? sqlite3_last_insert_rowid(m_db) : 0;
}

bool Db::tableExists(const QString& table) {
    return !query(QStringLiteral("select name from sqlite_master where type='table' and name=?"), {table})
                .isEmpty();
}

bool Db::columnExists(const QString& table, const QString& column) {
    // Table names come from fixed lists in the code; the quotes keep any name a name.
    QString quoted = table;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    for (const Row& r : query(QStringLiteral("pragma table_info(\"%1\")").arg(quoted)))
        if (r.text(QStringLiteral("name")) == column) return true;
    return false;
}

void Db::begin() {
    const InUse inUse(*this);
    if (m_depth == 0)
        exec(QStringLiteral("begin immediate"));
    else
        exec(QStringLiteral("savepoint sp%1").arg(m_depth));
    ++m_depth;
}

void Db::commit() {
    const InUse inUse(*this);
    // The depth drops only when the commit went through; a failed commit stays open for the
    // guard's rollback.
    if (m_depth == 1 && busyHandler()) {
        // Committing a long run writes its pages and syncs the log: one step that may wait on
        // the disk.
        const QString sql = QStringLiteral("commit");
        sqlite3_stmt* st = prepare(sql).stmt;
        ++m_statementCount;
        m_dirty = true;
        int rc = SQLITE_OK;
        runAside([st, &rc] { rc = sqlite3_step(st); });
        if (rc != SQLITE_DONE) failStep(st, sql);
        sqlite3_reset(st);
    } else if (m_depth == 1)
        exec(QStringLiteral("commit"));
    else
        exec(QStringLiteral("release sp%1").arg(m_depth - 1));
    --m_depth;
}

void Db::rollback() {
    --m_depth;
    if (!m_db) return;
    // Rolling back must never throw from a destructor; a failed rollback leaves SQLite's own
    // automatic rollback in force.
    if (m_depth == 0) {
        sqlite3_exec(m_db, "rollback", nullptr, nullptr, nullptr);
        connectionFreed();
    } else {
        const QByteArray to = QStringLiteral("rollback to sp%1; release sp%1").arg(m_depth).toUtf8();
        sqlite3_exec(m_db, to.constData(), nullptr, nullptr, nullptr);
    }
}

struct Db::Waiting {
    explicit Waiting(Db& owner) : db(owner) {}
    struct Work {
        QPointer<QObject> context;
        bool owned; // by a context, which may be gone by the time it runs
        const char* purpose;
        std::function<void()> run;
    };
    Db& db;
    std::vector<Work> work;
    // The event loop it is handed to: the loop of the thread that made it (the window's).
    QObject host;
    std::atomic<bool> handedOver = false;
};

bool Db::isFree() const {
    return m_db && m_depth == 0 && m_user.load(std::memory_order_acquire) == std::thread::id();
}

void Db::whenFree(QObject* context, const char* purpose, std::function<void()> work) {
    if (isFree()) {
        work();
        return;
    }
    if (!m_waiting) m_waiting = std::make_unique<Waiting>(*this);
    std::vector<Waiting::Work>& waiting = m_waiting->work;
    const auto same = std::find_if(waiting.begin(), waiting.end(), [&](const Waiting::Work& w) {
        return purpose && w.purpose && w.context == context && std::strcmp(w.purpose, purpose) == 0;
    });
    if (same != waiting.end())
        same->run = std::move(work);
    else
        waiting.push_back({context, context != nullptr, purpose, std::move(work)});
    m_hasWaiting.store(true, std::memory_order_release);
}

void Db::connectionFreed() const {
    if (!m_hasWaiting.load(std::memory_order_acquire) || m_depth > 0) return;
    Waiting* waiting = m_waiting.get();
    if (waiting->handedOver.exchange(true)) return;
    QMetaObject::invokeMethod(
        &waiting->host, [waiting] { waiting->db.runWaiting(); }, Qt::QueuedConnection);
}

void Db::runWaiting() {
    m_waiting->handedOver = false;
    // Taken again before the loop came round (the next statement of a run): the call that has it
    // hands the work over again when it is done.
    std::vector<Waiting::Work>& waiting = m_waiting->work;
    while (!waiting.empty() && isFree()) {
        Waiting::Work next = std::move(waiting.front());
        waiting.erase(waiting.begin());
        if (waiting.empty()) m_hasWaiting.store(false, std::memory_order_release);
        if (next.context || !next.owned) next.run();
    }
}

Transaction::Transaction(Db& db) : m_db(db) {
    m_db.begin();
}

Transaction::~Transaction() {
    if (!m_done) m_db.rollback();
}

void Transaction::commit() {
    // A second commit means the caller lost track of its transaction: whatever it ran after
    // the first is not guarded, so it is refused loudly.
    if (m_done) throw DbError(DbError::Kind::Other, QStringLiteral("事务已经提交，不能再次提交"));
    m_db.commit();
    m_done = true;
}

void Db::setPageCacheMegabytes(int megabytes) {
    // A negative size counts kibibytes; a smaller one frees the pages above it.
    exec(QStringLiteral("pragma cache_size=%1").arg(-qint64(megabytes) * 1024));
}

void Db::setLogCheckpointMegabytes(int megabytes) {
    // SQLite counts the log in pages.
    const qint64 pageSize = scalar(QStringLiteral("pragma page_size")).toLongLong();
    const qint64 pages = pageSize > 0 ? qint64(megabytes) * 1024 * 1024 / pageSize : 1000;
    exec(QStringLiteral("pragma wal_autocheckpoint=%1").arg(std::max<qint64>(1, pages)));
}

QString Db::journalMode() {
    return scalar(QStringLiteral("pragma journal_mode")).toString().toLower();
}

QString Db::SwitchToRollbackJournal(const QString& path, const QString& key) {
    RawOpen raw = openRaw(path, key, SQLITE_OPEN_READWRITE, false);
    if (raw.rc != SQLITE_OK)
        return DbError::WithDetail(DbError::CauseWords(DbError::CauseOf(raw.rc)), raw.message);
    char* err = nullptr;
    QString failure;
    // The mode is read back: SQLite keeps the old one when it cannot switch.
    QString mode;
    auto readMode = [](void* out, int, char** values, char**) {
        *static_cast<QString*>(out) = QString::fromUtf8(values[0] ? values[0] : "").toLower();
        return 0;
    };
    if (const int rc = sqlite3_exec(raw.db, "pragma journal_mode=DELETE", readMode, &mode, &err);
        rc != SQLITE_OK)
        failure = DbError::WithDetail(DbError::CauseWords(DbError::CauseOf(sqlite3_extended_errcode(raw.db))),
                                      QString::fromUtf8(err ? err : ""));
    else if (mode != QLatin1String("delete"))
        failure = QStringLiteral("文件不能改为不需要日志文件的方式（%1）").arg(mode);
    sqlite3_free(err);
    sqlite3_close_v2(raw.db);
    return failure;
}

QString Db::copyInto(const QString& path, const QString& key) {
    const InUse inUse(*this);
    if (!m_db) return QStringLiteral("数据库没有打开");
    sqlite3* out = nullptr;
    const QByteArray t = path.toUtf8();
    int rc = sqlite3_open_v2(t.constData(), &out, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    const QByteArray k = key.toUtf8();
    if (rc == SQLITE_OK) rc = sqlite3_key(out, k.constData(), int(k.size()));
    if (rc == SQLITE_OK) {
        sqlite3_busy_timeout(out, 5000);
        if (sqlite3_backup* b = sqlite3_backup_init(out, "main", m_db, "main")) {
            rc = sqlite3_backup_step(b, -1);
            const int finish = sqlite3_backup_finish(b);
            if (rc == SQLITE_DONE) rc = finish;
        } else {
            rc = sqlite3_extended_errcode(out);
            if (rc == SQLITE_OK) rc = SQLITE_ERROR;
        }
    }
    const QString detail = out ? QString::fromUtf8(sqlite3_errmsg(out)) : QString();
    sqlite3_close_v2(out);
    if (rc == SQLITE_OK || rc == SQLITE_DONE) return QString();
    return DbError::WithDetail(DbError::CauseWords(DbError::CauseOf(rc)), detail);
}

} // namespace kav
