#include "StandardQuery.h"

#include <QFile>

#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

namespace kav {

namespace {

// A bound on what is kept: the standards give a few thousand distinct questions at most.
constexpr qsizetype kMaxAnswers = 100000;

// What identifies the tables the answers were read from: the connection, its file, and the
// connection's count of changed rows when the answers were last known to hold.
struct Source {
    const void* handle = nullptr;
    QString path;
    qint64 inode = -1;
    qint64 changes = -1;
    bool operator==(const Source&) const = default;
};

Source sourceOf(Db& db) {
    Source s;
    s.handle = db.handle();
    s.path = db.path();
    struct stat st {};
    if (!s.path.isEmpty() && ::stat(QFile::encodeName(s.path).constData(), &st) == 0)
        s.inode = qint64(st.st_ino);
    s.changes = db.handle() ? sqlite3_total_changes(db.handle()) : -1;
    return s;
}

// The answers are kept per statement, and within a statement by its values. A statement written
// in the code (a literal, whose text lives as long as the program) is known by the address and
// length of its text, one put together at run time by its text. The values compare with their
// types, NULL apart from the empty text.
bool isNullValue(const QVariant& v) {
    return !v.isValid() || v.typeId() == QMetaType::Nullptr;
}

const QString& stringOf(const QVariant& v) {
    return *static_cast<const QString*>(v.constData());
}

bool sameValue(const QVariant& a, const QVariant& b) {
    if (isNullValue(a) || isNullValue(b)) return isNullValue(a) && isNullValue(b);
    if (a.typeId() != b.typeId()) return false;
    switch (a.typeId()) {
    case QMetaType::QString:
        // A null text apart from the empty one, so that a kept answer gives back what was asked.
        return stringOf(a) == stringOf(b) && stringOf(a).isNull() == stringOf(b).isNull();
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Bool:
        return a.toLongLong() == b.toLongLong();
    default:
        return a.toString() == b.toString();
    }
}

struct SameValues {
    bool operator()(const QVariantList& a, const QVariantList& b) const {
        if (a.size() != b.size()) return false;
        for (qsizetype i = 0; i < a.size(); ++i)
            if (!sameValue(a.at(i), b.at(i))) return false;
        return true;
    }
};

// Each value hashed with the hash so far as its seed, so that the values and their order count.
struct ValuesHash {
    size_t operator()(const QVariantList& values) const noexcept {
        size_t h = size_t(values.size());
        for (const QVariant& v : values) {
            if (isNullValue(v)) {
                h = ::qHash(quint64(0x6e756c6c), h);
            } else if (v.typeId() == QMetaType::QString) {
                h = ::qHash(stringOf(v), h);
            } else if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong ||
                       v.typeId() == QMetaType::Bool) {
                h = ::qHash(v.typeId(), h);
                h = ::qHash(v.toLongLong(), h);
            } else {
                h = ::qHash(v.typeId(), h);
                h = ::qHash(v.toString(), h);
            }
        }
        return h;
    }
};

struct Literal {
    const void* text;
    qsizetype size;
    bool operator==(const Literal&) const = default;
};

struct LiteralHash {
    size_t operator()(const Literal& l) const noexcept { return ::qHash(quintptr(l.text), size_t(l.size)); }
};

struct QStringHash {
    size_t operator()(const QString& s) const noexcept { return ::qHash(s); }
};

// One statement's answers. A person's computation often asks the same question several times in
// a row, so the last answer is looked at first.
struct StatementAnswers {
    std::unordered_map<QVariantList, RecordSet, ValuesHash, SameValues> byValues;
    QVariantList lastValues;
    const RecordSet* last = nullptr; // in byValues, whose entries stay where they are
};

struct Kept {
    const Db* db = nullptr;
    bool open = false; // a scope is open on the connection
    Source source;     // of the answers below
    std::unordered_map<Literal, StatementAnswers, LiteralHash> byLiteral;
    std::unordered_map<QString, StatementAnswers, QStringHash> byText;
    // Answers worked out from the standards, by the kind of answer and then its arguments.
    std::unordered_map<const void*, std::unordered_map<QVariantList, QVariant, ValuesHash, SameValues>>
        worked;
    qsizetype count = 0;
    // Empty standards met since the driver last took them.
    std::vector<EmptyStandard> empty;

