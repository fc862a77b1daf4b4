// The education, appraisal and career tabs of the person editor: saves in each mode, duplicate
// keys, required inputs, the staff-row updates of a career save, deletes and the person's unit.
#include "PersonFixture.h"

using namespace kav;
using namespace kav::test;
using editing::AppraisalForm;
using editing::CareerForm;
using editing::EducationForm;
using editing::InputMode;

namespace {

// Each test starts on the stored person 00001 of the other unit, opened in update mode, with unit
// 1 still the chosen one.
struct RecordsTest : PersonEditorTest {
    // A person of the other unit, opened while unit 1 is chosen (as after a name search).
    void SetUp() override {
        // Stores person 00001 under unit 2, 教育局, the unit the later unit checks expect.
        addOtherUnitPerson();
        ed.open("00001");
    }
    // Returns one column of person 00001's rows in a table, sorted by that column as text, to
    // compare stored keys after they are completed. Both names go into the SQL unquoted, so
    // callers pass plain identifiers.
    QStringList months(const QString& table, const QString& column) {
        QStringList out;
        for (const Row& r : db().query(
                 QStringLiteral("select %1 from %2 where 序号='00001' order by %1").arg(column, table)))
            out << r.text(column);
        return out;
    }
};

// Education saves: begin enters New mode, and a save inserts and ends in Idle. 2001.7 is stored as
// 2001.07. A duplicate month is refused on insert and on a changed key, while an update under a
// free month moves the row.
TEST_F(RecordsTest, EducationInsertUpdateByOldKeyAndDuplicates) {
    ed.education().begin();
    ASSERT_TRUE(ed.education().save({"2001.7", "本科", "4", true}));
    EXPECT_EQ(ed.education().mode(), InputMode::Idle);
    // In Idle mode a filled form is still inserted as a new row.
    ASSERT_TRUE(ed.education().save({"2004.07", "硕士", "3", false}))
        << "a filled form in mode 0 is a new row";
    EXPECT_EQ(months("xlb", "毕业年月"), (QStringList{"2001.07", "2004.07"}));
    // The true flag shows up in the list as "1". The rows come in month order, so 2001.07 is
    // first.
    EXPECT_EQ(ed.education().rows().value(0), (QStringList{"2001.07", "本科", "4", "1"}));

    // A duplicate on insert.
    ed.education().begin();
    EXPECT_FALSE(ed.education().save({"2001.07", "专科", "3", false}));
    // A refused insert keeps New mode, so the typed form is not lost.
    EXPECT_EQ(ed.education().mode(), InputMode::New);
    // A row changed to another row's month.
    const auto form = ed.education().enter(0);
    ASSERT_TRUE(form.has_value());
    EXPECT_EQ(*form, (EducationForm{"2001.07", "本科", "4", true}));
    EXPECT_FALSE(ed.education().save({"2004.07", "本科", "4", true}));
    EXPECT_EQ(notifier.texts(), (QStringList{"毕业年月重复！", "毕业年月重复！"}));
    // The refused update leaves the selection on the row's old key.
    EXPECT_EQ(ed.education().selectedKey(), "2001.07");
    // Its own month passes; a free month moves the row.
    ASSERT_TRUE(ed.education().save({"2001.07", "大学本科", "4", false}));
    // The row is entered again because the update before it ended the edit.
    ed.education().enter(0);
    // The update finds the row by its old key 2001.07 and gives it the new key 2000.07. The row
    // count stays 2, and the false flag is stored as 否.
    ASSERT_TRUE(ed.education().save({"2000.07", "大学本科", "5", false}));
    EXPECT_EQ(months("xlb", "毕业年月"), (QStringList{"2000.07", "2004.07"}));
    EXPECT_EQ(value("select 学制 from xlb where 毕业年月='2000.07'").toString(), "5");
    EXPECT_EQ(value("select 套改学年 from xlb where 毕业年月='2000.07'").toString(), "否");
    EXPECT_EQ(count("xlb"), 2);
}

// Each case saves a form that lacks something and expects one 提示信息 prompt in return. A month
// without a point such as 1985 counts as missing, and so does the year 150, which completes to
// empty. The post is asked for under 职务变动, but the 新参加工作 saves elsewhere pass without one.
TEST_F(RecordsTest, RequiredInputsAreAskedForAndNothingIsWritten) {
    struct Case {
        const char* what;
        std::function<bool()> save;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"education without month",
         [&] {
             return ed.education().save({"", "本科", "4", false});
         },
         "请输入毕业年月和学历！"},
        {"education month without point",
         [&] {
             return ed.education().save({"1985", "本科", "4", false});
         },
         "请输入毕业年月和学历！"},
        {"education without level",
         [&] {
             return ed.education().save({"2001.07", " ", "4", false});
         },
         "请输入毕业年月和学历！"},
        {"appraisal without year",
         [&] {
             return ed.appraisals().save({"", "优秀"});
         },
         "请输入考核年度和考核结果！"},
        {"appraisal year 150",
         [&] {
             return ed.appraisals().save({"150", "优秀"});
         },
         "请输入考核年度和考核结果！"},
        {"appraisal without result",
         [&] {
             return ed.appraisals().save({"2005", ""});
         },
         "请输入考核年度和考核结果！"},
        {"career without month",
         [&] {
             return ed.career().save({"", "职务变动", "公务员", "科员", false, "", ""});
         },
         "请输入变化年月、变化原因和职务类别！"},
        {"career without reason",
         [&] {
             return ed.career().save({"2005.07", "", "公务员", "科员", false, "", ""});
         },
         "请输入变化年月、变化原因和职务类别！"},
        {"career without category",
         [&] {
             return ed.career().save({"2005.07", "职务变动", "", "科员", false, "", ""});
         },
         "请输入变化年月、变化原因和职务类别！"},
        {"post change without post",
         [&] {
             return ed.career().save({"2005.07", "职务变动", "公务员", " ", false, "", ""});
         },
         "职务不能为空！"},
    };
    // Every form is begun before each case, so each save runs in New mode and not in a mode an
    // earlier case left behind.
    for (const Case& c : cases) {
        notifier.clear();
        ed.education().begin();
        ed.appraisals().begin();
        ed.career().begin();
        EXPECT_FALSE(c.save()) << c.what;
        EXPECT_EQ(notifier.texts(), QStringList{c.message}) << c.what;
        EXPECT_EQ(notifier.entries.value(0).title, "提示信息") << c.what;
    }
    // None of the refused saves wrote a row to any of the three tables, and none raised the
    // refresh flag.
    EXPECT_EQ(count("xlb") + count("khb") + count("jlb"), 0);
    EXPECT_FALSE(state.RefreshFlag);
}

