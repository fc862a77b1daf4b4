// The retired staff without a window: the retiree list and its edits, the pension changes and
// the retirement reminder.

#include "PensionChanges.h"
#include "RetireeSource.h"
#include "RetirementReminder.h"
#include "TestDb.h"
#include "WorkbookReadBack.h"

#include <gtest/gtest.h>

#include <QJsonObject>
#include <QTemporaryDir>

using namespace kav;
using namespace kav::gridlogic;
using namespace kav::retirees;
using namespace kav::test;

namespace {

// Joins each result row's cells with '|'. An invalid value prints as NULL, so it can be told apart
// from an empty text.
QStringList Rows(Db& db, const QString& sql) {
    QStringList out;
    for (const Row& r : db.query(sql)) {
        QStringList cells;
        for (int i = 0; i < r.size(); ++i)
            cells << (r.at(i).isValid() ? r.at(i).toString() : QStringLiteral("NULL"));
        out << cells.join('|');
    }
    return out;
}

// Adds a retiree with 工资 and 合计 both 100. Unit, post and retirement month default to unit 1, 科员
// and 2010.01.
void AddRetiree(Db& db, const QString& key, const QString& name, const QString& unit = "1",
                const QString& post = "科员", const QString& retired = "2010.01") {
    InsertRow(db, "txb",
              {{"序号", key},
               {"单位编号", unit},
               {"所属单位", "测试单位"},
               {"姓名", name},
               {"性别", "男"},
               {"出生年月", "1950.01"},
               {"职务类别", "公务员"},
               {"职务", post},
               {"离退时间", retired},
               {"工资", "100"},
               {"合计", "100"}});
}

// RowTexts columns count from 1, so an empty text is put in front of cells and stored, and a
// column number then indexes them directly. A non-New row given no stored texts gets its cells as
// stored; a New row gets only the leading blank. Example: Line(RowMark::Loaded, {"1", "00001"})
// makes cells and stored both {"", "1", "00001"}.
RowTexts Line(RowMark mark, const QStringList& cells, const QStringList& stored = {}) {
    RowTexts r;
    r.mark = mark;
    r.cells = QStringList{QString()} + cells;
    r.stored = QStringList{QString()} + (stored.isEmpty() && mark != RowMark::New ? cells : stored);
    return r;
}

// LoadedRow cells start at index 0, so the key column is read at RetireeSource::Key - 1.
QStringList Keys(const std::vector<LoadedRow>& rows) {
    QStringList keys;
    for (const LoadedRow& r : rows)
        keys << r.cells.value(RetireeSource::Key - 1);
    return keys;
}

// Two units exist, with unit 1 current, so new rows take 测试单位 and the unit's listing is unit 1.
struct RetireeFixture : ::testing::Test {
    TempDb tdb;
    AppState state;
    void SetUp() override {
        AddUnit(tdb.db(), "1", "测试单位");
        AddUnit(tdb.db(), "2", "其他单位");
        state.CurrentUnitCode = "1";
        state.CurrentUnitName = "测试单位";
    }
};

// ---- listings ----

TEST_F(RetireeFixture, ListingsByUnitPostAndName) {
    Db& db = tdb.db();
    AddRetiree(db, "00003", "张三", "1", "科员", "2012.05");
    AddRetiree(db, "00001", "李四", "1", "", "2009.01");
    AddRetiree(db, "00002", "王%五", "1", "乡科级", "2011.01");
    AddRetiree(db, "00004", "张_六", "2", "科员", "2001.01");
    // A row with only key, unit and name leaves 职务 and 离退时间 NULL. It lists first by month and is
    // caught by the empty-post filter.
    InsertRow(db, "txb", {{"序号", "00005"}, {"单位编号", "1"}, {"姓名", "赵七"}}); // 职务 NULL

    RetireeSource src(db, state);
    src.setUnit("1");
    std::vector<LoadedRow> rows = src.load();
    // By retirement month (the NULL month first), counted from 1.
    EXPECT_EQ(Keys(rows), QStringList({"00005", "00001", "00002", "00003"}));
    // The first cell of a loaded row is the running count, here 2 for the second row.
    EXPECT_EQ(rows[1].cells.value(0), "2");

    struct Case {
        RetireeSource::Listing listing;
        QString argument;
        QStringList keys;
    };
    // Each case switches the same source to another listing and reloads. The search for 张 returns
    // 00004 of unit 2 before 00003, following retirement months 2001.01 and 2012.05.
    const QList<Case> cases = {
        {RetireeSource::Listing::Post, "科员", {"00003"}},
        // The empty post lists those without one, NULL included, of this unit only.
        {RetireeSource::Listing::Post, "", {"00005", "00001"}},
        {RetireeSource::Listing::Post, "厅局级", {}},
        // The name search spans every unit; % and _ are plain characters.
        {RetireeSource::Listing::Search, "张", {"00004", "00003"}},
        {RetireeSource::Listing::Search, "%", {"00002"}},
        {RetireeSource::Listing::Search, "_", {"00004"}},
        {RetireeSource::Listing::Search, "无此人", {}},
    };
    for (const Case& c : cases) {
        src.setListing(c.listing, c.argument);
        EXPECT_EQ(Keys(src.load()), c.keys) << c.argument.toStdString();
    }
}

// A new row's key is the next that no serving or retired person holds, asked of the source as the
// staff grid asks its own.
TEST_F(RetireeFixture, NewRowKeyIsPastEveryServingAndRetiredKey) {
    struct Case {
        QStringList serving, retired;
        QString next;
    };
    // The next key is one past the highest key of dab and txb together, padded to five digits. For
    // example, serving 00012 and retired 00003 and 00004 give 00013, and both tables empty give
    // 00001.
    const QList<Case> cases = {
        {{}, {}, "00001"},
        {{"00001", "00002"}, {}, "00003"},
        {{"00001"}, {"00007"}, "00008"},
        {{"00012"}, {"00003", "00004"}, "00013"},
    };
    for (const Case& c : cases) {
        Db& db = tdb.db();
        // The same database serves every case, so both tables are emptied first.
        db.exec("delete from dab");
        db.exec("delete from txb");
        for (const QString& key : c.serving)
            InsertRow(db, "dab", {{"序号", key}, {"单位编号", "1"}, {"姓名", "在职" + key}});
        for (const QString& key : c.retired)
            AddRetiree(db, key, "退休" + key);
        RetireeSource src(db, state);
        src.setUnit("1");
        EXPECT_EQ(src.nextPersonKey(), c.next) << (c.serving + c.retired).join(',').toStdString();
    }
}

TEST(PensionChanges, RaiseTotal) {
    // Each text is read for its leading number, blanks trimmed, and a text with no number counts
    // as 0. So 100元 plus -20 gives 80, abc plus 1 gives 1, and two empty texts give 0. The sum
    // prints without trailing zeros, and 0.1 plus 0.2 prints as 0.3.
    const QList<std::tuple<QString, QString, QString>> cases = {{"12.5", "3", "15.5"},
                                                                {"", "", "0"},
                                                                {"abc", "1", "1"},
                                                                {" 0.1", "0.2", "0.3"},
                                                                {"100元", "-20", "80"}};
    for (const auto& [a, b, sum] : cases)
        EXPECT_EQ(PensionRaiseTotal(a, b), sum) << a.toStdString() << "+" << b.toStdString();
}

TEST_F(RetireeFixture, PensionChangesOfOneRetireeByMonth) {
    Db& db = tdb.db();
    InsertRow(db, "txbd",
              {{"序号", "00001"},
               {"变化年月", "2012.01"},
               {"原退休费", "1000"},
               {"增加退休费", "12.5"},
               {"现退休费", "1012.5"},
               {"原津补贴", "200"},
               {"增加津贴", "3"},
               {"现津补贴", "203"},
               {"合计", " 1215.5 "}});
    // Two more rows: an older month for the same key, and a row for another key that must not be
    // listed.
    InsertRow(db, "txbd", {{"序号", "00001"}, {"变化年月", "2010.01"}});
    InsertRow(db, "txbd", {{"序号", "00002"}, {"变化年月", "2011.01"}});
    // Rows come in ascending month order, nine columns each. The eighth column is the raise total,
    // 12.5 plus 3 giving 15.5, and 0 for the row without amounts. 合计 comes back trimmed of the
    // blanks it was stored with.
    const std::vector<QStringList> rows = PensionChangeRows(db, "00001");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], QStringList({"2010.01", "", "", "", "", "", "", "0", ""}));
    // The older files' column names stand in for 原津贴, 现津贴, 现工资.
    EXPECT_EQ(rows[1],
              QStringList({"2012.01", "1000", "12.5", "1012.5", "200", "3", "203", "15.5", "1215.5"}));
    // An empty key lists nothing.
    EXPECT_TRUE(PensionChangeRows(db, "").empty());
}

