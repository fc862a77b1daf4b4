// The main window's compute commands: the unit run with its progress panel and closing notice,
// one person, the replay, and a failing run.
#include "FrmMain.h"
#include "UiFixture.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QTimer>

using namespace kav;
using namespace kav::test;

namespace {

class ComputeCommands : public ::testing::Test {
  protected:
    void SetUp() override {
        AddUnit(f.db(), "1", "财政局");
        AddUnit(f.db(), "2", "教育局", "一");
        // Two persons hired after the reform without a post: each gets a first salary row.
        for (const auto& [key, name] : {std::pair{"00001", "张三"}, std::pair{"00002", "李四"}})
            PersonBuilder(f.db(), key)
                .unit("1", "财政局")
                .name(name)
                .started("2010.07")
                .category("公务员", "")
                .education("2010.07", "本科")
                .career("2010.07", "新参加工作", "公务员", "")
                .save();
        // A person of the other unit, found only by name.
        PersonBuilder(f.db(), "00003")
            .unit("2", "教育局")
            .name("王五")
            .started("2012.07")
            .category("公务员", "")
            .education("2012.07", "本科")
            .career("2012.07", "新参加工作", "公务员", "")
            .save();
        w = std::make_unique<FrmMain>(*f.ctx);
        w->load();
        w->LoadUnitTree();
    }
    QStringList salaryUnits(const QString& key) {
        QStringList out;
        for (const Row& r : f.db().query("select 单位编号 from gzbd where 序号=? order by 执行年月", {key}))
            out << r.text("单位编号");
        return out;
    }
    int rows(const QString& key) {
        return f.db().scalar("select count(*) from gzbd where 序号=?", {key}).toInt();
    }

    UiFixture f;
    std::unique_ptr<FrmMain> w;
};

} // namespace

TEST_F(ComputeCommands, UnitRunComputesEveryPersonAndSaysSo) {
    ASSERT_EQ(f.state.CurrentUnitCode, "1");
    int barMaximum = -1;
    int barValue = -1;
    // The notice comes while the panel is still up: the bar has been advanced by then.
    QObject::connect(w->progressBar(), &QProgressBar::valueChanged, [&](int v) {
        barValue = v;
        barMaximum = w->progressBar()->maximum();
    });
    w->runCommand(FrmMain::CmdComputeUnit);
    ASSERT_EQ(f.notifier.entries.size(), 1);
    EXPECT_EQ(f.notifier.entries[0].text, "已计算完毕！");
    EXPECT_EQ(f.notifier.entries[0].title, "提示信息");
    EXPECT_EQ(f.notifier.entries[0].icon, MsgIcon::Warning);
    EXPECT_EQ(barMaximum, 2);
    EXPECT_EQ(barValue, 2);
    EXPECT_GT(rows("00001"), 0);
    EXPECT_GT(rows("00002"), 0);
    EXPECT_EQ(rows("00003"), 0); // another unit
    EXPECT_EQ(f.db().scalar("select count(*) from jlb where 处理='否'").toInt(), 1);
    EXPECT_FALSE(w->progressPanel()->isVisible());
    EXPECT_EQ(w->progressLabel()->text(), FrmMain::standingProgressText());
    // A second run writes nothing new.
    const int before = f.db().scalar("select count(*) from gzbd").toInt();
    w->popupAction("计算全部")->trigger();
    EXPECT_EQ(f.db().scalar("select count(*) from gzbd").toInt(), before);
}

