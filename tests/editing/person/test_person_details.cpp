// The person editor's first tab: a new person, the second save, the tab guard, the number boxes
// and the completion of appraisal years.
#include "PersonFixture.h"

using namespace kav;
using namespace kav::test;
using editing::PersonDetails;

namespace {

using DetailsTest = PersonEditorTest;

// Builds a form with only the key and the name set and every other field at its default, so a test
// can save a bare person under any key, an empty one included.
PersonDetails Typed(const QString& key, const QString& name) {
    PersonDetails d;
    d.key = key;
    d.name = name;
    return d;
}

// With no stored person, open("") enters add mode 1 and offers the key 00001. The save trims the
// name and writes 男 because female stays false. It copies formerPay into 合计 as well, and fills
// 单位编号 and 所属单位 with the unit the fixture has chosen.
TEST_F(DetailsTest, NewPersonStoresTheFormerPayAsTotalInTheCurrentUnit) {
    ed.open("");
    EXPECT_EQ(ed.editMode(), 1);
    EXPECT_EQ(state.EditMode, "1");
    ASSERT_EQ(ed.details().key, "00001");
    PersonDetails d = ed.details();
    d.name = " 张三 ";
    d.born = "1985.07";
    d.formerPay = "2680.5";
    d.idNumber = "110101198507010011";
    ASSERT_TRUE(ed.saveDetails(d));
    EXPECT_TRUE(notifier.entries.isEmpty());
    // The row is read back under the key the editor offered before the save, which shows the
    // insert kept that key.
    const Row r = db().query("select * from dab where 序号='00001'").first();
    EXPECT_EQ(r.text("姓名"), "张三");
    EXPECT_EQ(r.text("性别"), "男");
    EXPECT_EQ(r.text("原工资"), "2680.5");
    EXPECT_EQ(r.text("合计"), "2680.5");
    // Empty, not NULL: the staff list and the engine tell the two apart.
    for (const char* column : {"工资", "津贴", "考核年起"}) {
        EXPECT_FALSE(r.value(column).isNull()) << column;
        EXPECT_EQ(r.text(column), "") << column;
    }
    // Number boxes left untouched are stored as "0", and 代理否 as 否 because acting is false.
    EXPECT_EQ(r.text("更改工龄"), "0");
    EXPECT_EQ(r.text("扣减年限"), "0");
    EXPECT_EQ(r.text("代理否"), "否");
    EXPECT_EQ(r.text("单位编号"), "1");
    EXPECT_EQ(r.text("所属单位"), "财政局");
    EXPECT_EQ(r.text("身份证号"), "110101198507010011");
    // 工作时间 stays NULL because the details save never writes it; the career save in the records
    // tests fills it in.
    EXPECT_TRUE(r.value("工作时间").isNull());
    // After the first save the editor is in update mode 2, and it raises the refresh flag, so the
    // next save updates this row instead of inserting another.
    EXPECT_EQ(ed.editMode(), 2);
    EXPECT_TRUE(state.RefreshFlag);
    EXPECT_TRUE(ed.mayLeaveDetails());
}

// The first save inserts the row and puts 2680.5 into 合计. The second save runs in mode 2 and
// updates the same row. It changes 原工资 to 3000 but leaves 合计 alone.
TEST_F(DetailsTest, SecondSaveUpdatesTheSameRowAndLeavesTheTotal) {
    ed.open("");
    PersonDetails d = ed.details();
    d.name = "张三";
    d.formerPay = "2680.5";
    ASSERT_TRUE(ed.saveDetails(d));
    d.name = "张三丰";
    // female and acting are stored as 女 and 是, the text forms the staff row uses.
    d.female = true;
    d.formerPay = "3000";
    d.acting = true;
    d.actingStart = "2001.03";
    d.changedService = "-2";
    ASSERT_TRUE(ed.saveDetails(d));
    EXPECT_EQ(count("dab"), 1);
    const Row r = db().query("select * from dab where 序号='00001'").first();
    EXPECT_EQ(r.text("姓名"), "张三丰");
    EXPECT_EQ(r.text("性别"), "女");
    EXPECT_EQ(r.text("原工资"), "3000");
    EXPECT_EQ(r.text("合计"), "2680.5"); // the engine's by now
    EXPECT_EQ(r.text("代理否"), "是");
    EXPECT_EQ(r.text("代工作时间"), "2001.03");
    EXPECT_EQ(r.text("更改工龄"), "-2");
}

// With the current unit cleared, open warns once and offers an empty key, though the mode is still
// 1. The later save and the tab guard both refuse.
TEST_F(DetailsTest, WithoutAUnitNothingCanBeAdded) {
    state.CurrentUnitCode.clear();
    state.CurrentUnitName.clear();
    ed.open("");
    EXPECT_EQ(notifier.texts(), QStringList{"请先添加单位！"});
    EXPECT_EQ(notifier.entries[0].title, "提示信息");
    EXPECT_EQ(notifier.entries[0].icon, MsgIcon::Warning);
    EXPECT_EQ(ed.details().key, "");
    EXPECT_EQ(ed.editMode(), 1);
    // Cleared so the next check holds only the save's message and the tab guard's message, in that
    // order.
    notifier.clear();
    EXPECT_FALSE(ed.saveDetails(Typed("", "张三")));
    EXPECT_FALSE(ed.mayLeaveDetails());
    EXPECT_EQ(notifier.texts(),
              (QStringList{"新增人员请点击增加按钮！", "请先保存基本信息，点下一步开始其它信息录入！"}));
    EXPECT_EQ(value("select count(*) from dab").toInt(), 0);
}

// In mode 1 with nothing saved yet, the guard keeps the clerk on the first tab and tells them why.
TEST_F(DetailsTest, UnsavedNewPersonKeepsTheOtherTabsLocked) {
    ed.open("");
    EXPECT_FALSE(ed.mayLeaveDetails());
    EXPECT_EQ(notifier.texts(), QStringList{"请先保存基本信息，点下一步开始其它信息录入！"});
}

// A name of spaces counts as empty once trimmed. Nothing is inserted, and the mode stays 1, so a
// corrected save still inserts.
TEST_F(DetailsTest, NameIsRequired) {
    ed.open("");
    EXPECT_FALSE(ed.saveDetails(Typed(ed.details().key, "  ")));
    EXPECT_EQ(notifier.texts(), QStringList{"人员姓名不能为空！"});
    EXPECT_EQ(value("select count(*) from dab").toInt(), 0);
    EXPECT_EQ(ed.editMode(), 1);
}

// Stores person 00007 of unit 2 with one row in each of the four lists. Opening the person enters
// mode 2. The form maps 性别 女 to female and 代理否 是 to acting, and copies the other columns as stored
// text, so 1200.50 keeps its trailing zero.
TEST_F(DetailsTest, OpeningAStoredPersonFillsTheBoxesAndTheLists) {
    PersonBuilder(db(), "00007")
        .unit("2", "教育局")
        .name("李四")
        .born("1979.11")
        .staff({{"性别", "女"},
                {"代理否", "是"},
                {"代工作时间", "2001.03"},
                {"原工资", "1200.50"},
                {"更改工龄", "3"},
                {"高套低套原因", "100008"}})
        .education("2001.07", "本科")
        .appraisal("2005", "优秀")
        .career("2001.07", "新参加工作", "公务员", "")
        .salary("2001.07", "新参加工作", {{"合计", "980"}})
        .save();
    ed.open("00007");
    EXPECT_EQ(ed.editMode(), 2);
    const PersonDetails& d = ed.details();
    EXPECT_EQ(d.key, "00007");
    EXPECT_EQ(d.name, "李四");
    EXPECT_TRUE(d.female);
    EXPECT_TRUE(d.acting);
    EXPECT_EQ(d.actingStart, "2001.03");
    EXPECT_EQ(d.formerPay, "1200.50");
    EXPECT_EQ(d.changedService, "3");
    EXPECT_EQ(d.placement, "100008");
    EXPECT_EQ(ed.education().rows().size(), 1);
    EXPECT_EQ(ed.appraisals().rows().size(), 1);
    EXPECT_EQ(ed.career().rows().size(), 1);
    EXPECT_EQ(ed.salary().rows().size(), 1);
    EXPECT_TRUE(ed.mayLeaveDetails());
}

// newPerson leaves the stored person and offers the next key, here 00008 after 00007. It clears
// the form and the lists, drops the list selection and returns to mode 1.
TEST_F(DetailsTest, AddingAfterEditingShowsAFreshKeyAndEmptyLists) {
    PersonBuilder(db(), "00007").name("李四").education("2001.07", "本科").save();
    ed.open("00007");
    ASSERT_TRUE(ed.newPerson());
    EXPECT_EQ(ed.details().key, "00008");
    EXPECT_EQ(ed.details().name, "");
    EXPECT_EQ(ed.editMode(), 1);
    EXPECT_TRUE(ed.education().rows().isEmpty());
    EXPECT_TRUE(ed.education().selectedKey().isEmpty());
}

TEST_F(DetailsTest, APersonDeletedMeanwhileIsNeverWrittenBack) {
    // Gone before opening: empty boxes, no key to save under, tabs locked.
    ed.open("00042");
    EXPECT_EQ(ed.details().key, "");
    EXPECT_FALSE(ed.saveDetails(ed.details()));
    EXPECT_FALSE(ed.mayLeaveDetails());
    // Gone while open: the update finds nobody and says so instead of reporting success.
    PersonBuilder(db(), "00005").name("赵六").save();
    // The person is opened and then deleted from dab behind the editor's back, so the save's
    // update finds no row.
    ed.open("00005");
    db().exec("delete from dab where 序号='00005'");
    notifier.clear();
    // The flag is reset so the last check shows that the failed save did not raise it.
    state.RefreshFlag = false;
    EXPECT_FALSE(ed.saveDetails(Typed("00005", "赵六")));
    EXPECT_EQ(notifier.texts(), QStringList{"该人员已被删除，未能保存！"});
    EXPECT_EQ(value("select count(*) from dab").toInt(), 0);
    EXPECT_FALSE(state.RefreshFlag);
}

// The trigger aborts every insert into dab. The database error text reaches the clerk as a
// critical message, and the editor stays in mode 1 with the tabs locked.
TEST_F(DetailsTest, AFailingInsertIsShownAndNothingIsStored) {
    db().exec("create trigger boom before insert on dab begin select raise(abort, 'boom'); end");
    ed.open("");
    EXPECT_FALSE(ed.saveDetails(Typed(ed.details().key, "张三")));
    ASSERT_EQ(notifier.entries.size(), 1);
    EXPECT_TRUE(notifier.entries[0].text.contains("boom"));
    EXPECT_EQ(notifier.entries[0].icon, MsgIcon::Critical);
    EXPECT_EQ(ed.editMode(), 1);
    EXPECT_FALSE(ed.mayLeaveDetails());
}

// NumberText keeps the number at the start of the trimmed text, or "0" when there is none. For
// example, "12abc" gives 12, " 7 " gives 7, and both "abc" and "" give 0.
TEST(PersonInput, NumberBoxesStoreTheirLeadingNumber) {
    const std::pair<const char*, const char*> cases[] = {
        {"", "0"}, {"  ", "0"}, {"-2", "-2"}, {"3.5", "3.5"}, {"12abc", "12"}, {"abc", "0"}, {" 7 ", "7"},
    };
    for (const auto& [typed, stored] : cases)
        EXPECT_EQ(editing::NumberText(typed), stored) << typed;
}

TEST(PersonInput, AppraisalYearsAreCompleted) {
    // 30 and 100 fall under no rule and stay as typed, as in the appraisal grid. An empty box
    // stays empty: the year is asked for, not taken as 2000.
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},    {"  ", ""},   {"0", "2000"}, {"8", "2008"},  {"29", "2029"},    {"96", "1996"},
        {"150", ""}, {"1929", ""}, {"30", "30"},  {"100", "100"}, {"02006", "2006"}, {"2008", "2008"},
    };
    // 0 to 29 gain 20 in front, so 8 becomes 2008, and 96 becomes 1996. 150 and 1929 come back
    // empty, which a save treats as missing. The leading zero of 02006 is dropped.
    for (const auto& [typed, completed] : cases)
        EXPECT_EQ(editing::CompleteAppraisalYear(typed), completed) << typed;
}

} // namespace
