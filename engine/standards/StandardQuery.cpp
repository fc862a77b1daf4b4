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

struct Kept {
    const Db* db = nullptr;
    bool open = false; // a scope is open on the connection
    Source source;     // of the answers below
    QHash<QString, RecordSet> answers;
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

// The question as a key: the statement and each value with its type, NULL apart from the empty
// text.
QString questionKey(const QString& sql, const QVariantList& values) {
    // Built in one buffer: this runs for every look-up of every year of every person.
    QString key;
    key.reserve(sql.size() + 24 * values.size());
    key += sql;
    for (const QVariant& v : values) {
        key += QChar(0x1f);
        if (!v.isValid() || v.typeId() == QMetaType::Nullptr) {
            key += QLatin1Char('N');
            continue;
        }
        key += QString::number(v.typeId());
        key += QLatin1Char(':');
        key += v.toString();
    }
    return key;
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
    const QString key = questionKey(sql, values);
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
