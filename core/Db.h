#pragma once
// The one connection to the database file, over the SQLCipher C API.
//
// Values travel as QVariant: an invalid QVariant is NULL, a QString (also an empty one) is text,
// integers, doubles and bools are numbers. NULL and the empty text are never confused.
//
// Threads. A connection is used by one thread at a time: the window's thread, which opened it.
// A single long call that runs no statement (a checkpoint, the step of a large commit) may be
// handed to another thread (BackgroundWork.h) while the window's thread waits and only calls
// the busy handler, which keeps the windows drawn and must not use the connection meanwhile.
// Events are handled only on the thread that set the busy handler: SQLite's progress calls and
// the waits of a call run aside (or of an open) call it there and nowhere else. Every call checks
// both rules, in every build: a call made while another thread is inside one (or holds a call run
// aside), and a call made from inside the busy handler, raise DbError and touch nothing. Work an
// event brings (an activation, a timer, an idle moment) goes through whenFree(), which holds it
// back until the call that has the connection returns.

#include "DbError.h"
#include "NamePlaces.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVarLengthArray>
#include <QVariant>
#include <QVariantList>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <thread>
#include <unordered_map>
#include <vector>

class QObject;
struct sqlite3;
struct sqlite3_stmt;
namespace kav {
class Notifier;
class ProgramLock;
} // namespace kav

namespace kav {

// A statement text with its bound values, in the order of its '?' markers.
// An empty text stands for a builder's failure; running it raises DbError.
struct Statement {
    QString sql;
    QVariantList values;
    bool isEmpty() const { return sql.trimmed().isEmpty(); }
};

// The NULL value, spelled out where it is meant.
inline QVariant Null() {
    return QVariant();
}

// One row of a snapshot; columns are read by name.
class Row {
  public:
    Row() = default;
    Row(std::shared_ptr<const QHash<QString, int>> cols, std::vector<QVariant> values)
        : m_cols(std::move(cols)), m_values(std::move(values)) {}
    bool has(const QString& column) const { return m_cols && m_cols->contains(column); }
    // The stored value; NULL is an invalid QVariant. Asking for a column the row lacks throws.
    QVariant value(const QString& column) const;
    // The value as text; NULL reads as the empty text.
    QString text(const QString& column) const;
    bool isNull(const QString& column) const { return !value(column).isValid(); }
    int size() const { return int(m_values.size()); }
    const QVariant& at(int i) const { return m_values.at(size_t(i)); }
    // The names of the columns, shared by every row of one query; the index of a column in
    // them, -1 when the row lacks it.
    const std::shared_ptr<const QHash<QString, int>>& layout() const { return m_cols; }
    int indexOf(const QString& column) const {
        if (!m_cols) return -1;
        auto it = m_cols->constFind(column);
        return it == m_cols->constEnd() ? -1 : *it;
    }

  private:
    std::shared_ptr<const QHash<QString, int>> m_cols;
    std::vector<QVariant> m_values;
};

// A static snapshot of a query: row count known, rows read by column name. Copies share the
// rows, which nothing changes once the query has read them.
class RecordSet {
  public:
    int size() const { return int(rows().size()); }
    bool isEmpty() const { return rows().empty(); }
    const Row& at(int i) const { return rows().at(size_t(i)); }
    const Row& first() const { return rows().front(); }
    const Row& last() const { return rows().back(); }
    const QStringList& columns() const { return m_columnNames; }
    auto begin() const { return rows().begin(); }
    auto end() const { return rows().end(); }

  private:
    friend class Db;
    const std::vector<Row>& rows() const {
        static const std::vector<Row> none;
        return m_rows ? *m_rows : none;
    }
    QStringList m_columnNames;
    std::shared_ptr<const std::vector<Row>> m_rows;
};

class Db {
  public:
    Db();
    ~Db();
    Db(const Db&) = delete;
    Db& operator=(const Db&) = delete;

