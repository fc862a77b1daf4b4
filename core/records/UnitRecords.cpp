#include "UnitRecords.h"

#include "SqlBuild.h"

#include <array>

namespace kav::records {

namespace {

using namespace Qt::StringLiterals;
using R = UnitRow;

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
        const QVariant order = r.value(u"排序"_s);
        if (order.isValid()) u.order = order.toLongLong();
        rows.push_back(std::move(u));
    }
    return rows;
}

bool UnitRecords::isEmpty() {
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

void UnitRecords::insert(const UnitRow& row) {
    QVariantList values = RowValues(row, Columns());
    values << (row.order ? QVariant(*row.order) : QVariant());
    m_db.exec(BuildInsertSql(u"dwmc"_s, records::ColumnList(Columns()) + u",排序"_s, values));
}

void UnitRecords::deleteAll() {
    m_db.exec(u"delete from dwmc"_s);
}

} // namespace kav::records