// ---- checks and saves ----

TEST_F(RetireeFixture, RowChecks) {
    Db& db = tdb.db();
    AddRetiree(db, "00001", "李四");
    // A serving person in dab holds 00002, which makes that key taken for a new retiree too.
    PersonBuilder(db, "00002").name("在职").save();
    RetireeSource src(db, state);
    struct Case {
        RowMark mark;
        QString key, name, message;
        QString born = {};
    };
    // The key is checked before the name, so a row with both empty gets the key message. The key
    // must be exactly five characters but need not be digits, as abcde passes.
    const QList<Case> cases = {
        {RowMark::New, "", "甲", "人员编号不能为空，请重新输入！"},
        {RowMark::New, "00009", " ", "人员姓名不能为空，请重新输入！"},
        {RowMark::New, "", "", "人员编号不能为空，请重新输入！"},
        {RowMark::New, "0009", "甲", "人员代码必须输入5位字符，请重新输入！"},
        {RowMark::New, "000009", "甲", "人员代码必须输入5位字符，请重新输入！"},
        {RowMark::New, "abcde", "甲", ""},
        {RowMark::New, "00001", "甲", "人员代码重复，请重新输入！"},
        // A serving person's key is taken too.
        {RowMark::New, "00002", "甲", "人员代码重复，请重新输入！"},
        {RowMark::New, "00009", "甲", ""},
        // An edited row keeps its own key.
        {RowMark::Edited, "00001", "李四", ""},
        // A typed month that is no month is refused; a month in form and the empty text pass.
        {RowMark::Edited, "00001", "李四", "出生年月输入错误，请重新输入！", "1950.13"},
        {RowMark::Edited, "00001", "李四", "出生年月输入错误，请重新输入！", "abc"},
        {RowMark::Edited, "00001", "李四", "", "1950.02"},
        {RowMark::Edited, "00001", "李四", "", ""},
    };
    for (const Case& c : cases) {
        // The cells are zero-based here, and Line adds the leading blank. The stored copy is taken
        // before the birth month is set, so cells and stored differ only in Born, stored as
        // 1950.01.
        QStringList cells(RetireeSource::ColumnCount);
        cells[RetireeSource::Key - 1] = c.key;
        cells[RetireeSource::Name - 1] = c.name;
        QStringList stored = cells;
        cells[RetireeSource::Born - 1] = c.born;
        stored[RetireeSource::Born - 1] = "1950.01";
        // New rows are checked without stored texts; edited rows with the stored copy.
        const Verdict v = src.check(Line(c.mark, cells, c.mark == RowMark::New ? QStringList() : stored));
        EXPECT_EQ(v.text, c.message) << c.key.toStdString();
        EXPECT_EQ(v.passed(), c.message.isEmpty());
        // Each refusal comes as a warning.
        if (!v.passed()) {
            EXPECT_EQ(v.kind, Verdict::Kind::Warning);
        }
    }
}