    // Opens an existing file with its key and reads sqlite_master at once, so a wrong key,
    // a foreign or damaged file fails here, and so does a file without the core tables: all of
    // this before anything is written to it. A missing file is refused, never created. Every
    // message says its cause in Chinese, the database's own text only after it.
    void open(const QString& path, const QString& key);
    // The same for the program's own file, held by one program at a time for its whole run: a
    // lock file beside it (ProgramLockFileOf: beside the file itself, whichever link reaches it)
    // is taken first and kept across every close() and reopen of the same file (a backup, a
    // restore), until closeAndRelease() or the end of this object. One no running program holds
    // is taken over; one that names another computer only once the clerk, asked through
    // `notifier`, says no program there uses the file (without a notifier, never), whether or
    // not this login may write it (asked with the lock file let go; after a yes only the very file
    // asked about is taken over). Raises DbError of kind InUse, naming the holder, when another
    // program holds it or may use it; a file with a second name (a hard link) is refused, but for
    // the kept names a restore killed halfway left beside it, which go once the lock is had. The
    // file first opened so is the program's file, known by what the system says it is: a reopen
    // whose path reaches another file by then is refused (checkProgramFileAt), the lock kept.
    void openLocked(const QString& path, const QString& key, Notifier* notifier = nullptr);
    // Takes the program's lock of the file at `path` as openLocked takes it (or keeps it, while
    // its lock file is still the one locked), without opening anything: a database file's place
    // is replaced only while this program holds it (the migration's target, the restore's). Kept
    // for the run like openLocked's; the open of the same file that follows uses it. Raises
    // openLocked's refusals; a lock taken for a file not yet opened is then let go, the lock of the
    // program's file never. The first file locked is the program's file (programFile()) until
    // closeAndRelease(): the lock of another path is refused, and so is a path that reaches
    // another file than the one opened (checkProgramFileAt), the program's own lock kept.
    void holdLock(const QString& path, Notifier* notifier = nullptr);
    // Lets go of a lock that holdLock took before any file was opened under it (a migration that
    // put nothing in place), and the program's file with it; the lock of a file the program has
    // opened stays until closeAndRelease().
    void releaseLock();
    // The file the program works on for its whole run: the path its lock was first taken for, as
    // given (every backup, restore, merge and reopen uses it). Empty before, and once
    // closeAndRelease() has let go of it.
    QString programFile() const { return m_file; }
    // Raises DbError when `path` no longer reaches the file the program opened, as the system
    // knows it (a folder on the way renamed, a link moved, another file put there): the refusal
    // says that the file the program works in is no longer there and that the next start opens
    // what stands there. Nothing before the program's first open of its file.
    void checkProgramFileAt(const QString& path) const;
    // Whether `path` reaches the file this object works on, by any name (a second name too): the
    // program's file as the system knows it once opened under the lock, else the file open now;
    // false when there is neither.
    bool isProgramFile(const QString& path) const;
    // The program's file as the system knows it; none before its first open.
    std::optional<FileId> programFileId() const { return m_fileId; }
    // The program has put a new file in its file's place (a restore, or the earlier file put back),
    // with the connection closed and the lock held: the file `placed` is the program's file from
    // now on, and the reopen that follows opens it. Nothing otherwise.
    void programFileReplaced(const FileId& placed);
    // Opens a file only to read it (checking a file before it is taken over): nothing, not even
    // the journal mode, is written to it. A file in write-ahead-log mode with no log beside it
    // is read where no -shm can be made beside it too (a write-protected stick, a CD).
    void openReadOnly(const QString& path, const QString& key);
    // Creates a new encrypted file (used by the build and by tests); fails when it exists.
    void create(const QString& path, const QString& key);
    // Closes the connection after checkpointing the write-ahead log into the file. The lock of
    // openLocked stays held.
    void close();
    // Closes the connection and then lets go of the lock: the program's end.
    void closeAndRelease();
    // Copies the write-ahead log into the file when anything was written since the last time
    // and no transaction is open, so that the file alone holds every committed change. Meant
    // for the moments the program is idle; never throws. True when a checkpoint was made.
    bool checkpointIfChanged();
    // The decrypted pages this connection keeps, in megabytes (64 from every open).
    void setPageCacheMegabytes(int megabytes);
    bool isOpen() const { return m_db != nullptr; }
    QString path() const { return m_path; }