// After a save nothing is under way; 保存 on the emptied form is still asked about.
TEST_F(RecordsTest, EmptyFormWithNothingUnderWayIsAskedFor) {
    // Each save in Idle mode inserts and leaves the form Idle, so each later empty save is checked
    // in Idle mode.
    ASSERT_TRUE(ed.education().save({"2001.07", "本科", "4", false}));
    ASSERT_TRUE(ed.appraisals().save({"2005", "优秀"}));
    ASSERT_TRUE(ed.career().save({"2010.07", "新参加工作", "公务员", "", false, "", ""}));
    for (InputMode m : {ed.education().mode(), ed.appraisals().mode(), ed.career().mode()})
        ASSERT_EQ(m, InputMode::Idle);
    // Default forms are refused with the usual prompt instead of being skipped as nothing to do.
    EXPECT_FALSE(ed.education().save({}));
    EXPECT_FALSE(ed.appraisals().save({}));
    EXPECT_FALSE(ed.career().save({}));
    EXPECT_EQ(notifier.texts(), (QStringList{"请输入毕业年月和学历！", "请输入考核年度和考核结果！",
                                             "请输入变化年月、变化原因和职务类别！"}));
    EXPECT_EQ(count("xlb") + count("khb") + count("jlb"), 3);
}

// Another window deletes the row, or the person, while the editor holds the form: the save says
// so, stores nothing and keeps the form for the clerk.
TEST_F(RecordsTest, ASaveForARowOrPersonDeletedMeanwhileStoresNothingAndSaysWhy) {
    ASSERT_TRUE(ed.education().save({"2001.07", "本科", "4", false}));
    ASSERT_TRUE(ed.appraisals().save({"2005", "优秀"}));
    ASSERT_TRUE(ed.career().save({"2010.07", "新参加工作", "公务员", "", false, "", ""}));
    // Entering row 0 of each list selects it for update before its row is deleted directly in the
    // database.
    ASSERT_TRUE(ed.education().enter(0).has_value());
    ASSERT_TRUE(ed.appraisals().enter(0).has_value());
    ASSERT_TRUE(ed.career().enter(0).has_value());
    db().exec(QStringLiteral("delete from xlb"));
    db().exec(QStringLiteral("delete from khb"));
    db().exec(QStringLiteral("delete from jlb"));
    // Each update finds nothing under its selected key and reports the record as deleted.
    EXPECT_FALSE(ed.education().save({"2001.07", "大学本科", "4", false}));
    EXPECT_FALSE(ed.appraisals().save({"2005", "称职"}));
    EXPECT_FALSE(ed.career().save({"2010.07", "新参加工作", "公务员", "", false, "", ""}));
    // Once the person is gone, inserts begun in New mode are refused with the person message
    // instead.
    db().exec(QStringLiteral("delete from dab where 序号='00001'"));
    ed.education().begin();
    EXPECT_FALSE(ed.education().save({"2002.07", "硕士", "3", false}));
    ed.appraisals().begin();
    EXPECT_FALSE(ed.appraisals().save({"2006", "优秀"}));
    EXPECT_EQ(notifier.texts(), (QStringList{"该记录已被删除，未能保存！", "该记录已被删除，未能保存！",
                                             "该记录已被删除，未能保存！", "该人员已被删除，未能保存！",
                                             "该人员已被删除，未能保存！"}));
    EXPECT_EQ(count("xlb") + count("khb") + count("jlb"), 0);
    EXPECT_EQ(ed.education().mode(), InputMode::New) << "the form stays for the clerk";
}