TEST_F(ComputeCommands, UnitRunThatLeavesAPersonUncomputedSaysSoInItsOneBox) {
    // A career typed in full before any computation: the newest event is a post change with no
    // salary row to price it from.
    PersonBuilder p(f.db(), "00004");
    p.unit("1", "财政局")
        .name("赵六")
        .started("1995.07")
        .category("公务员", "")
        .education("1995.07", "本科")
        .career("1995.07", "新参加工作", "公务员", "")
        .career("2010.03", "职务变动", "公务员", "副乡科级");
    for (int y = 1995; y < 2012; ++y)
        p.appraisal(QString::number(y), "称职");
    p.save();
    w->runCommand(FrmMain::CmdComputeUnit);
    ASSERT_EQ(f.notifier.entries.size(), 1) << f.notifier.texts().join(" / ").toStdString();
    const RecordingNotifier::Entry& e = f.notifier.entries[0];
    EXPECT_EQ(e.icon, MsgIcon::Warning);
    // What the run did, then what to do for him: his start of work is typed, so the box does not
    // ask for it; it names the person editor's replay of every event, not the window's 重新核算,
    // which replays the events after the reform only.
    const QStringList lines = e.text.split('\n');
    ASSERT_EQ(lines.size(), 3) << e.text.toStdString();
    EXPECT_EQ(lines[0], "本单位共3人：已计算2人，1人没有计算，其工资记录保持原样。");
    EXPECT_TRUE(lines[1].startsWith("其中1人要按全部简历计算：请")) << e.text.toStdString();
    EXPECT_TRUE(lines[1].contains("“重新核算全部工资”"));
    EXPECT_EQ(lines[2], "人员名单见详细信息。");
    EXPECT_FALSE(e.text.contains("请输入参加工作信息"));
    EXPECT_FALSE(e.text.contains("已计算完毕"));
    EXPECT_TRUE(e.details.contains("“重新核算全部工资”"));
    EXPECT_FALSE(e.details.contains("“重新核算”"));
    EXPECT_TRUE(e.details.endsWith("00004\t赵六"));
    // Nothing of his was written.
    EXPECT_EQ(rows("00004"), 0);
    EXPECT_EQ(f.db().scalar("select count(*) from jlb where 序号='00004' and 处理='否'").toInt(), 2);
    EXPECT_FALSE(w->progressPanel()->isVisible());
}

TEST_F(ComputeCommands, OnePersonLeftAsHeWasSaysWhatToDoNext) {
    // Hired 2013.08 and confirmed 2014.08, typed together: the newest event alone would start his
    // history at the confirmation; nothing is written and the box says what to do instead.
    PersonBuilder p(f.db(), "00004");
    p.unit("1", "财政局")
        .name("赵六")
        .started("2013.08")
        .category("公务员", "")
        .education("2013.08", "本科")
        .career("2013.08", "新参加工作", "公务员", "")
        .career("2014.08", "转正定级", "公务员", "科员")
        .save();
    w->selectPerson("00004", "赵六");
    w->popupAction("单独计算")->trigger();
    ASSERT_EQ(f.notifier.entries.size(), 1) << f.notifier.texts().join(" / ").toStdString();
    const QString& text = f.notifier.entries[0].text;
    EXPECT_TRUE(text.startsWith("“赵六”（00004）没有计算，工资记录保持原样：")) << text.toStdString();
    EXPECT_TRUE(text.contains("“重新核算全部工资”")) << text.toStdString();
    EXPECT_FALSE(text.contains("请输入参加工作信息"));
    EXPECT_EQ(rows("00004"), 0);
    EXPECT_EQ(f.db().scalar("select count(*) from jlb where 序号='00004' and 处理='否'").toInt(), 2);
}

TEST_F(ComputeCommands, ReplayRefusesAHistoryNeverComputedUpToTheReform) {
    // Hired in 1997, the career typed whole and never computed: replaying the events after the
    // reform would build on a start that was never computed.
    PersonBuilder p(f.db(), "00004");
    p.unit("1", "财政局")
        .name("赵六")
        .started("1997.08")
        .category("公务员", "")
        .education("1997.08", "本科")
        .career("1997.08", "新参加工作", "公务员", "")
        .career("1998.08", "转正定级", "公务员", "科员")
        .career("2010.03", "职务变动", "公务员", "副乡科级");
    for (int y = 1997; y < 2012; ++y)
        p.appraisal(QString::number(y), "称职");
    p.save();
    const auto flags = [&] {
        QStringList out;
        for (const Row& r :
             f.db().query("select 变化年月, 处理 from jlb where 序号='00004' order by 变化年月"))
            out << r.text("变化年月") + r.text("处理");
        return out;
    };
    const QStringList typed = flags();
    w->selectPerson("00004", "赵六");
    w->popupAction("重新核算")->trigger();
    ASSERT_EQ(f.notifier.entries.size(), 1) << f.notifier.texts().join(" / ").toStdString();
    const RecordingNotifier::Entry& e = f.notifier.entries[0];
    EXPECT_EQ(e.title, "提示信息");
    EXPECT_EQ(e.icon, MsgIcon::Warning);
    EXPECT_TRUE(e.text.startsWith("“赵六”（00004）")) << e.text.toStdString();
    EXPECT_TRUE(e.text.contains("1997.08 新参加工作")) << e.text.toStdString();
    EXPECT_TRUE(e.text.contains("“重新核算全部工资”")) << e.text.toStdString();
    // Nothing changed: no salary row, the events as typed.
    EXPECT_EQ(rows("00004"), 0);
    EXPECT_EQ(flags(), typed);
}

