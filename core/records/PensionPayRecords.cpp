/*
 * Maps txtz sheet rows onto PensionPayRow through a fixed column table, and builds from it the
 * statements that find, insert and edit sheets. firstOf reads the row identity beside the columns,
 * so updateEdited can later address that same row by rowid; insert hands back the identity of the
 * new row.
 */
#include "PensionPayRecords.h"

#include "SqlBuild.h"

#include <array>

namespace kav::records {

using namespace Qt::StringLiterals;

namespace {

using R = PensionPayRow;

// This order is the order of both ColumnList and RowValues, so names and values line up in an
// insert.
constexpr std::array<Column<R>, 16> kColumns{{
    {u"年份", &R::year},
    {u"编号", &R::number},
    {u"姓名", &R::name},
    {u"性别", &R::sex},
    {u"出生年月", &R::born},
    {u"工作时间", &R::workStart},
    {u"职务", &R::post},
    {u"职务类别", &R::category},
    {u"级别", &R::grade},
    {u"档次", &R::step},
    {u"起薪时间", &R::payStart},
    {u"内容", &R::content},
    {u"高出部分", &R::higherPart},
    {u"序号", &R::key},
    {u"所属单位", &R::unitName},
    {u"批准单位", &R::approvingUnit},
}};

} // namespace

std::span<const Column<PensionPayRow>> PensionPayRecords::Columns() {
    return kColumns;
}

std::optional<qint64> PensionPayRecords::largestNumber(const QString& year) {
    const QVariant v =
        m_db.scalar(u"select max(cast(val(编号) as integer)) from txtz where 年份=?"_s, {year});
    // max over no matching rows gives NULL, read here as a year without a sheet.
    if (!v.isValid() || v.isNull()) return std::nullopt;
    return v.toLongLong();
}

bool PensionPayRecords::exists(const QString& year, const QString& number) {
    return m_db.scalar(u"select 1 from txtz where 年份=? and 编号=? limit 1"_s, {year, number}).isValid();
}

std::optional<std::pair<qint64, PensionPayRow>> PensionPayRecords::firstOf(const QString& key) {
    const RecordSet rs = m_db.query(
        u"select rowid as rid, %1 from txtz where 序号=? "
        u"order by trim(ifnull(年份,'')), val(编号), rowid limit 1"_s.arg(records::ColumnList(Columns())),
        {key});
    if (rs.isEmpty()) return std::nullopt;
    return std::make_pair(rs.first().value(u"rid"_s).toLongLong(), ReadRow(rs.first(), Columns()));
}

qint64 PensionPayRecords::insert(const PensionPayRow& row) {
    m_db.exec(BuildInsertSql(u"txtz"_s, records::ColumnList(Columns()), RowValues(row, Columns())));
    return m_db.lastInsertRowId();
}

void PensionPayRecords::updateEdited(qint64 rowId, const PensionPayRow& row) {
    // Only these ten columns are set, and the order of the names matches the order of the values
    // given.
    m_db.exec(
        BuildUpdateSql(u"txtz"_s, u"rowid=?"_s, {rowId},
                       u"姓名,性别,出生年月,工作时间,职务,起薪时间,高出部分,所属单位,批准单位,内容"_s,
                       {row.name.toValue(), row.sex.toValue(), row.born.toValue(), row.workStart.toValue(),
                        row.post.toValue(), row.payStart.toValue(), row.higherPart.toValue(),
                        row.unitName.toValue(), row.approvingUnit.toValue(), row.content.toValue()}));
}

} // namespace kav::records
