// Post changes from 2006.07 on: the institutions' 聘用岗位 rows, the organ technical workers'
// and civil servants' 职务变动 rows, the staff row and the progression years they restart.
// The expected rows were priced by hand from the shipped standards and the fixture wages of
// the organ technical grades (post wage, and base + (step - 1) x increment a step).

#include "PostChange.h"

#include "EngineFixture.h"
#include "TestDb.h"

#include <memory>

using namespace kav;
using namespace kav::test;

namespace {

// Columns Filled prints for a gzbd salary row; 序号 is left out, and 单位编号 and 所属单位 are checked on
// their own in check.
const QStringList kRowColumns = {"变化原因",  "执行年月", "职务类别", "职务",      "非领导",
                                 "特殊岗位",  "级别",     "档次",     "岗位工资",  "薪级工资",
                                 "教护",      "房贴",     "津贴补贴", "特殊津贴1", "特殊津贴2",
                                 "特殊津贴3", "边远津贴", "合计",     "月增资",    "审批年月"};
// Columns printed for the dab staff row, including the two progression years 考核年起 and 任职时间 that a
// change may restart.
const QStringList kStaffColumns = {"职务类别", "职务", "档次",     "级别",    "工资",
                                   "津贴",     "合计", "考核年起", "任职时间"};

// Joins the non-empty columns as column=value with single spaces, in the given order, so an
// expected string names only filled columns: an empty 教护 does not appear, while the staff sentinel
// "-" shows as 档次=-.
std::string Filled(const Row& r, const QStringList& columns) {
    QStringList out;
    for (const QString& c : columns)
        if (!r.text(c).isEmpty()) out << c + QLatin1Char('=') + r.text(c);
    return out.join(QLatin1Char(' ')).toStdString();
}

void AddTechnicianWages(Db& db) {
    // Each grade lists its name, post wage, step base and step increment.
    const QList<QStringList> grades = {{"初级工", "500", "300", "20"},
                                       {"中级工", "560", "380", "22"},
                                       {"高级工", "620", "460", "25"},
                                       {"技师", "700", "560", "30"},
                                       {"高级技师", "800", "680", "35"}};
    for (const QStringList& g : grades) {
        // 等级工资 holds the grade's post wage.
        db.exec("update jggrzw set 等级工资=? where 技术等级=?", {g[1], g[0]});
        // A step's wage is base + (标准 - 1) x increment. For example, 初级工 step 12 is 300 + 11 x 20
        // = 520, and 高级技师 step 2 is 680 + 35 = 715.
        db.exec("update jggrgw set 工资=cast(? + (cast(标准 as integer) - 1) * ? as text) where 技术等级=?",
                {g[2].toInt(), g[3].toInt(), g[0]});
    }
}

// A person whose newest salary row is `previous` (a 2006套改 row of 2006.07) and whose newest
// career event is the post change. The staff row carries "-" in 档次 and 级别, so that a
// column the change must not write shows, and 2006 as both progression years.
struct Change {
    // Label passed to SCOPED_TRACE so a failure names its case.
    const char* name;
    // Fields of the 2006.07 2006套改 row; its 职务类别 and 职务 also become the person's current category
    // and post.
    Fields previous;
    const char* month; // of the career event
    const char* category;
    const char* post;
    Fields event; // further career columns
    // Expected Filled output of the new gzbd row over kRowColumns.
    const char* row;
    // Expected Filled output of the staff row over kStaffColumns.
    const char* staff;
    const char* education = nullptr; // the person's one education, when it matters
};

class PostChangeTest : public ::testing::Test {
  protected:
    // Builds a first database so tests that do not go through runAll still have one.
    PostChangeTest() { fresh(); }

    // A new database with the unit, the technician wages and whatever a table of cases adds.
    void fresh(void (*extra)(Db&) = nullptr) {
        // A new TempDb holds none of the previous case's rows, which lets check demand exactly two
        // salary rows.
        t = std::make_unique<TempDb>();
        AddUnit(db(), "1", "测试单位");
        AddTechnicianWages(db());
        // extra runs after the wages are set, so a case table can add allowance or wage rows on
        // top of them.
        if (extra) extra(db());
    }
    Db& db() { return t->db(); }