    // Whether the connection stands free for work an event brings: it is open, no call of it is
    // running on any thread (a call run aside, or one whose progress handler or row visitor has
    // the window's events handled right now) and no transaction is open.
    bool isFree() const;
    // The one way for work an event brings (a window's activation, a timer, an error to tell) to
    // the connection, on the thread that opened it: `work` runs at once when the connection is
    // free; otherwise it waits, and runs from the event loop once the call or transaction that
    // has the connection is over. Work waiting under the same `context` and `purpose` (a literal)
    // runs once, a null purpose is never merged; work whose context is gone by then is dropped.
    void whenFree(QObject* context, const char* purpose, std::function<void()> work);

    void exec(const Statement& st);
    void exec(const QString& sql, const QVariantList& values = {});
    // Runs several statements without values (schema scripts).
    void execScript(const QString& script);
    RecordSet query(const QString& sql, const QVariantList& values = {});
    RecordSet query(const Statement& st) { return query(st.sql, st.values); }
    // Runs the query and hands each row to `visit` as it is read, so that a query over a whole
    // province never holds its rows at once. `visit` may run other statements, not this one.
    void each(const QString& sql, const QVariantList& values, const std::function<void(const Row&)>& visit);
    // The first column of the first row, or NULL when the query gives no row.
    QVariant scalar(const QString& sql, const QVariantList& values = {});

    // The journal mode the file is in: "wal" for the program's own file, "delete" for an
    // exchange file.
    QString journalMode();
    // Writes the whole database into a new file at `path` under `key`, committed pages still in
    // the log included. Empty on success, else the reason in Chinese.
    QString copyInto(const QString& path, const QString& key);
    // Switches the closed database file at `path` from the write-ahead log to the rollback journal
    // (an exchange file, MakeExchangeFile), writing nothing else to it. Empty on success, else the
    // reason in Chinese.
    static QString SwitchToRollbackJournal(const QString& path, const QString& key);

    qint64 changes() const;
    // A count that grows with every row changed through this object's connections, and with every
    // open: two equal answers mean nothing was written in between (answers kept from the
    // database stay good while it stands still).
    qint64 totalChanges() const;
    qint64 lastInsertRowId() const;
    bool tableExists(const QString& table);
    bool columnExists(const QString& table, const QString& column);

    // Copies the rows a query of `source` gives into this database through `insertSql`, value for
    // value as the source file holds them (no conversion stands between the two files): the
    // insert's first markers take `leading`, the others the query's columns in order. Both
    // statements are kept like every other; an error is raised as exec() and query() raise it
    // (a column the source lacks is a MissingColumn). The number of rows copied.
    int copyRows(Db& source, const QString& selectSql, const QVariantList& selectValues,
                 const QString& insertSql, const QVariantList& leading);

    // Counts every statement run (for the benchmarks).
    quint64 statementCount() const { return m_statementCount; }

    int transactionDepth() const { return m_depth; }
    // The raw connection, for the tests and benchmarks that instrument or measure SQLite itself
    // (a commit hook, the bare C API a look-up is judged against). Nothing in the program uses
    // it: every statement of the program goes through this class.
    sqlite3* handle() const { return m_db; }

    // Called every few thousand steps of a running statement, and kept across a close and
    // reopen: a window keeps itself drawn while one long statement runs. While it is set, the
    // work of an open (the key, the catalogue) and of a close (the checkpoint) runs on another
    // thread and the handler is called meanwhile. Empty to stop. The handler is called only on
    // the thread that set it, always in the middle of a call: nothing it runs may use the
    // connection (such a call is refused), what it handles goes through whenFree().
    void setBusyHandler(std::function<void()> handler);
    // The handler, on the thread that set it; on any other thread none.
    const std::function<void()>& busyHandler() const;

