/*
 * Runs the SQL behind the print dialog and category window over the staff table dab, the
 * salary-change table gzbd, and the lookups dwmc, jtwj and khb. Records join on 序号 and compare
 * reasons and months trimmed. They list in staff 排序, then month, then row id, so pages follow the
 * unit's staff order. Categories live in dab.套改年限; fillMissingCategories gives people without one
 * the value '2' so the category filters match them, and saveCategory rewrites them in one
 * transaction.
 */
#include "PrintRecords.h"

#include "CareerEvents.h"
#include "EducationRecords.h"
#include "SqlBuild.h"

namespace kav {

using namespace Qt::StringLiterals;

std::vector<PrintItem> PrintRecords::unitRecords(const QString& unitCode, const QString& reason,
                                                 const QString& from, const QString& to) {
    // between makes the range inclusive at both ends; months compare as trimmed text.
    const RecordSet rs =
        m_db.query(u"select g.rowid as 行号, d.序号 as 序号, d.姓名 as 姓名, g.变化原因 as 变化原因, "
                   u"g.执行年月 as 执行年月 from dab d join gzbd g on g.序号 = d.序号 "
                   u"where d.单位编号 = ? and trim(g.变化原因) = ? and trim(g.执行年月) between ? and ? "
                   u"order by d.排序, trim(g.执行年月), g.rowid"_s,
                   {unitCode, reason.trimmed(), from.trimmed(), to.trimmed()});
    std::vector<PrintItem> items;
    items.reserve(size_t(rs.size()));
    // Every text of an item is trimmed; the row id is the gzbd rowid that record() takes back.
    for (const Row& r : rs)
        items.push_back({r.value(u"行号"_s).toLongLong(), r.text(u"序号"_s).trimmed(),
                         r.text(u"姓名"_s).trimmed(), r.text(u"变化原因"_s).trimmed(),
                         r.text(u"执行年月"_s).trimmed()});
    return items;
}

std::optional<PrintRecord> PrintRecords::record(qint64 rowId) {
    // g.* supplies the salary-row columns ReadRow picks by SalaryRows::Columns. The staff columns
    // are read apart as DbText, so NULL stays apart from an empty text.
    const RecordSet rs = m_db.query(u"select g.rowid as 行号, g.*, d.姓名 as 姓名, d.性别 as 性别, "
                                    u"d.出生年月 as 出生年月, d.原工资 as 原工资 "
                                    u"from gzbd g join dab d on d.序号 = g.序号 where g.rowid = ? limit 1"_s,
                                    {rowId});
    // A row deleted since the list was read gives nothing rather than an empty record.
    if (rs.isEmpty()) return std::nullopt;
    const Row& r = rs.first();
    PrintRecord p;
    p.rowId = rowId;
    p.row = records::ReadRow(r, records::SalaryRows::Columns());
    p.name = records::DbText::fromValue(r.value(u"姓名"_s));
    p.sex = records::DbText::fromValue(r.value(u"性别"_s));
    p.born = records::DbText::fromValue(r.value(u"出生年月"_s));
    p.formerPay = records::DbText::fromValue(r.value(u"原工资"_s));
    return p;
}

std::vector<PrintRecord> PrintRecords::sheetRecords(const QString& unitCode, const QString& reason,
                                                    const QString& from, const QString& to,
                                                    const QString& category) {
    // A person whose 套改年限 is NULL matches no category here, since = never holds for NULL in SQL.
    const RecordSet rs =
        m_db.query(u"select g.rowid as 行号, g.*, d.姓名 as 姓名, d.性别 as 性别, d.出生年月 as 出生年月, "
                   u"d.原工资 as 原工资 from dab d join gzbd g on g.序号 = d.序号 "
                   u"where d.单位编号 = ? and d.套改年限 = ? and trim(g.变化原因) = ? "
                   u"and trim(g.执行年月) between ? and ? order by d.排序, trim(g.执行年月), g.rowid"_s,
                   {unitCode, category, reason.trimmed(), from.trimmed(), to.trimmed()});
    std::vector<PrintRecord> out;
    out.reserve(size_t(rs.size()));
    for (const Row& r : rs) {
        PrintRecord p;
        p.rowId = r.value(u"行号"_s).toLongLong();
        p.row = records::ReadRow(r, records::SalaryRows::Columns());
        p.name = records::DbText::fromValue(r.value(u"姓名"_s));
        p.sex = records::DbText::fromValue(r.value(u"性别"_s));
        p.born = records::DbText::fromValue(r.value(u"出生年月"_s));
        p.formerPay = records::DbText::fromValue(r.value(u"原工资"_s));
        out.push_back(std::move(p));
    }
    return out;
}

QHash<QString, int> PrintRecords::reasonCounts(const QString& unitName, const QString& category,
                                               const QString& from, const QString& to) {
    QHash<QString, int> counts;
    // This query selects the unit by g.所属单位, the name stored on each salary row, rather than by
    // the staff's 单位编号.
    const RecordSet rs = m_db.query(
        u"select trim(g.变化原因) as 原因, count(*) as 数 from dab d join gzbd g on g.序号 = d.序号 "
        u"where g.所属单位 = ? and d.套改年限 = ? and trim(g.执行年月) between ? and ? "
        u"group by trim(g.变化原因)"_s,
        {unitName, category, from.trimmed(), to.trimmed()});
    // Keys are trimmed reasons; a reason with no rows in the range has no entry.
    for (const Row& r : rs)
        counts.insert(r.text(u"原因"_s), r.value(u"数"_s).toInt());
    return counts;
}

void PrintRecords::fillMissingCategories(const QString& unitCode) {
    // Only NULL categories change; an empty text is a set value and is left alone.
    m_db.exec(u"update dab set 套改年限 = '2' where 单位编号 = ? and 套改年限 is null"_s, {unitCode});
}

std::vector<CategoryPerson> PrintRecords::categoryList(const QString& unitCode) {
    std::vector<CategoryPerson> people;
    // Listed in table order, not by 排序; the category stays DbText so the list can tell NULL from
    // empty.
    for (const Row& r : m_db.query(
             u"select 序号, 姓名, 职务, 套改年限 from dab where 单位编号 = ? order by rowid"_s, {unitCode}))
        people.push_back({r.text(u"序号"_s).trimmed(), r.text(u"姓名"_s).trimmed(),
                          r.text(u"职务"_s).trimmed(), records::DbText::fromValue(r.value(u"套改年限"_s))});
    return people;
}

void PrintRecords::saveCategory(const QStringList& keys, const QString& category) {
    // All or nothing: a clerk who sees an error must not be left with half the list changed.
    Transaction t(m_db);
    // A key with no dab row updates nothing.
    for (const QString& key : keys)
        m_db.exec(u"update dab set 套改年限 = ? where 序号 = ?"_s, {category, key});
    t.commit();
}

QString PrintRecords::unitPaySystem(const QString& unitName) {
    // limit 1 keeps a single value when unit names repeat.
    return NzText(m_db.scalar(u"select 单位性质 from dwmc where 单位名称 = ? limit 1"_s, {unitName}));
}

QString PrintRecords::allowanceDocument(const QString& month) {
    // When a month has several documents, the one entered first (lowest rowid) is returned.
    return NzText(m_db.scalar(u"select 执行文号 from jtwj where trim(执行年月) = ? order by rowid limit 1"_s,
                              {month.trimmed()}));
}

std::optional<QString> PrintRecords::latestEducation(const QString& key) {
    const auto newest = records::EducationRecords(m_db).newest(key);
    if (!newest) return std::nullopt;
    return newest->level.text();
}

std::optional<QString> PrintRecords::startWorkMonth(const QString& key) {
    // Only the first event listed with a month counts: if it is not 新参加工作 there is no start month,
    // even when a later event is.
    for (const records::CareerEventRow& e : records::CareerEvents(m_db).inOrder(key)) {
        if (e.month.trimmed().isEmpty()) continue;
        if (e.reason.trimmed() != u"新参加工作"_s) return std::nullopt;
        return e.month.text();
    }
    return std::nullopt;
}

int PrintRecords::undeterminedAppraisals(const QString& key, const QString& year, const QString& before) {
    // Counts the person's 不定等次 results of `year`, and only when `year` sorts before `before` as
    // text; otherwise 0.
    return m_db
        .scalar(u"select count(*) from khb where 序号 = ? and 考核年度 = ? and 考核年度 < ? "
                u"and 考核结果 = '不定等次'"_s,
                {key, year, before})
        .toInt();
}

} // namespace kav
