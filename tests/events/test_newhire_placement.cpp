// First salary row of a new hire without a post: each category in its three start windows.
// Every expected row was priced by hand from the shipped standards, the allowance rows added
// below and the fixture wages of the organ technical grades.

#include "NewHirePlacement.h"

#include "EngineFixture.h"
#include "TestDb.h"

#include <functional>

using namespace kav;
using namespace kav::test;

namespace {

// The gzbd columns compared after placement, in the order the expected row strings list them; a
// column left empty drops out of the string, so the late cases assert that no 级别 or 档次 was written
// simply by leaving them out.
const QStringList kRowColumns = {"变化原因",  "执行年月", "职务类别", "职务",      "非领导",
                                 "特殊岗位",  "级别",     "档次",     "岗位工资",  "薪级工资",
                                 "教护",      "房贴",     "津贴补贴", "特殊津贴1", "特殊津贴2",
                                 "特殊津贴3", "边远津贴", "合计",     "月增资",    "审批年月"};
// The eight dab columns checked afterwards. Comparing them through Filled shows both the new
// summary values and which of them stayed empty, such as a missing 工作时间 when the start month was
// empty.
const QStringList kStaffColumns = {"工作时间", "职务类别", "职务", "档次", "级别", "工资", "津贴", "合计"};

// The non-empty columns of a row as "column=value", in the order given.
std::string Filled(const Row& r, const QStringList& columns) {
    // Each non-empty column becomes one "column=value" token. For example, a row with 级别 24 and an
    // empty 特殊津贴1 yields "级别=24" and nothing for 特殊津贴1.
    QStringList out;
    for (const QString& c : columns)
        if (!r.text(c).isEmpty()) out << c + QLatin1Char('=') + r.text(c);
    // Tokens are joined by single blanks into one string, so a whole row is checked in one
    // comparison and the failure message shows every differing column at once.
    return out.join(QLatin1Char(' ')).toStdString();
}

// Allowance and remote-area standards. The 公务员 standard changes at the reform, so a row
// shows at which month it was looked up.
void AddAllowanceStandards(Db& db) {
    // Each entry holds 执行年月, 职务类别, 职务, 津贴金额 and 岗位. The two 公务员 rows at 1990.01 and 2006.07 let
    // the expected rows tell the lookup month apart: an early hire shows 津贴补贴=300, while a hire
    // from 2006.07 shows 500.
    const QList<QStringList> jtbt = {
        {"1990.01", "公务员", "办事员", "300", ""},   {"2006.07", "公务员", "办事员", "500", ""},
        {"2004.01", "机关技工", "学徒期", "100", ""}, {"2005.01", "机关普工", "熟练期", "90", ""},
        {"1990.01", "事业管理", "", "150", ""},       {"2005.01", "事业专技", "", "220", "12"},
    };
    // The 岗位 column stays empty except for the 事业专技 row, whose 12 is the post level the 助理级 cases
    // expect to receive its 220.
    for (const QStringList& r : jtbt)
        InsertRow(
            db, "jtbt",
            {{"执行年月", r[0]}, {"职务类别", r[1]}, {"职务", r[2]}, {"津贴金额", r[3]}, {"岗位", r[4]}});
    // The remote-area amount of 科员 is 60. It appears as 边远津贴=60 in every placed 科员 row, and it is
    // added into 津贴 alongside 津贴补贴, so 300 + 60 = 360.
    InsertRow(db, "byjt",
              {{"职务类别", "公务员"}, {"职务", "科员"}, {"金额", "60"}, {"执行日期", "2006.01"}});
    // The 办事员 remote-area amount is 40. It is what a 公务员 placed as 办事员 receives, as in the case
    // without any education, where 津贴 is 300 + 40 = 340.
    InsertRow(db, "byjt",
              {{"职务类别", "公务员"}, {"职务", "办事员"}, {"金额", "40"}, {"执行日期", "2006.01"}});
}

// The organ technical grades ship without amounts; these stand in for them. Post wage of the
// grade, and a step wage of base + (step - 1) x increment.
void AddTechnicianWages(Db& db) {
    // Each entry holds a grade, its post wage, the step-wage base and the step increment.
    const QList<QStringList> grades = {{"初级工", "500", "300", "20"},
                                       {"中级工", "560", "380", "22"},
                                       {"高级工", "620", "460", "25"},
                                       {"技师", "700", "560", "30"},
                                       {"高级技师", "800", "680", "35"}};
    for (const QStringList& g : grades) {
        // The post wage goes into jggrzw.等级工资; it is what the placed rows show as 岗位工资, for
        // example 500 for 初级工.
        db.exec("update jggrzw set 等级工资=? where 技术等级=?", {g[1], g[0]});
        // 标准 is cast to an integer for the arithmetic, and the wage is stored back as text. For
        // 初级工 step 3 this gives 300 + (3 - 1) × 20 = 340, and for step 7 it gives 300 + 6 × 20 =
        // 420, the 薪级工资 of the skilled-worker cases.
        db.exec("update jggrgw set 工资=cast(? + (cast(标准 as integer) - 1) * ? as text) where 技术等级=?",
                {g[2].toInt(), g[3].toInt(), g[0]});
    }
}

// One new-hire case: the inputs handed to PlaceNewHire, the history built beforehand, and the two
// expected strings in Filled form.
struct Hire {
    const char* name;
    const char* category;
    const char* start;     // handed in, and the month of the 新参加工作 event
    const char* education; // handed in
    // Written to the test unit's dwmc.转正高定 before placement. "0" marks the cases described as
    // being without the unit's steps.
    const char* unitSteps; // the unit's 转正高定
    // Adds history beyond the category and the new-hire event, usually one education record; an
    // empty lambda leaves the person with none.
    std::function<void(PersonBuilder&)> records;
    const char* row;   // the new gzbd row
    const char* staff; // the staff row's eight columns afterwards
    // Stored as 特殊岗位 on the 新参加工作 event. The 教护 and 特教 cases expect it echoed in the row and
    // priced as 教护 or 特殊津贴3.
    const char* special = "否";
};

class PlaceNewHireTest : public ::testing::Test {
  protected:
    // A fresh TempDb for each case, so no rows, standards or unit settings carry over from one
    // case to the next.
    void run(const Hire& h) {
        SCOPED_TRACE(h.name);
        TempDb t;
        AddUnit(t.db(), "1", "测试单位");
        t->exec("update dwmc set 转正高定=? where 编号='1'", {QString(h.unitSteps)});
        AddAllowanceStandards(t.db());
        AddTechnicianWages(t.db());
        PersonBuilder p(t.db(), "00001");
        // The person starts with an empty post and one 新参加工作 event in the hire's category, dated
        // at the start month.
        p.category(h.category, "").career(h.start, "新参加工作", h.category, "", {{"特殊岗位", h.special}});
        h.records(p);
        p.save();

        // The placement runs under a fixed clock, so nothing in the expected rows depends on the
        // day the test is run.
        FixedClock clock(QDate(2024, 3, 15));
        RecordingNotifier notifier;
        // The context carries unit number "7", and the row is expected to carry that same number
        // in 单位编号.
        EngineContext ctx{t.db(), clock, notifier, "7"};
        RunRule(ctx, "00001", PlaceNewHire, h.category, h.start, h.education);

        const RecordSet rows = t->query("select * from gzbd where 序号='00001'");
        // Exactly one gzbd row, since the person has no salary rows before placement.
        ASSERT_EQ(rows.size(), 1);
        EXPECT_EQ(Filled(rows.first(), kRowColumns), std::string(h.row));
        EXPECT_EQ(rows.first().text("单位编号"), "7");
        EXPECT_EQ(rows.first().text("所属单位"), "测试单位");
        EXPECT_EQ(Filled(t->query("select * from dab where 序号='00001'").first(), kStaffColumns),
                  std::string(h.staff));
        // A successful placement is expected to record no notifier entries.
        EXPECT_TRUE(notifier.entries.isEmpty());
    }
};

// The defaults are four years of schooling and "否" for the last education field. The lambda
// captures the pointers by value, so the literals they point to outlive every call.
auto edu(const char* month, const char* level, const char* years = "4", const char* counts = "否") {
    return [=](PersonBuilder& p) { p.education(month, level, years, counts); };
}

// Each 公务员 case falls in one of three windows. Early starts are placed and then compared with the
// reform tables. Starts from 2005.08 take the start grade's wages or the probation wage, with no
// grade written. Starts from 2006.07 are written as 新参加工作 rather than 2006套改.
TEST_F(PlaceNewHireTest, CivilServantsInTheThreeWindows) {
    const Hire cases[] = {
        {"early: a reform 级别 above the confirmation grade wins; allowance of the start month", "公务员",
         "1990.07", "本科", "0", edu("1990.07", "本科"),
         "变化原因=2006套改 执行年月=2006.07 职务类别=公务员 职务=科员 级别=24 档次=4 岗位工资=380 "
         "薪级工资=476 "
         "津贴补贴=300 边远津贴=60 合计=1216 月增资=1216",
         "工作时间=1990.07 职务类别=公务员 职务=科员 档次=4 级别=24 工资=856 津贴=360 合计=1216"},
        // 25.2 and eight extra steps would be 25.10, a step 级别 25 does not have: the hire stops
        // on its last step, 25.7, which still lies above the reform's 25.3.
        {"early: extra steps stop on the last step of the 级别", "公务员", "1996.07", "本科", "8",
         edu("1996.07", "本科"),
         "变化原因=2006套改 执行年月=2006.07 职务类别=公务员 职务=科员 级别=25 档次=7 岗位工资=380 "
         "薪级工资=520 津贴补贴=300 "
         "边远津贴=60 合计=1260 月增资=1260",
         "工作时间=1996.07 职务类别=公务员 职务=科员 档次=7 级别=25 工资=900 津贴=360 合计=1260"},
        {"early up to 2005.07: the confirmation 级别 above the reform placement", "公务员", "2005.07", "本科",
         "0", edu("2005.07", "本科"),
         "变化原因=2006套改 执行年月=2006.07 职务类别=公务员 职务=科员 级别=25 档次=2 岗位工资=380 "
         "薪级工资=380 "
         "津贴补贴=300 边远津贴=60 合计=1120 月增资=1120",
         "工作时间=2005.07 职务类别=公务员 职务=科员 档次=2 级别=25 工资=760 津贴=360 合计=1120"},
        {"early without education and with none handed in: placed as 初中, remote of 办事员", "公务员",
         "2000.07", "", "0", [](PersonBuilder&) {},
         "变化原因=2006套改 执行年月=2006.07 职务类别=公务员 职务=办事员 级别=27 档次=3 岗位工资=340 "
         "薪级工资=342 津贴补贴=300 边远津贴=40 合计=1022 月增资=1022",
         "工作时间=2000.07 职务类别=公务员 职务=办事员 档次=3 级别=27 工资=682 津贴=340 合计=1022"},
        {"late from 2005.08 with the unit's steps: wages of the start grade, no grade written", "公务员",
         "2005.08", "本科", "1", edu("2005.07", "本科"),
         "变化原因=2006套改 执行年月=2006.07 职务类别=公务员 职务=科员 岗位工资=380 薪级工资=380 "
         "津贴补贴=300 "
         "特殊津贴3=0 边远津贴=60 合计=1120 月增资=1120",
         "工作时间=2005.08 职务类别=公务员 职务=科员 工资=760 津贴=360 合计=1120"},
        {"late without the unit's steps: probation wage", "公务员", "2005.08", "本科", "0",
         edu("2005.07", "本科"),
         "变化原因=2006套改 执行年月=2006.07 职务类别=公务员 职务=科员 岗位工资=685 津贴补贴=300 特殊津贴3=0 "
         "边远津贴=60 合计=1045 月增资=1045",
         "工作时间=2005.08 职务类别=公务员 职务=科员 工资=685 津贴=360 合计=1045"},
        {"from 2006.07 with the unit's steps: the non-leading post wage", "公务员", "2006.07", "硕士", "1",
         edu("2006.06", "硕士", "3"),
         "变化原因=新参加工作 执行年月=2006.07 职务类别=公务员 岗位工资=410 薪级工资=446 津贴补贴=500 "
         "合计=1356 "
         "月增资=1356",
         "工作时间=2006.07 职务类别=公务员 工资=856 津贴=500 合计=1356"},
        {"after the reform without the unit's steps: probation wage dated the start month", "公务员",
         "2006.12", "硕士", "0", edu("2006.06", "硕士", "3"),
         "变化原因=新参加工作 执行年月=2006.12 职务类别=公务员 岗位工资=770 津贴补贴=500 合计=1270 "
         "月增资=1270",
         "工作时间=2006.12 职务类别=公务员 工资=770 津贴=500 合计=1270"},
    };
    for (const Hire& h : cases)
        run(h);
}

// Management rows are expected to carry 职务 科员 (level 9) or 办事员, and professional rows 助理级 (level
// 12) or 中级 (level 10), judging by the 级别 the expected rows hold.
TEST_F(PlaceNewHireTest, InstitutionManagersAndProfessionals) {
    const Hire cases[] = {
        {"management early, reform wins: compared with the weak year off, placed with it back", "事业管理",
         "1996.07", "本科", "0",
         [](PersonBuilder& p) { p.education("1996.07", "本科", "4", "是").appraisal("2000", "基本称职"); },
         "变化原因=2006套改 执行年月=2006.07 职务类别=事业管理 职务=科员 特殊岗位=教护 级别=9 档次=11 "
         "岗位工资=590 "
         "薪级工资=215 教护=81 津贴补贴=150 合计=1036 月增资=1036",
         "工作时间=1996.07 职务类别=事业管理 职务=科员 档次=11 级别=9 工资=805 津贴=231 合计=1036", "教护"},
        {"management early, confirmation wins: 特殊津贴3 written as a number", "事业管理", "2004.07", "本科",
         "0", edu("2004.07", "本科"),
         "变化原因=2006套改 执行年月=2006.07 职务类别=事业管理 职务=科员 级别=9 档次=7 岗位工资=590 "
         "薪级工资=151 "
         "津贴补贴=150 特殊津贴3=0 合计=891 月增资=891",
         "工作时间=2004.07 职务类别=事业管理 职务=科员 档次=7 级别=9 工资=741 津贴=150 合计=891"},
        {"management late with the steps: confirmation grade raised by the unit's steps", "事业管理",
         "2005.10", "本科", "2", edu("2005.07", "本科"),
         "变化原因=2006套改 执行年月=2006.07 职务类别=事业管理 职务=科员 档次=9 岗位工资=590 薪级工资=181 "
         "津贴补贴=150 特殊津贴3=0 合计=921 月增资=921",
         "工作时间=2005.10 职务类别=事业管理 职务=科员 工资=771 津贴=150 合计=921"},
        {"management late on the probation wage with 教护", "事业管理", "2005.09", "中专", "0",
         edu("2005.07", "中专", "3"),
         "变化原因=2006套改 执行年月=2006.07 职务类别=事业管理 职务=办事员 特殊岗位=教护 岗位工资=590 "
         "教护=59 "
         "津贴补贴=150 特殊津贴3=0 合计=799 月增资=799",
         "工作时间=2005.09 职务类别=事业管理 职务=办事员 工资=590 津贴=209 合计=799", "教护"},
        {"management after the reform with the steps", "事业管理", "2007.03", "本科", "1",
         edu("2006.07", "本科"),
         "变化原因=新参加工作 执行年月=2007.03 职务类别=事业管理 档次=7 岗位工资=590 薪级工资=151 "
         "津贴补贴=150 "
         "合计=891 月增资=891",
         "工作时间=2007.03 职务类别=事业管理 工资=741 津贴=150 合计=891"},
        {"professional late with the steps: the bare start grade, the post level kept", "事业专技", "2005.10",
         "本科", "2", edu("2005.07", "本科"),
         "变化原因=2006套改 执行年月=2006.07 职务类别=事业专技 职务=助理级 级别=12 档次=7 岗位工资=590 "
         "薪级工资=151 津贴补贴=220 合计=961 月增资=961",
         "工作时间=2005.10 职务类别=事业专技 职务=助理级 级别=12 工资=741 津贴=220 合计=961"},
        {"professional late on the probation wage keeps the post level", "事业专技", "2005.10", "本科", "0",
         edu("2005.07", "本科"),
         "变化原因=2006套改 执行年月=2006.07 职务类别=事业专技 职务=助理级 级别=12 岗位工资=685 津贴补贴=220 "
         "合计=905 月增资=905",
         "工作时间=2005.10 职务类别=事业专技 职务=助理级 级别=12 工资=685 津贴=220 合计=905"},
        {"professional doctor placed early: 中级, level 10", "事业专技", "2005.01", "博士", "0",
         edu("2004.07", "博士", "3"),
         "变化原因=2006套改 执行年月=2006.07 职务类别=事业专技 职务=中级 级别=10 档次=14 岗位工资=680 "
         "薪级工资=273 合计=953 月增资=953",
         "工作时间=2005.01 职务类别=事业专技 职务=中级 档次=14 级别=10 工资=953 津贴=0 合计=953"},
    };
    for (const Hire& h : cases)
        run(h);
}

// In these expected rows the organ workers keep 级别 equal to the grade name, while the institution
// technician gets a numeric 级别 and 薪级.
TEST_F(PlaceNewHireTest, WorkersInTheirWindows) {
    const Hire cases[] = {
        {"skilled worker started 2004.07: placed by the tables", "机关技工", "2004.07", "本科", "0",
         edu("2004.07", "本科"),
         "变化原因=2006套改 执行年月=2006.07 职务类别=机关技工 职务=初级工 级别=初级工 档次=3 岗位工资=500 "
         "薪级工资=340 津贴补贴=100 合计=940 月增资=940",
         "工作时间=2004.07 职务类别=机关技工 职务=初级工 档次=3 级别=初级工 工资=840 津贴=100 合计=940"},
        {"skilled worker started 2004.08: probation wage whatever the unit grants", "机关技工", "2004.08",
         "本科", "2", edu("2004.07", "本科"),
         "变化原因=2006套改 执行年月=2006.07 职务类别=机关技工 岗位工资=610 津贴补贴=100 合计=710 月增资=710",
         "工作时间=2004.08 职务类别=机关技工 工资=610 津贴=100 合计=710"},
        {"skilled worker with long service: the reform step wins; no allowance standard yet in 1990",
         "机关技工", "1990.07", "初中", "0", edu("1990.07", "初中", "3"),
         "变化原因=2006套改 执行年月=2006.07 职务类别=机关技工 职务=初级工 级别=初级工 档次=7 岗位工资=500 "
         "薪级工资=420 合计=920 月增资=920",
         "工作时间=1990.07 职务类别=机关技工 职务=初级工 档次=7 级别=初级工 工资=920 津贴=0 合计=920"},
        {"skilled worker after the reform with the steps: step wage of 初级工", "机关技工", "2007.01", "专科",
         "1", edu("2006.07", "专科", "3"),
         "变化原因=新参加工作 执行年月=2007.01 职务类别=机关技工 档次=3 岗位工资=500 薪级工资=340 "
         "津贴补贴=100 "
         "合计=940 月增资=940",
         "工作时间=2007.01 职务类别=机关技工 工资=840 津贴=100 合计=940"},
        {"skilled worker with 硕士 on the probation wage: no post wage", "机关技工", "2005.03", "硕士", "0",
         edu("2005.01", "硕士", "3"),
         "变化原因=2006套改 执行年月=2006.07 职务类别=机关技工 津贴补贴=100 合计=100 月增资=100",
         "工作时间=2005.03 职务类别=机关技工 工资=0 津贴=100 合计=100"},
        {"institution skilled worker early: reform 薪级 of 初级工", "事业技工", "1990.07", "初中", "0",
         edu("1990.07", "初中", "3"),
         "变化原因=2006套改 执行年月=2006.07 职务类别=事业技工 职务=初级工 级别=5 档次=10 岗位工资=545 "
         "薪级工资=174 合计=719 月增资=719",
         "工作时间=1990.07 职务类别=事业技工 职务=初级工 档次=10 级别=5 工资=719 津贴=0 合计=719"},
        {"general worker started 2005.07: placed at a step, no post wage", "机关普工", "2005.07", "初中", "0",
         edu("2005.07", "初中", "3"),
         "变化原因=2006套改 执行年月=2006.07 职务类别=机关普工 职务=普工 级别=普工 档次=1 薪级工资=610 "
         "津贴补贴=90 合计=700 月增资=700",
         "工作时间=2005.07 职务类别=机关普工 职务=普工 档次=1 级别=普工 工资=610 津贴=90 合计=700"},
        {"general worker late with the steps: only the summary names 普工", "机关普工", "2005.08", "本科",
         "1", edu("2005.07", "本科"),
         "变化原因=2006套改 执行年月=2006.07 职务类别=机关普工 档次=3 薪级工资=658 津贴补贴=90 合计=748 "
         "月增资=748",
         "工作时间=2005.08 职务类别=机关普工 职务=普工 工资=658 津贴=90 合计=748"},
        {"institution general worker with 特教: no 教护, 15% as 特殊津贴3", "事业普工", "2006.09", "中专",
         "0", edu("2006.07", "中专", "3"),
         "变化原因=新参加工作 执行年月=2006.09 职务类别=事业普工 特殊岗位=特教 岗位工资=590 特殊津贴3=89 "
         "合计=679 月增资=679",
         "工作时间=2006.09 职务类别=事业普工 工资=590 津贴=89 合计=679", "特教"},
    };
    for (const Hire& h : cases)
        run(h);
}

// Unlike PlaceNewHireTest, one database serves the whole test, so repeated place calls see each
// other's writes. No technician wages or unit steps are set.
class PlaceNewHireFrameTest : public ::testing::Test {
  protected:
    PlaceNewHireFrameTest() {
        AddUnit(t.db(), "1", "测试单位");
        AddAllowanceStandards(t.db());
    }
    // Each call builds a new context with unit "7" on the fixture's database, clock and notifier.
    void place(const QString& category, const QString& start, const QString& education) {
        EngineContext ctx{t.db(), clock, notifier, "7"};
        RunRule(ctx, "00001", PlaceNewHire, category, start, education);
    }
    TempDb t;
    FixedClock clock{QDate(2024, 3, 15)};
    RecordingNotifier notifier;
};

// The person has a 工作时间 of 1990.07 and a 1990.07 hire event, but PlaceNewHire is handed an empty
// start month.
TEST_F(PlaceNewHireFrameTest, AnEmptyStartMonthFallsInTheEarlyWindowAndEmptiesTheStartOfWork) {
    PersonBuilder(t.db(), "00001")
        .category("公务员", "")
        .started("1990.07")
        .education("1990.07", "本科")
        .career("1990.07", "新参加工作", "公务员", "")
        .save();
    place("公务员", "", "本科");
    const RecordSet rows = t->query("select * from gzbd where 序号='00001'");
    // A single row is still written, even though the month handed in is empty.
    ASSERT_EQ(rows.size(), 1);
    // Placed by the reform tables for the service years of the career event; the allowance
    // standard of an empty month is none.
    EXPECT_EQ(Filled(rows.first(), kRowColumns),
              "变化原因=2006套改 执行年月=2006.07 职务类别=公务员 职务=科员 级别=24 档次=4 岗位工资=380 "
              "薪级工资=476 边远津贴=60 合计=916 月增资=916");
    // 工作时间 is missing from the expected summary, so the empty start month is written over the
    // stored 1990.07.
    EXPECT_EQ(Filled(t->query("select * from dab where 序号='00001'").first(), kStaffColumns),
              "职务类别=公务员 职务=科员 档次=4 级别=24 工资=856 津贴=60 合计=916");
}

// The staff row starts with a post, a start month and 合计 1000, so any write by the placement would
// show up in the summary comparison.
TEST_F(PlaceNewHireFrameTest, AnUnknownCategoryWritesNothing) {
    PersonBuilder(t.db(), "00001")
        .category("公务员", "科员")
        .started("1990.07")
        .staff({{"合计", "1000"}})
        .career("1990.07", "新参加工作", "工人", "")
        .save();
    // "公务员 " with a trailing blank is expected to count as unknown just like "工人" and the empty
    // string. All three calls share one database, so each must leave gzbd empty.
    for (const QString& category : {QString("工人"), QString(""), QString("公务员 ")}) {
        SCOPED_TRACE(category.toStdString());
        place(category, "1990.07", "本科");
        EXPECT_EQ(t->scalar("select count(*) from gzbd").toInt(), 0);
        EXPECT_EQ(Filled(t->query("select * from dab where 序号='00001'").first(), kStaffColumns),
                  "工作时间=1990.07 职务类别=公务员 职务=科员 合计=1000");
    }
}

// The person has only a jlb event inserted directly, with no PersonBuilder, so there is no dab row
// for placement to update.
TEST_F(PlaceNewHireFrameTest, APersonWithoutAStaffRowRaisesBeforeWriting) {
    InsertRow(t.db(), "jlb",
              {{"序号", "00001"},
               {"变化年月", "2007.01"},
               {"变化原因", "新参加工作"},
               {"职务类别", "公务员"},
               {"职务", ""},
               {"处理", "否"}});
    // The DbError must come before any write, which the empty gzbd count on the next line
    // confirms.
    EXPECT_THROW(place("公务员", "2007.01", "本科"), DbError);
    EXPECT_EQ(t->scalar("select count(*) from gzbd").toInt(), 0);
}

} // namespace
