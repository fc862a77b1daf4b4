// The four-sheet import: persons, their records and the engine's salary rows, in one
// transaction, over a workbook the fixture script writes.

#include "FourSheetImport.h"
#include "ImportFixtures.h"
#include "TestDb.h"

#include <gtest/gtest.h>

namespace kav::exchange {
namespace {

using namespace kav::test;
using Status = FourSheetOutcome::Status;

const FixedClock kClock(QDate(2010, 6, 15));

class FourSheetTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(ImportFixtures::ready()) << "the fixture script failed: " << ImportFixtures::log();
        AddUnit(db, "3", "农业局");
    }
    FourSheetOutcome import(const QString& file, const QString& unit = QStringLiteral("3")) {
        FourSheetImport imp(db, kClock, notifier);
        return imp.run(file.isEmpty() ? file : ImportFixtures::path(file), unit);
    }
    int count(const QString& table) {
        return db.scalar(QStringLiteral("select count(*) from %1").arg(table)).toInt();
    }
    QString keyOf(const QString& name) {
        return db.scalar(QStringLiteral("select 序号 from dab where 姓名=?"), {name}).toString();
    }
    QStringList rows(const QString& table, const QString& key, const QString& columns,
                     const QString& order = "rowid") {
        QStringList out;
        for (const Row& r :
             db.query(QStringLiteral("select %1 from %2 where 序号=? order by %3").arg(columns, table, order),
                      {key})) {
            QStringList cells;
            for (int i = 0; i < r.size(); ++i)
                cells << r.at(i).toString();
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }

    TempDb tdb;
    Db& db = tdb.db();
    RecordingNotifier notifier;
};

TEST_F(FourSheetTest, PersonsWithTheirRecordsAndComputedSalaries) {
    const FourSheetOutcome out = import("fourbook.xls");
    ASSERT_EQ(out.status, Status::Imported) << out.message.toStdString();
    EXPECT_EQ(out.imported, 4);
    EXPECT_EQ(notifier.entries.last().text.section('\n', 0, 0), "导入完毕！");
    EXPECT_EQ(db.transactionDepth(), 0);

    const QString jia = keyOf("甲"), yi = keyOf("乙"), bing = keyOf("丙"), ding = keyOf("丁");
    // The staff row: the sheet's few columns, the unit, a month read as a month.
    EXPECT_EQ(rows("dab", jia, "单位编号,所属单位,出生年月,性别,高套低套原因"),
              QStringList{"3|农业局|1970.05|男|"});
    EXPECT_EQ(rows("dab", yi, "出生年月"), QStringList{"1975.10"});
    // Ids match whether a sheet holds them as numbers or as texts with blanks.
    EXPECT_EQ(rows("xlb", jia, "毕业年月,学历,学制,套改学年,单位编号"), QStringList{"1990.07|本科|4|是|3"});
    EXPECT_EQ(rows("xlb", ding, "毕业年月,学历,学制,套改学年"), QStringList{"2000.07|大专|3|否"});
    EXPECT_EQ(rows("khb", jia, "考核年度,考核结果"), (QStringList{"2004|优秀", "2005|称职"}));

    // A person without records elsewhere: the staff row alone, nothing for the engine to place.
    for (const char* t : {"xlb", "khb", "jlb", "gzbd"})
        EXPECT_TRUE(rows(t, yi, "序号").isEmpty()) << t;

    // Events up to the reform are placed by the 2006套改 row, later events are priced in turn.
    EXPECT_EQ(rows("jlb", jia, "变化年月,变化原因,职务"),
              (QStringList{"1990.07|新参加工作|", "1998.10|职务变动|科员"}));
    EXPECT_EQ(rows("gzbd", jia, "变化原因,执行年月", "执行年月 limit 1"), QStringList{"2006套改|2006.07"});

    // The event after the reform listed first: priced alone (no career row to place from yet),
    // then the placement and the computation run once more after the last record.
    EXPECT_EQ(rows("jlb", bing, "变化年月,处理", "变化年月"), (QStringList{"2001.07|否", "2008.03|是"}));
    EXPECT_FALSE(rows("gzbd", bing, "执行年月").isEmpty());

    // The reform month itself waits; the first later event places the events before it (the
    // placement prices the 2006.07 event) and is then priced itself. The codes: 0200000 教护,
    // 300000 (0300000 without its zero) 特教, an unlisted code nothing.
    EXPECT_EQ(rows("jlb", ding, "变化年月,特殊岗位,处理", "变化年月"),
              (QStringList{"2000.07|教护|否", "2006.07|特教|是", "2006.08||是"}));
    EXPECT_EQ(rows("gzbd", ding, "执行年月", "执行年月 limit 1"), QStringList{"2006.07"});
    EXPECT_FALSE(rows("gzbd", ding, "变化原因").filter("聘用岗位").isEmpty());
}

TEST_F(FourSheetTest, EveryPersonRowBecomesANewPerson) {
    // The same workbook twice: every person again, under new keys, each with his own records.
    ASSERT_EQ(import("fourbook.xls").imported, 4);
    const int salaries = count("gzbd");
    notifier.clear();
    const FourSheetOutcome again = import("fourbook.xls");
    EXPECT_EQ(again.status, Status::Imported);
    EXPECT_EQ(again.imported, 4);
    EXPECT_EQ(count("dab"), 8);
    EXPECT_EQ(count("gzbd"), 2 * salaries);
    EXPECT_EQ(db.scalar("select count(distinct 序号) from dab").toInt(), 8);
    // The end box counts them all and lists nobody as left out.
    ASSERT_FALSE(notifier.entries.isEmpty());
    EXPECT_EQ(notifier.entries.last().text, "导入完毕！\n共导入4人。");
    EXPECT_TRUE(notifier.entries.last().details.isEmpty());

    // Two persons of one name and birth month in one workbook, one of them already in the unit:
    // both come in, each with the rows of his own id.
    InsertRow(db, "dab", {{"序号", "00050"}, {"姓名", "王伟"}, {"单位编号", "3"}, {"出生年月", "1980.05"}});
    notifier.clear();
    const FourSheetOutcome namesakes = import("four_namesakes.xls");
    EXPECT_EQ(namesakes.status, Status::Imported);
    EXPECT_EQ(namesakes.imported, 2);
    QStringList records;
    for (const Row& r : db.query("select 序号 from dab where 姓名='王伟' and 序号<>'00050' order by 序号"))
        records << rows("xlb", r.text("序号"), "毕业年月") + rows("jlb", r.text("序号"), "变化年月");
    EXPECT_EQ(records, (QStringList{"2002.07", "2002.08", "2003.07", "2003.08"}));
}

TEST_F(FourSheetTest, RefusedWorkbooksWriteNothing) {
    struct Case {
        const char* file;
        QString unit;
        Status status;
        const char* message;
        const char* place = nullptr; // a cell the message names
    };
    const Case cases[] = {
        {"fourbook.xls", "", Status::NoUnit, "请选择数据所属单位！"},
        {"fourbook.xls", "99", Status::NoUnit, "请选择数据所属单位！"},
        {"four_missing.xls", "3", Status::Refused, "工作簿中没有“考核表”工作表，请检查！"},
        {"four_badmonth.xls", "3", Status::Refused, "简历表第3行B列变化年月填写有误！"},
        {"renamed.xls", "3", Status::Unreadable, nullptr},
        // A total written as a formula without its result: named, never read as empty.
        {"four_noresult.xls", "3", Status::Refused, nullptr, "基本情况表第3行F列"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        notifier.clear();
        const FourSheetOutcome out = import(QString::fromUtf8(c.file), c.unit);
        EXPECT_EQ(out.status, c.status);
        ASSERT_EQ(notifier.entries.size(), 1);
        if (c.message) {
            EXPECT_EQ(notifier.entries[0].text, QString::fromUtf8(c.message));
        }
        if (c.place) {
            EXPECT_TRUE(notifier.entries[0].text.contains(QString::fromUtf8(c.place)))
                << notifier.entries[0].text.toStdString();
        }
        EXPECT_EQ(count("dab"), 0);
    }
    notifier.clear();
    EXPECT_EQ(import("").status, Status::Cancelled);
    EXPECT_TRUE(notifier.entries.isEmpty());
}

TEST_F(FourSheetTest, FailureInsideTheEngineRollsEverythingBack) {
    // The fourth person's last event fails as the engine marks it priced, after three persons
    // were written and priced.
    db.exec("create trigger refuse_late before update on jlb when new.变化年月='2006.08' and new.处理='是' "
            "begin select raise(abort, 'forced failure'); end");
    const FourSheetOutcome out = import("fourbook.xls");
    EXPECT_EQ(out.status, Status::Failed);
    for (const char* t : {"dab", "xlb", "khb", "jlb", "gzbd"})
        EXPECT_EQ(count(t), 0) << t;
    EXPECT_EQ(db.transactionDepth(), 0);
    ASSERT_FALSE(notifier.entries.isEmpty());
    EXPECT_TRUE(notifier.entries.last().text.contains("forced failure"));
}

TEST(FourSheetCodes, SpecialPostOfCode) {
    const std::pair<const char*, const char*> cases[] = {
        {"0100000", "教护"}, {"0200000", "教护"},
        {"0300000", "特教"}, {"100000", "教护"},
        {"300000", "特教"},  {" 0200000 ", "教护"},
        {"0900000", ""},     {"", ""},
        {"abc", ""},         {"3", ""},
    };
    for (const auto& [code, kind] : cases)
        EXPECT_EQ(FourSheetImport::SpecialPostOfCode(QString::fromUtf8(code)), QString::fromUtf8(kind))
            << code;
}

} // namespace
} // namespace kav::exchange