    void addPerson(const Change& c) {
        QString category, post;
        for (const auto& [col, v] : c.previous) {
            if (col == "职务类别") category = v.toString();
            if (col == "职务") post = v.toString();
        }
        PersonBuilder p(db(), "00001");
        p.category(category, post)
            .staff({{"档次", "-"}, {"级别", "-"}, {"考核年起", "2006"}, {"任职时间", "2006"}})
            .career("1990.07", "新参加工作", category, "", {{"处理", "是"}})
            .career(c.month,
                    c.category == QString("公务员") || c.category == QString("机关技工") ? "职务变动"
                                                                                         : "聘用岗位",
                    c.category, c.post, c.event)
            .salary("2006.07", "2006套改", c.previous);
        // An education row is added only when the case names one.
        if (c.education) p.education("2000.07", c.education);
        p.save();
    }
    void apply() {
        // The rule runs for unit "7" under the class clock, so every row it writes must carry 单位编号
        // 7.
        EngineContext ctx{db(), clock, notifier, "7"};
        RunRule(ctx, "00001", ApplyPostChange);
    }
    void check(const Change& c) {
        SCOPED_TRACE(c.name);
        // Ordered by 执行年月, so last() is the change's row, which comes after the 2006.07 one.
        const RecordSet rows = db().query("select * from gzbd where 序号='00001' order by 执行年月");
        ASSERT_EQ(rows.size(), 2);
        EXPECT_EQ(Filled(rows.last(), kRowColumns), std::string(c.row));
        EXPECT_EQ(rows.last().text("单位编号"), "7");
        EXPECT_EQ(rows.last().text("所属单位"), "测试单位");
        EXPECT_EQ(staff(), std::string(c.staff));
        // The notifier is a member that fresh does not reset, so an entry from any earlier case in
        // the same runAll also fails here.
        EXPECT_TRUE(notifier.entries.isEmpty());
    }
    std::string staff() {
        return Filled(db().query("select * from dab where 序号='00001'").first(), kStaffColumns);
    }
    int rowCount() { return db().scalar("select count(*) from gzbd where 序号='00001'").toInt(); }

    // For each case: a new database with extra applied, the person, the rule, then the checks.
    void runAll(const Change* begin, const Change* end, void (*extra)(Db&) = nullptr) {
        for (const Change* c = begin; c != end; ++c) {
            fresh(extra);
            addPerson(*c);
            apply();
            check(*c);
        }
    }