// Appraisal year 8 is stored as 2008 and 96 as 1996. Both the appraisal and education rows carry
// unit 2, 教育局, the person's unit, though unit 1 is chosen.
TEST_F(RecordsTest, AppraisalYearsAreCompletedAndRowsKeepThePersonsUnit) {
    ed.appraisals().begin();
    ASSERT_TRUE(ed.appraisals().save({"8", "优秀"}));
    ASSERT_TRUE(ed.appraisals().save({"96", "称职"}));
    ed.education().begin();
    ASSERT_TRUE(ed.education().save({"2001.07", "本科", "4", false}));
    EXPECT_EQ(months("khb", "考核年度"), (QStringList{"1996", "2008"}));
    // The person's own unit, not the one chosen in the tree.
    for (const char* table : {"khb", "xlb"}) {
        EXPECT_EQ(
            value(
                QStringLiteral("select count(*) from %1 where 单位编号='2' and 所属单位='教育局'").arg(table))
                .toInt(),
            count(table))
            << table;
    }
    // An appraisal changed to a free year moves; to a taken one is refused.
    ed.appraisals().enter(1);
    EXPECT_FALSE(ed.appraisals().save({"96", "称职"}));
    EXPECT_EQ(notifier.texts(), QStringList{"考核年度重复！"});
    // 9 completes to the free year 2009, so the update moves the 2008 row there.
    ASSERT_TRUE(ed.appraisals().save({"9", "基本称职"}));
    EXPECT_EQ(months("khb", "考核年度"), (QStringList{"1996", "2009"}));
    EXPECT_EQ(value("select 考核结果 from khb where 考核年度='2009'").toString(), "基本称职");
}

