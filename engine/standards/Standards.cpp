#include "Standards.h"

#include <QFile>

#include <sys/stat.h>

#include <algorithm>
#include <unordered_map>
#include <utility>

namespace kav {

namespace {

// A bound on what is kept: the standards give a few thousand distinct questions at most.
constexpr qsizetype kMaxAnswers = 100000;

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

// What identifies the tables the answers were read from: the connection's file and its count of
// changed rows when the answers were last known to hold.
struct Source {
    QString path;
    qint64 inode = -1;
    qint64 changes = -1;
    bool operator==(const Source&) const = default;
};

Source sourceOf(const Db& db) {
    Source s;
    s.path = db.path();
    struct stat st {};
    if (!s.path.isEmpty() && ::stat(QFile::encodeName(s.path).constData(), &st) == 0)
        s.inode = qint64(st.st_ino);
    s.changes = db.totalChanges();
    return s;
}

} // namespace

struct Standards::Answers {
    Source source; // of the answers below; nothing known at first
    std::unordered_map<Literal, StatementAnswers, LiteralHash> byLiteral;
    std::unordered_map<QString, StatementAnswers, QStringHash> byText;
    // Answers worked out from the standards, by the kind of answer and then its arguments.
    std::unordered_map<const void*, std::unordered_map<QVariantList, QVariant, ValuesHash, SameValues>>
        worked;
    qsizetype count = 0;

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

Standards::Standards(Db& db) : m_db(db), m_answers(std::make_unique<Answers>()) {
    m_answers->source = sourceOf(db);
}

Standards::~Standards() = default;

void Standards::recheck() {
    // Anything written since the answers were last known to hold (by a clerk, an import, a
    // computation that failed) may have been a standard: they are read again.
    const Source now = sourceOf(m_db);
    if (m_answers->source == now) return;
    m_answers->clear();
    m_answers->source = now;
}

bool Standards::holds() const {
    return m_answers->source.changes == m_db.totalChanges() && m_answers->source.path == m_db.path();
}

void Standards::personRowsWritten(bool heldBefore) {
    if (heldBefore) {
        m_answers->source.changes = m_db.totalChanges();
    } else {
        m_answers->clear();
        m_answers->source = sourceOf(m_db);
    }
}

RecordSet Standards::query(const QString& sql, const QVariantList& values) {
    Answers& a = *m_answers;
    if (a.count >= kMaxAnswers) a.clear();
    StatementAnswers& statement = a.of(sql);
    if (statement.last && SameValues()(statement.lastValues, values)) return *statement.last;
    auto it = statement.byValues.find(values);
    if (it == statement.byValues.end()) {
        it = statement.byValues.emplace(values, m_db.query(sql, values)).first;
        ++a.count;
    }
    statement.lastValues = values;
    statement.last = &it->second;
    return it->second;
}

QVariant Standards::scalar(const QString& sql, const QVariantList& values) {
    const RecordSet rs = query(sql, values);
    if (rs.isEmpty() || rs.first().size() == 0) return QVariant();
    return rs.first().at(0);
}

const QVariant* Standards::keptAnswer(const void* question, const QVariantList& arguments) const {
    if (m_answers->count >= kMaxAnswers) m_answers->clear();
    const auto kind = m_answers->worked.find(question);
    if (kind == m_answers->worked.end()) return nullptr;
    const auto it = kind->second.find(arguments);
    return it == kind->second.end() ? nullptr : &it->second;
}

void Standards::keep(const void* question, const QVariantList& arguments, const QVariant& answer) {
    if (m_answers->count >= kMaxAnswers) m_answers->clear();
    m_answers->worked[question].emplace(arguments, answer);
    ++m_answers->count;
}

void Standards::noteEmpty(const QString& table, const QString& key) {
    const EmptyStandard e{table, key};
    if (std::find(m_empty.begin(), m_empty.end(), e) == m_empty.end()) m_empty.push_back(e);
}

std::vector<EmptyStandard> Standards::takeEmpty() {
    return std::exchange(m_empty, {});
}

} // namespace kav