    std::unique_ptr<TempDb> t;
    FixedClock clock{QDate(2024, 3, 15)};
    RecordingNotifier notifier;
};

TEST_F(PostChangeTest, InstitutionsRaiseTheScaleOnlyForABetterPaidPostStartingHigher) {
    // 合计 917 = 590 + 137 + 30 + 150 + 10; managerAtTen differs only in 档次 10, 薪级工资 197 and 合计 977.
    const Fields manager = {
        {"职务类别", "事业管理"}, {"职务", "科员"},    {"级别", "9"},  {"档次", "6"},
        {"岗位工资", "590"},      {"薪级工资", "137"}, {"房贴", "30"}, {"津贴补贴", "150"},
        {"特殊津贴1", "10"},      {"合计", "917"}};
    const Fields managerAtTen = {{"职务类别", "事业管理"}, {"职务", "科员"},    {"级别", "9"},
                                 {"档次", "10"},           {"岗位工资", "590"}, {"薪级工资", "197"},
                                 {"房贴", "30"},           {"津贴补贴", "150"}, {"特殊津贴1", "10"},
                                 {"合计", "977"}};
    const Fields assistant = {{"职务类别", "事业专技"}, {"职务", "助理级"},  {"级别", "12"}, {"档次", "7"},
                              {"岗位工资", "590"},      {"薪级工资", "151"}, {"合计", "741"}};
    // worker and workerAt25 differ only in 档次 (10 against 25), 薪级工资 and 合计; technician is the same
    // step 25 at the better-paid 技师 post.
    const Fields worker = {{"职务类别", "事业技工"}, {"职务", "中级工"},  {"级别", "4"},  {"档次", "10"},
                           {"岗位工资", "575"},      {"薪级工资", "174"}, {"合计", "749"}};
    const Fields workerAt25 = {{"职务类别", "事业技工"}, {"职务", "中级工"},  {"级别", "4"},   {"档次", "25"},
                               {"岗位工资", "575"},      {"薪级工资", "455"}, {"合计", "1030"}};
    const Fields technician = {{"职务类别", "事业技工"}, {"职务", "技师"},    {"级别", "2"},   {"档次", "25"},
                               {"岗位工资", "690"},      {"薪级工资", "455"}, {"合计", "1145"}};
    // An event month gives a row dated the next month: 2008.06 gives 2008.07 and 2008.12 gives
    // 2009.01. In the first case, 1245 = 640 + 165 + 30 + 400 + 10 and 月增资 328 = 1245 - 917; the
    // staff row holds 工资 805 = 640 + 165 and 津贴 440 = 30 + 400 + 10. Keeping 科员 drops the 150, so
    // the total is 767 = 917 - 150. In the 特教 case, 15% of 690 + 340 = 1030 is 154.5, rounded up
    // to 155.
    const Change cases[] = {
        {"manager 科员 to 副乡科级 below its start: 薪级 raised to 8",
         manager,
         "2008.06",
         "事业管理",
         "副乡科级",
         {},
         "变化原因=聘用岗位 执行年月=2008.07 职务类别=事业管理 职务=副乡科级 非领导=否 特殊岗位=否 级别=8 "
         "档次=8 "
         "岗位工资=640 薪级工资=165 房贴=30 津贴补贴=400 特殊津贴1=10 合计=1245 月增资=328.00",
         "职务类别=事业管理 职务=副乡科级 档次=8 级别=8 工资=805 津贴=440.00 合计=1245.00 考核年起=2006 "
         "任职时间=2006"},
        {"manager already above the start: 薪级 kept, staff 档次 untouched",
         managerAtTen,
         "2008.06",
         "事业管理",
         "副乡科级",
         {},
         "变化原因=聘用岗位 执行年月=2008.07 职务类别=事业管理 职务=副乡科级 非领导=否 特殊岗位=否 级别=8 "
         "档次=10 "
         "岗位工资=640 薪级工资=197 房贴=30 津贴补贴=400 特殊津贴1=10 合计=1277 月增资=300.00",
         "职务类别=事业管理 职务=副乡科级 档次=- 级别=8 工资=837 津贴=440.00 合计=1277.00 考核年起=2006 "
         "任职时间=2006"},
        {"the same post again: a row all the same, with the lower total",
         manager,
         "2008.06",
         "事业管理",
         "科员",
         {},
         "变化原因=聘用岗位 执行年月=2008.07 职务类别=事业管理 职务=科员 非领导=否 特殊岗位=否 级别=9 档次=6 "
         "岗位工资=590 薪级工资=137 房贴=30 特殊津贴1=10 合计=767 月增资=-150.00",
         "职务类别=事业管理 职务=科员 档次=- 级别=9 工资=727 津贴=40.00 合计=767.00 考核年起=2006 "
         "任职时间=2006"},
        {"professional with level 8 entered as 中级 in December: paid at 8, start of 中级, dated January",
         assistant,
         "2008.12",
         "事业专技",
         "中级",
         {{"岗位等级", "8"}, {"特殊岗位", "教护"}},
         "变化原因=聘用岗位 执行年月=2009.01 职务类别=事业专技 职务=中级 非领导=否 特殊岗位=教护 级别=8 "
         "档次=9 "
         "岗位工资=780 薪级工资=181 教护=97 津贴补贴=500 合计=1558.00 月增资=817.00",
         "职务类别=事业专技 职务=中级 档次=9 级别=8 工资=961 津贴=597.00 合计=1558.00 考核年起=2006 "
         "任职时间=2006"},
        {"professional 副高级 without a level: post level 7",
         assistant,
         "2008.06",
         "事业专技",
         "副高级",
         {},
         "变化原因=聘用岗位 执行年月=2008.07 职务类别=事业专技 职务=副高级 非领导=否 特殊岗位=否 级别=7 "
         "档次=16 "
         "岗位工资=930 薪级工资=317 合计=1247.00 月增资=506.00",
         "职务类别=事业专技 职务=副高级 档次=16 级别=7 工资=1247 津贴=0.00 合计=1247.00 考核年起=2006 "
         "任职时间=2006"},
        {"skilled worker 中级工 to 技师 in 特教: no 教护, 15% rounded up",
         worker,
         "2008.06",
         "事业技工",
         "技师",
         {{"特殊岗位", "特教"}},
         "变化原因=聘用岗位 执行年月=2008.07 职务类别=事业技工 职务=技师 非领导=否 特殊岗位=特教 级别=2 "
         "档次=20 "
         "岗位工资=690 薪级工资=340 特殊津贴3=155 合计=1185 月增资=436.00",
         "职务类别=事业技工 职务=技师 档次=20 级别=2 工资=1030 津贴=155.00 合计=1185.00 考核年起=2006 "
         "任职时间=2006"},
        {"skilled worker kept on a better-paid post: the staff total as a plain number",
         workerAt25,
         "2008.06",
         "事业技工",
         "技师",
         {},
         "变化原因=聘用岗位 执行年月=2008.07 职务类别=事业技工 职务=技师 非领导=否 特殊岗位=否 级别=2 "
         "档次=25 "
         "岗位工资=690 薪级工资=455 合计=1145 月增资=115.00",
         "职务类别=事业技工 职务=技师 档次=- 级别=2 工资=1145 津贴=0.00 合计=1145 考核年起=2006 "
         "任职时间=2006"},
        {"skilled worker moved to a lower-paid post",
         technician,
         "2008.06",
         "事业技工",
         "中级工",
         {},
         "变化原因=聘用岗位 执行年月=2008.07 职务类别=事业技工 职务=中级工 非领导=否 特殊岗位=否 级别=4 "
         "档次=25 "
         "岗位工资=575 薪级工资=455 合计=1030 月增资=-115.00",
         "职务类别=事业技工 职务=中级工 档次=- 级别=4 工资=1030 津贴=0.00 合计=1030.00 考核年起=2006 "
         "任职时间=2006"},
    };
    // The 400 for 事业管理 副乡科级 and the 500 for 事业专技 中级 at 岗位 8 in the expected rows come from these
    // two rows, which are dated 2008.01, before every event.
    runAll(std::begin(cases), std::end(cases), [](Db& db) {
        InsertRow(db, "jtbt",
                  {{"执行年月", "2008.01"},
                   {"职务类别", "事业管理"},
                   {"职务", "副乡科级"},
                   {"津贴金额", "400"},
                   {"岗位", ""}});
        InsertRow(db, "jtbt",
                  {{"执行年月", "2008.01"},
                   {"职务类别", "事业专技"},
                   {"职务", "中级"},
                   {"津贴金额", "500"},
                   {"岗位", "8"}});
    });
}

// Organ technicians carry the grade name in 级别 as well as in 职务, so post fills both.
Fields Technician(const char* post, const char* step, const char* postWage, const char* gradeWage,
                  const char* total) {
    return {{"职务类别", "机关技工"}, {"职务", post},          {"级别", post}, {"档次", step},
            {"岗位工资", postWage},   {"薪级工资", gradeWage}, {"合计", total}};
}

TEST_F(PostChangeTest, OrganTechniciansCutTheStepByTheGradesGained) {
    // 月增资 is the new 合计 less the previous one: 1515 - 1020 = 495 and 1480 - 960 = 520. The two
    // one-step cases differ only by a yuan in the previous 薪级工资 (404 against 403). That turns 月增资
    // 80 into 81 and moves 考核年起 from 2006 to 2009. A same or lower grade leaves the staff 档次 and
    // 级别 at "-"; the lower grade keeps 级别 高级工 with the 中级工 post wage 560.
    const Change cases[] = {
        {"初级工 to 高级技师 from step 12: four stages, step 2, wait restarted",
         Technician("初级工", "12", "500", "520", "1020"),
         "2009.03",
         "机关技工",
         "高级技师",
         {},
         "变化原因=职务变动 执行年月=2009.04 职务类别=机关技工 职务=高级技师 非领导=否 特殊岗位=否 "
         "级别=高级技师 "
         "档次=2 岗位工资=800 薪级工资=715 合计=1515 月增资=495.00",
         "职务类别=机关技工 职务=高级技师 档次=2 级别=高级技师 工资=1515 津贴=0.00 合计=1515.00 "
         "考核年起=2009 "
         "任职时间=2006"},
        {"初级工 to 高级技师 from step 9: step 1",
         Technician("初级工", "9", "500", "460", "960"),
         "2009.03",
         "机关技工",
         "高级技师",
         {},
         "变化原因=职务变动 执行年月=2009.04 职务类别=机关技工 职务=高级技师 非领导=否 特殊岗位=否 "
         "级别=高级技师 "
         "档次=1 岗位工资=800 薪级工资=680 合计=1480 月增资=520.00",
         "职务类别=机关技工 职务=高级技师 档次=1 级别=高级技师 工资=1480 津贴=0.00 合计=1480.00 "
         "考核年起=2009 "
         "任职时间=2006"},
        {"高级工 to 技师 from step 2: never below step 1",
         Technician("高级工", "2", "620", "485", "1105"),
         "2009.03",
         "机关技工",
         "技师",
         {},
         "变化原因=职务变动 执行年月=2009.04 职务类别=机关技工 职务=技师 非领导=否 特殊岗位=否 级别=技师 "
         "档次=1 "
         "岗位工资=700 薪级工资=560 合计=1260 月增资=155.00",
         "职务类别=机关技工 职务=技师 档次=1 级别=技师 工资=1260 津贴=0.00 合计=1260.00 考核年起=2009 "
         "任职时间=2006"},
        {"普工 to 中级工: step 1 and the wait untouched",
         Technician("普工", "5", "", "710", "710"),
         "2009.03",
         "机关技工",
         "中级工",
         {},
         "变化原因=职务变动 执行年月=2009.04 职务类别=机关技工 职务=中级工 非领导=否 特殊岗位=否 级别=中级工 "
         "档次=1 "
         "岗位工资=560 薪级工资=380 合计=940 月增资=230.00",
         "职务类别=机关技工 职务=中级工 档次=1 级别=中级工 工资=940 津贴=0.00 合计=940.00 考核年起=2006 "
         "任职时间=2006"},
        {"a raise equal to one step of the lower grade leaves the wait",
         Technician("初级工", "5", "500", "404", "904"),
         "2009.03",
         "机关技工",
         "中级工",
         {},
         "变化原因=职务变动 执行年月=2009.04 职务类别=机关技工 职务=中级工 非领导=否 特殊岗位=否 级别=中级工 "
         "档次=3 "
         "岗位工资=560 薪级工资=424 合计=984 月增资=80.00",
         "职务类别=机关技工 职务=中级工 档次=3 级别=中级工 工资=984 津贴=0.00 合计=984.00 考核年起=2006 "
         "任职时间=2006"},
        {"a raise one yuan above one step restarts it",
         Technician("初级工", "5", "500", "403", "903"),
         "2009.03",
         "机关技工",
         "中级工",
         {},
         "变化原因=职务变动 执行年月=2009.04 职务类别=机关技工 职务=中级工 非领导=否 特殊岗位=否 级别=中级工 "
         "档次=3 "
         "岗位工资=560 薪级工资=424 合计=984 月增资=81.00",
         "职务类别=机关技工 职务=中级工 档次=3 级别=中级工 工资=984 津贴=0.00 合计=984.00 考核年起=2009 "
         "任职时间=2006"},
        {"the same grade: carried over, staff grade untouched",
         Technician("中级工", "4", "560", "446", "1006"),
         "2009.03",
         "机关技工",
         "中级工",
         {},
         "变化原因=职务变动 执行年月=2009.04 职务类别=机关技工 职务=中级工 非领导=否 特殊岗位=否 级别=中级工 "
         "档次=4 "
         "岗位工资=560 薪级工资=446 合计=1006 月增资=0.00",
         "职务类别=机关技工 职务=中级工 档次=- 级别=- 工资=1006 津贴=0.00 合计=1006.00 考核年起=2006 "
         "任职时间=2006"},
        {"a lower grade: carried over with the lower post wage",
         Technician("高级工", "6", "620", "585", "1205"),
         "2009.03",
         "机关技工",
         "中级工",
         {},
         "变化原因=职务变动 执行年月=2009.04 职务类别=机关技工 职务=中级工 非领导=否 特殊岗位=否 级别=高级工 "
         "档次=6 "
         "岗位工资=560 薪级工资=585 合计=1145 月增资=-60.00",
         "职务类别=机关技工 职务=中级工 档次=- 级别=- 工资=1145 津贴=0.00 合计=1145.00 考核年起=2006 "
         "任职时间=2006"},
        {"no previous grade name: the step is kept instead of left empty",
         Technician("", "6", "", "400", "400"),
         "2009.03",
         "机关技工",
         "中级工",
         {},
         "变化原因=职务变动 执行年月=2009.04 职务类别=机关技工 职务=中级工 非领导=否 特殊岗位=否 档次=6 "
         "岗位工资=560 "
         "薪级工资=400 合计=960 月增资=560.00",
         "职务类别=机关技工 职务=中级工 档次=- 级别=- 工资=960 津贴=0.00 合计=960.00 考核年起=2006 "
         "任职时间=2006"},
    };
    runAll(std::begin(cases), std::end(cases));
}

// Unlike Technician, 级别 here is a numeric level passed apart from the post.
Fields CivilServant(const char* post, const char* level, const char* step, const char* postWage,
                    const char* gradeWage, const char* total) {
    return {{"职务类别", "公务员"}, {"职务", post},          {"级别", level}, {"档次", step},
            {"岗位工资", postWage}, {"薪级工资", gradeWage}, {"合计", total}};
}

TEST_F(PostChangeTest, CivilServantsMoveByThePostsGainedOrToTheNewPostsStart) {
    // The first three cases differ only in the previous 薪级工资 (521, 501, 502), giving 月增资 64, 84
    // and 83; only 84 moves 考核年起 to 2009. The cases placed at a start or moving over two posts
    // restart 任职时间 instead. The 办事员 case's 津贴补贴 300 and the 专员 case's 岗位工资 700 come from the rows
    // added below.
    const Change cases[] = {
        {"科员 to 副乡科级: one post, one 级别 and one step",
         CivilServant("科员", "23", "4", "380", "521", "901"),
         "2009.03",
         "公务员",
         "副乡科级",
         {},
         "变化原因=职务变动 执行年月=2009.04 职务类别=公务员 职务=副乡科级 非领导=否 特殊岗位=否 级别=22 "
         "档次=3 "
         "岗位工资=430 薪级工资=535 合计=965.00 月增资=64.00",
         "职务类别=公务员 职务=副乡科级 档次=3 级别=22 工资=965 津贴=0.00 合计=965.00 考核年起=2006 "
         "任职时间=2006"},
        {"a first stage gaining one yuan more than the step restarts the wait",
         CivilServant("科员", "23", "4", "380", "501", "881"),
         "2009.03",
         "公务员",
         "副乡科级",
         {},
         "变化原因=职务变动 执行年月=2009.04 职务类别=公务员 职务=副乡科级 非领导=否 特殊岗位=否 级别=22 "
         "档次=3 "
         "岗位工资=430 薪级工资=535 合计=965.00 月增资=84.00",
         "职务类别=公务员 职务=副乡科级 档次=3 级别=22 工资=965 津贴=0.00 合计=965.00 考核年起=2009 "
         "任职时间=2006"},
        {"a stage gaining exactly the step leaves it",
         CivilServant("科员", "23", "4", "380", "502", "882"),
         "2009.03",
         "公务员",
         "副乡科级",
         {},
         "变化原因=职务变动 执行年月=2009.04 职务类别=公务员 职务=副乡科级 非领导=否 特殊岗位=否 级别=22 "
         "档次=3 "
         "岗位工资=430 薪级工资=535 合计=965.00 月增资=83.00",
         "职务类别=公务员 职务=副乡科级 档次=3 级别=22 工资=965 津贴=0.00 合计=965.00 考核年起=2006 "
         "任职时间=2006"},
        {"科员 to 副县处级 over two posts: three 级别, promotion years restarted",
         CivilServant("科员", "19", "5", "380", "798", "1178"),
         "2009.03",
         "公务员",
         "副县处级",
         {},
         "变化原因=职务变动 执行年月=2009.04 职务类别=公务员 职务=副县处级 非领导=否 特殊岗位=否 级别=16 "
         "档次=2 "
         "岗位工资=640 薪级工资=847 合计=1487.00 月增资=309.00",
         "职务类别=公务员 职务=副县处级 档次=2 级别=16 工资=1487 津贴=0.00 合计=1487.00 考核年起=2006 "
         "任职时间=2009"},
        {"from 级别 26 to a post starting at 24: placed at the start, two stages",
         CivilServant("科员", "26", "4", "380", "401", "781"),
         "2009.03",
         "公务员",
         "副乡科级",
         {},
         "变化原因=职务变动 执行年月=2009.04 职务类别=公务员 职务=副乡科级 非领导=否 特殊岗位=否 级别=24 "
         "档次=2 "
         "岗位工资=430 薪级工资=416 合计=846.00 月增资=65.00",
         "职务类别=公务员 职务=副乡科级 档次=2 级别=24 工资=846 津贴=0.00 合计=846.00 考核年起=2006 "
         "任职时间=2009"},
        {"from 级别 25 over one post to a start of 24: one 级别 to the start, years restarted by the posts",
         CivilServant("办事员", "25", "3", "340", "408", "748"),
         "2009.03",
         "公务员",
         "副乡科级",
         {},
         "变化原因=职务变动 执行年月=2009.04 职务类别=公务员 职务=副乡科级 非领导=否 特殊岗位=否 级别=24 "
         "档次=2 "
         "岗位工资=430 薪级工资=416 合计=846.00 月增资=98.00",
         "职务类别=公务员 职务=副乡科级 档次=2 级别=24 工资=846 津贴=0.00 合计=846.00 考核年起=2006 "
         "任职时间=2009"},
        {"police rank at its start with step 1: one 级别 up, step 1 kept",
         CivilServant("二级警员", "24", "1", "380", "386", "766"),
         "2009.03",
         "公务员",
         "一级警员",
         {},
         "变化原因=职务变动 执行年月=2009.04 职务类别=公务员 职务=一级警员 非领导=否 特殊岗位=否 级别=23 "
         "档次=1 "
         "岗位工资=430 薪级工资=422 合计=852.00 月增资=86.00",
         "职务类别=公务员 职务=一级警员 档次=1 级别=23 工资=852 津贴=0.00 合计=852.00 考核年起=2006 "
         "任职时间=2006"},
        {"police rank below its start: placed at the start",
         CivilServant("二级警员", "25", "3", "380", "408", "788"),
         "2009.03",
         "公务员",
         "一级警员",
         {},
         "变化原因=职务变动 执行年月=2009.04 职务类别=公务员 职务=一级警员 非领导=否 特殊岗位=否 级别=24 "
         "档次=2 "
         "岗位工资=430 薪级工资=416 合计=846.00 月增资=58.00",
         "职务类别=公务员 职务=一级警员 档次=2 级别=24 工资=846 津贴=0.00 合计=846.00 考核年起=2006 "
         "任职时间=2006"},
        {"科员 to 办事员 with 本科: carried over, priced as 科员, totals as plain numbers",
         CivilServant("科员", "25", "3", "380", "408", "788"),
         "2009.03",
         "公务员",
         "办事员",
         {},
         "变化原因=职务变动 执行年月=2009.04 职务类别=公务员 职务=办事员 非领导=否 特殊岗位=否 级别=25 "
         "档次=3 "
         "岗位工资=380 薪级工资=408 津贴补贴=300 合计=1088 月增资=300.00",
         "职务类别=公务员 职务=办事员 档次=- 级别=- 工资=788 津贴=300 合计=1088.00 考核年起=2006 "
         "任职时间=2006",
         "本科"},
        {"a better-paid post without a starting grade: carried over, not placed at an empty 级别",
         CivilServant("科员", "23", "4", "380", "521", "901"),
         "2009.03",
         "公务员",
         "专员",
         {},
         "变化原因=职务变动 执行年月=2009.04 职务类别=公务员 职务=专员 非领导=否 特殊岗位=否 级别=23 档次=4 "
         "岗位工资=700 薪级工资=521 合计=1221 月增资=320.00",
         "职务类别=公务员 职务=专员 档次=- 级别=- 工资=1221 津贴=0 合计=1221.00 考核年起=2006 任职时间=2006"},
    };
    runAll(std::begin(cases), std::end(cases), [](Db& db) {
        // A 300 allowance for 公务员 办事员 from 2008.01, and a wage row for 专员 at 700 in both the 领导
        // and 非领导 columns.
        InsertRow(db, "jtbt",
                  {{"执行年月", "2008.01"},
                   {"职务类别", "公务员"},
                   {"职务", "办事员"},
                   {"津贴金额", "300"},
                   {"岗位", ""}});
        InsertRow(db, "gwyzwgz", {{"编号", "18"}, {"职务", "专员"}, {"领导", "700"}, {"非领导", "700"}});
    });
}

// The newest salary row is already the 职务变动 row of 2009.04, the month this change would write. No
// row is added, yet 考核年起 still becomes 2009.
TEST_F(PostChangeTest, AnExistingRowOfTheReasonAtTheMonthStopsTheRowButNotTheWaitRestart) {
    // The newest row is itself a 职务变动 row of the month the change would write.
    PersonBuilder(db(), "00001")
        .category("机关技工", "初级工")
        .staff({{"档次", "12"}, {"级别", "初级工"}, {"合计", "1020.00"}, {"考核年起", "2006"}})
        .career("2009.03", "职务变动", "机关技工", "高级技师")
        .salary("2009.04", "职务变动", Technician("初级工", "12", "500", "520", "1020"))
        .save();
    apply();
    EXPECT_EQ(rowCount(), 1);
    // Only the columns the builder set appear; 工资 and 津贴 stay unset.
    EXPECT_EQ(staff(), "职务类别=机关技工 职务=初级工 档次=12 级别=初级工 合计=1020.00 考核年起=2009");
}

TEST_F(PostChangeTest, CivilServantYearsAreWrittenAlsoWhenTheRowIsStopped) {
    PersonBuilder(db(), "00001")
        .category("公务员", "科员")
        .staff({{"档次", "5"}, {"级别", "19"}, {"考核年起", "2006"}, {"任职时间", "2006"}})
        .career("2009.03", "职务变动", "公务员", "副县处级")
        .salary("2009.04", "职务变动", CivilServant("科员", "19", "5", "380", "500", "880"))
        .save();
    apply();
    EXPECT_EQ(rowCount(), 1);
    // The first stage gains 817 - 500 = 317 > 49; three posts gained restart the promotion years.
    EXPECT_EQ(staff(), "职务类别=公务员 职务=科员 档次=5 级别=19 考核年起=2009 任职时间=2009");
}

TEST_F(PostChangeTest, GeneralWorkersAndUnknownCategoriesWriteNothing) {
    // Each category is run on a rebuilt database; the row count stays at the single 2006套改 row and
    // the staff row is unchanged.
    for (const char* category : {"机关普工", "事业普工", "", "工人"}) {
        SCOPED_TRACE(category);
        fresh();
        PersonBuilder(db(), "00001")
            .category(category, "普工")
            .staff({{"档次", "3"}, {"合计", "658"}})
            .career("2009.03", "职务变动", category, "普工")
            .salary("2006.07", "2006套改",
                    {{"职务类别", category},
                     {"职务", "普工"},
                     {"档次", "3"},
                     {"薪级工资", "658"},
                     {"合计", "658"}})
            .save();
        const std::string before = staff();
        apply();
        EXPECT_EQ(rowCount(), 1);
        EXPECT_EQ(staff(), before);
    }
}

TEST_F(PostChangeTest, MissingRowsOrMonthWriteNothing) {
    struct Case {
        const char* name;
        bool salaryRow;
        const char* eventMonth; // nullptr: no career event
    };
    // "2009" has a year but no month part.
    const Case cases[] = {
        {"no salary row", false, "2009.03"},
        {"no career event", true, nullptr},
        {"an event without a month", true, ""},
        {"an event with a month that is none", true, "2009"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        PersonBuilder p(db(), "00001");
        p.category("事业管理", "科员").staff({{"档次", "6"}, {"合计", "727"}});
        if (c.eventMonth) p.career(c.eventMonth, "聘用岗位", "事业管理", "副乡科级");
        if (c.salaryRow)
            p.salary("2006.07", "2006套改",
                     {{"职务类别", "事业管理"},
                      {"职务", "科员"},
                      {"档次", "6"},
                      {"岗位工资", "590"},
                      {"薪级工资", "137"},
                      {"合计", "727"}});
        p.save();
        const std::string before = staff();
        apply();
        // Without a salary row the count is 0 before and after.
        EXPECT_EQ(rowCount(), c.salaryRow ? 1 : 0);
        EXPECT_EQ(staff(), before);
    }
}

TEST_F(PostChangeTest, AStepLessRowHandsThePersonToTheConfirmation) {
    // Still on the probation wage: the change is priced as the confirmation at the event month.
    PersonBuilder(db(), "00001")
        .category("公务员", "")
        .education("2006.07", "本科")
        .career("2006.09", "新参加工作", "公务员", "", {{"处理", "是"}})
        .career("2007.10", "职务变动", "公务员", "科员")
        .salary("2006.09", "新参加工作", {{"职务类别", "公务员"}, {"岗位工资", "685"}, {"合计", "685"}})
        .save();
    apply();
    const RecordSet rows =
        db().query("select 变化原因, 执行年月 from gzbd where 序号='00001' order by 执行年月");
    QStringList reasons;
    for (const Row& r : rows)
        reasons << r.text("变化原因") + "@" + r.text("执行年月");
    // The confirmation row is dated 2007.10, the event month itself, unlike the changes above,
    // whose rows fall in the following month.
    EXPECT_EQ(reasons.join(' ').toStdString(), "新参加工作@2006.09 转正定级@2007.10");
}

TEST_F(PostChangeTest, AnOrganTechnicianWithoutAGradeNameKeepsHisHistoryOverTwoChanges) {
    // The grade name was never entered. The first better-paid post keeps the step, so the
    // second change is a promotion from 中级工 and not a hand-over that would discard the rows.
    PersonBuilder p(db(), "00001");
    p.category("机关技工", "")
        .staff({{"档次", "6"}, {"考核年起", "2006"}, {"任职时间", "2006"}})
        .career("1990.07", "新参加工作", "机关技工", "", {{"处理", "是"}})
        .salary("2006.07", "2006套改", Technician("", "5", "", "380", "380"))
        .salary("2008.01", "正常晋档", Technician("", "6", "", "400", "400"))
        .career("2009.03", "职务变动", "机关技工", "中级工")
        .save();
    apply();
    // A second career event, to 高级工 in 2010.05, added after the first run; the second run must
    // write a 2010.06 row.
    InsertRow(db(), "jlb",
              {{"序号", "00001"},
               {"变化年月", "2010.05"},
               {"变化原因", "职务变动"},
               {"职务类别", "机关技工"},
               {"职务", "高级工"},
               {"非领导", "否"},
               {"特殊岗位", "否"},
               {"处理", "否"}});
    apply();

    QStringList rows;
    for (const Row& r : db().query("select * from gzbd where 序号='00001' order by 执行年月"))
        rows << QString::fromStdString(Filled(
            r, {"变化原因", "执行年月", "职务", "级别", "档次", "岗位工资", "薪级工资", "合计", "月增资"}));
    // The first change's 月增资 560 = 960 - 400 is the whole post wage, since the earlier rows carry
    // none; the second's is 195 = 1155 - 960.
    const QStringList expected = {
        "变化原因=2006套改 执行年月=2006.07 档次=5 薪级工资=380 合计=380",
        "变化原因=正常晋档 执行年月=2008.01 档次=6 薪级工资=400 合计=400",
        "变化原因=职务变动 执行年月=2009.04 职务=中级工 档次=6 岗位工资=560 薪级工资=400 合计=960 "
        "月增资=560.00",
        // 中级工 step 6 to 高级工 step 4: 460 + 3 x 25 = 535; the stage gains 535 - 400 = 135.
        "变化原因=职务变动 执行年月=2010.06 职务=高级工 级别=高级工 档次=4 岗位工资=620 薪级工资=535 "
        "合计=1155 "
        "月增资=195.00",
    };
    EXPECT_EQ(rows.join('\n').toStdString(), expected.join('\n').toStdString());
    // 考核年起 2010 comes from the second change; 任职时间 stays 2006.
    EXPECT_EQ(staff(), "职务类别=机关技工 职务=高级工 档次=4 级别=高级工 工资=1155 津贴=0.00 合计=1155.00 "
                       "考核年起=2010 任职时间=2006");
}

} // namespace