    void clear() {
        byLiteral.clear();
        byText.clear();
        worked.clear();
        count = 0;
    }
    StatementAnswers& of(const QString& sql) {
        // A literal's text has no header to share: it is the program's own, at a fixed address.
        if (!sql.data_ptr().isMutable() && !sql.isEmpty())
            return byLiteral[Literal{sql.constData(), sql.size()}];
        return byText[sql];
    }
};

std::vector<std::unique_ptr<Kept>>& allKept() {
    static thread_local std::vector<std::unique_ptr<Kept>> kept;
    return kept;
}

Kept& keptOf(const Db& db) {
    for (const auto& k : allKept())
        if (k->db == &db) return *k;
    allKept().push_back(std::make_unique<Kept>());
    allKept().back()->db = &db;
    return *allKept().back();
}

Kept* keptFor(const Db& db) {
    for (const auto& k : allKept())
        if (k->db == &db && k->open) return k.get();
    return nullptr;
}

} // namespace

StandardAnswers::StandardAnswers(Db& db) : m_db(db) {
    Kept& kept = keptOf(db);
    if (kept.open) return;
    // Anything written since the answers were last known to hold (by a clerk, an import, a
    // computation that failed) may have been a standard: they are read again.
    const Source now = sourceOf(db);
    if (!(kept.source == now)) {
        kept.clear();
        kept.source = now;
    }
    kept.open = true;
    kept.empty.clear();
    m_owner = true;
}

StandardAnswers::~StandardAnswers() {
    if (m_owner) keptOf(m_db).open = false;
}

bool StandardAnswersHold(Db& db) {
    Kept* kept = keptFor(db);
    return kept && kept->source.handle == db.handle() &&
           kept->source.changes == (db.handle() ? sqlite3_total_changes(db.handle()) : -1);
}

void PersonRowsWritten(Db& db, bool answersHeldBefore) {
    Kept* kept = keptFor(db);
    if (!kept) return;
    if (answersHeldBefore)
        kept->source.changes = db.handle() ? sqlite3_total_changes(db.handle()) : -1;
    else
        kept->source = Source{};
}

RecordSet StandardQuery(Db& db, const QString& sql, const QVariantList& values) {
    Kept* kept = keptFor(db);
    if (!kept) return db.query(sql, values);
    if (kept->count >= kMaxAnswers) kept->clear();
    StatementAnswers& statement = kept->of(sql);
    if (statement.last && SameValues()(statement.lastValues, values)) return *statement.last;
    auto it = statement.byValues.find(values);
    if (it == statement.byValues.end()) {
        it = statement.byValues.emplace(values, db.query(sql, values)).first;
        ++kept->count;
    }
    statement.lastValues = values;
    statement.last = &it->second;
    return it->second;
}

QVariant StandardScalar(Db& db, const QString& sql, const QVariantList& values) {
    const RecordSet rs = StandardQuery(db, sql, values);
    if (rs.isEmpty() || rs.first().size() == 0) return QVariant();
    return rs.first().at(0);
}

QVariant KeptAnswer(Db& db, const void* question, const QVariantList& arguments,
                    const std::function<QVariant()>& work) {
    Kept* kept = keptFor(db);
    if (!kept) return work();
    if (kept->count >= kMaxAnswers) kept->clear();
    auto& answers = kept->worked[question];
    if (auto it = answers.find(arguments); it != answers.end()) return it->second;
    // Worked out first: a failure keeps nothing, and the work may ask (and keep) questions of
    // its own.
    QVariant answer = work();
    kept = keptFor(db);
    if (!kept) return answer;
    kept->worked[question].emplace(arguments, answer);
    ++kept->count;
    return answer;
}

void NoteEmptyStandard(Db& db, const QString& table, const QString& key) {
    Kept* kept = keptFor(db);
    if (!kept) return;
    const EmptyStandard e{table, key};
    if (std::find(kept->empty.begin(), kept->empty.end(), e) == kept->empty.end()) kept->empty.push_back(e);
}

std::vector<EmptyStandard> TakeEmptyStandards(Db& db) {
    for (const auto& k : allKept())
        if (k->db == &db) return std::exchange(k->empty, {});
    return {};
}

} // namespace kav