  private:
    friend class Transaction;
    class InUse;
    struct Waiting;
    // SQLite's progress call: the busy handler, on its own thread.
    static int busyStep(void* self);
    // Calls the busy handler in the middle of a call, marked so that a call made from inside it
    // is refused; what the handler throws is not heard.
    void callBusyHandler();
    // What waits for the busy handler's thread during a call run elsewhere: the marked handler,
    // or none when no handler is set.
    std::function<void()> handlerTick();
    // The connection has just become free (a call or a transaction is over): waiting work is
    // handed to the event loop. Called on whichever thread freed it.
    void connectionFreed() const;
    // Runs the waiting work while the connection stays free.
    void runWaiting();
    void installBusyHandler();
    // A prepared statement with the names of its result columns, kept by its text.
    struct Prepared {
        sqlite3_stmt* stmt = nullptr;
        QStringList names;
        std::shared_ptr<const QHash<QString, int>> columns;
    };
    const Prepared& prepare(const QString& sql);
    // A single long call that runs no statement (a checkpoint, the step of a commit) never reaches
    // the progress handler: with a handler set, it runs on another thread while the handler keeps
    // the windows drawn, the handler off the connection meanwhile. The call must not throw.
    void runAside(const std::function<void()>& call);
    // The UTF-8 texts of one statement's bound values, side by side. SQLite reads them where they
    // are, without a copy of its own, so the caller keeps them until the statement is reset.
    using BoundTexts = QVarLengthArray<char, 1024>;
    void bindAll(sqlite3_stmt* st, const QString& sql, const QVariantList& values, BoundTexts& texts);
    // Binds one value to marker `idx` (from 1); false when SQLite refused it.
    static bool bindOne(sqlite3_stmt* st, int idx, const QVariant& v);
    [[noreturn]] void fail(const QString& context);
    // Raises the error of a statement that failed while stepping: its codes and text are read
    // before the statement is reset.
    [[noreturn]] void failStep(sqlite3_stmt* st, const QString& sql);
    enum class Mode { ReadWrite, Create, ReadOnly };
    void openImpl(const QString& path, const QString& key, Mode mode);
    // The log is copied into the file each time it holds this much.
    void setLogCheckpointMegabytes(int megabytes);
    void registerFunctions();
    // Lets go of m_lock after a refusal; the program's file stays its own once it was opened.
    void letGoOfLock();
    void finalizeAll();
    void begin();
    void commit();
    void rollback();

    sqlite3* m_db = nullptr;
    QString m_path;
    std::unique_ptr<ProgramLock> m_lock;
    // The path m_lock was taken for: the program's file (see programFile()), and its lock file.
    QString m_file;
    QString m_lockFile;
    // The program's file as the system knows it (its device and inode), once it has been opened
    // under m_lock: the checks of a program's first open of its file run once, and every later
    // action on it checks that its path still reaches it.
    std::optional<FileId> m_fileId;
    // Written since the last checkpoint: by a statement that is not read-only, or seen in the
    // connection's change count.
    bool m_dirty = false;
    qint64 m_checkpointedChanges = 0;
    QHash<QString, Prepared> m_cache;
    int m_depth = 0;
    quint64 m_statementCount = 0;
    // The changes counted by the connections closed before this one, plus one for each open.
    qint64 m_changeBase = 0;
    std::function<void()> m_busy;
    std::thread::id m_busyThread;
    // The thread inside a call of this connection; none between calls.
    mutable std::atomic<std::thread::id> m_user;
    // How deep the busy handler's thread is inside the handler called in the middle of a call.
    int m_inHandler = 0;
    // Work an event brought while the connection was not free (made on the first such work).
    std::unique_ptr<Waiting> m_waiting;
    std::atomic<bool> m_hasWaiting = false;
};

// The tables without which a file is not one of ours: nothing can be shown or computed.
const QStringList& CoreTables();

// The salary-standard tables, delivered filled: without them nothing can be computed.
const QStringList& StandardTables();

// RAII guard: rolled back unless committed; nested guards use savepoints.
class Transaction {
  public:
    explicit Transaction(Db& db);
    ~Transaction();
    void commit();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

  private:
    Db& m_db;
    bool m_done = false;
};

} // namespace kav
