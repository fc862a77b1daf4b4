/*
 * Connects the retirees grid to the txb table. load lists retirees by name search, by unit or by
 * post; check checks a row before store writes it, remove deletes a stored row, and ExportTable
 * lays the loaded rows out for export. Each row carries its mark and its stored texts, and the set
 * unit code decides which unit new rows join.
 */
#include "RetireeSource.h"

#include "RetireeRecords.h"
#include "StaffRecords.h"
#include "UnitRecords.h"
#include "Values.h"

namespace kav::retirees {

using namespace Qt::StringLiterals;
using gridlogic::LoadedRow;
using gridlogic::RowMark;
using gridlogic::RowTexts;
using gridlogic::Verdict;

void RetireeSource::setListing(Listing listing, const QString& argument) {
    m_listing = listing;
    m_argument = argument.trimmed();
}

std::vector<LoadedRow> RetireeSource::load() {
    records::RetireeRecords txb(m_db);
    std::vector<records::RetireeRow> found;
    // A search uses the trimmed argument alone; the unit and post listings need a unit code and
    // give no rows without one.
    if (m_listing == Listing::Search)
        found = txb.searchName(m_argument);
    else if (!m_unitCode.isEmpty())
        found = m_listing == Listing::Unit ? txb.listUnit(m_unitCode) : txb.listPost(m_unitCode, m_argument);

    std::vector<LoadedRow> rows;
    rows.reserve(found.size());
    int n = 0;
    for (const records::RetireeRow& r : found) {
        LoadedRow row;
        // The first cell numbers the rows 1, 2, 3 in load order, and the cells follow the order of
        // Headers.
        row.cells = {QString::number(++n),  r.key.trimmed(),       r.name.trimmed(),  r.sex.trimmed(),
                     r.born.trimmed(),      r.workStart.trimmed(), r.category.text(), r.post.text(),
                     r.retiredMonth.text(), r.payBefore.text(),    r.pay.text(),      r.allowance.text(),
                     r.total.text(),        r.kind.text()};
        rows.push_back(std::move(row));
    }
    return rows;
}

Verdict RetireeSource::check(const RowTexts& row) {
    const QString key = row.text(Key).trimmed();
    if (key.isEmpty()) return Verdict::warning(u"人员编号不能为空，请重新输入！"_s);
    if (row.text(Name).trimmed().isEmpty()) return Verdict::warning(u"人员姓名不能为空，请重新输入！"_s);
    // The checks run in order and only the first failure is reported: an empty key comes before an
    // empty name, and both before a key whose length is not 5.
    if (key.size() != 5) return Verdict::warning(u"人员代码必须输入5位字符，请重新输入！"_s);
    // A month the clerk typed that is no month is kept as typed and refused, so that it neither
    // replaces the stored one nor is stored as empty.
    for (int c : {Born, WorkStart, RetiredMonth}) {
        const QString month = row.text(c).trimmed();
        // Only a month that differs from its stored text is checked, and it passes when
        // NormalizeYearMonth leaves it unchanged; the message names the column by its header,
        // which Headers keeps one place before the column's number.
        if (month != row.storedText(c).trimmed() && !month.isEmpty() && NormalizeYearMonth(month) != month)
            return Verdict::warning(u"%1输入错误，请重新输入！"_s.arg(Headers().value(c - 1)));
    }
    if (row.mark != RowMark::New) return Verdict::pass();
    // A new key must be free in both the retiree and the staff records; edited rows skip this
    // check.
    if (records::RetireeRecords(m_db).exists(key) || records::StaffRecords(m_db).exists(key))
        return Verdict::warning(u"人员代码重复，请重新输入！"_s);
    return Verdict::pass();
}

QString RetireeSource::unitName() {
    if (m_unitCode == m_state.CurrentUnitCode) return m_state.CurrentUnitName;
    return records::UnitRecords(m_db).nameOf(m_unitCode).value_or(m_state.CurrentUnitName);
}

namespace {

records::RetireeRow RowOf(const RowTexts& row) {
    records::RetireeRow r;
    r.key = row.text(RetireeSource::Key).trimmed();
    r.name = row.text(RetireeSource::Name).trimmed();
    r.sex = row.text(RetireeSource::Sex).trimmed();
    r.born = row.text(RetireeSource::Born).trimmed();
    r.workStart = row.text(RetireeSource::WorkStart).trimmed();
    r.category = row.text(RetireeSource::Category).trimmed();
    r.post = row.text(RetireeSource::Post).trimmed();
    r.retiredMonth = row.text(RetireeSource::RetiredMonth).trimmed();
    r.payBefore = row.text(RetireeSource::PayBefore).trimmed();
    r.pay = row.text(RetireeSource::Pay).trimmed();
    r.allowance = row.text(RetireeSource::Allowance).trimmed();
    r.total = row.text(RetireeSource::Total).trimmed();
    r.kind = row.text(RetireeSource::Kind).trimmed();
    return r;
}

} // namespace

Verdict RetireeSource::store(const RowTexts& row) {
    records::RetireeRecords txb(m_db);
    if (row.mark == RowMark::Edited) {
        // The update finds the row by its stored key, so a row whose key was edited still reaches
        // the row it came from.
        txb.updateEdited(row.storedText(Key), RowOf(row));
        return Verdict::pass();
    }
    if (row.mark != RowMark::New) return Verdict::pass();
    // A new row needs a unit to join; without one the store fails with a DbError carrying this
    // message.
    if (m_unitCode.isEmpty()) throw DbError(DbError::Kind::Other, u"请先添加单位！"_s);
    records::RetireeRow r = RowOf(row);
    r.unitCode = m_unitCode;
    r.unitName = unitName();
    txb.insert(r);
    return Verdict::pass();
}

void RetireeSource::remove(const RowTexts& row) {
    // A new row was never stored, and a row without a stored key has nothing to delete.
    if (row.mark == RowMark::New) return;
    const QString key = row.storedText(Key).trimmed();
    if (key.isEmpty()) return;
    records::RetireeRecords(m_db).deleteRetiree(key);
}

QString RetireeSource::nextPersonKey() {
    return records::StaffRecords(m_db).nextPersonKey();
}

const QStringList& RetireeSource::Headers() {
    static const QStringList headers = {u"人数"_s,     u"编号"_s,       u"姓名"_s,     u"性别"_s,
                                        u"出生年月"_s, u"工作时间"_s,   u"职务类别"_s, u"职务"_s,
                                        u"离退时间"_s, u"离退前工资"_s, u"现在工资"_s, u"离退津贴"_s,
                                        u"合计"_s,     u"离退类别"_s};
    return headers;
}

SheetTable RetireeSource::ExportTable(const std::vector<LoadedRow>& rows) {
    SheetTable t;
    for (int c = Count; c <= Kind; ++c) {
        SheetColumn col;
        // The name column is 10 wide and the rest are 11; the count column and the amounts
        // PayBefore to Total get their own kinds.
        col.width = c == Name ? 10 : 11;
        if (c == Count) col.kind = SheetColumnKind::Count;
        if (c >= PayBefore && c <= Total) col.kind = SheetColumnKind::Amount;
        t.columns << col;
    }
    t.headerRows << Headers();
    for (const LoadedRow& r : rows)
        t.rows << r.cells;
    return t;
}

} // namespace kav::retirees
