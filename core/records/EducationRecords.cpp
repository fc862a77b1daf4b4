/*
 * Keeps a person's degrees in the xlb table, rows found by 序号 and named within the person by 毕业年月.
 * kColumns maps column names to EducationRow members for decoding rows and for inserts, and
 * Order() gives the graduation-month ORDER BY used by every read. add and update run in a
 * Transaction that first checks the person exists in the staff table; remove, insert and deleteAll
 * write directly without one. newestOnOrBefore picks the degree in force at a month, and copyFrom
 * brings in a reported file's rows.
 */
#include "EducationRecords.h"

#include "SqlBuild.h"
#include "StaffRecords.h"

#include <array>

namespace kav::records {

namespace {

using namespace Qt::StringLiterals;
using R = EducationRow;

// add binds its values by position in this order, 所属单位 before 单位编号, although its parameters take
// the unit code before the name.
constexpr std::array<Column<R>, 7> kColumns{{
    {u"序号", &R::key},
    {u"毕业年月", &R::graduated},
    {u"学历", &R::level},
    {u"学制", &R::years},
    {u"套改学年", &R::counts},
    {u"所属单位", &R::unitName},
    {u"单位编号", &R::unitCode},
}};

} // namespace

std::span<const Column<EducationRow>> EducationRecords::Columns() {
    return kColumns;
}

const RowOrder<EducationRow>& EducationRecords::Order() {
    static const RowOrder<EducationRow> order{{u"毕业年月", &EducationRow::graduated}};
    return order;
}

QString EducationRecords::ColumnList() {
    static const QString list = records::ColumnList(Columns());
    return list;
}

std::vector<EducationRow> EducationRecords::inOrder(const QString& key) {
    std::vector<EducationRow> rows;
    for (const Row& r :
         m_db.query(u"select * from xlb where 序号=? order by "_s + Order().oldestFirst(), {key}))
        rows.push_back(ReadRow(r, Columns()));
    return rows;
}

std::optional<EducationRow> EducationRecords::newest(const QString& key) {
    const RecordSet rs = m_db.query(
        u"select * from xlb where 序号=? order by "_s + Order().newestFirst() + u" limit 1"_s, {key});
    if (rs.isEmpty()) return std::nullopt;
    return ReadRow(rs.first(), Columns());
}

std::optional<EducationRow> EducationRecords::newestOnOrBefore(const QString& key, const QString& month) {
    // A missing month reads as '' and so counts as graduated before any month. Months compare as
    // text: for 202309, rows 202306 and '' qualify and 202312 does not; newest first then returns
    // 202306.
    const RecordSet rs =
        m_db.query(u"select * from xlb where 序号=? and trim(ifnull(毕业年月, ''))<=? order by "_s +
                       Order().newestFirst() + u" limit 1"_s,
                   {key, month.trimmed()});
    if (rs.isEmpty()) return std::nullopt;
    return ReadRow(rs.first(), Columns());
}

int EducationRecords::count(const QString& key) {
    // Counts every row of the person, including those stored without a month.
    return int(m_db.scalar(u"select count(*) from xlb where 序号=?"_s, {key}).toLongLong());
}

bool EducationRecords::hasMonth(const QString& key, const QString& month) {
    const QString m = month.trimmed();
    if (m.isEmpty()) return false;
    // The selected 1 comes back only for a matching row; a blank month is never taken, and a NULL
    // 毕业年月 never matches.
    return m_db.scalar(u"select 1 from xlb where 序号=? and trim(毕业年月)=? limit 1"_s, {key, m}).isValid();
}

Written EducationRecords::add(const QString& key, const QString& graduated, const QString& level,
                              const QString& years, const QString& counts, const QString& unitCode,
                              const QString& unitName) {
    Transaction t(m_db);
    // The check is inside the transaction; returning skips commit().
    if (!StaffRecords(m_db).exists(key)) return Written::NoPerson;
    // Degree texts are trimmed, so the trimmed lookups find them; the unit name and code are
    // stored as given.
    m_db.exec(BuildInsertSql(
        u"xlb"_s, ColumnList(),
        {key, graduated.trimmed(), level.trimmed(), years.trimmed(), counts.trimmed(), unitName, unitCode}));
    t.commit();
    return Written::Stored;
}

Written EducationRecords::update(const QString& key, const QString& storedMonth, const QString& graduated,
                                 const QString& level, const QString& years, const QString& counts) {
    Transaction t(m_db);
    if (!StaffRecords(m_db).exists(key)) return Written::NoPerson;
    // Every row whose trimmed month equals the stored one gets the new month, level, schooling
    // years and 套改学年.
    m_db.exec(BuildUpdateSql(u"xlb"_s, u"trim(毕业年月)=? and 序号=?"_s, {storedMonth.trimmed(), key},
                             u"毕业年月,学历,学制,套改学年"_s,
                             {graduated.trimmed(), level.trimmed(), years.trimmed(), counts.trimmed()}));
    // No matching row gives NoRecord, returning before commit().
    if (m_db.changes() == 0) return Written::NoRecord;
    t.commit();
    return Written::Stored;
}

void EducationRecords::remove(const QString& key, const QString& storedMonth) {
    const QString stored = storedMonth.trimmed();
    // A blank month names nothing and deletes nothing.
    if (stored.isEmpty()) return;
    m_db.exec(u"delete from xlb where 序号=? and trim(毕业年月)=?"_s, {key, stored});
}

void EducationRecords::insert(const EducationRow& row) {
    m_db.exec(BuildInsertSql(u"xlb"_s, ColumnList(), RowValues(row, Columns())));
}

void EducationRecords::deleteAll(const QString& key) {
    m_db.exec(u"delete from xlb where 序号=?"_s, {key});
}

const QStringList& EducationRecords::MergedColumns() {
    // 序号 and 单位编号 are left out because the copy writes the new key and unit itself.
    static const QStringList columns = {u"毕业年月"_s, u"学历"_s, u"学制"_s, u"套改学年"_s, u"所属单位"_s};
    return columns;
}

void EducationRecords::copyFrom(Db& source, const QString& sourceKey, const QString& key,
                                const QString& unitCode) {
    // 毕业年月 is the column the copied rows are ordered by.
    CopyPersonRows(m_db, source, u"xlb"_s, MergedColumns(), u"毕业年月"_s, sourceKey, key, unitCode);
}

} // namespace kav::records