TEST_F(RetireeFixture, EditUpdatesByStoredKeyAndNewRowGoesIntoTheUnit) {
    Db& db = tdb.db();
    AddRetiree(db, "00001", "李四");
    AddRetiree(db, "00002", "王五");
    RetireeSource src(db, state);
    src.setUnit("1");
    std::vector<LoadedRow> rows = src.load();
    // rows[0] is 00001, as the expected rows below show.
    QStringList stored = rows[0].cells;
    QStringList edited = stored;
    edited[RetireeSource::Key - 1] = "00002"; // typed over the key: shown, never saved
    edited[RetireeSource::Name - 1] = " 李四新 ";
    edited[RetireeSource::Pay - 1] = "280.00";
    // The update finds the row by the stored key 00001, so the typed 00002 neither moves the row
    // nor collides with 王五. The name is trimmed, and 单位编号 is kept.
    src.store(Line(RowMark::Edited, edited, stored));
    EXPECT_EQ(Rows(db, "select 序号, 姓名, 工资, 单位编号 from txb order by 序号"),
              QStringList({"00001|李四新|280.00|1", "00002|王五|100|1"}));

    QStringList fresh(RetireeSource::ColumnCount);
    fresh[RetireeSource::Key - 1] = "00003";
    fresh[RetireeSource::Name - 1] = "新人";
    fresh[RetireeSource::Kind - 1] = "离休";
    // The new row takes 单位编号 from setUnit and 所属单位 from the state's unit name. The Kind column
    // lands in 离退类别.
    src.store(Line(RowMark::New, fresh));
    EXPECT_EQ(Rows(db, "select 序号, 单位编号, 所属单位, 姓名, 离退类别 from txb where 序号='00003'"),
              QStringList({"00003|1|测试单位|新人|离休"}));
}

