#include "StandardQuery.h"

#include <memory>
#include <vector>

namespace kav {

namespace {

struct Kept {
    const Db* db = nullptr;
    QHash<QString, RecordSet> answers;
};

// The open scopes, one a connection.
std::vector<std::unique_ptr<Kept>>& openScopes() {
    static thread_local std::vector<std::unique_ptr<Kept>> open;
    return open;
}

Kept* keptFor(const Db& db) {
    for (const auto& k : openScopes())
        if (k->db == &db) return k.get();
    return nullptr;
}

// The question as a key: the statement and each value with its type, NULL apart from the empty
// text.
QString questionKey(const QString& sql, const QVariantList& values) {
    QString key = sql;
    for (const QVariant& v : values) {
        key += QChar(0x1f);
        if (!v.isValid() || v.typeId() == QMetaType::Nullptr) {
            key += QLatin1Char('N');
            continue;
        }
        key += QString::number(v.typeId()) + QLatin1Char(':') + v.toString();
    }
    return key;
}

} // namespace

StandardAnswers::StandardAnswers(Db& db) : m_db(db) {
    if (keptFor(db)) return;
    auto kept = std::make_unique<Kept>();
    kept->db = &db;
    openScopes().push_back(std::move(kept));
    m_owner = true;
}

StandardAnswers::~StandardAnswers() {
    if (!m_owner) return;
    auto& open = openScopes();
    for (auto it = open.begin(); it != open.end(); ++it)
        if ((*it)->db == &m_db) {
            open.erase(it);
            return;
        }
}

RecordSet StandardQuery(Db& db, const QString& sql, const QVariantList& values) {
    Kept* kept = keptFor(db);
    if (!kept) return db.query(sql, values);
    const QString key = questionKey(sql, values);
    if (auto it = kept->answers.constFind(key); it != kept->answers.constEnd()) return *it;
    RecordSet rs = db.query(sql, values);
    kept->answers.insert(key, rs);
    return rs;
}

QVariant StandardScalar(Db& db, const QString& sql, const QVariantList& values) {
    const RecordSet rs = StandardQuery(db, sql, values);
    if (rs.isEmpty() || rs.first().size() == 0) return QVariant();
    return rs.first().at(0);
}

} // namespace kav
