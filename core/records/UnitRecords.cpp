/*
 * Reads and writes the organisational units of the dwmc table through the connection the object
 * holds. Every read of whole rows goes through read(), which fills a UnitRow from the text columns
 * of kColumns and reads 排序 separately, as an integer. Lookups by name compare trimmed names and
 * take the first match by rowid, so among units sharing a name the one entered first wins. The
 * merge helpers and the order calls (fillMissingOrder, siblings, setOrder) work on the same 层次 /
 * 上级单位 links that topLevel and childrenOf read.
 */
#include "UnitRecords.h"

#include "SqlBuild.h"

#include <array>

namespace kav::records {

namespace {

using namespace Qt::StringLiterals;
using R = UnitRow;

// The column order here is also the order of the nine values ensureFirstUnit passes (code, name,
// level, then six empties) and of RowValues in insert, which appends 排序 after them, so a
// reordering must be matched there.
constexpr std::array<Column<R>, 9> kColumns{{
    {u"编号", &R::code},
    {u"单位名称", &R::name},
    {u"层次", &R::level},
    {u"单位性质", &R::nature},
    {u"经费来源", &R::funding},
    {u"转正高定", &R::extraSteps},
    {u"边远津贴类别", &R::remoteClass},
    {u"可否浮动工资", &R::mayFloat},
    {u"上级单位", &R::parentName},
}};

} // namespace

std::span<const Column<UnitRow>> UnitRecords::Columns() {
    return kColumns;
}

std::vector<UnitRow> UnitRecords::read(const RecordSet& rs) {
    std::vector<UnitRow> rows;
    rows.reserve(size_t(rs.size()));
    for (const Row& r : rs) {
        UnitRow u = ReadRow(r, Columns());
        // 排序 is not in kColumns, so it is read by name; the order stays unset unless the row
        // yields a valid value.
        const QVariant order = r.value(u"排序"_s);
        if (order.isValid()) u.order = order.toLongLong();
        rows.push_back(std::move(u));
    }
    return rows;
}

bool UnitRecords::isEmpty() {
    // limit 1 stops at the first row; scalar gives an invalid value only when the table has none.
    return !m_db.scalar(u"select 1 from dwmc limit 1"_s).isValid();
}

void UnitRecords::ensureFirstUnit(const QString& name) {
    if (!isEmpty()) return;
    const QString empty;
    m_db.exec(BuildInsertSql(u"dwmc"_s, records::ColumnList(Columns()),
                             {u"1"_s, name, u"一"_s, empty, empty, empty, empty, empty, empty}));
}

std::vector<UnitRow> UnitRecords::topLevel() {
    return read(m_db.query(u"select * from dwmc where 层次 = ? order by 排序, rowid"_s, {u"一"_s}));
}

std::vector<UnitRow> UnitRecords::childrenOf(const QString& levelName, const QString& parentName) {
    return read(m_db.query(u"select * from dwmc where 层次 = ? and 上级单位 = ? order by 排序, rowid"_s,
                           {levelName, parentName}));
}

std::optional<QString> UnitRecords::nameOf(const QString& code) {
    const QVariant name = m_db.scalar(u"select 单位名称 from dwmc where 编号=?"_s, {code});
    if (!name.isValid()) return std::nullopt;
    return name.toString();
}

QString UnitRecords::extraStepsOf(const QString& unitName) {
    const RecordSet rs =
        m_db.query(u"select 转正高定 from dwmc where 单位名称 = ? order by rowid limit 1"_s, {unitName});
    return rs.isEmpty() ? QString() : rs.first().text(u"转正高定"_s);
}

QString UnitRecords::paySystemOf(const QString& unitName) {
    return NzText(m_db.scalar(u"select 单位性质 from dwmc where 单位名称 = ? limit 1"_s, {unitName}));
}

void UnitRecords::insert(const UnitRow& row) {
    QVariantList values = RowValues(row, Columns());
    // The order goes last to match the ",排序" appended to the column list; an unset order binds an
    // empty QVariant.
    values << (row.order ? QVariant(*row.order) : QVariant());
    m_db.exec(BuildInsertSql(u"dwmc"_s, records::ColumnList(Columns()) + u",排序"_s, values));
}

void UnitRecords::deleteAll() {
    m_db.exec(u"delete from dwmc"_s);
}

std::optional<UnitRow> UnitRecords::find(const QString& code) {
    std::vector<UnitRow> rows = read(m_db.query(u"select * from dwmc where 编号=? limit 1"_s, {code}));
    if (rows.empty()) return std::nullopt;
    return std::move(rows.front());
}

qint64 UnitRecords::nextCode() {
    // val() reads the text code as a number, so codes "9" and "10" give 10 + 1 = 11 where a text
    // max would pick "9"; ifnull makes an empty table give 0 + 1 = 1.
    return m_db.scalar(u"select ifnull(max(cast(val(编号) as integer)), 0) + 1 from dwmc"_s).toLongLong();
}

bool UnitRecords::nameTaken(const QString& name, const QString& exceptCode) {
    // ifnull lets NULL names and codes compare as empty text; the unit being renamed passes its
    // own code so its current name does not count against it.
    return m_db
        .scalar(
            u"select exists(select 1 from dwmc where trim(ifnull(单位名称,''))=? and ifnull(编号,'')<>?)"_s,
            {name.trimmed(), exceptCode})
        .toBool();
}

bool UnitRecords::hasChildren(const QString& code, const QString& name) {
    // Level 一 rows are skipped since top-level units hang under no parent, and the unit's own code
    // is skipped too.
    return m_db
        .scalar(u"select exists(select 1 from dwmc where trim(ifnull(上级单位,''))=? "
                "and ifnull(层次,'')<>'一' and ifnull(编号,'')<>?)"_s,
                {name.trimmed(), code})
        .toBool();
}

void UnitRecords::updateSettings(const QString& code, const UnitRow& row) {
    // Only these six columns are written, with the values in the same order as the column list.
    m_db.exec(BuildUpdateSql(u"dwmc"_s, u"编号=?"_s, {code},
                             u"单位名称,单位性质,经费来源,转正高定,边远津贴类别,可否浮动工资"_s,
                             {row.name.toValue(), row.nature.toValue(), row.funding.toValue(),
                              row.extraSteps.toValue(), row.remoteClass.toValue(), row.mayFloat.toValue()}));
}

void UnitRecords::renameParent(const QString& oldName, const QString& newName) {
    // The stored parent is trimmed before comparing, so a padded name still matches; the new name
    // is stored trimmed.
    m_db.exec(u"update dwmc set 上级单位=? where trim(上级单位)=?"_s, {newName.trimmed(), oldName.trimmed()});
}

void UnitRecords::deleteUnit(const QString& code) {
    m_db.exec(u"delete from dwmc where 编号=?"_s, {code});
}

void UnitRecords::fillMissingOrder() {
    // Only units whose 排序 is NULL change, so set orders stay; code "12" gives order 12.
    m_db.exec(u"update dwmc set 排序=cast(val(编号) as integer) where 排序 is null"_s);
}

std::vector<UnitRow> UnitRecords::siblings(const QString& levelName, const QString& parentName) {
    // Top-level units have no parent to match, so the parent name is ignored for level 一.
    if (levelName.trimmed() == u"一"_s) return topLevel();
    return read(
        m_db.query(u"select * from dwmc where 层次=? and trim(ifnull(上级单位,''))=? order by 排序, rowid"_s,
                   {levelName.trimmed(), parentName.trimmed()}));
}

void UnitRecords::setOrder(const QString& code, qint64 order) {
    m_db.exec(u"update dwmc set 排序=? where 编号=?"_s, {order, code});
}

std::vector<UnitRow> UnitRecords::topLevelNamed(const QString& name) {
    return read(m_db.query(u"select * from dwmc where trim(单位名称)=? and 层次=? order by rowid"_s,
                           {name.trimmed(), u"一"_s}));
}

std::optional<QString> UnitRecords::firstTopLevelName() {
    const RecordSet rs =
        m_db.query(u"select 单位名称 from dwmc where 层次=? order by rowid limit 1"_s, {u"一"_s});
    if (rs.isEmpty()) return std::nullopt;
    return rs.first().text(u"单位名称"_s).trimmed();
}

namespace {

std::optional<QString> firstCode(const RecordSet& rs) {
    if (rs.isEmpty()) return std::nullopt;
    return rs.first().text(u"编号"_s).trimmed();
}

} // namespace

std::optional<QString> UnitRecords::codeNamed(const QString& name) {
    return firstCode(m_db.query(u"select 编号 from dwmc where trim(单位名称)=? order by rowid limit 1"_s,
                                {name.trimmed()}));
}

std::optional<QString> UnitRecords::childCodeNamed(const QString& name, const QString& levelName,
                                                   const QString& parentName) {
    // The name and the parent are trimmed on both sides, the level is compared exactly as given.
    return firstCode(m_db.query(
        u"select 编号 from dwmc where trim(单位名称)=? and 层次=? and trim(上级单位)=? order by rowid limit 1"_s,
        {name.trimmed(), levelName, parentName.trimmed()}));
}

} // namespace kav::records