TEST_F(RetireeFixture, DeleteTakesTheRetireesRecordsInOneTransaction) {
    Db& db = tdb.db();
    AddRetiree(db, "00001", "李四");
    AddRetiree(db, "00002", "王五");
    for (const char* key : {"00001", "00002"}) {
        InsertRow(db, "txtz", {{"序号", key}, {"年份", "2012"}, {"编号", "0001"}});
        InsertRow(db, "txbd", {{"序号", key}, {"变化年月", "2012.01"}});
        InsertRow(db, "gzbd", {{"序号", key}, {"执行年月", "2009.01"}});
        InsertRow(db, "jlb", {{"序号", key}, {"变化年月", "1990.01"}});
    }
    RetireeSource src(db, state);
    src.setUnit("1");
    std::vector<LoadedRow> rows = src.load();
    src.remove(Line(RowMark::Loaded, rows[0].cells));
    // Concatenates one key's five counts into one text, one digit per table in the order txb,
    // txtz, txbd, gzbd, jlb. 00000 means every record of the key is gone; 11111 means all five
    // remain.
    const QString count =
        "select (select count(*) from txb where 序号='%1')||(select count(*) from txtz where "
        "序号='%1')||(select count(*) from txbd where 序号='%1')||(select count(*) from gzbd "
        "where 序号='%1')||(select count(*) from jlb where 序号='%1')";
    EXPECT_EQ(Rows(db, count.arg("00001")), QStringList({"00000"}));
    EXPECT_EQ(Rows(db, count.arg("00002")), QStringList({"11111"}));

    // The last statement failing leaves everything as it was.
    db.exec("create trigger fail_txbd before delete on txbd begin select raise(abort, 'refused'); end");
    EXPECT_THROW(src.remove(Line(RowMark::Loaded, src.load()[0].cells)), DbError);
    EXPECT_EQ(Rows(db, count.arg("00002")), QStringList({"11111"}));
}

TEST_F(RetireeFixture, DeleteKeepsTheRecordsOfAServingPersonUnderTheKey) {
    Db& db = tdb.db();
    AddRetiree(db, "00001", "李四");
    // A serving person holds the same key, with a salary record in gzbd.
    PersonBuilder(db, "00001").name("在职").salary("2009.01", "正常晋级", {{"合计", "100"}}).save();
    RetireeSource src(db, state);
    src.setUnit("1");
    // Removing the retiree deletes the txb row only; the gzbd record and the dab row stay with the
    // serving person.
    src.remove(Line(RowMark::Loaded, src.load()[0].cells));
    EXPECT_EQ(Rows(db, "select count(*) from txb"), QStringList({"0"}));
    EXPECT_EQ(Rows(db, "select count(*) from gzbd where 序号='00001'"), QStringList({"1"}));
    EXPECT_EQ(Rows(db, "select count(*) from dab where 序号='00001'"), QStringList({"1"}));
}

