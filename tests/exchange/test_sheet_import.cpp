// Staff import from a clerk's .xls sheets, both layouts, over sheets the fixture script writes.

#include "ImportFixtures.h"
#include "SheetCells.h"
#include "StaffSheetImport.h"
#include "TestDb.h"

#include <gtest/gtest.h>

namespace kav::exchange {
namespace {

using namespace kav::test;
using Status = StaffImportOutcome::Status;

class RecordingProgress : public ProgressSink {
  public:
    void setRange(int maximum) override { range = maximum; }
    void setValue(int value) override { values << value; }
    int range = -1;
    QList<int> values;
};

class SheetImportTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(ImportFixtures::ready()) << "the fixture script failed: " << ImportFixtures::log();
        AddUnit(db, "7", "第七中学");
    }
    StaffImportOutcome import(const QString& file, StaffSheetLayout layout = StaffSheetLayout::Organ,
                              const QString& box = QStringLiteral("第七中学"),
                              const QString& unit = QStringLiteral("7")) {
        StaffSheetImport imp(db, notifier);
        imp.setProgress(&progress);
        return imp.run(file.isEmpty() ? file : ImportFixtures::path(file), layout, box, unit);
    }
    int count(const char* table) {
        return db.scalar(QStringLiteral("select count(*) from %1").arg(table)).toInt();
    }
    QString keyOf(const QString& name) {
        return db.scalar(QStringLiteral("select 序号 from dab where 姓名=?"), {name}).toString();
    }
    // The person's rows of a table as texts "a|b|c" of the columns, in rowid order.
    QStringList rows(const QString& table, const QString& key, const QString& columns) {
        QStringList out;
        for (const Row& r :
             db.query(QStringLiteral("select %1 from %2 where 序号=? order by rowid").arg(columns, table),
                      {key})) {
            QStringList cells;
            for (int i = 0; i < r.size(); ++i)
                cells << (r.at(i).isValid() ? r.at(i).toString() : QStringLiteral("<null>"));
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }

    TempDb tdb;
    Db& db = tdb.db();
    RecordingNotifier notifier;
    RecordingProgress progress;
};

TEST_F(SheetImportTest, OrganSheetWritesEveryPersonWithMonthsReadAsMonths) {
    InsertRow(db, "byjt",
              {{"职务类别", "公务员"}, {"职务", "副主任科员"}, {"金额", "80"}, {"执行日期", "2006.07"}});
    const StaffImportOutcome out = import("organ.xls");
    ASSERT_EQ(out.status, Status::Imported) << out.message.toStdString();
    EXPECT_EQ(out.imported, 5);
    // The blank row 8 ends the data; the totals row below it is not read, and the clerk is told.
    EXPECT_EQ(out.endRow, 8);
    EXPECT_TRUE(out.rowsFollow);
    ASSERT_EQ(notifier.entries.size(), 1);
    EXPECT_EQ(notifier.entries[0].title, "提示信息");
    EXPECT_EQ(notifier.entries[0].text.section('\n', 0, 0), "数据导入完毕，请检查！");
    EXPECT_TRUE(notifier.entries[0].text.contains("共导入5人")) << notifier.entries[0].text.toStdString();
    EXPECT_TRUE(notifier.entries[0].text.contains("第8行")) << notifier.entries[0].text.toStdString();
    EXPECT_EQ(count("dab"), 5);
    EXPECT_EQ(db.scalar("select count(*) from dab where 姓名='合计'").toInt(), 0);

    // Keys follow one another in sheet order; blanks around names (ASCII, full-width) are gone.
    const QString dabColumns = "序号,姓名,性别,出生年月,工作时间,高套低套原因,工资,津贴,合计,单位编号,"
                               "所属单位,级别,档次,原工资,职务类别,职务";
    struct Case {
        const char* name;
        QStringList staff, education, career, salary, appraisals;
    };
    const Case cases[] = {
        {"张三",
         {"00001|张三|男|1965.03|1990.10|高套|1150||1150|7|第七中学|20|3|850|公务员|副主任科员"},
         {"1990.10|大学|4|是"},
         // October keeps its zero; the post month 1995.1 is October too; "1992.7" typed is July.
         {"1990.10|新参加工作|公务员|||是", "1995.10|职务变动|公务员|副主任科员|是|是",
          "1992.07|职务变动|公务员|科员||是"},
         {"2006套改|2006.07|公务员|副主任科员|是||20|3|550|600||80|1150|300"},
         {}},
        // Born given as a date cell; started in the reform month itself: the reform row is due.
        {"李四",
         {"00002|李四|女|1970.05|2006.07||1150||1150|7|第七中学|20|3|850|公务员|科员"},
         {"2006.07|大学||"},
         {"2006.07|新参加工作|公务员|||否"},
         {"2006套改|2006.07|公务员|科员|||20|3|550|600|||1150|300"},
         {}},
        // Started a month after it: no reform row. Post months by the start are moved after it.
        {"王五",
         {"00003|王五|男|1980.12|2006.08||1150||1150|7|第七中学|20|3|850|公务员|科员"},
         {"2006.08|大学|4|是"},
         {"2006.08|新参加工作|公务员|||否", "2006.09|职务变动|公务员|科员|否|是",
          "2006.09|职务变动|公务员|||是"},
         {},
         {}},
        {"赵六", {}, {}, {}, {}, {"2005|不称职", "2004|不称职", "2003|不称职"}},
        // 2.5 weak years round half to even.
        {"钱七", {}, {}, {}, {}, {"2005|不称职", "2004|不称职"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString key = keyOf(QString::fromUtf8(c.name));
        ASSERT_FALSE(key.isEmpty());
        if (!c.staff.isEmpty()) {
            EXPECT_EQ(rows("dab", key, dabColumns), c.staff);
            EXPECT_EQ(rows("xlb", key, "毕业年月,学历,学制,套改学年"), c.education);
            EXPECT_EQ(rows("jlb", key, "变化年月,变化原因,职务类别,职务,非领导,处理"), c.career);
            EXPECT_EQ(rows("gzbd", key,
                           "变化原因,执行年月,职务类别,职务,非领导,特殊岗位,级别,档次,岗位工资,薪级工资,教护,"
                           "边远津贴,合计,月增资"),
                      c.salary);
        }
        EXPECT_EQ(rows("khb", key, "考核年度,考核结果"), c.appraisals);
    }
    EXPECT_EQ(rows("dab", keyOf("钱七"), "原工资"), QStringList{"1234.00"});
    // The progress bar runs to the end row, a step a person.
    EXPECT_EQ(progress.range, 8);
    EXPECT_EQ(progress.values, (QList<int>{3, 4, 5, 6, 7}));
}

TEST_F(SheetImportTest, InstitutionSheetReadsTheActiveSheetAndSettlesTheSpecialPost) {
    const StaffImportOutcome out = import("institution.xls", StaffSheetLayout::Institution);
    ASSERT_EQ(out.status, Status::Imported) << out.message.toStdString();
    EXPECT_EQ(out.imported, 4);
    EXPECT_FALSE(out.rowsFollow);
    ASSERT_EQ(notifier.entries.size(), 1);
    EXPECT_EQ(notifier.entries[0].text.section('\n', 0, 0), "数据导入完毕，请刷新检查！");

    struct Case {
        const char* name;
        QStringList career;
        QString salary;
    };
    // 15 % of 300 + 500 rounded up is 120: an allowance at it is 教护, above it 特教; without the
    // mark no special post whatever the amount.
    const Case cases[] = {
        {"孙一",
         {"1999.10|聘用岗位|事业专技|中级|教护|是", "1994.07|新参加工作|事业专技||教护|是",
          "1996.08|聘用岗位|事业专技|初级|教护|是"},
         "教护|10|5|500|300|120|920|200"},
        {"周二",
         {"1999.10|聘用岗位|事业专技|中级|特教|是", "1994.07|新参加工作|事业专技||特教|是",
          "1996.08|聘用岗位|事业专技|初级|特教|是"},
         "特教|10|5|500|300|121|921|200"},
        {"吴三",
         {"1999.10|聘用岗位|事业专技|中级||是", "1994.07|新参加工作|事业专技|||是",
          "1996.08|聘用岗位|事业专技|初级||是"},
         "|10|5|500|300|200|1000|200"},
        // No appointment month: only the start row, waiting for the engine.
        {"郑四", {"1994.07|新参加工作|事业专技|||否"}, "|10|5|500|300||800|200"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString key = keyOf(QString::fromUtf8(c.name));
        EXPECT_EQ(rows("jlb", key, "变化年月,变化原因,职务类别,职务,特殊岗位,处理"), c.career);
        EXPECT_EQ(rows("gzbd", key, "特殊岗位,级别,档次,岗位工资,薪级工资,教护,合计,月增资"),
                  QStringList{c.salary});
    }
}

TEST_F(SheetImportTest, SecondImportOfTheSameSheetListsThePersonsOnceAndWritesNothing) {
    // A person typed in by hand before, the name with blanks around it.
    InsertRow(db, "dab",
              {{"序号", "00009"},
               {"姓名", " 王五　"},
               {"单位编号", "7"},
               {"出生年月", "1980.12"},
               {"工作时间", "2006.08"}});
    const StaffImportOutcome first = import("organ.xls");
    EXPECT_EQ(first.imported, 4);
    EXPECT_EQ(first.existing, QStringList{"王五"});
    // Keys go on above the highest one.
    EXPECT_EQ(keyOf("钱七"), "00013");
    const int career = count("jlb");
    notifier.clear();
    const StaffImportOutcome again = import("organ.xls");
    EXPECT_EQ(again.status, Status::Imported);
    EXPECT_EQ(again.imported, 0);
    EXPECT_EQ(again.existing, (QStringList{"张三", "李四", "王五", "赵六", "钱七"}));
    EXPECT_EQ(count("dab"), 5);
    EXPECT_EQ(count("jlb"), career);
    // One box for the whole run, its details one line a person.
    ASSERT_EQ(notifier.entries.size(), 1);
    EXPECT_TRUE(notifier.entries[0].text.contains("5人已存在"));
    EXPECT_TRUE(notifier.entries[0].text.contains("共导入0人"));
    EXPECT_EQ(notifier.entries[0].details.split('\n').size(), 5);
    EXPECT_EQ(notifier.entries[0].details.split('\n').first(), "“张三”已存在不能导入");
}

TEST_F(SheetImportTest, BadCellRefusesTheWholeSheetNamingRowAndColumn) {
    struct Case {
        const char* file;
        const char* message;
        StaffSheetLayout layout = StaffSheetLayout::Organ;
    };
    const Case cases[] = {
        {"bad_serial.xls", "第4出生年月填写有误！"}, // a bare date serial is no month
        {"bad_noborn.xls", "第4出生年月填写有误！"},
        // The two layouts word a bad start of work differently.
        {"bad_month13.xls", "第4参加工作时间！"},
        {"inst_month13.xls", "第4参加工作时间填写有误！", StaffSheetLayout::Institution},
        {"bad_month70.xls", "第4任职时间填写有误！"}, // 1990.7 shown with two decimals is month 70
        {"bad_lowermonth.xls", "第4任低一职时间有误！"},
        {"bad_comma.xls", "第4行V列原工资填写有误！"},
        {"bad_chinese.xls", "第4行AJ列套改后工资合计填写有误！"},
        {"bad_weakabove.xls", "第4行M列不称职年数填写有误！"}, // started 2004: two years at most
        {"bad_weaktext.xls", "第4行M列不称职年数填写有误！"},
        {"bad_weaknegative.xls", "第4行M列不称职年数填写有误！"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        notifier.clear();
        const StaffImportOutcome out = import(QString::fromUtf8(c.file), c.layout);
        EXPECT_EQ(out.status, Status::RowRefused);
        EXPECT_EQ(out.endRow, 4);
        ASSERT_EQ(notifier.entries.size(), 1);
        EXPECT_EQ(notifier.entries[0].text, QString::fromUtf8(c.message));
        EXPECT_EQ(notifier.entries[0].title, "提示信息");
        // The good row above it is not written either.
        EXPECT_EQ(count("dab"), 0);
    }
}

TEST_F(SheetImportTest, FormulasWithoutStoredResultsAreNamedAndNothingIsWritten) {
    // The second person's 原工资 (V) and total (AJ) are formulas the file holds no result for;
    // the first person's total is a formula with its result.
    const StaffImportOutcome out = import("noresult.xls");
    EXPECT_EQ(out.status, Status::FormulaWithoutResult);
    ASSERT_EQ(notifier.entries.size(), 1);
    EXPECT_EQ(notifier.entries[0].title, "提示信息");
    const QString text = notifier.entries[0].text;
    EXPECT_TRUE(text.contains("第4行V列、第4行AJ列")) << text.toStdString();
    EXPECT_FALSE(text.contains("第3行")) << text.toStdString();
    EXPECT_FALSE(text.contains("导入完毕")) << text.toStdString();
    for (const char* table : {"dab", "xlb", "jlb", "gzbd", "khb"})
        EXPECT_EQ(count(table), 0) << table;
}

TEST_F(SheetImportTest, RefusedBeforeReading) {
    const QString dir = ImportFixtures::path("");
    struct Case {
        const char* what;
        QString path, box, unit;
        Status status;
        const char* title;
        const char* message;
    };
    const Case cases[] = {
        {"no unit handed in", "organ.xls", "第七中学", "", Status::NoUnit, "提示信息",
         "没有选择单位,请选择单位或者新建单位!"},
        {"a unit since deleted", "organ.xls", "第七中学", "9", Status::NoUnit, "提示信息",
         "没有选择单位,请选择单位或者新建单位!"},
        {"blank unit box", "organ.xls", "　 ", "7", Status::NoUnit, "提示信息",
         "没有选择单位,请选择单位或者新建单位!"},
        {"missing file", "nothere.xls", "第七中学", "7", Status::FileMissing, "系统提示",
         "文件名或路径有误,请检查文件名或路径是否存在"},
        {"another kind of file", "organ.xls.bak", "第七中学", "7", Status::NotXls, "系统提示",
         "文件名或路径有误"},
        {"a text renamed .xls", "renamed.xls", "第七中学", "7", Status::Unreadable, "系统提示", nullptr},
    };
    QFile::copy(ImportFixtures::path("organ.xls"), ImportFixtures::path("organ.xls.bak"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        notifier.clear();
        const StaffImportOutcome out = import(c.path, StaffSheetLayout::Organ, c.box, c.unit);
        EXPECT_EQ(out.status, c.status);
        ASSERT_EQ(notifier.entries.size(), 1);
        EXPECT_EQ(notifier.entries[0].title, QString::fromUtf8(c.title));
        if (c.message)
            EXPECT_EQ(notifier.entries[0].text, QString::fromUtf8(c.message));
        else
            EXPECT_FALSE(notifier.entries[0].text.isEmpty());
        EXPECT_EQ(count("dab"), 0);
    }
    // A cancelled dialog: nothing happens and nothing is said.
    notifier.clear();
    EXPECT_EQ(import("").status, Status::Cancelled);
    EXPECT_TRUE(notifier.entries.isEmpty());
}

TEST_F(SheetImportTest, TitleAboveTheHeaderImportsNobodyAndSaysRowsFollow) {
    const StaffImportOutcome out = import("titled.xls");
    EXPECT_EQ(out.status, Status::Imported);
    EXPECT_EQ(out.imported, 0);
    EXPECT_EQ(out.endRow, 3);
    EXPECT_TRUE(out.rowsFollow);
    ASSERT_EQ(notifier.entries.size(), 1);
    EXPECT_TRUE(notifier.entries[0].text.contains("共导入0人"));
    EXPECT_TRUE(notifier.entries[0].text.contains("其下还有数据"));
}

TEST_F(SheetImportTest, FailureHalfWayLeavesNothingWritten) {
    // The third person's weak years hit a statement that fails.
    db.exec("create trigger refuse_khb before insert on khb when new.考核年度='2003' "
            "begin select raise(abort, 'forced failure'); end");
    const StaffImportOutcome out = import("organ.xls");
    EXPECT_EQ(out.status, Status::Failed);
    EXPECT_EQ(out.imported, 0);
    for (const char* table : {"dab", "xlb", "jlb", "gzbd", "khb"})
        EXPECT_EQ(count(table), 0) << table;
    EXPECT_EQ(db.transactionDepth(), 0);
    ASSERT_EQ(notifier.entries.size(), 1);
    EXPECT_EQ(notifier.entries[0].icon, MsgIcon::Critical);
    EXPECT_TRUE(notifier.entries[0].text.contains("forced failure"));
}

TEST_F(SheetImportTest, SheetSavedByLibreOfficeGivesTheSameRows) {
    const StaffImportOutcome out = import("organ.xls");
    ASSERT_EQ(out.imported, 5);
    const QString columns = "姓名,出生年月,工作时间,合计,原工资";
    QStringList first;
    for (const Row& r : db.query("select " + columns + " from dab order by 序号"))
        first << r.text("姓名") + '|' + r.text("出生年月") + '|' + r.text("工作时间") + '|' + r.text("合计") +
                     '|' + r.text("原工资");
    AddUnit(db, "8", "第八中学");
    StaffSheetImport imp(db, notifier);
    const StaffImportOutcome lo =
        imp.run(ImportFixtures::committed("organ_lo.xls"), StaffSheetLayout::Organ, "第八中学", "8");
    ASSERT_EQ(lo.status, Status::Imported) << lo.message.toStdString();
    EXPECT_EQ(lo.imported, 5);
    QStringList second;
    for (const Row& r : db.query("select " + columns + " from dab where 单位编号='8' order by 序号"))
        second << r.text("姓名") + '|' + r.text("出生年月") + '|' + r.text("工作时间") + '|' +
                      r.text("合计") + '|' + r.text("原工资");
    EXPECT_EQ(second, first);
}

TEST(SheetCellsTest, BlanksAndColumnLetters) {
    const std::pair<QString, QString> trims[] = {
        {" 张三 ", "张三"}, {"　李四　", "李四"}, {"\t王 五\u00a0", "王 五"}, {"　", ""}, {"", ""}};
    for (const auto& [in, out] : trims)
        EXPECT_EQ(TrimBlanks(in), out) << in.toStdString();
    const std::pair<int, const char*> letters[] = {{0, "A"},   {12, "M"},  {25, "Z"},
                                                   {26, "AA"}, {35, "AJ"}, {701, "ZZ"}};
    for (const auto& [column, text] : letters)
        EXPECT_EQ(ColumnLetters(column), QString::fromUtf8(text));
}

} // namespace
} // namespace kav::exchange
