/*
 * Reads and writes the staff rows in dab, one per person keyed by the five-digit 序号, and runs the
 * person-wide operations over the tables that PersonTables() names. Reads map rows onto StaffRow
 * through kColumns, or onto the lighter list, brief and heading records; 排序, which kColumns lacks,
 * is read and written separately. Writes either go through BuildInsertSql and BuildUpdateSql or
 * bind values directly where a stored value must stay as it is. deletePerson, deleteUnitStaff,
 * changeKey, moveToUnit, setOrder and setReportTo each run inside one Transaction that commits
 * after the last statement.
 */
#include "StaffRecords.h"

#include "SqlBuild.h"
#include "Values.h"

#include <array>

namespace kav::records {

namespace {

using namespace Qt::StringLiterals;
using R = StaffRow;

// ReadRow, RowValues and ColumnList all take these 27 entries in this order, so insert's values
// and column list line up. 排序 is not among them.
constexpr std::array<Column<R>, 27> kColumns{{
    {u"单位编号", &R::unitCode},
    {u"序号", &R::key},
    {u"姓名", &R::name},
    {u"性别", &R::sex},
    {u"出生年月", &R::born},
    {u"高套低套原因", &R::placement},
    {u"工作时间", &R::workStart},
    {u"职务", &R::post},
    {u"职务类别", &R::category},
    {u"级别", &R::level},
    {u"档次", &R::step},
    {u"工资", &R::pay},
    {u"津贴", &R::allowance},
    {u"合计", &R::total},
    {u"所属单位", &R::unitName},
    {u"套改年限", &R::reformYears},
    {u"任低一职", &R::checkMark},
    {u"任职时间", &R::tenureYear},
    {u"考核年起", &R::stepYear},
    {u"原工资", &R::formerPay},
    {u"更改工龄", &R::changedService},
    {u"扣减年限", &R::deductedYears},
    {u"代理否", &R::acting},
    {u"代转正时间", &R::actingConfirmed},
    {u"代工作时间", &R::actingStart},
    {u"身份证号", &R::idNumber},
    {u"银行账号", &R::bankAccount},
}};

// list() reads exactly these names, so every statement passed to it must select them.
const QString kListColumns =
    u"序号, 姓名, 性别, 出生年月, 高套低套原因, 工资, 津贴, 合计, 任低一职, 所属单位, 职务类别, 职务"_s;

// Keys are five digits: stored files, the key repair at start-up and the text order of every
// person query depend on it. A key of another shape (a hand-edited or damaged row) is neither
// counted nor handed out again.
const QString kFiveDigitKeys = u"select 序号 as k from dab where 序号 glob '[0-9][0-9][0-9][0-9][0-9]' "
                               u"union select 序号 from txb where 序号 glob '[0-9][0-9][0-9][0-9][0-9]'"_s;

// The top of the five-digit range: keys run from 00001 to 99999.
constexpr int kLargestKey = 99999;

// Pads the number to five digits with zeros, so 42 gives "00042".
QString keyText(int v) {
    return u"%1"_s.arg(v, 5, 10, QLatin1Char('0'));
}

} // namespace

std::span<const Column<StaffRow>> StaffRecords::Columns() {
    return kColumns;
}

std::optional<StaffRow> StaffRecords::find(const QString& key) {
    const RecordSet rs = m_db.query(u"select * from dab where 序号=? limit 1"_s, {key});
    if (rs.isEmpty()) return std::nullopt;
    StaffRow row = ReadRow(rs.first(), Columns());
    // 排序 is outside kColumns, so it is read separately; a NULL leaves order unset.
    const QVariant order = rs.first().value(u"排序"_s);
    if (order.isValid()) row.order = order.toLongLong();
    return row;
}

bool StaffRecords::exists(const QString& key) {
    return m_db.scalar(u"select 1 from dab where 序号=? limit 1"_s, {key}).isValid();
}

QString StaffRecords::nameOf(const QString& key) {
    return NzText(m_db.scalar(u"select 姓名 from dab where 序号=? limit 1"_s, {key})).trimmed();
}

std::optional<PersonUnit> StaffRecords::ownUnit(const QString& key) {
    const RecordSet rs = m_db.query(u"select 单位编号, 所属单位 from dab where 序号=? limit 1"_s, {key});
    if (rs.isEmpty()) return std::nullopt;
    return PersonUnit{rs.first().text(u"单位编号"_s), rs.first().text(u"所属单位"_s)};
}

PersonUnit StaffRecords::ownUnitOr(const QString& key, const PersonUnit& fallback) {
    return ownUnit(key).value_or(fallback);
}

QString StaffRecords::ownUnitCodeOr(const QString& key, const QString& fallbackCode) {
    const std::optional<PersonUnit> unit = ownUnit(key);
    // A missing person and a blank code both give fallbackCode.
    const QString code = unit ? unit->code.trimmed() : QString();
    return code.isEmpty() ? fallbackCode : code;
}

QString StaffRecords::nextPersonKey() {
    // Five-digit texts order as their numbers, so the text maximum is the largest key.
    const QVariant max = m_db.scalar(u"select max(k) from ("_s + kFiveDigitKeys + u")"_s);
    // With no five-digit key at all, largest is 0, so the first key handed out is 00001.
    const int largest = max.isValid() ? max.toString().toInt() : 0;
    // A largest key of 00123 gives 00124, even when lower keys are free.
    if (largest < kLargestKey) return keyText(largest + 1);
    // The top key is taken: the lowest key that no serving or retired person holds.
    int expected = 1;
    // Walks the keys upward to the first gap, so keys 00001, 00002 and 00004 give 00003. The union
    // has already merged a key held in both dab and txb into one row.
    for (const Row& r : m_db.query(kFiveDigitKeys + u" order by k"_s)) {
        const int k = r.text(u"k"_s).toInt();
        if (k < expected) continue; // 00000
        if (k > expected) return keyText(expected);
        ++expected;
    }
    if (expected <= kLargestKey) return keyText(expected);
    // Every key from 00001 to 99999 is held, so no key can be handed out.
    throw DbError(DbError::Kind::Other, u"人员代码已用完：00001至99999都已有人使用，不能再增加人员！"_s);
}

PersonIdentity IdentityOf(const QString& name, const QString& born, const QString& started) {
    // Each part goes through TrimBlanks, so identities built from stored texts and from typed
    // texts compare in the same trimmed form.
    return {TrimBlanks(name), TrimBlanks(born), TrimBlanks(started)};
}

bool StaffRecords::keyTaken(const QString& key) {
    // union all across dab and txb, so a key present only in txb still counts as taken.
    return m_db
        .scalar(u"select 1 from dab where 序号=? union all select 1 from txb where 序号=?"_s, {key, key})
        .isValid();
}

QHash<PersonIdentity, QString> StaffRecords::byIdentity(const QString& unitCode) {
    // Rows with a NULL name, birth month or start are left out. QHash::insert replaces an earlier
    // entry, so for keys 00007 and then 00003 of one identity, 00003 remains.
    QHash<PersonIdentity, QString> persons;
    // The highest key first, so that the lowest of an identity is the one kept.
    for (const Row& r : m_db.query(u"select 序号, 姓名, 出生年月, 工作时间 from dab where trim(单位编号)=? "
                                   u"and 姓名 is not null and 出生年月 is not null and 工作时间 is not null "
                                   u"order by 序号 desc"_s,
                                   {TrimBlanks(unitCode)}))
        persons.insert(IdentityOf(r.text(u"姓名"_s), r.text(u"出生年月"_s), r.text(u"工作时间"_s)),
                       TrimBlanks(r.text(u"序号"_s)));
    return persons;
}

const QStringList& StaffRecords::MergedColumns() {
    static const QStringList c = {u"高套低套原因"_s, u"工资"_s,     u"津贴"_s,     u"合计"_s,
                                  u"级别"_s,         u"档次"_s,     u"原工资"_s,   u"职务类别"_s,
                                  u"职务"_s,         u"工作时间"_s, u"套改年限"_s, u"考核年起"_s};
    return c;
}

const QStringList& StaffRecords::MergedIdentityColumns() {
    static const QStringList c = {u"姓名"_s, u"性别"_s, u"出生年月"_s, u"所属单位"_s};
    return c;
}

RecordSet StaffRecords::mergeSourceOfUnit(const QString& unitCode) {
    // 序号, then the 4 identity columns, then the 12 merged columns: 17 columns, read in rowid
    // order.
    const QString columns = (QStringList{u"序号"_s} + MergedIdentityColumns() + MergedColumns()).join(u',');
    return m_db.query(u"select %1 from dab where trim(单位编号)=? order by rowid"_s.arg(columns),
                      {TrimBlanks(unitCode)});
}

std::vector<std::pair<QString, QStringList>> StaffRecords::sharedKeys() {
    std::vector<std::pair<QString, QStringList>> shared;
    // Keys are grouped after trim, so " 00005" and "00005" count as shared. Empty keys are left
    // out.
    m_db.each(u"select trim(序号) as k, 姓名 from dab where trim(序号) in "
              u"(select trim(序号) from dab where trim(序号)<>'' group by trim(序号) having count(*)>1) "
              u"order by k, rowid"_s,
              {}, [&](const Row& r) {
                  const QString key = r.text(u"k"_s);
                  // Rows arrive sorted by key, so a new pair starts only when the key changes. Two
                  // rows of 00005 give one entry holding both names.
                  if (shared.empty() || shared.back().first != key) shared.push_back({key, {}});
                  shared.back().second << r.text(u"姓名"_s).trimmed();
              });
    return shared;
}

namespace {

// The merged columns of a reported person with 排序 and the mark after them.
std::pair<QStringList, QVariantList> mergedValues(const Row& person, const QString& key,
                                                  const QString& mark) {
    QStringList columns = StaffRecords::MergedColumns();
    QVariantList values;
    for (const QString& c : columns)
        values << person.value(c);
    // 排序 takes the key's number, so "00042" gives 42 and the person sorts by key until reordered.
    columns << u"排序"_s << u"任低一职"_s;
    values << key.toLongLong() << mark;
    return {columns, values};
}

} // namespace

void StaffRecords::insertMerged(const Row& person, const QString& key, const QString& unitCode,
                                const QString& mark) {
    // The identity columns, 序号 and 单位编号 are written only on insert; updateMerged leaves them as
    // stored.
    auto [columns, values] = mergedValues(person, key, mark);
    for (const QString& c : MergedIdentityColumns()) {
        columns << c;
        values << person.value(c);
    }
    columns << u"序号"_s << u"单位编号"_s;
    values << key << unitCode;
    // As stored in the reported file: no builder's trimming.
    m_db.exec(u"insert into dab (%1) values (%2)"_s.arg(columns.join(u','),
                                                        QStringList(columns.size(), u"?"_s).join(u',')),
              values);
}

void StaffRecords::updateMerged(const Row& person, const QString& key, const QString& mark) {
    auto [columns, values] = mergedValues(person, key, mark);
    // Joining with "=?," plus the "=?" in the format gives "a=?,b=?,...,z=?" over the 14 columns,
    // 12 merged plus 排序 and 任低一职. The key is appended last for the where clause.
    m_db.exec(u"update dab set %1=? where 序号=?"_s.arg(columns.join(u"=?,"_s)), values << key);
}

std::vector<StaffRow> StaffRecords::inUnitByKey(const QString& unitCode) {
    std::vector<StaffRow> rows;
    // Ordered by 序号 as text, which for five-digit keys is numeric order.
    const RecordSet rs = m_db.query(u"select * from dab where 单位编号=? order by 序号"_s, {unitCode});
    rows.reserve(size_t(rs.size()));
    for (const Row& r : rs) {
        StaffRow row = ReadRow(r, Columns());
        const QVariant order = r.value(u"排序"_s);
        if (order.isValid()) row.order = order.toLongLong();
        rows.push_back(std::move(row));
    }
    return rows;
}

void StaffRecords::setTenureYear(const QString& key, const QString& year) {
    m_db.exec(u"update dab set 任职时间=? where 序号=?"_s, {year, key});
}

void StaffRecords::setStepYear(const QString& key, const QString& year) {
    m_db.exec(u"update dab set 考核年起=? where 序号=?"_s, {year, key});
}

void StaffRecords::writeColumns(const QString& key,
                                const std::vector<std::pair<const Column<StaffRow>*, QVariant>>& columns) {
    // With no columns there is nothing to set, so no statement is run.
    if (columns.empty()) return;
    QStringList sets;
    QVariantList values;
    for (const auto& [column, value] : columns) {
        // The names come from the Column entries, never from caller text.
        sets << QString::fromUtf16(column->name) + u"=?"_s;
        values << value;
    }
    values << key;
    m_db.exec(u"update dab set %1 where 序号=?"_s.arg(sets.join(QLatin1Char(','))), values);
}

void StaffRecords::writeSalarySummary(const QString& key, const SalarySummary& s) {
    const std::pair<const char16_t*, const std::optional<QVariant>*> columns[] = {
        {u"工作时间", &s.workStart}, {u"职务类别", &s.category}, {u"职务", &s.post},
        {u"档次", &s.step},          {u"级别", &s.level},        {u"工资", &s.pay},
        {u"津贴", &s.allowance},     {u"合计", &s.total}};
    QStringList names;
    QVariantList values;
    // Only fields that hold a value are written; an unset field keeps its stored column, which
    // lets SummaryOf leave 职务类别 and 职务 untouched.
    for (const auto& [name, value] : columns)
        if (value->has_value()) {
            names << QString::fromUtf16(name);
            values << **value;
        }
    if (names.isEmpty()) return;
    if (names.size() == 1) {
        // The builder wants two columns; the name comes from the fixed list above.
        m_db.exec(u"update dab set %1=? where 序号=?"_s.arg(names.first()), {BindValue(values.first()), key});
        return;
    }
    // Two or more columns go through the builder, with values in the same order as names.
    m_db.exec(BuildUpdateSql(u"dab"_s, u"序号=?"_s, {key}, names.join(QLatin1Char(',')), values));
}

std::vector<StaffListRow> StaffRecords::list(const QString& sql, const QVariantList& values) {
    std::vector<StaffListRow> rows;
    const RecordSet rs = m_db.query(sql, values);
    rows.reserve(size_t(rs.size()));
    for (const Row& r : rs) {
        StaffListRow p;
        p.key = r.text(u"序号"_s).trimmed();
        p.name = r.text(u"姓名"_s).trimmed();
        p.sex = r.text(u"性别"_s).trimmed();
        p.born = r.text(u"出生年月"_s).trimmed();
        p.placement = r.text(u"高套低套原因"_s).trimmed();
        p.pay = DbText::fromValue(r.value(u"工资"_s));
        p.allowance = DbText::fromValue(r.value(u"津贴"_s));
        p.total = DbText::fromValue(r.value(u"合计"_s));
        p.checkMark = r.text(u"任低一职"_s).trimmed();
        p.unitName = r.text(u"所属单位"_s).trimmed();
        p.category = r.text(u"职务类别"_s).trimmed();
        p.post = r.text(u"职务"_s).trimmed();
        rows.push_back(std::move(p));
    }
    return rows;
}

std::vector<StaffListRow> StaffRecords::listUnit(const QString& unitCode) {
    // Only a unit that has such persons is written to: listing is reading, and must work while
    // another program holds the write lock.
    if (m_db.scalar(u"select exists(select 1 from dab where 单位编号=? and 排序 is null)"_s, {unitCode})
            .toInt() != 0)
        m_db.exec(u"update dab set 排序=cast(val(序号) as integer) where 单位编号=? and 排序 is null"_s,
                  {unitCode});
    // Each person of the unit now has a 排序, filled from val(序号) cast to integer for anyone who had
    // none.
    return list(u"select %1 from dab where 单位编号=? order by 排序"_s.arg(kListColumns), {unitCode});
}

std::vector<StaffListRow> StaffRecords::listPost(const QString& unitCode, const QString& post) {
    // 职务 is compared untrimmed, with NULL as "".
    return list(
        u"select %1 from dab where ifnull(职务,'')=? and 单位编号=? order by 排序"_s.arg(kListColumns),
        {post, unitCode});
}

std::vector<StaffListRow> StaffRecords::searchName(const QString& text) {
    return list(u"select %1 from dab where instr(姓名, ?) > 0"_s.arg(kListColumns), {text});
}

std::vector<StaffBrief> StaffRecords::briefs(const QString& sql, const QVariantList& values) {
    // Streamed straight into the briefs: a big unit's rows are never held twice.
    std::vector<StaffBrief> out;
    m_db.each(sql, values, [&out](const Row& r) {
        StaffBrief b;
        // storedKey keeps 序号 untrimmed for statements such as setOrder and moveToUnit, which match
        // 序号 exactly; key is the trimmed form.
        b.storedKey = r.text(u"序号"_s);
        b.key = b.storedKey.trimmed();
        b.name = r.text(u"姓名"_s).trimmed();
        b.sex = r.text(u"性别"_s).trimmed();
        b.category = r.text(u"职务类别"_s).trimmed();
        b.post = r.text(u"职务"_s).trimmed();
        b.born = r.text(u"出生年月"_s).trimmed();
        b.workStart = r.text(u"工作时间"_s).trimmed();
        out.push_back(std::move(b));
    });
    return out;
}

namespace {
constexpr auto kBriefColumns = u"序号,姓名,性别,职务类别,职务,出生年月,工作时间";
} // namespace

QString StaffRecords::KeyNamesByOrderStatement() {
    return u"select 序号, 姓名 from dab where 单位编号=? order by 排序, 序号"_s;
}

std::vector<StaffKeyName> StaffRecords::keyNamesByOrder(const QString& unitCode) {
    // Only the two columns the list shows, streamed: a big unit costs the same a person as a
    // small one (a wider row held twice made every person dearer the bigger the unit).
    std::vector<StaffKeyName> out;
    m_db.each(KeyNamesByOrderStatement(), {unitCode}, [&out](const Row& r) {
        StaffKeyName p;
        // Columns are read by position, so KeyNamesByOrderStatement must keep 序号 first and 姓名
        // second.
        p.storedKey = r.at(0).toString();
        p.key = p.storedKey.trimmed();
        p.name = r.at(1).toString().trimmed();
        out.push_back(std::move(p));
    });
    return out;
}

std::vector<StaffBrief> StaffRecords::briefsOfUnit(const QString& unitCode) {
    return briefs(u"select %1 from dab where 单位编号=? order by 排序"_s.arg(kBriefColumns), {unitCode});
}

std::vector<StaffBrief> StaffRecords::briefsOfPost(const QString& unitCode, const QString& post) {
    // Unlike listPost, both 职务 and the post are trimmed here, and the order is by 序号.
    return briefs(
        u"select %1 from dab where 单位编号=? and trim(ifnull(职务,''))=? order by 序号"_s.arg(kBriefColumns),
        {unitCode, post.trimmed()});
}

std::vector<StaffBrief> StaffRecords::briefsByName(const QString& text) {
    return briefs(u"select %1 from dab where instr(姓名, ?) > 0"_s.arg(kBriefColumns), {text});
}

void StaffRecords::setOrder(const QStringList& storedKeys) {
    Transaction t(m_db);
    qint64 place = 0;
    // Places start at 1 and follow the list order; a key that matches no row still uses up its
    // place number.
    for (const QString& key : storedKeys)
        m_db.exec(u"update dab set 排序=? where 序号=?"_s, {++place, key});
    t.commit();
}

void StaffRecords::moveToUnit(const QStringList& storedKeys, const PersonUnit& unit) {
    // Each person's rows in these five tables carry a copy of the unit code and name; both are
    // trimmed before they are written.
    static const QStringList tables = {u"dab"_s, u"jlb"_s, u"khb"_s, u"gzbd"_s, u"xlb"_s};
    const QString code = unit.code.trimmed();
    const QString name = unit.name.trimmed();
    Transaction t(m_db);
    for (const QString& key : storedKeys)
        for (const QString& table : tables)
            m_db.exec(u"update %1 set 单位编号=?, 所属单位=? where 序号=?"_s.arg(table), {code, name, key});
    t.commit();
}

std::vector<StaffRow> StaffRecords::rows(const QString& sql, const QVariantList& values) {
    std::vector<StaffRow> rows;
    const RecordSet rs = m_db.query(sql, values);
    rows.reserve(size_t(rs.size()));
    for (const Row& r : rs)
        rows.push_back(ReadRow(r, Columns()));
    return rows;
}

std::vector<StaffRow> StaffRecords::unitRows(const QString& unitCode) {
    return rows(u"select * from dab where 单位编号=? order by 排序, rowid"_s, {unitCode});
}

std::vector<StaffRow> StaffRecords::dueToRetire(const QString& unitCode, const QString& threshold,
                                                const QString& category) {
    // 出生年月 is compared as text; a NULL birth month becomes "" and is therefore included for any
    // threshold.
    if (category.isEmpty())
        return rows(u"select * from dab where 单位编号=? and ifnull(出生年月,'')<=? order by 序号"_s,
                    {unitCode, threshold});
    return rows(
        u"select * from dab where 单位编号=? and ifnull(出生年月,'')<=? and 职务类别=? order by 序号"_s,
        {unitCode, threshold, category});
}

void StaffRecords::addFromList(const StaffListRow& p, const PersonUnit& unit) {
    // 考核年起 is written as the empty text.
    m_db.exec(BuildInsertSql(
        u"dab"_s, u"序号,姓名,性别,出生年月,高套低套原因,工资,津贴,合计,单位编号,所属单位,考核年起"_s,
        {p.key.trimmed(), p.name.trimmed(), p.sex.trimmed(), p.born.trimmed(), p.placement.trimmed(),
         p.pay.trimmed(), p.allowance.trimmed(), p.total.trimmed(), unit.code, unit.name, u""_s}));
}

void StaffRecords::addPerson(const QString& key, const PersonDetailsInput& in, const PersonUnit& unit) {
    // 工资 and 津贴 start empty, formerPay fills both 合计 and 原工资, and sex is bound untrimmed.
    m_db.exec(BuildInsertSql(
        u"dab"_s,
        u"序号,姓名,性别,出生年月,高套低套原因,工资,津贴,合计,原工资,单位编号,所属单位,考核年起,"
        u"更改工龄,扣减年限,代理否,代工作时间,代转正时间,身份证号,银行账号"_s,
        {key.trimmed(), in.name.trimmed(), in.sex, in.born.trimmed(), in.placement.trimmed(), u""_s, u""_s,
         in.formerPay.trimmed(), in.formerPay.trimmed(), unit.code, unit.name, u""_s, in.changedService,
         in.deductedYears, in.acting, in.actingStart.trimmed(), in.actingConfirmed.trimmed(),
         in.idNumber.trimmed(), in.bankAccount.trimmed()}));
}

bool StaffRecords::updateDetails(const QString& key, const PersonDetailsInput& in) {
    m_db.exec(BuildUpdateSql(
        u"dab"_s, u"序号=?"_s, {key.trimmed()},
        u"姓名,性别,出生年月,高套低套原因,原工资,更改工龄,扣减年限,代理否,代工作时间,代转正时间,"
        u"身份证号,银行账号"_s,
        {in.name.trimmed(), in.sex, in.born.trimmed(), in.placement.trimmed(), in.formerPay.trimmed(),
         in.changedService, in.deductedYears, in.acting, in.actingStart.trimmed(),
         in.actingConfirmed.trimmed(), in.idNumber.trimmed(), in.bankAccount.trimmed()}));
    // false when no staff row has the trimmed key.
    return m_db.changes() > 0;
}

bool StaffRecords::updateFromList(const QString& storedKey, const QString& sex, const QString& born,
                                  const QString& placement) {
    m_db.exec(BuildUpdateSql(u"dab"_s, u"序号=?"_s, {storedKey.trimmed()}, u"性别,出生年月,高套低套原因"_s,
                             {sex.trimmed(), born.trimmed(), placement.trimmed()}));
    return m_db.changes() > 0;
}

void StaffRecords::deletePerson(const QString& key) {
    Transaction t(m_db);
    // Matches 序号 exactly; each table gets its own statement inside the one transaction.
    for (const QString& table : PersonTables())
        m_db.exec(u"delete from %1 where 序号=?"_s.arg(table), {key});
    t.commit();
}

void StaffRecords::deleteUnitStaff(const QString& unitCode) {
    Transaction t(m_db);
    // The staff rows go last: the other tables find the unit's persons through them.
    const QString persons = u"序号 in (select 序号 from dab where 单位编号=?)"_s;
    for (const QString& table : PersonTables())
        if (table != u"dab"_s) m_db.exec(u"delete from %1 where %2"_s.arg(table, persons), {unitCode});
    // txb rows are found through dab too, so they are deleted before the dab rows.
    m_db.exec(u"delete from txb where "_s + persons, {unitCode});
    m_db.exec(u"delete from dab where 单位编号=?"_s, {unitCode});
    t.commit();
}

void StaffRecords::deleteServingStaffOf(const QString& unitCode) {
    // Like deleteUnitStaff, but it leaves txb alone and opens no transaction of its own.
    const QString persons = u"序号 in (select 序号 from dab where 单位编号=?)"_s;
    for (const QString& table : PersonTables())
        if (table != u"dab"_s) m_db.exec(u"delete from %1 where %2"_s.arg(table, persons), {unitCode});
    m_db.exec(u"delete from dab where 单位编号=?"_s, {unitCode});
}

// Matches the trimmed old name in every unit, with no unit-code filter, and writes the trimmed new
// name. No transaction is opened.
void StaffRecords::renameUnitCopies(const QString& oldName, const QString& newName) {
    // The order in which a unit's name has always been rewritten: the staff first.
    for (const char16_t* table : {u"dab", u"jlb", u"xlb", u"gzbd", u"khb"})
        m_db.exec(u"update %1 set 所属单位=? where trim(所属单位)=?"_s.arg(QString::fromUtf16(table)),
                  {newName.trimmed(), oldName.trimmed()});
}

void StaffRecords::clearCheckMarks(const QString& unitCode) {
    m_db.exec(u"update dab set 任低一职='' where 单位编号=?"_s, {unitCode});
}

void StaffRecords::deleteAllStaff() {
    Transaction t(m_db);
    for (const QString& table : PersonTables())
        m_db.exec(u"delete from %1"_s.arg(table));
    t.commit();
}

void StaffRecords::deleteAllData() {
    Transaction t(m_db);
    // Clears the person tables plus txb, dwmc, txbd and txtz.
    for (const QString& table : PersonTables() + QStringList{u"txb"_s, u"dwmc"_s, u"txbd"_s, u"txtz"_s})
        m_db.exec(u"delete from %1"_s.arg(table));
    t.commit();
}

void StaffRecords::changeKey(const QString& from, const QString& to) {
    Transaction t(m_db);
    // Only exact matches of from change; to is written as given.
    for (const QString& table : PersonTables())
        m_db.exec(u"update %1 set 序号=? where 序号=?"_s.arg(table), {to, from});
    t.commit();
}

QSet<QString> StaffRecords::keys() {
    QSet<QString> keys;
    // Keys are returned as stored, untrimmed, with NULLs dropped.
    for (const Row& r : m_db.query(u"select distinct 序号 from dab where 序号 is not null"_s))
        keys.insert(r.text(u"序号"_s));
    return keys;
}

QSet<QString> StaffRecords::keysWithRecords() {
    QSet<QString> keys;
    // A key found in any of the PersonTables() tables counts, even one with no staff row.
    for (const QString& table : PersonTables())
        for (const Row& r : m_db.query(u"select distinct 序号 from %1 where 序号 is not null"_s.arg(table)))
            keys.insert(r.text(u"序号"_s));
    return keys;
}

std::optional<QString> StaffRecords::firstKey() {
    // There is no order clause, so which row comes back is up to the database.
    const RecordSet rs = m_db.query(u"select 序号 from dab limit 1"_s);
    if (rs.isEmpty()) return std::nullopt;
    return rs.first().text(u"序号"_s);
}

void StaffRecords::insert(const StaffRow& row) {
    QVariantList values = RowValues(row, Columns());
    // 排序 is appended after the 27 kColumns values; an unset order binds NULL.
    values << (row.order ? QVariant(*row.order) : QVariant());
    m_db.exec(BuildInsertSql(u"dab"_s, records::ColumnList(Columns()) + u",排序"_s, values));
}

void StaffRecords::defaultReportTo(const QString& unitCode) {
    // Only rows with a NULL 套改年限 change; existing values stay.
    m_db.exec(u"update dab set 套改年限 = '2' where 单位编号 = ? and 套改年限 is null"_s, {unitCode});
}

std::vector<StaffReportTo> StaffRecords::reportToList(const QString& unitCode) {
    std::vector<StaffReportTo> people;
    // Rows come in rowid order.
    for (const Row& r : m_db.query(
             u"select 序号, 姓名, 职务, 套改年限 from dab where 单位编号 = ? order by rowid"_s, {unitCode}))
        people.push_back({r.text(u"序号"_s).trimmed(), r.text(u"姓名"_s).trimmed(),
                          r.text(u"职务"_s).trimmed(), DbText::fromValue(r.value(u"套改年限"_s))});
    return people;
}

void StaffRecords::setReportTo(const QStringList& keys, const QString& category) {
    // All or nothing: a clerk who sees an error must not be left with half the list changed.
    Transaction t(m_db);
    for (const QString& key : keys)
        m_db.exec(u"update dab set 套改年限 = ? where 序号 = ?"_s, {category, key});
    t.commit();
}

std::vector<PersonHeading> StaffRecords::headingsByOrder(const QString& unitCode) {
    // Ties in 排序, including NULLs, are broken by rowid.
    const RecordSet rs =
        m_db.query(u"select 序号, 姓名, 性别 from dab where 单位编号 = ? order by 排序, rowid"_s, {unitCode});
    std::vector<PersonHeading> out;
    out.reserve(size_t(rs.size()));
    for (const Row& r : rs)
        out.push_back({r.text(u"序号"_s).trimmed(), DbText::fromValue(r.value(u"姓名"_s)),
                       DbText::fromValue(r.value(u"性别"_s))});
    return out;
}

} // namespace kav::records