TEST_F(RetireeFixture, ExportTableKeepsKeysAndMonthsAsText) {
    AddRetiree(tdb.db(), "00001", "李四");
    RetireeSource src(tdb.db(), state);
    src.setUnit("1");
    const SheetTable t = RetireeSource::ExportTable(src.load());
    // There are fourteen columns, and the header label sits at column 1 of the first header row.
    // Key and birth month are Text, so a spreadsheet keeps leading zeros and months like 1950.10
    // as typed. The pay is an Amount.
    ASSERT_EQ(t.columns.size(), 14);
    EXPECT_EQ(t.headerRows.value(0).value(1), "编号");
    EXPECT_EQ(t.columns[RetireeSource::Key - 1].kind, SheetColumnKind::Text);
    EXPECT_EQ(t.columns[RetireeSource::Born - 1].kind, SheetColumnKind::Text);
    EXPECT_EQ(t.columns[RetireeSource::Pay - 1].kind, SheetColumnKind::Amount);
    EXPECT_EQ(t.rows.value(0).value(1), "00001");
}

// Each cell of the first sheet as "type:value", by its address.
QJsonObject ReadBack(const QString& path) {
    QJsonObject shown;
    const QJsonObject cells = ReadFirstSheet(path).value(QStringLiteral("cells")).toObject();
    for (auto it = cells.begin(); it != cells.end(); ++it) {
        const QJsonObject c = it.value().toObject();
        const QJsonValue v = c.value(QStringLiteral("value"));
        // Numbers print in 'g' form with up to 15 significant digits, so 100 reads as 100 and
        // 1234.5 as 1234.5; other values are taken as text. The result is type:value, with s for
        // strings and n for numbers in the expectations.
        const QString value = v.isDouble() ? QString::number(v.toDouble(), 'g', 15) : v.toString();
        shown.insert(it.key(), c.value(QStringLiteral("type")).toString() + QLatin1Char(':') + value);
    }
    return shown;
}

TEST_F(RetireeFixture, BothExportsReadBackWithKeysAndMonthsAsText) {
    AddRetiree(tdb.db(), "00012", "李四");
    // A serving person in unit 1 born 1964.10, with 工资 set directly in dab to a non-integer so the
    // numeric cell can be checked.
    PersonBuilder(tdb.db(), "00034").name("王五").born("1964.10").started("1982.07").save();
    tdb.db().exec("update dab set 工资='1234.5' where 序号='00034'");
    QTemporaryDir dir;
    struct Case {
        QString file;
        SheetTable table;
        QList<QPair<QString, QString>> cells;
    };
    RetireeSource src(tdb.db(), state);
    src.setUnit("1");
    // The threshold 1964.10 equals the birth month, so a person born in the threshold month is
    // listed as due.
    const std::vector<QStringList> due = RetirementReminder(tdb.db()).listDue("1", "1964.10", "");
    ASSERT_EQ(due.size(), 1u);
    const QList<Case> cases = {
        {"retirees.xlsx",
         RetireeSource::ExportTable(src.load()),
         {{"A1", "s:人数"},
          {"B2", "s:00012"},
          {"C2", "s:李四"},
          {"E2", "s:1950.01"},
          {"I2", "s:2010.01"},
          {"K2", "n:100"}}},
        {"due.xlsx",
         RetirementReminder::ExportTable(due),
         {{"B2", "s:00034"}, {"C2", "s:王五"}, {"E2", "s:1964.10"}, {"F2", "s:1982.07"}, {"I2", "n:1234.5"}}},
    };
    for (const Case& c : cases) {
        const QString path = dir.filePath(c.file);
        SheetWriter writer;
        // write returns false on failure, and errorString then tells why.
        ASSERT_TRUE(writer.write(path, c.table)) << writer.errorString().toStdString();
        const QJsonObject cells = ReadBack(path);
        for (const auto& [address, expected] : c.cells)
            EXPECT_EQ(cells.value(address).toString(), expected)
                << c.file.toStdString() << " " << address.toStdString();
    }
}

// ---- reminder ----

