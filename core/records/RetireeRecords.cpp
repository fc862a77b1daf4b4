/*
 * Keeps the retiree table txb, mapped onto RetireeRow through a fixed column table whose cached
 * column list feeds the selects and the insert. A person enters by copying the staff row
 * (addFromStaff); convertFromStaff also deletes that staff row in one transaction. deleteRetiree
 * and deleteAll take the pay sheets and changes along. The listings share one private query
 * ordered by 离退时间, then order of entry.
 */
#include "RetireeRecords.h"

#include "SqlBuild.h"
#include "StaffRecords.h"
#include "Vocabulary.h"

#include <array>

namespace kav::records {

namespace {

using namespace Qt::StringLiterals;
using R = RetireeRow;

// This order sets the insert's column list and values; ReadRow looks each column up by name, so
// find's select * does not depend on it.
constexpr std::array<Column<R>, 15> kColumns{{
    {u"序号", &R::key},
    {u"单位编号", &R::unitCode},
    {u"所属单位", &R::unitName},
    {u"姓名", &R::name},
    {u"性别", &R::sex},
    {u"出生年月", &R::born},
    {u"工作时间", &R::workStart},
    {u"职务类别", &R::category},
    {u"职务", &R::post},
    {u"离退前工资", &R::payBefore},
    {u"离退津贴", &R::allowance},
    {u"工资", &R::pay},
    {u"合计", &R::total},
    {u"离退类别", &R::kind},
    {u"离退时间", &R::retiredMonth},
}};

} // namespace

std::span<const Column<RetireeRow>> RetireeRecords::Columns() {
    return kColumns;
}

QString RetireeRecords::ColumnList() {
    // Built on the first call and reused after, since the column table never changes.
    static const QString list = records::ColumnList(Columns());
    return list;
}

std::optional<RetireeRow> RetireeRecords::find(const QString& key) {
    const RecordSet rs = m_db.query(u"select * from txb where 序号=? limit 1"_s, {key});
    if (rs.isEmpty()) return std::nullopt;
    return ReadRow(rs.first(), Columns());
}

bool RetireeRecords::exists(const QString& key) {
    return m_db.scalar(u"select 1 from txb where 序号=? limit 1"_s, {key}).isValid();
}

void RetireeRecords::addFromStaff(const Clock& clock, const QString& key) {
    const std::optional<StaffRow> staff = StaffRecords(m_db).find(key);
    // Without a staff row nothing is inserted.
    if (!staff) throw DbError(DbError::Kind::Other, u"没有序号为“%1”的在职人员。"_s.arg(key));
    RetireeRow r;
    r.key = key;
    r.unitCode = staff->unitCode;
    r.unitName = staff->unitName;
    r.name = staff->name;
    r.sex = staff->sex;
    r.born = staff->born;
    r.workStart = staff->workStart;
    r.category = staff->category;
    r.post = staff->post;
    // The serving 工资 becomes the pay before retirement; the pension fields stay empty until a
    // saved pay sheet sets them through setPension.
    r.payBefore = staff->pay;
    r.allowance = u""_s;
    r.pay = u""_s;
    r.total = u""_s;
    r.kind = vocab::RetiredText();
    r.retiredMonth = clock.currentMonth();
    insert(r);
}

void RetireeRecords::convertFromStaff(const Clock& clock, const QString& key) {
    // If addFromStaff throws, commit is never reached and the delete never runs.
    Transaction t(m_db);
    addFromStaff(clock, key);
    m_db.exec(u"delete from dab where 序号 = ?"_s, {key});
    t.commit();
}

void RetireeRecords::renameUnitCopies(const QString& oldName, const QString& newName) {
    // Both sides are compared trimmed, so a stored name with surrounding blanks still matches.
    m_db.exec(u"update txb set 所属单位=? where trim(所属单位)=?"_s, {newName.trimmed(), oldName.trimmed()});
}

QSet<QString> RetireeRecords::keys() {
    QSet<QString> keys;
    for (const Row& r : m_db.query(u"select distinct 序号 from txb where 序号 is not null"_s))
        keys.insert(r.text(u"序号"_s));
    return keys;
}

void RetireeRecords::changeKey(const QString& from, const QString& to) {
    m_db.exec(u"update txb set 序号=? where 序号=?"_s, {to, from});
}

std::vector<RetireeRow> RetireeRecords::list(const QString& where, const QVariantList& values) {
    std::vector<RetireeRow> rows;
    const RecordSet rs = m_db.query(
        u"select %1 from txb where %2 order by 离退时间, rowid"_s.arg(ColumnList(), where), values);
    rows.reserve(size_t(rs.size()));
    for (const Row& r : rs)
        rows.push_back(ReadRow(r, Columns()));
    return rows;
}

std::vector<RetireeRow> RetireeRecords::listUnit(const QString& unitCode) {
    return list(u"单位编号=?"_s, {unitCode});
}

std::vector<RetireeRow> RetireeRecords::listPost(const QString& unitCode, const QString& post) {
    // ifnull lets the empty post match rows whose 职务 is NULL.
    return list(u"ifnull(职务,'')=? and 单位编号=?"_s, {post, unitCode});
}

std::vector<RetireeRow> RetireeRecords::searchName(const QString& text) {
    // An empty text matches every non-NULL name, since instr gives 1 for it.
    return list(u"instr(姓名, ?) > 0"_s, {text});
}

void RetireeRecords::updateEdited(const QString& storedKey, const RetireeRow& row) {
    m_db.exec(BuildUpdateSql(
        u"txb"_s, u"序号=?"_s, {storedKey.trimmed()},
        u"姓名,性别,出生年月,工作时间,职务类别,职务,离退时间,离退前工资,工资,离退津贴,合计,离退类别"_s,
        {row.name.trimmed(), row.sex.trimmed(), row.born.trimmed(), row.workStart.trimmed(),
         row.category.trimmed(), row.post.trimmed(), row.retiredMonth.trimmed(), row.payBefore.trimmed(),
         row.pay.trimmed(), row.allowance.trimmed(), row.total.trimmed(), row.kind.trimmed()}));
}

bool RetireeRecords::setPension(const QString& key, const QString& pay, const QString& allowance,
                                const QString& total) {
    m_db.exec(BuildUpdateSql(u"txb"_s, u"序号=?"_s, {key}, u"工资,离退津贴,合计"_s, {pay, allowance, total}));
    // changes() counts the rows the update touched, so zero means no retiree holds the key.
    return m_db.changes() > 0;
}

void RetireeRecords::deleteRetiree(const QString& key) {
    Transaction t(m_db);
    for (const QString& table : {u"txb"_s, u"txtz"_s, u"txbd"_s})
        m_db.exec(u"delete from %1 where 序号=?"_s.arg(table), {key});
    // When a serving person holds the key, the person tables are that person's and stay; dab is
    // never deleted from here.
    if (!StaffRecords(m_db).exists(key))
        for (const QString& table : PersonTables())
            if (table != u"dab"_s) m_db.exec(u"delete from %1 where 序号=?"_s.arg(table), {key});
    t.commit();
}

void RetireeRecords::insert(const RetireeRow& row) {
    m_db.exec(BuildInsertSql(u"txb"_s, ColumnList(), RowValues(row, Columns())));
}

void RetireeRecords::deleteAll() {
    Transaction t(m_db);
    // The three tables are emptied together, so no sheet or change outlives its retiree.
    for (const char16_t* table : {u"txb", u"txbd", u"txtz"})
        m_db.exec(u"delete from "_s + QString::fromUtf16(table));
    t.commit();
}

} // namespace kav::records
