/*
 * Reads and writes a person's salary-change rows in gzbd and keeps the person's staff row in dab
 * in step with the newest of them. Every row maps to SalaryRow through kColumns, so reads through
 * ReadRow and the single insert use the same 23 columns in the same order. Rows are found by 序号
 * and, where a clerk picks one, also by rowid, because several rows can share a month and a
 * reason. updateChosen and deleteChosen run in one transaction with syncSalarySummary, which
 * passes the newest row through SummaryOf into the staff row. The bulk deletes and the allowance
 * setters touch gzbd alone and do not sync the staff row.
 */
#include "SalaryRows.h"

#include "SalarySums.h"
#include "SqlBuild.h"
#include "StaffRecords.h"
#include "Values.h"
#include "Vocabulary.h"

#include <array>

namespace kav::records {

namespace {

using namespace Qt::StringLiterals;
using R = SalaryRow;

// ReadRow, ColumnList and insert all take these entries in this order, so each name must be a gzbd
// column and the insert's bound values line up with its column list.
constexpr std::array<Column<R>, 23> kColumns{{
    {u"序号", &R::key},
    {u"单位编号", &R::unitCode},
    {u"所属单位", &R::unitName},
    {u"变化原因", &R::reason},
    {u"执行年月", &R::month},
    {u"职务类别", &R::category},
    {u"职务", &R::post},
    {u"非领导", &R::nonLeader},
    {u"特殊岗位", &R::specialPost},
    {u"级别", &R::level},
    {u"档次", &R::step},
    {u"岗位工资", &R::postWage},
    {u"薪级工资", &R::gradeWage},
    {u"教护", &R::teacherNurse},
    {u"房贴", &R::housing},
    {u"津贴补贴", &R::allowance},
    {u"特殊津贴1", &R::special1},
    {u"特殊津贴2", &R::special2},
    {u"特殊津贴3", &R::special3},
    {u"边远津贴", &R::remote},
    {u"合计", &R::total},
    {u"月增资", &R::increase},
    {u"审批年月", &R::approvalMonth},
}};

} // namespace

// Oldest first; within a month the smaller total first, so that a raise written in the same
// month as the row it raises is the newer one.
const RowOrder<SalaryRow>& SalaryRows::Order() {
    // Built once on first use; inOrder, newest, newestOfReason, firstOfReasons and
    // refreshPromotionYears all draw their order clauses from this one object. The 合计 entry
    // carries a flag that the 执行年月 entry lacks.
    static const RowOrder<SalaryRow> order{{u"执行年月", &R::month}, {u"合计", &R::total, true}};
    return order;
}

std::span<const Column<SalaryRow>> SalaryRows::Columns() {
    return kColumns;
}

QString SalaryRows::OldestFirstOrder() {
    return Order().oldestFirst();
}

QString SalaryRows::ColumnList() {
    // Built once; insert's statement and MergedColumns are both derived from this text, so all
    // three agree on the names and their order.
    static const QString list = records::ColumnList(Columns());
    return list;
}

std::vector<SalaryRow> SalaryRows::inOrder(const QString& key) {
    std::vector<SalaryRow> rows;
    const RecordSet rs =
        m_db.query(u"select * from gzbd where 序号=? order by "_s + Order().oldestFirst(), {key});
    rows.reserve(size_t(rs.size()));
    for (const Row& r : rs)
        rows.push_back(ReadRow(r, Columns()));
    return rows;
}

std::vector<std::pair<qint64, SalaryRow>> SalaryRows::inOrderWithIds(const QString& key) {
    std::vector<std::pair<qint64, SalaryRow>> rows;
    const RecordSet rs = m_db.query(
        u"select rowid as 行号, * from gzbd where 序号=? order by "_s + Order().oldestFirst(), {key});
    rows.reserve(size_t(rs.size()));
    for (const Row& r : rs)
        rows.emplace_back(r.at(0).toLongLong(), ReadRow(r, Columns())); // 行号, the first column
    return rows;
}

std::optional<SalaryRow> SalaryRows::newest(const QString& key) {
    const RecordSet rs = m_db.query(
        u"select * from gzbd where 序号=? order by "_s + Order().newestFirst() + u" limit 1"_s, {key});
    if (rs.isEmpty()) return std::nullopt;
    return ReadRow(rs.first(), Columns());
}

QString SalaryRows::lastChangeMonth(const QString& key) {
    // max compares the trimmed texts as text, so the result is the latest month only when month
    // texts sort the way dates do. A person with no rows gives NULL, which is passed to NzText.
    return NzText(m_db.scalar(u"select max(trim(执行年月)) from gzbd where 序号=?"_s, {key}));
}

// Each has* query selects 1 with limit 1: the scalar is valid only when some row matched, so
// isValid() is the answer and at most one row is read.
bool SalaryRows::hasRowAt(const QString& key, const QString& reason, const QString& month) {
    return m_db
        .scalar(u"select 1 from gzbd where 序号=? and trim(变化原因)=? and trim(执行年月)=? limit 1"_s,
                {key, reason.trimmed(), month.trimmed()})
        .isValid();
}

// Unlike hasRowAt, the month is ignored, so a row of the reason in any month counts.
bool SalaryRows::hasReason(const QString& key, const QString& reason) {
    return m_db
        .scalar(u"select 1 from gzbd where 序号=? and trim(变化原因)=? limit 1"_s, {key, reason.trimmed()})
        .isValid();
}

bool SalaryRows::hasAny(const QString& key) {
    return m_db.scalar(u"select 1 from gzbd where 序号=? limit 1"_s, {key}).isValid();
}

// Uses the same filter as hasReason, ordered newest first; of two rows of the reason, the later
// one in Order() is returned.
std::optional<SalaryRow> SalaryRows::newestOfReason(const QString& key, const QString& reason) {
    const RecordSet rs = m_db.query(u"select * from gzbd where 序号=? and trim(变化原因)=? order by "_s +
                                        Order().newestFirst() + u" limit 1"_s,
                                    {key, reason.trimmed()});
    if (rs.isEmpty()) return std::nullopt;
    return ReadRow(rs.first(), Columns());
}

// The year is matched against the first four characters of the trimmed 执行年月, so a month text
// starting "2023" matches the year "2023". A year given as " 2023 " is trimmed first.
bool SalaryRows::hasReasonInYear(const QString& key, const QString& reason, const QString& year) {
    return m_db
        .scalar(
            u"select 1 from gzbd where 序号=? and trim(变化原因)=? and substr(trim(执行年月), 1, 4)=? limit 1"_s,
            {key, reason.trimmed(), year.trimmed()})
        .isValid();
}

// ifnull makes a row with no reason count as the empty reason, so it differs from any non-empty
// reason and counts here. The <= compares trimmed months as text and includes rows of the month
// itself.
bool SalaryRows::hasOtherReasonBy(const QString& key, const QString& reason, const QString& month) {
    return m_db
        .scalar(
            u"select 1 from gzbd where 序号=? and trim(ifnull(变化原因, ''))<>? and trim(执行年月)<=? limit 1"_s,
            {key, reason.trimmed(), month.trimmed()})
        .isValid();
}

std::optional<SalaryRow> SalaryRows::firstOfReasons(const QString& key, const QStringList& reasons) {
    // With no reasons nothing can match, so no query is run.
    if (reasons.isEmpty()) return std::nullopt;
    QVariantList values{key};
    for (const QString& r : reasons)
        values << r.trimmed();
    // There is one placeholder per reason, so three reasons give "?,?,?". values holds the key
    // first and then the trimmed reasons in list order, matching the placeholders from left to
    // right.
    const QString marks = QStringList(reasons.size(), u"?"_s).join(QLatin1Char(','));
    // Ordered oldest first with limit 1, so the earliest row of any of the reasons is returned.
    const RecordSet rs =
        m_db.query(u"select * from gzbd where 序号=? and trim(变化原因) in (%1) order by "_s.arg(marks) +
                       Order().oldestFirst() + u" limit 1"_s,
                   values);
    if (rs.isEmpty()) return std::nullopt;
    return ReadRow(rs.first(), Columns());
}

void SalaryRows::insert(const SalaryRow& row) {
    // The engine writes tens of rows a person: the statement is put together once, and each value
    // bound as the builders bind it.
    static const QString sql = u"insert into gzbd ("_s + ColumnList() + u") values ("_s +
                               QStringList(qsizetype(kColumns.size()), u"?"_s).join(QLatin1Char(',')) +
                               u")"_s;
    QVariantList values;
    values.reserve(qsizetype(kColumns.size()));
    // The statement above is static and is assembled once, with 23 placeholders for the 23
    // columns. Each member is read through its pointer-to-member in kColumns order, so the values
    // line up with the column list.
    for (const auto& c : kColumns)
        values << BindValue((row.*(c.member)).toValue());
    m_db.exec(sql, values);
}

std::optional<SalaryRow> SalaryRows::findById(const QString& key, qint64 rowId) {
    // Both 序号 and rowid must match, so a rowid now held by another person's row gives nullopt.
    const RecordSet rs = m_db.query(u"select * from gzbd where 序号=? and rowid=?"_s, {key, rowId});
    if (rs.isEmpty()) return std::nullopt;
    return ReadRow(rs.first(), Columns());
}

const QStringList& SalaryRows::HandEditedColumns() {
    // updateChosen expects its values in this order; they are paired with these names by position.
    static const QStringList columns = {u"职务类别"_s, u"职务"_s,      u"级别"_s,      u"档次"_s,
                                        u"岗位工资"_s, u"薪级工资"_s,  u"教护"_s,      u"津贴补贴"_s,
                                        u"房贴"_s,     u"特殊津贴1"_s, u"特殊津贴2"_s, u"特殊津贴3"_s,
                                        u"边远津贴"_s, u"合计"_s,      u"月增资"_s};
    return columns;
}

Written SalaryRows::updateChosen(const QString& key, qint64 rowId, const QStringList& values) {
    QVariantList bound;
    // Each value is trimmed before binding.
    for (const QString& v : values)
        bound << v.trimmed();
    // The existence check, the update and the summary sync share this transaction. The early
    // returns skip t.commit().
    Transaction t(m_db);
    // A row of a person deleted meanwhile is not written: the person's summary could not follow.
    if (!StaffRecords(m_db).exists(key)) return Written::NoPerson;
    m_db.exec(BuildUpdateSql(u"gzbd"_s, u"序号=? and rowid=?"_s, {key, rowId}, HandEditedColumns().join(u','),
                             bound));
    // changes() counts the rows the update touched; 0 means no row had both the key and the rowid.
    if (m_db.changes() == 0) return Written::NoRecord;
    syncSalarySummary(key);
    t.commit();
    return Written::Stored;
}

void SalaryRows::deleteChosen(const QString& key, const QString& month, const QString& reason) {
    Transaction t(m_db);
    // Every row of that month and reason is deleted, which may be more than one. The summary and
    // the promotion years are then recomputed from the rows that are left, inside the same
    // transaction.
    m_db.exec(u"delete from gzbd where 序号=? and trim(执行年月)=? and trim(变化原因)=?"_s,
              {key, month.trimmed(), reason.trimmed()});
    syncSalarySummary(key);
    refreshPromotionYears(key);
    t.commit();
}

void SalaryRows::deleteAfter(const QString& key, const QString& month) {
    // 执行年月 is compared as stored, without trim, text against text. Rows of the month itself stay.
    m_db.exec(u"delete from gzbd where 序号=? and 执行年月>?"_s, {key, month});
}

void SalaryRows::deleteAll(const QString& key) {
    m_db.exec(u"delete from gzbd where 序号=?"_s, {key});
}

void SalaryRows::deleteById(const QString& key, qint64 id) {
    m_db.exec(u"delete from gzbd where 序号=? and rowid=?"_s, {key, id});
}

void SalaryRows::deleteAllBut(const QString& key, const QString& reason) {
    // ifnull makes a NULL reason count as "", so such rows are deleted unless the reason kept is
    // the empty one.
    m_db.exec(u"delete from gzbd where 序号=? and trim(ifnull(变化原因, ''))<>?"_s, {key, reason.trimmed()});
}

void SalaryRows::syncSalarySummary(const QString& key) {
    // Without this->, newest in its own initializer would name the local being declared.
    const std::optional<SalaryRow> newest = this->newest(key);
    // A person with no rows passes nullptr, which empties the grade and pay columns of the staff
    // row.
    StaffRecords(m_db).writeSalarySummary(key, SummaryOf(newest ? &*newest : nullptr));
}

SalarySummary SalaryRows::SummaryOf(const SalaryRow* newest) {
    // writeSalarySummary skips unset fields; workStart is never set here, so the staff row's 工作时间
    // stays as it is.
    SalarySummary s;
    if (!newest) {
        // With no row, 档次, 级别, 工资, 津贴 and 合计 become empty text, while category and post stay unset
        // and keep their stored values.
        s.step = s.level = s.pay = s.allowance = s.total = QVariant(u""_s);
        return s;
    }
    const SalaryRow& r = *newest;
    const salarysums::RowAmounts amounts = salarysums::RowAmounts::of(r);
    // Allowances are rounded once to cents, pay is kept exact, and the total adds the two. For
    // example, 岗位工资 1000, 薪级工资 500.5 and allowances adding to 300.125 give allowances 300.13 and a
    // total formatted from 1800.63.
    const Amount allowances = salarysums::AllowanceSumCents(amounts);
    const Amount pay = salarysums::Pay(amounts);
    s.category = r.category.toValue();
    s.post = r.post.toValue();
    s.step = r.step.toValue();
    s.level = r.level.toValue();
    s.pay = FormatAmount(pay);
    s.allowance = allowances.toPlain();
    s.total = FormatAmount(pay + allowances);
    return s;
}

void SalaryRows::refreshPromotionYears(const QString& key) {
    // Returns the trimmed month of the newest row of the reason bound second. ifnull makes a row
    // without a month yield "" rather than no value, so that row gives an empty year instead of
    // the no-row default.
    const QString newestOfReason =
        u"select trim(ifnull(执行年月, '')) from gzbd where 序号=? and trim(变化原因)=? order by "_s +
        Order().newestFirst() + u" limit 1"_s;
    const QVariant step =
        m_db.scalar(newestOfReason, {key, vocab::SalaryReasonText(vocab::SalaryReason::StepRaise)});
    // left(4) takes the year, so a month text starting "2023" gives "2023".
    const QString stepYear = step.isValid() ? step.toString().left(4) : u" "_s;
    // Written directly: the builder would cut the single blank that marks "no step raise".
    m_db.exec(u"update dab set 考核年起=? where 序号=?"_s, {stepYear, key});
    const QVariant grade =
        m_db.scalar(newestOfReason, {key, vocab::SalaryReasonText(vocab::SalaryReason::GradePromotion)});
    // With no grade-promotion row, 任职时间 is set to the empty text.
    const QString gradeYear = grade.isValid() ? grade.toString().left(4) : u""_s;
    m_db.exec(u"update dab set 任职时间=? where 序号=?"_s, {gradeYear, key});
}

namespace {

// Pairs each allowance column name with its SalaryRow member. kAllowances is indexed by
// AllowanceColumn, so its entries follow that enum: Subsidy is 津贴补贴, Housing is 房贴, then the three
// specials and Remote.
struct AllowanceSpec {
    const char16_t* name;
    DbText SalaryRow::*member;
};
constexpr std::array<AllowanceSpec, kAllowanceColumnCount> kAllowances{{
    {u"津贴补贴", &R::allowance},
    {u"房贴", &R::housing},
    {u"特殊津贴1", &R::special1},
    {u"特殊津贴2", &R::special2},
    {u"特殊津贴3", &R::special3},
    {u"边远津贴", &R::remote},
}};

} // namespace

QString SalaryRows::AllowanceColumnName(AllowanceColumn column) {
    // at() throws std::out_of_range for a value outside 0..5 instead of reading past the array.
    return QString::fromUtf16(kAllowances.at(size_t(column)).name);
}

DbText SalaryRow::*SalaryRows::AllowanceMember(AllowanceColumn column) {
    return kAllowances.at(size_t(column)).member;
}

std::vector<std::pair<qint64, SalaryRow>> SalaryRows::inScope(const QString& key, MonthScope scope,
                                                              const QString& month) {
    // 行号 comes first, so at(0) is the rowid. There is no order clause, so rows come in whatever
    // order the table yields them.
    QString sql = u"select rowid as 行号, * from gzbd where 序号=?"_s;
    QVariantList values{key};
    if (scope != MonthScope::All) {
        // The month is trimmed and compared as text with the trimmed 执行年月, NULL as "". UpTo keeps
        // rows on or before the month and From keeps rows on or after it, both including the month
        // itself. A NULL month is "" and so sorts before any month.
        sql += scope == MonthScope::UpTo ? u" and trim(ifnull(执行年月, ''))<=?"_s
                                         : u" and trim(ifnull(执行年月, ''))>=?"_s;
        values << month.trimmed();
    }
    std::vector<std::pair<qint64, SalaryRow>> rows;
    const RecordSet rs = m_db.query(sql, values);
    rows.reserve(size_t(rs.size()));
    for (const Row& r : rs)
        rows.emplace_back(r.at(0).toLongLong(), ReadRow(r, Columns())); // 行号, the first column
    return rows;
}

bool SalaryRows::setAllowancesById(const QString& key, qint64 id, const QStringList& allowances,
                                   const QString& total) {
    QStringList names;
    QVariantList values;
    // allowances.value(i) yields an empty text for a missing index, so a shorter list clears the
    // remaining allowance columns.
    for (int i = 0; i < kAllowanceColumnCount; ++i) {
        names << AllowanceColumnName(AllowanceColumn(i));
        values << allowances.value(i).trimmed();
    }
    names << u"合计"_s;
    // total is bound untrimmed, unlike the allowances.
    values << total;
    m_db.exec(
        BuildUpdateSql(u"gzbd"_s, u"rowid=? and 序号=?"_s, {id, key}, names.join(QLatin1Char(',')), values));
    // false means no row had both that rowid and that 序号.
    return m_db.changes() > 0;
}

bool SalaryRows::setAllowanceById(const QString& key, qint64 id, AllowanceColumn column, const QString& value,
                                  const QString& total) {
    // The column name comes from the fixed kAllowances list, so only those six names reach the
    // statement text.
    m_db.exec(BuildUpdateSql(u"gzbd"_s, u"rowid=? and 序号=?"_s, {id, key},
                             AllowanceColumnName(column) + u",合计"_s, {value.trimmed(), total}));
    return m_db.changes() > 0;
}

namespace {

StaffSalaryRow ReadStaffSalaryRow(const Row& r) {
    StaffSalaryRow p;
    // 行号 and the dab columns are aliases set by the calling queries; the gzbd columns come from
    // g.* through ReadRow.
    p.rowId = r.value(u"行号"_s).toLongLong();
    p.row = ReadRow(r, SalaryRows::Columns());
    p.name = DbText::fromValue(r.value(u"姓名"_s));
    p.sex = DbText::fromValue(r.value(u"性别"_s));
    p.born = DbText::fromValue(r.value(u"出生年月"_s));
    p.formerPay = DbText::fromValue(r.value(u"原工资"_s));
    return p;
}

} // namespace

std::vector<SalaryRowItem> SalaryRows::unitItems(const QString& unitCode, const QString& reason,
                                                 const QString& from, const QString& to) {
    // Persons are chosen by the staff row's 单位编号, not the row's own copy. between includes both
    // ends and compares trimmed texts.
    const RecordSet rs =
        m_db.query(u"select g.rowid as 行号, d.序号 as 序号, d.姓名 as 姓名, g.变化原因 as 变化原因, "
                   u"g.执行年月 as 执行年月 from dab d join gzbd g on g.序号 = d.序号 "
                   u"where d.单位编号 = ? and trim(g.变化原因) = ? and trim(g.执行年月) between ? and ? "
                   u"order by d.排序, trim(g.执行年月), g.rowid"_s,
                   {unitCode, reason.trimmed(), from.trimmed(), to.trimmed()});
    std::vector<SalaryRowItem> items;
    items.reserve(size_t(rs.size()));
    for (const Row& r : rs)
        items.push_back({r.value(u"行号"_s).toLongLong(), r.text(u"序号"_s).trimmed(),
                         r.text(u"姓名"_s).trimmed(), r.text(u"变化原因"_s).trimmed(),
                         r.text(u"执行年月"_s).trimmed()});
    return items;
}

std::optional<StaffSalaryRow> SalaryRows::withStaff(qint64 rowId) {
    // Found by rowid alone, with no 序号 check. The join drops a row whose person has no staff row,
    // and then nullopt is returned.
    const RecordSet rs = m_db.query(u"select g.rowid as 行号, g.*, d.姓名 as 姓名, d.性别 as 性别, "
                                    u"d.出生年月 as 出生年月, d.原工资 as 原工资 "
                                    u"from gzbd g join dab d on d.序号 = g.序号 where g.rowid = ? limit 1"_s,
                                    {rowId});
    if (rs.isEmpty()) return std::nullopt;
    return ReadStaffSalaryRow(rs.first());
}

std::vector<StaffSalaryRow> SalaryRows::unitRowsWithStaff(const QString& unitCode, const QString& reason,
                                                          const QString& from, const QString& to,
                                                          const QString& reportTo) {
    // Same selection as unitItems, with d.套改年限 also compared to reportTo as given, untrimmed.
    const RecordSet rs =
        m_db.query(u"select g.rowid as 行号, g.*, d.姓名 as 姓名, d.性别 as 性别, d.出生年月 as 出生年月, "
                   u"d.原工资 as 原工资 from dab d join gzbd g on g.序号 = d.序号 "
                   u"where d.单位编号 = ? and d.套改年限 = ? and trim(g.变化原因) = ? "
                   u"and trim(g.执行年月) between ? and ? order by d.排序, trim(g.执行年月), g.rowid"_s,
                   {unitCode, reportTo, reason.trimmed(), from.trimmed(), to.trimmed()});
    std::vector<StaffSalaryRow> out;
    out.reserve(size_t(rs.size()));
    for (const Row& r : rs)
        out.push_back(ReadStaffSalaryRow(r));
    return out;
}

QHash<QString, int> SalaryRows::reasonCounts(const QString& unitName, const QString& reportTo,
                                             const QString& from, const QString& to) {
    QHash<QString, int> counts;
    // Here the unit is matched on the row's own 所属单位 copy, untrimmed. The person must still have a
    // staff row of the report-to category.
    const RecordSet rs = m_db.query(
        u"select trim(g.变化原因) as 原因, count(*) as 数 from dab d join gzbd g on g.序号 = d.序号 "
        u"where g.所属单位 = ? and d.套改年限 = ? and trim(g.执行年月) between ? and ? "
        u"group by trim(g.变化原因)"_s,
        {unitName, reportTo, from.trimmed(), to.trimmed()});
    // There is one entry per group, keyed by the trimmed reason.
    for (const Row& r : rs)
        counts.insert(r.text(u"原因"_s), r.value(u"数"_s).toInt());
    return counts;
}

const QStringList& SalaryRows::MergedColumns() {
    // Splits the 23 names of ColumnList on bare commas and drops 序号 and 单位编号, leaving 21. A space
    // after a comma would keep those two.
    static const QStringList columns = [] {
        QStringList c = ColumnList().split(QLatin1Char(','));
        c.removeAll(u"序号"_s);
        c.removeAll(u"单位编号"_s);
        return c;
    }();
    return columns;
}

void SalaryRows::copyFrom(Db& source, const QString& sourceKey, const QString& key, const QString& unitCode,
                          const QString& exceptReason) {
    // Without exceptReason every row is copied. With it, the filter keeps rows that have no reason
    // as well as rows of any other trimmed reason.
    if (exceptReason.isEmpty())
        CopyPersonRows(m_db, source, u"gzbd"_s, MergedColumns(), u"执行年月"_s, sourceKey, key, unitCode);
    else
        CopyPersonRows(m_db, source, u"gzbd"_s, MergedColumns(), u"执行年月"_s, sourceKey, key, unitCode,
                       u"变化原因 is null or trim(变化原因)<>?"_s, {exceptReason.trimmed()});
}

} // namespace kav::records
