/*
 * Reads and writes a person's career events in the jlb table, rows found by 序号, and keeps the
 * person's staff row in dab in step with them. kColumns pairs each column name with a
 * CareerEventRow member; reads decode rows through it, inserts bind through it, and Order()
 * supplies every ORDER BY. The clerk's writes (add, update, rewrite, delete) run in one
 * Transaction each: they check that the person exists, change jlb, then update dab's 工作时间, 职务类别 or
 * 考核年起 before commit. The engine's write-back methods name rows by rowid plus 序号 and open no
 * transaction of their own.
 */
#include "CareerEvents.h"

#include "SqlBuild.h"
#include "StaffRecords.h"
#include "Values.h"
#include "Vocabulary.h"

#include <array>

namespace kav::records {

namespace {

using namespace Qt::StringLiterals;
using R = CareerEventRow;

// addEvent binds its values by position in this order (序号 … 所属单位, 处理), so reordering entries here
// means reordering that list too.
constexpr std::array<Column<R>, 11> kColumns{{
    {u"序号", &R::key},
    {u"变化年月", &R::month},
    {u"变化原因", &R::reason},
    {u"职务类别", &R::category},
    {u"职务", &R::post},
    {u"岗位等级", &R::postGrade},
    {u"非领导", &R::nonLeader},
    {u"特殊岗位", &R::specialPost},
    {u"单位编号", &R::unitCode},
    {u"所属单位", &R::unitName},
    {u"处理", &R::processed},
}};

// Decodes every result row through the same column table, in the order the query returned them.
std::vector<CareerEventRow> readAll(const RecordSet& rs) {
    std::vector<CareerEventRow> rows;
    rows.reserve(size_t(rs.size()));
    for (const Row& r : rs)
        rows.push_back(ReadRow(r, CareerEvents::Columns()));
    return rows;
}

} // namespace

std::span<const Column<CareerEventRow>> CareerEvents::Columns() {
    return kColumns;
}

const RowOrder<CareerEventRow>& CareerEvents::Order() {
    static const RowOrder<CareerEventRow> order{{u"变化年月", &CareerEventRow::month}};
    return order;
}

QString CareerEvents::ColumnList() {
    // Built once on first use and reused by every insert.
    static const QString list = records::ColumnList(Columns());
    return list;
}

std::vector<CareerEventRow> CareerEvents::inOrder(const QString& key) {
    return readAll(m_db.query(u"select * from jlb where 序号=? order by "_s + Order().oldestFirst(), {key}));
}

std::vector<NumberedCareerEvent> CareerEvents::inOrderNumbered(const QString& key, int* storedColumns) {
    const RecordSet rs = m_db.query(
        u"select rowid as 行号, * from jlb where 序号=? order by "_s + Order().oldestFirst(), {key});
    // rowid comes first as 行号, so a row's size minus one is the table's own column count: a table
    // of 11 columns gives 12 values and 11. With no rows or a null pointer, *storedColumns is left
    // untouched.
    if (storedColumns && !rs.isEmpty()) *storedColumns = rs.first().size() - 1;
    std::vector<NumberedCareerEvent> rows;
    rows.reserve(size_t(rs.size()));
    for (const Row& r : rs)
        rows.push_back({r.at(0).toLongLong(), ReadRow(r, Columns())}); // 行号, the first column
    return rows;
}

std::optional<CareerEventRow> CareerEvents::newest(const QString& key) {
    const RecordSet rs = m_db.query(
        u"select * from jlb where 序号=? order by "_s + Order().newestFirst() + u" limit 1"_s, {key});
    if (rs.isEmpty()) return std::nullopt;
    return ReadRow(rs.first(), Columns());
}

std::vector<CareerEventRow> CareerEvents::newestTwo(const QString& key) {
    return readAll(m_db.query(
        u"select * from jlb where 序号=? order by "_s + Order().newestFirst() + u" limit 2"_s, {key}));
}

std::optional<CareerEventRow> CareerEvents::firstOfReason(const QString& key, const QString& reason) {
    // Both sides are trimmed, so a stored ' 调入 ' matches '调入'; a NULL 变化原因 trims to NULL and never
    // matches.
    const RecordSet rs = m_db.query(u"select * from jlb where 序号=? and trim(变化原因)=? order by "_s +
                                        Order().oldestFirst() + u" limit 1"_s,
                                    {key, reason.trimmed()});
    if (rs.isEmpty()) return std::nullopt;
    return ReadRow(rs.first(), Columns());
}

bool CareerEvents::hasMonth(const QString& key, const QString& month) {
    const QString m = month.trimmed();
    if (m.isEmpty()) return false;
    // Only a matching row yields the selected 1, so a valid scalar means the month is taken; a
    // NULL 变化年月 never matches.
    return m_db.scalar(u"select 1 from jlb where 序号=? and trim(变化年月)=? limit 1"_s, {key, m}).isValid();
}

Written CareerEvents::addEvent(const QString& key, const CareerEventInput& in, const QString& unitCode,
                               const QString& unitName) {
    const QString month = in.month.trimmed();
    const QString reason = in.reason.trimmed();
    const QString category = in.category.trimmed();
    Transaction t(m_db);
    // The existence check runs inside the transaction, so the person cannot vanish between check
    // and insert; returning here skips commit().
    if (!StaffRecords(m_db).exists(key)) return Written::NoPerson;
    // Texts are stored trimmed so that the trimmed lookups of hasMonth and the updates find them;
    // 处理 starts as vocab::NoText(), marking the event as not yet priced. The unit code and name go
    // in as given.
    m_db.exec(BuildInsertSql(u"jlb"_s, ColumnList(),
                             {key, month, reason, category, in.post.trimmed(), in.postGrade.trimmed(),
                              in.nonLeader.trimmed(), in.specialPost.trimmed(), unitCode, unitName,
                              vocab::NoText()}));
    // Only a reason that parses as NewHire writes 工作时间, and it writes the trimmed month, e.g.
    // '202107'.
    if (vocab::ParseChangeReason(reason) == vocab::ChangeReason::NewHire)
        m_db.exec(u"update dab set 工作时间=? where 序号=?"_s, {month, key});
    followCategory(key, category);
    t.commit();
    return Written::Stored;
}

Written CareerEvents::updateEvent(const QString& key, const QString& storedMonth,
                                  const CareerEventInput& in) {
    const QString category = in.category.trimmed();
    Transaction t(m_db);
    if (!StaffRecords(m_db).exists(key)) return Written::NoPerson;
    // Every row whose trimmed 变化年月 equals the stored month is rewritten; 变化年月, 处理 and the unit
    // columns are not in the list and keep their values.
    m_db.exec(BuildUpdateSql(u"jlb"_s, u"trim(变化年月)=? and 序号=?"_s, {storedMonth.trimmed(), key},
                             u"变化原因,职务类别,职务,岗位等级,非领导,特殊岗位"_s,
                             {in.reason.trimmed(), category, in.post.trimmed(), in.postGrade.trimmed(),
                              in.nonLeader.trimmed(), in.specialPost.trimmed()}));
    // When no row matched, the method returns before followCategory, so dab's 职务类别 is left
    // unchanged.
    if (m_db.changes() == 0) return Written::NoRecord;
    followCategory(key, category);
    t.commit();
    return Written::Stored;
}

Written CareerEvents::rewriteEvent(const QString& key, const QString& storedMonth,
                                   const CareerEventInput& in) {
    const QString category = in.category.trimmed();
    Transaction t(m_db);
    if (!StaffRecords(m_db).exists(key)) return Written::NoPerson;
    // Column names and values pair by position; here 非领导 comes before 岗位等级 in both lists, unlike
    // updateEvent.
    m_db.exec(BuildUpdateSql(u"jlb"_s, u"trim(变化年月)=? and 序号=?"_s, {storedMonth.trimmed(), key},
                             u"变化年月,变化原因,职务类别,职务,非领导,岗位等级,特殊岗位"_s,
                             {in.month.trimmed(), in.reason.trimmed(), category, in.post.trimmed(),
                              in.nonLeader.trimmed(), in.postGrade.trimmed(), in.specialPost.trimmed()}));
    if (m_db.changes() == 0) return Written::NoRecord;
    followCategory(key, category);
    t.commit();
    return Written::Stored;
}

void CareerEvents::followCategory(const QString& key, const QString& category) {
    // Runs even when the category is empty, so a blank category empties the staff row's 职务类别.
    m_db.exec(u"update dab set 职务类别=? where 序号=?"_s, {category, key});
}

void CareerEvents::deleteEvent(const QString& key, const QString& storedMonth) {
    const QString stored = storedMonth.trimmed();
    // A blank month names nothing; events without a month are deleted through deleteEventByRowId.
    if (stored.isEmpty()) return;
    Transaction t(m_db);
    m_db.exec(u"delete from jlb where 序号=? and trim(变化年月)=?"_s, {key, stored});
    // Runs after the delete inside the same transaction, so newest() sees only the remaining
    // events.
    clearStepYearAfterLastEvent(key);
    t.commit();
}

void CareerEvents::deleteEventByRowId(const QString& key, qint64 rowId) {
    Transaction t(m_db);
    m_db.exec(u"delete from jlb where 序号=? and rowid=?"_s, {key, rowId});
    clearStepYearAfterLastEvent(key);
    t.commit();
}

void CareerEvents::deleteEventAlone(const QString& key, const QString& storedMonth) {
    const QString stored = storedMonth.trimmed();
    if (stored.isEmpty()) return;
    // No transaction and no 考核年起 check; the staff row is left as it was.
    m_db.exec(u"delete from jlb where 序号=? and trim(变化年月)=?"_s, {key, stored});
}

void CareerEvents::clearStepYearAfterLastEvent(const QString& key) {
    const QVariant since = m_db.scalar(u"select 考核年起 from dab where 序号=?"_s, {key});
    const std::optional<CareerEventRow> last = newest(key);
    // The year is the first four characters of the newest trimmed month: with 考核年起 2020, a newest
    // event of 201907 gives 2019 and empties it, while 202003 gives 2020 and keeps it. With no
    // events left it is always emptied, to '' rather than NULL.
    if (!last || Val(last->month.trimmed().left(4)) < Val(since))
        m_db.exec(u"update dab set 考核年起=? where 序号=?"_s, {u""_s, key});
}

void CareerEvents::markProcessed(const QString& key, const QString& month) {
    // coalesce turns a NULL month into '', so passing an empty month marks the events stored
    // without one; every row of the month is marked.
    m_db.exec(u"update jlb set 处理=? where 序号=? and trim(coalesce(变化年月,''))=?"_s,
              {vocab::YesText(), key, month.trimmed()});
}

void CareerEvents::insert(const CareerEventRow& row) {
    // Binds every column of the row in kColumns order, NULL staying NULL, with no existence check.
    m_db.exec(BuildInsertSql(u"jlb"_s, ColumnList(), RowValues(row, Columns())));
}

void CareerEvents::deleteAll(const QString& key) {
    m_db.exec(u"delete from jlb where 序号=?"_s, {key});
}

void CareerEvents::deleteById(const QString& key, qint64 id) {
    // Requiring 序号 as well means a rowid belonging to another person deletes nothing.
    m_db.exec(u"delete from jlb where 序号=? and rowid=?"_s, {key, id});
}

void CareerEvents::updateColumnsById(const QString& key, qint64 id, const CareerEventRow& row,
                                     const std::vector<const Column<CareerEventRow>*>& columns) {
    // An empty list would leave 'set' with nothing after it, so nothing is written.
    if (columns.empty()) return;
    QStringList sets;
    QVariantList values;
    for (const Column<CareerEventRow>* c : columns) {
        sets << QString::fromUtf16(c->name) + u"=?"_s;
        values << BindValue((row.*(c->member)).toValue());
    }
    // id and key go last, matching the order of 'rowid=? and 序号=?' after the SET placeholders.
    values << id << key;
    m_db.exec(u"update jlb set %1 where rowid=? and 序号=?"_s.arg(sets.join(QLatin1Char(','))), values);
}

void CareerEvents::setProcessedById(const QString& key, qint64 id, const DbText& processed) {
    m_db.exec(u"update jlb set 处理=? where rowid=? and 序号=?"_s, {processed.toValue(), id, key});
}

void CareerEvents::copyIntoScratch(const std::vector<CareerEventRow>& events) {
    // The whole scratch table is emptied, whoever's events it held, then each event is inserted
    // with its own statement.
    m_db.exec(u"delete from tempjl"_s);
    for (const CareerEventRow& e : events)
        m_db.exec(u"insert into tempjl (序号,变化年月,变化原因,职务类别,职务,岗位等级,非领导,特殊岗位,"
                  u"单位编号,所属单位,处理) values (?,?,?,?,?,?,?,?,?,?,?)"_s,
                  {e.key.toValue(), e.month.toValue(), e.reason.toValue(), e.category.toValue(),
                   e.post.toValue(), e.postGrade.toValue(), e.nonLeader.toValue(), e.specialPost.toValue(),
                   e.unitCode.toValue(), e.unitName.toValue(), e.processed.toValue()});
}

const QStringList& CareerEvents::MergedColumns() {
    // 序号 and 单位编号 are absent because the copy writes the new key and unit itself.
    static const QStringList columns = {u"变化年月"_s, u"变化原因"_s, u"职务类别"_s, u"职务"_s, u"非领导"_s,
                                        u"岗位等级"_s, u"特殊岗位"_s, u"所属单位"_s, u"处理"_s};
    return columns;
}

void CareerEvents::copyFrom(Db& source, const QString& sourceKey, const QString& key,
                            const QString& unitCode) {
    // 变化年月 is the column the copied rows are ordered by.
    CopyPersonRows(m_db, source, u"jlb"_s, MergedColumns(), u"变化年月"_s, sourceKey, key, unitCode);
}

} // namespace kav::records
