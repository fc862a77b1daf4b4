#pragma once
// Why the database refused: the errors every call of the database raises, with the clerk's words
// for their causes. The words of a SQLite result code are the connection's (Db.cpp), which alone
// knows SQLite's codes; raising one needs nothing of it.

#include <QString>

#include <stdexcept>

namespace kav {

class DbError : public std::runtime_error {
  public:
    enum class Kind { MissingTable, MissingColumn, NotOpen, WrongKeyOrForeign, Empty, InUse, Other };
    // Why the database refused, as far as a clerk can act on it: read from SQLite's result code.
    enum class Cause {
        DiskFull,
        DiskIo,
        ReadOnly,
        Busy,
        Damaged,
        NotOurs,
        CannotOpen,
        NoPermission,
        NoMemory,
        Other
    };

    // The codes are SQLite's primary and extended result codes as they stood when the error was
    // raised (a later rollback resets the connection's own); 0 for an error SQLite did not report.
    DbError(Kind kind, const QString& text, int resultCode = 0, int extendedCode = 0)
        : std::runtime_error(text.toStdString()), m_kind(kind), m_text(text), m_resultCode(resultCode),
          m_extendedCode(extendedCode) {}
    // An error whose text is already the clerk's sentence (with its detail): clerkText() is the
    // text as it stands.
    static DbError ForClerk(Kind kind, const QString& text, int resultCode = 0, int extendedCode = 0) {
        DbError e(kind, text, resultCode, extendedCode);
        e.m_forClerk = true;
        return e;
    }

    Kind kind() const { return m_kind; }
    QString text() const { return m_text; }
    int resultCode() const { return m_resultCode; }
    int extendedCode() const { return m_extendedCode; }

    Cause cause() const { return CauseOf(m_extendedCode ? m_extendedCode : m_resultCode); }
    // What every window shows of a database error: the cause in Chinese first, with what the
    // clerk can do about it, and the database's own text after it as the detail. An error the
    // program raised with a sentence of its own (no SQLite code) is that sentence.
    QString clerkText() const;
    // The sentence alone, without the detail.
    QString clerkSentence() const;

    // The cause of a SQLite result code (primary or extended).
    static Cause CauseOf(int resultCode);
    // The cause in a few words ("磁盘已满"), as a clause of a longer sentence.
    static QString CauseWords(Cause cause);
    // What the clerk can do about it, a whole sentence; empty when nothing helps.
    static QString CauseAdvice(Cause cause);
    // The clerk's sentence first; the database's own text only as the detail after it.
    static QString WithDetail(const QString& sentence, const QString& detail);

  private:
    Kind m_kind;
    QString m_text;
    int m_resultCode = 0;
    int m_extendedCode = 0;
    bool m_forClerk = false;
};

} // namespace kav
