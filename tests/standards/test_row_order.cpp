// A person's rows of each table have one order, written once: the statements read them by its
// ORDER BY text and the engine's history sorts and inserts them by its comparison of rows. Both
// must give the same sequence over the values where SQL and C++ part easily: blanks around a
// month, NULL against the empty text, a tab (SQL's trim keeps it), a character above the basic
// plane, numeric totals written differently, and rows equal in every key (order of entry).

#include "TestDb.h"
#include "records/AppraisalRecords.h"
#include "records/CareerEvents.h"
#include "records/EducationRecords.h"
#include "records/SalaryRows.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace kav;
using namespace kav::test;
using namespace Qt::StringLiterals;

namespace {

const QString kKey = u"00001"_s;

// The months of the cases; each row also gets a total from kTotals (salary rows only order by it).
const QVariantList kMonths = {
    u"2008.01"_s,       u" 2008.01"_s,  u"2008.01 "_s, QVariant(),   u""_s,
    u"   "_s,           u"\t2008.01"_s, u"2008.1"_s,   u"2010.01"_s, QString::fromUcs4(U"2008.01\U00020000"),
    u"2008.01\uFFFD"_s, u"2008.01"_s};
const QVariantList kTotals = {u"1200.50"_s, u"1200.5"_s, u"99"_s,  QVariant(), u"abc"_s,    u" 12"_s,
                              u"1100"_s,    u"-5"_s,     u"1e3"_s, u"0.001"_s, u"1200.5"_s, u"1200.49"_s};

// The rowids of the person's rows as the statement orders them.
std::vector<qint64> orderedBySql(Db& db, const QString& table, const QString& orderBy) {
    std::vector<qint64> ids;
    for (const Row& r :
         db.query(u"select rowid as 行号 from "_s + table + u" where 序号=? order by "_s + orderBy, {kKey}))
        ids.push_back(r.value(u"行号"_s).toLongLong());
    return ids;
}

// The rowids of the person's rows as the row comparison orders them.
template <class RowT>
std::vector<qint64> orderedInMemory(Db& db, const QString& table,
                                    std::span<const records::Column<RowT>> columns,
                                    const records::RowOrder<RowT>& order, bool newestFirst) {
    std::vector<std::pair<qint64, RowT>> rows;
    for (const Row& r :
         db.query(u"select rowid as 行号, * from "_s + table + u" where 序号=? order by rowid"_s, {kKey}))
        rows.emplace_back(r.value(u"行号"_s).toLongLong(), records::ReadRow(r, columns));
    std::sort(rows.begin(), rows.end(), [&](const auto& a, const auto& b) {
        return newestFirst ? order.before(b.second, b.first, a.second, a.first)
                           : order.before(a.second, a.first, b.second, b.first);
    });
    std::vector<qint64> ids;
    for (const auto& [id, row] : rows)
        ids.push_back(id);
    return ids;
}

template <class RowT>
void expectOneOrder(Db& db, const QString& table, std::span<const records::Column<RowT>> columns,
                    const records::RowOrder<RowT>& order) {
    SCOPED_TRACE(table.toStdString());
    const std::vector<qint64> oldest = orderedBySql(db, table, order.oldestFirst());
    ASSERT_EQ(oldest.size(), size_t(kMonths.size()));
    EXPECT_EQ(orderedInMemory(db, table, columns, order, false), oldest);
    const std::vector<qint64> newest = orderedBySql(db, table, order.newestFirst());
    EXPECT_EQ(orderedInMemory(db, table, columns, order, true), newest);
    EXPECT_TRUE(std::equal(oldest.begin(), oldest.end(), newest.rbegin())) << "newest first is the reverse";
}

} // namespace

TEST(RowOrder, StatementsAndRowsInMemoryAgree) {
    TempDb t;
    Db& db = t.db();
    for (qsizetype i = 0; i < kMonths.size(); ++i) {
        const QVariant& month = kMonths.at(i);
        InsertRow(db, u"gzbd"_s, {{u"序号"_s, kKey}, {u"执行年月"_s, month}, {u"合计"_s, kTotals.at(i)}});
        InsertRow(db, u"jlb"_s, {{u"序号"_s, kKey}, {u"变化年月"_s, month}});
        InsertRow(db, u"xlb"_s, {{u"序号"_s, kKey}, {u"毕业年月"_s, month}});
        InsertRow(db, u"khb"_s, {{u"序号"_s, kKey}, {u"考核年度"_s, month}});
    }
    expectOneOrder(db, u"gzbd"_s, records::SalaryRows::Columns(), records::SalaryRows::Order());
    expectOneOrder(db, u"jlb"_s, records::CareerEvents::Columns(), records::CareerEvents::Order());
    expectOneOrder(db, u"xlb"_s, records::EducationRecords::Columns(), records::EducationRecords::Order());
    expectOneOrder(db, u"khb"_s, records::AppraisalRecords::Columns(), records::AppraisalRecords::Order());
}

TEST(RowOrder, TheOrderByTextNamesItsKeysThenTheOrderOfEntry) {
    EXPECT_EQ(records::SalaryRows::Order().oldestFirst(), u"trim(ifnull(执行年月, '')), val(合计), rowid"_s);
    EXPECT_EQ(records::SalaryRows::Order().newestFirst(),
              u"trim(ifnull(执行年月, '')) desc, val(合计) desc, rowid desc"_s);
    EXPECT_EQ(records::CareerEvents::Order().oldestFirst(), u"trim(ifnull(变化年月, '')), rowid"_s);
    EXPECT_EQ(records::EducationRecords::Order().newestFirst(),
              u"trim(ifnull(毕业年月, '')) desc, rowid desc"_s);
}