TEST_F(ComputeCommands, OnePersonWritesWithThePersonsOwnUnit) {
    w->FindStaffByName("王五");
    w->selectPerson("00003", "王五");
    w->popupAction("单独计算")->trigger();
    EXPECT_GT(rows("00003"), 0);
    for (const QString& unit : salaryUnits("00003"))
        EXPECT_EQ(unit, "2");
    EXPECT_EQ(rows("00001"), 0);
    EXPECT_TRUE(f.notifier.entries.isEmpty());
    EXPECT_FALSE(w->progressPanel()->isVisible());
    EXPECT_TRUE(w->progressBar()->isVisibleTo(w->progressPanel()));
    EXPECT_EQ(w->progressLabel()->text(), FrmMain::standingProgressText());
}

TEST_F(ComputeCommands, NoPersonChosenComputesNothing) {
    w->selectPerson("", "");
    w->popupAction("单独计算")->trigger();
    w->popupAction("重新核算")->trigger();
    EXPECT_EQ(f.db().scalar("select count(*) from gzbd").toInt(), 0);
    w->selectPerson("00001", "姓名"); // the header text is no person
    w->popupAction("重新核算")->trigger();
    EXPECT_EQ(f.db().scalar("select count(*) from gzbd").toInt(), 0);
}

TEST_F(ComputeCommands, ReplayGivesTheSameRowsAsComputing) {
    w->selectPerson("00001", "张三");
    w->popupAction("单独计算")->trigger();
    auto snapshot = [&] {
        QStringList out;
        for (const Row& r :
             f.db().query("select * from gzbd where 序号='00001' order by 执行年月, val(合计)")) {
            QStringList cells;
            for (int i = 0; i < r.size(); ++i)
                cells << r.at(i).toString();
            out << cells.join('|');
        }
        return out;
    };
    const QStringList computed = snapshot();
    ASSERT_FALSE(computed.isEmpty());
    w->popupAction("重新核算")->trigger();
    EXPECT_EQ(snapshot(), computed);
    EXPECT_TRUE(f.notifier.entries.isEmpty());
}

TEST_F(ComputeCommands, FailingRunShowsTheErrorAndKeepsEarlierPersons) {
    // The second person's first row cannot be written.
    f.db().exec("create trigger boom before insert on gzbd when new.序号='00002' "
                "begin select raise(abort, 'boom'); end");
    w->runCommand(FrmMain::CmdComputeUnit);
    ASSERT_EQ(f.notifier.entries.size(), 1);
    EXPECT_TRUE(f.notifier.entries[0].text.contains("boom"));
    EXPECT_EQ(f.notifier.entries[0].icon, MsgIcon::Critical);
    EXPECT_GT(rows("00001"), 0);
    EXPECT_EQ(rows("00002"), 0);
    // The failing person's event is still pending, to be computed again.
    EXPECT_EQ(f.db().scalar("select 处理 from jlb where 序号='00002'").toString(), "否");
    EXPECT_FALSE(w->progressPanel()->isVisible());
}

TEST_F(ComputeCommands, RunOnAFullDiskSaysSoInChineseFirst) {
    // No page may be added to the file: the first salary row written finds the disk full.
    const int pages = f.db().scalar("pragma page_count").toInt();
    f.db().exec(QStringLiteral("pragma max_page_count=%1").arg(pages));
    w->runCommand(FrmMain::CmdComputeUnit);
    ASSERT_EQ(f.notifier.entries.size(), 1);
    const QString shown = f.notifier.entries[0].text;
    EXPECT_TRUE(shown.startsWith("数据库出错：磁盘已满。")) << shown.toStdString();
    // SQLite's own words come after, as the detail.
    EXPECT_GT(shown.indexOf("database or disk is full"), shown.indexOf("请腾出磁盘空间"))
        << shown.toStdString();
    EXPECT_FALSE(w->progressPanel()->isVisible());
}
