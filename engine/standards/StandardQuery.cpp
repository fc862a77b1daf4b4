#include "StandardQuery.h"

#include <QFile>

#include <sqlite3.h>
#include <sys/stat.h>

#include <memory>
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

// A question to the standards: the statement and its values. A statement written in the code
// (a literal, whose text lives as long as the program) is known by the address and length of its
// text, one put together at run time by its text. The values compare with their types, NULL
// apart from the empty text.
struct Question {
    const void* literal = nullptr;
    qsizetype literalSize = 0;
    QString text;
    QVariantList values;
};

bool isNullValue(const QVariant& v) {
    return !v.isValid() || v.typeId() == QMetaType::Nullptr;
}

const QString& stringOf(const QVariant& v) {
    return *static_cast<const QString*>(v.constData());
}

bool sameValue(const QVariant& a, const QVariant& b) {
    if (isNullValue(a) || isNullValue(b)) return isNullValue(a) && isNullValue(b);
    if (a.typeId() != b.typeId()) return false;
    if (a.typeId() == QMetaType::QString) return stringOf(a) == stringOf(b);
    return a.toString() == b.toString();
}

bool operator==(const Question& a, const Question& b) {
    if (a.literal != b.literal || a.literalSize != b.literalSize || a.text != b.text ||
        a.values.size() != b.values.size())
        return false;
    for (qsizetype i = 0; i < a.values.size(); ++i)
        if (!sameValue(a.values.at(i), b.values.at(i))) return false;
    return true;
}

size_t qHash(const Question& q, size_t seed = 0) {
    QtPrivate::QHashCombine combine;
    seed = combine(seed, q.literal);
    if (!q.literal) seed = combine(seed, q.text);
    for (const QVariant& v : q.values) {
        if (isNullValue(v)) {
            seed = combine(seed, 0);
        } else if (v.typeId() == QMetaType::QString) {
            seed = combine(seed, stringOf(v));
        } else {
            seed = combine(seed, v.typeId());
            seed = combine(seed, v.toString());
        }
    }
    return seed;
}

Question questionOf(const QString& sql, const QVariantList& values) {
    Question q;
    q.values = values;
    // A literal's text has no header to share: it is the program's own, at a fixed address.
    if (!sql.data_ptr().isMutable() && !sql.isEmpty()) {
        q.literal = sql.constData();
        q.literalSize = sql.size();
    } else {
        q.text = sql;
    }
    return q;
}

struct Kept {
    const Db* db = nullptr;
    bool open = false; // a scope is open on the connection
    Source source;     // of the answers below
    QHash<Question, RecordSet> answers;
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
        kept.answers.clear();
        kept.source = now;
    }
    kept.open = true;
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
    const Question key = questionOf(sql, values);
    if (auto it = kept->answers.constFind(key); it != kept->answers.constEnd()) return *it;
    RecordSet rs = db.query(sql, values);
    if (kept->answers.size() >= kMaxAnswers) kept->answers.clear();
    kept->answers.insert(key, rs);
    return rs;
}

QVariant StandardScalar(Db& db, const QString& sql, const QVariantList& values) {
    const RecordSet rs = StandardQuery(db, sql, values);
    if (rs.isEmpty() || rs.first().size() == 0) return QVariant();
    return rs.first().at(0);
}

} // namespace kav