// A career insert stores the form's last field in 处理 and writes the person's unit. A 新参加工作 event
// puts its month into the staff row's 工作时间 and its category into 职务类别.
TEST_F(RecordsTest, CareerSavesKeepTheStaffRowInStep) {
    ed.career().begin();
    ASSERT_TRUE(ed.career().save({"2001.07", "新参加工作", "公务员", "", false, "", "否"}));
    Row r = db().query("select * from jlb where 序号='00001'").first();
    EXPECT_EQ(r.text("处理"), "否");
    EXPECT_EQ(r.text("单位编号"), "2");
    EXPECT_EQ(r.text("所属单位"), "教育局");
    EXPECT_EQ(value("select 工作时间 from dab where 序号='00001'").toString(), "2001.07");
    EXPECT_EQ(value("select 职务类别 from dab where 序号='00001'").toString(), "公务员");

    ed.career().begin();
    // 2008.3 is stored as 2008.03, and the true flag shows up as "1" in the list.
    ASSERT_TRUE(ed.career().save({"2008.3", "职务变动", "公务员", "科员", true, "", "教护"}));
    EXPECT_EQ(ed.career().rows().value(1),
              (QStringList{"2008.03", "职务变动", "公务员", "科员", "1", "", "教护"}));
    // 处理 is changed straight in the database so the later update can show that it keeps the stored
    // value.
    db().exec("update jlb set 处理='是' where 序号='00001'");

    // Changing the first event (not the newest): 工作时间 stays, 职务类别 follows, 处理 is kept.
    const auto form = ed.career().enter(0);
    ASSERT_TRUE(form.has_value());
    EXPECT_EQ(form->specialPost, "否");
    ASSERT_TRUE(ed.career().save({"2001.09", "新参加工作", "事业管理", "", false, "", ""}));
    EXPECT_EQ(value("select 工作时间 from dab where 序号='00001'").toString(), "2001.07");
    EXPECT_EQ(value("select 职务类别 from dab where 序号='00001'").toString(), "事业管理");
    EXPECT_EQ(value("select 处理 from jlb where 变化年月='2001.09'").toString(), "是");
    EXPECT_EQ(months("jlb", "变化年月"), (QStringList{"2001.09", "2008.03"}));
    // A duplicate month on insert and on a changed key.
    ed.career().begin();
    // Both the insert of the taken month 2008.03 and the change of row 0 to that month are
    // refused, and jlb keeps its 2 rows.
    EXPECT_FALSE(ed.career().save({"2008.03", "职务变动", "公务员", "科员", false, "", ""}));
    ed.career().enter(0);
    EXPECT_FALSE(ed.career().save({"2008.03", "新参加工作", "公务员", "", false, "", ""}));
    EXPECT_EQ(notifier.texts(), (QStringList{"变化年月重复！", "变化年月重复！"}));
    EXPECT_EQ(count("jlb"), 2);
}

// The trigger aborts any update of 职务类别 on dab. The career row and the staff update fail together:
// no jlb row, 工作时间 still NULL, and the form left in New mode.
TEST_F(RecordsTest, ACareerSaveThatFailsLeavesTheStaffRowAlone) {
    db().exec("create trigger boom before update of 职务类别 on dab begin select raise(abort, 'boom'); end");
    ed.career().begin();
    EXPECT_FALSE(ed.career().save({"2001.07", "新参加工作", "公务员", "", false, "", ""}));
    ASSERT_EQ(notifier.entries.size(), 1);
    EXPECT_EQ(notifier.entries[0].icon, MsgIcon::Critical);
    EXPECT_EQ(count("jlb"), 0);
    EXPECT_TRUE(value("select 工作时间 from dab where 序号='00001'").isNull());
    EXPECT_EQ(ed.career().mode(), InputMode::New) << "the form stays for another try";
}

// With xlb renamed, the duplicate lookup fails. The save shows that as its one critical message
// instead of treating the month as free.
TEST_F(RecordsTest, AFailingDuplicateTestIsShownNotTakenAsFree) {
    db().exec("alter table xlb rename to xlb_gone");
    ed.education().begin();
    EXPECT_FALSE(ed.education().save({"2001.07", "本科", "4", false}));
    ASSERT_EQ(notifier.entries.size(), 1);
    EXPECT_EQ(notifier.entries[0].icon, MsgIcon::Critical);
}

