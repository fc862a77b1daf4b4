/*
 * Reads and writes the khb table, one appraisal a row under the person key 序号. kColumns maps the
 * table's columns to AppraisalRow fields for ReadRow and RowValues and fixes ColumnList, so every
 * insert gives its values in kColumns order. add, updateResult and update open a Transaction,
 * return NoPerson when the staff row is missing and commit only after writing; a return before
 * commit leaves it uncommitted. Most lookups compare the year trimmed.
 */
#include "AppraisalRecords.h"

#include "SqlBuild.h"
#include "StaffRecords.h"
#include "Vocabulary.h"

#include <algorithm>
#include <array>

namespace kav::records {

namespace {

using namespace Qt::StringLiterals;
using R = AppraisalRow;

// Entry order fixes ColumnList, and so the value order add binds: key, year, result, unit name,
// unit code.
constexpr std::array<Column<R>, 5> kColumns{{
    {u"序号", &R::key},
    {u"考核年度", &R::year},
    {u"考核结果", &R::result},
    {u"所属单位", &R::unitName},
    {u"单位编号", &R::unitCode},
}};

} // namespace

std::span<const Column<AppraisalRow>> AppraisalRecords::Columns() {
    return kColumns;
}

const RowOrder<AppraisalRow>& AppraisalRecords::Order() {
    static const RowOrder<AppraisalRow> order{{u"考核年度", &AppraisalRow::year}};
    return order;
}

QString AppraisalRecords::ColumnList() {
    // Built once and kept for every later insert.
    static const QString list = records::ColumnList(Columns());
    return list;
}

std::vector<AppraisalRow> AppraisalRecords::inOrder(const QString& key) {
    std::vector<AppraisalRow> rows;
    for (const Row& r :
         m_db.query(u"select * from khb where 序号=? order by "_s + Order().oldestFirst(), {key}))
        rows.push_back(ReadRow(r, Columns()));
    return rows;
}

void AppraisalRecords::deleteAll(const QString& key) {
    m_db.exec(u"delete from khb where 序号=?"_s, {key});
}

void AppraisalRecords::deleteById(const QString& key, qint64 id) {
    m_db.exec(u"delete from khb where 序号=? and rowid=?"_s, {key, id});
}

std::vector<std::pair<qint64, AppraisalRow>> AppraisalRecords::asEnteredWithIds(const QString& key) {
    std::vector<std::pair<qint64, AppraisalRow>> rows;
    // Read in the order of the person-key index and put in the order of entry here: a person's
    // load reads them every computation, and a sort by the statement costs more than this one.
    for (const Row& r : m_db.query(u"select rowid as 行号, * from khb where 序号=?"_s, {key}))
        rows.emplace_back(r.at(0).toLongLong(), ReadRow(r, Columns())); // 行号, the first column
    // Sorted by rowid, lowest first.
    std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return rows;
}

QStringList AppraisalRecords::resultsOfYear(const QString& key, const QString& year) {
    QStringList results;
    // The year is trimmed; results come in rowid order, untrimmed.
    for (const Row& r :
         m_db.query(u"select 考核结果 from khb where 序号=? and trim(考核年度)=? order by rowid"_s,
                    {key, year.trimmed()}))
        results << r.text(u"考核结果"_s);
    return results;
}

int AppraisalRecords::undeterminedOfYearBefore(const QString& key, const QString& year,
                                               const QString& before) {
    return m_db
        .scalar(u"select count(*) from khb where 序号 = ? and 考核年度 = ? and 考核年度 < ? "
                u"and 考核结果 = '不定等次'"_s,
                {key, year, before})
        .toInt();
}

int AppraisalRecords::countWeakBefore(const QString& key, const QString& year) {
    int n = 0;
    for (const Row& r :
         m_db.query(u"select 考核结果 from khb where 序号=? and 考核年度 is not null and trim(考核年度)<?"_s,
                    {key, year.trimmed()}))
        if (vocab::IsWeakAppraisal(r.text(u"考核结果"_s))) ++n;
    return n;
}

bool AppraisalRecords::hasYear(const QString& key, const QString& year) {
    const QString y = year.trimmed();
    // A blank year is never found.
    if (y.isEmpty()) return false;
    // A valid scalar means a row came back; no row gives an invalid one.
    return m_db.scalar(u"select 1 from khb where 序号=? and trim(考核年度)=? limit 1"_s, {key, y}).isValid();
}

Written AppraisalRecords::add(const QString& key, const QString& year, const QString& result,
                              const QString& unitCode, const QString& unitName) {
    Transaction t(m_db);
    if (!StaffRecords(m_db).exists(key)) return Written::NoPerson;
    m_db.exec(
        BuildInsertSql(u"khb"_s, ColumnList(), {key, year.trimmed(), result.trimmed(), unitName, unitCode}));
    t.commit();
    return Written::Stored;
}

Written AppraisalRecords::updateResult(const QString& key, const QString& storedYear, const QString& result) {
    Transaction t(m_db);
    if (!StaffRecords(m_db).exists(key)) return Written::NoPerson;
    m_db.exec(u"update khb set 考核结果=? where trim(考核年度)=? and 序号=?"_s,
              {result.trimmed(), storedYear.trimmed(), key});
    // No matched row: NoRecord, and nothing is committed.
    if (m_db.changes() == 0) return Written::NoRecord;
    t.commit();
    return Written::Stored;
}

Written AppraisalRecords::update(const QString& key, const QString& storedYear, const QString& year,
                                 const QString& result) {
    Transaction t(m_db);
    if (!StaffRecords(m_db).exists(key)) return Written::NoPerson;
    m_db.exec(BuildUpdateSql(u"khb"_s, u"trim(考核年度)=? and 序号=?"_s, {storedYear.trimmed(), key},
                             u"考核年度,考核结果"_s, {year, result.trimmed()}));
    if (m_db.changes() == 0) return Written::NoRecord;
    t.commit();
    return Written::Stored;
}

void AppraisalRecords::remove(const QString& key, const QString& storedYear) {
    const QString stored = storedYear.trimmed();
    // A blank stored year deletes nothing.
    if (stored.isEmpty()) return;
    m_db.exec(u"delete from khb where 序号=? and trim(考核年度)=?"_s, {key, stored});
}

void AppraisalRecords::removeUndeterminedOfYear(const QString& key, const QString& year) {
    // The result is compared trimmed with the vocabulary's undetermined text.
    m_db.exec(u"delete from khb where 序号=? and trim(考核年度)=? and trim(考核结果)=?"_s,
              {key, year.trimmed(), vocab::UndeterminedAppraisalText()});
}

void AppraisalRecords::insert(const AppraisalRow& row) {
    // The whole row, its values in kColumns order.
    m_db.exec(BuildInsertSql(u"khb"_s, ColumnList(), RowValues(row, Columns())));
}

const QStringList& AppraisalRecords::MergedColumns() {
    // The key and unit code are not among these; the copy is given them apart.
    static const QStringList columns = {u"考核年度"_s, u"考核结果"_s, u"所属单位"_s};
    return columns;
}

void AppraisalRecords::copyFrom(Db& source, const QString& sourceKey, const QString& key,
                                const QString& unitCode) {
    CopyPersonRows(m_db, source, u"khb"_s, MergedColumns(), u"考核年度"_s, sourceKey, key, unitCode);
}

} // namespace kav::records