TEST(RetirementReminder, Threshold) {
    // The threshold is the month moved back by the age in years, with the month padded to two
    // digits; for example, " 2020.6 " trimmed, at age 55, gives 1965.06. Ages outside 1 to 100,
    // non-numeric ages, and months that cannot be read give no value, shown here as the empty
    // text.
    const QList<std::tuple<QString, QString, QString>> cases = {{"2020.06", "60", "1960.06"},
                                                                {" 2020.6 ", "55", "1965.06"},
                                                                {"2020.06", "1", "2019.06"},
                                                                {"2020.06", "100", "1920.06"},
                                                                {"2020.06", "0", ""},
                                                                {"2020.06", "101", ""},
                                                                {"2020.06", "", ""},
                                                                {"2020.06", "6x", ""},
                                                                {"", "60", ""},
                                                                {"abc", "60", ""}};
    for (const auto& [month, age, threshold] : cases)
        EXPECT_EQ(RetirementReminder::Threshold(month, age).value_or(QString()), threshold)
            << month.toStdString() << " " << age.toStdString();
}

TEST_F(RetireeFixture, DueListByThresholdAndCategory) {
    Db& db = tdb.db();
    // 1960.06 and 1960.07 sit on either side of the threshold 1960.06 computed below.
    PersonBuilder(db, "00004").name("六月").born("1960.06").category("公务员", "科员").save();
    PersonBuilder(db, "00002").name("七月").born("1960.07").category("公务员", "科员").save();
    PersonBuilder(db, "00003").name("早年").born("1950.01").category("事业管理", "科员").save();
    PersonBuilder(db, "00001").name("空白").born("").save();
    PersonBuilder(db, "00005").name("没有").staff({{"出生年月", QVariant()}}).save();
    PersonBuilder(db, "00006").name("他单位").unit("2", "其他单位").born("1940.01").save();

    RetirementReminder r(db);
    auto keys = [](const std::vector<QStringList>& rows) {
        QStringList k;
        for (const QStringList& row : rows)
            k << row.value(RetirementReminder::Key - 1);
        return k;
    };
    // 2020.06 at age 60 gives 1960.06; the dereference relies on a value, which the Threshold test
    // shows for these inputs.
    const QString t = *RetirementReminder::Threshold("2020.06", "60");
    // Empty and missing birth months are alike; by key; the unit's own staff only.
    EXPECT_EQ(keys(r.listDue("1", t, "")), QStringList({"00001", "00003", "00004", "00005"}));
    // The category filter keeps only due 公务员 staff; 00002 is excluded by its 1960.07 birth month.
    EXPECT_EQ(keys(r.listDue("1", t, "公务员")), QStringList({"00004"}));
    // An empty unit code lists nobody.
    EXPECT_EQ(keys(r.listDue("", t, "")), QStringList());
    // listUnit gives every staff row of unit 1 regardless of birth month, five here.
    EXPECT_EQ(r.listUnit("1").size(), 5u);
}

TEST_F(RetireeFixture, ConversionFromTheReminder) {
    Db& db = tdb.db();
    // 00001 is staff with 工资 1500; 00002 is both retired in txb and serving in dab.
    PersonBuilder(db, "00001").name("甲").born("1960.01").staff({{"工资", "1500"}}).save();
    AddRetiree(db, "00002", "乙");
    PersonBuilder(db, "00002").name("乙在职").save();
    // The fixed date 2020-12-05 becomes the retirement month 2020.12.
    FixedClock clock(QDate(2020, 12, 5));
    RetirementReminder r(db);

    // Success returns the empty text. The staff 工资 becomes 离退前工资, the kind is 退休, and the dab row
    // is gone.
    EXPECT_EQ(r.convert(clock, "00001"), "");
    EXPECT_EQ(Rows(db, "select 序号, 姓名, 离退前工资, 离退类别, 离退时间 from txb where 序号='00001'"),
              QStringList({"00001|甲|1500|退休|2020.12"}));
    EXPECT_EQ(Rows(db, "select count(*) from dab where 序号='00001'"), QStringList({"0"}));

    // Gone from the staff, or already retired: a message, nothing changed.
    EXPECT_FALSE(r.convert(clock, "00001").isEmpty());
    EXPECT_FALSE(r.convert(clock, "00009").isEmpty());
    EXPECT_FALSE(r.convert(clock, "00002").isEmpty());
    // After the refusals txb still has two rows, and 00002's dab row is kept.
    EXPECT_EQ(Rows(db, "select count(*) from txb"), QStringList({"2"}));
    EXPECT_EQ(Rows(db, "select count(*) from dab where 序号='00002'"), QStringList({"1"}));
}

} // namespace