// Person 00002 gets one row in each list. A delete with nothing selected only prompts the clerk.
TEST_F(RecordsTest, DeletesAskFirstAndCancelKeepsRowAndChoice) {
    PersonBuilder(db(), "00002")
        .name("李四")
        .education("2001.07", "本科")
        .appraisal("2005", "优秀")
        .career("2001.07", "新参加工作", "公务员", "")
        .salary("2001.07", "新参加工作", {{"合计", "980"}})
        .save();
    ed.open("00002");
    EXPECT_FALSE(ed.appraisals().remove());
    EXPECT_EQ(notifier.texts(), QStringList{"请选择要删除的记录！"});

    struct Case {
        const char* table;
        std::function<editing::InputMode()> enter;
        std::function<bool()> remove;
        std::function<QString()> selected;
        const char* question;
    };
    const std::vector<Case> cases = {
        {"xlb",
         [&] {
             ed.education().enter(0);
             return ed.education().mode();
         },
         [&] { return ed.education().remove(); }, [&] { return ed.education().selectedKey(); },
         "您确认删除该条学历记录吗?"},
        {"khb",
         [&] {
             ed.appraisals().enter(0);
             return ed.appraisals().mode();
         },
         [&] { return ed.appraisals().remove(); }, [&] { return ed.appraisals().selectedKey(); },
         "您确认删除2005年的考核?"},
        {"jlb",
         [&] {
             ed.career().enter(0);
             return ed.career().mode();
         },
         [&] { return ed.career().remove(); }, [&] { return ed.career().selectedKey(); },
         "您确认删除该条简历记录吗?"},
    };
    for (const Case& c : cases) {
        notifier.clear();
        // Entering row 0 puts the form into Update mode and selects that row, which is what remove
        // acts on.
        EXPECT_EQ(c.enter(), InputMode::Update) << c.table;
        // notifier.answers gives the reply to the confirmation: false cancels, and the row and the
        // selection stay.
        notifier.answers = {false};
        EXPECT_FALSE(c.remove()) << c.table;
        ASSERT_EQ(notifier.entries.size(), 1) << c.table;
        EXPECT_EQ(notifier.entries[0].text, c.question);
        EXPECT_EQ(notifier.entries[0].title, "操作确认");
        EXPECT_EQ(notifier.entries[0].buttons, MsgButtons::OkCancelDefaultCancel);
        EXPECT_EQ(count(c.table, "00002"), 1) << c.table;
        EXPECT_FALSE(c.selected().isEmpty()) << c.table;
        // A yes deletes the row from the table and clears the selection.
        notifier.answers = {true};
        EXPECT_TRUE(c.remove()) << c.table;
        EXPECT_EQ(count(c.table, "00002"), 0) << c.table;
        EXPECT_TRUE(c.selected().isEmpty()) << c.table;
    }
    // Deleting a career event leaves the salary rows to the compute commands.
    EXPECT_EQ(count("gzbd", "00002"), 1);
}

// The editor's delete of a career event touches neither the staff row nor the salary rows:
// an emptied 考核年起 would let the next step raise come early. Deleting the newest event, the
// only one, or one without a month in the staff row's years alike.
TEST_F(RecordsTest, DeletingACareerEventLeavesStaffRowAndSalaryRows) {
    // Joins every column of person 00002's rows in a table, in rowid order, so a whole table can
    // be compared before and after the delete.
    auto snapshot = [&](const char* table) {
        QStringList out;
        for (const Row& r :
             db().query(QStringLiteral("select * from %1 where 序号='00002' order by rowid").arg(table)))
            for (int i = 0; i < r.size(); ++i)
                out << r.at(i).toString();
        return out.join('|');
    };
    // Each case lists the person's career events and a 考核年起 year. The last event listed is the one
    // deleted.
    const struct {
        const char* name;
        std::vector<const char*> events; // the person's events; the last one is deleted
        const char* stepYear;
    } cases[] = {
        {"newest of two", {"2001.07", "2014.07"}, "2016"},
        {"the only one", {"2014.07"}, "2016"},
        {"older than 考核年起", {"2014.07", "2001.07"}, "2003"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // All three tables are emptied so each case starts from its own person only.
        db().exec(QStringLiteral("delete from dab"));
        db().exec(QStringLiteral("delete from jlb"));
        db().exec(QStringLiteral("delete from gzbd"));
        PersonBuilder p(db(), "00002");
        p.name("李四").staff({{"考核年起", c.stepYear}, {"任职时间", "2014"}, {"职务类别", "公务员"}});
        for (const char* m : c.events)
            p.career(m, QString::fromUtf8(m) == "2001.07" ? "新参加工作" : "职务变动", "公务员", "科员");
        p.salary("2014.07", "职务变动", {{"合计", "2680.50"}}).save();
        const QString staff = snapshot("dab");
        const QString salary = snapshot("gzbd");
        ed.open("00002");
        // The list row is found by month because the list order need not follow the insert order:
        // the third case inserts 2014.07 before 2001.07.
        int row = -1;
        for (int i = 0; i < ed.career().rows().size(); ++i)
            if (ed.career().rows()[i].value(0) == QString::fromUtf8(c.events.back())) row = i;
        ed.career().enter(row);
        ASSERT_EQ(ed.career().selectedKey(), QString::fromUtf8(c.events.back()));
        notifier.answers = {true};
        ASSERT_TRUE(ed.career().remove());
        EXPECT_EQ(count("jlb", "00002"), int(c.events.size()) - 1);
        // Both the staff row and the salary row match their snapshots field for field after the
        // delete.
        EXPECT_EQ(snapshot("dab"), staff);
        EXPECT_EQ(snapshot("gzbd"), salary);
    }
}

} // namespace
