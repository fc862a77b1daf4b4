// What the window's thread handles while a call holds the connection (a commit run beside it, a
// statement whose progress calls keep the windows drawn): the clerk switching to another program
// and back, timers, the idle checkpoint and the boxes' own event loops.
#include "Application.h"
#include "BoxNotifier.h"
#include "BusyScope.h"
#include "FrmMain.h"
#include "StartUp.h"
#include "UiFixture.h"

#include <QAction>
#include <QApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace kav;
using namespace kav::test;

namespace {

// A disk whose sync takes its time: every commit made beside the window's thread waits.
struct SlowCommits {
    SlowCommits(Db& db, std::chrono::milliseconds wait) : m_db(db), m_wait(wait) {
        sqlite3_commit_hook(m_db.handle(), &SlowCommits::hook, this);
    }
    ~SlowCommits() { sqlite3_commit_hook(m_db.handle(), nullptr, nullptr); }
    static int hook(void* self) {
        auto& s = *static_cast<SlowCommits*>(self);
        if (std::this_thread::get_id() == s.m_window) return 0;
        ++s.aside;
        std::this_thread::sleep_for(s.m_wait);
        return 0;
    }
    Db& m_db;
    std::chrono::milliseconds m_wait;
    std::thread::id m_window = std::this_thread::get_id();
    std::atomic<int> aside = 0;
};

// The texts of the boxes that opened, each answered with Enter a moment after it opened, as a
// clerk would.
struct BoxAnswerer {
    BoxAnswerer() {
        QObject::connect(&timer, &QTimer::timeout, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                seen << box->text();
                QTest::keyClick(box, Qt::Key_Return);
            }
        });
        timer.start(20);
    }
    QTimer timer;
    QStringList seen;
};

// A unit of new hires, each with his career's one event waiting to be computed.
void AddNewHires(Db& db, int persons) {
    AddUnit(db, "1", "财政局");
    for (int i = 1; i <= persons; ++i)
        PersonBuilder(db, QStringLiteral("%1").arg(i, 5, 10, QLatin1Char('0')))
            .unit("1", "财政局")
            .name(QStringLiteral("职工%1").arg(i))
            .started("2010.07")
            .category("公务员", "")
            .education("2010.07", "本科")
            .career("2010.07", "新参加工作", "公务员", "")
            .save();
}

// The main window shown and active, its unit chosen.
void ShowActive(FrmMain& main, AppState& state) {
    main.load();
    main.resize(1200, 800);
    main.show();
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    main.LoadUnitTree();
    ASSERT_EQ(state.CurrentUnitCode, "1");
}

} // namespace

// The clerk starts 工资计算 and switches to another program and back, again and again, resizing the
// window, while the run's statements and its slow commits go on. Nothing handled meanwhile
// touches the connection: the run ends with its one box, and what the activation does is done
// once the run has returned.
TEST(EventsDuringACall, SwitchingAwayAndBackDuringAUnitRunWaitsForTheRun) {
    UiFixture f;
    const int persons = 8;
    AddNewHires(f.db(), persons);
    // The windows are drawn several times inside every salary row the run writes.
    MakeInsertsSlow(f.db(), "gzbd");
    BoxNotifier boxes;
    UiContext ctx{f.db(), f.state, boxes, *f.settings, f.clock, f.launcher, f.t.folder()};
    FrmMain main(ctx);
    ShowActive(main, f.state);
    if (HasFatalFailure()) return;
    QWidget otherProgram;
    otherProgram.setWindowTitle("another program");
    otherProgram.show();
    const QMetaObject::Connection idle = InstallIdleCheckpoint(f.db());
    // A retiree's key an earlier version wrote too long: the main window cuts it when it is
    // activated.
    InsertRow(f.db(), "txb", {{"序号", "000456"}});

    SlowCommits slow(f.db(), std::chrono::milliseconds(100));
    BoxAnswerer answerer;
    int switches = 0;
    QTimer switcher;
    QObject::connect(&switcher, &QTimer::timeout, [&] {
        // The run's closing box is answered, not switched away from.
        if (QApplication::activeModalWidget()) return;
        ++switches;
        if (switches % 2) {
            otherProgram.activateWindow();
        } else {
            main.activateWindow();
            // Back in the program, the clerk drags the window's edge as well.
            main.resize(switches % 4 ? QSize(1200, 800) : QSize(1180, 790));
        }
    });
    switcher.start(5);
    main.runCommand(FrmMain::CmdComputeUnit);
    switcher.stop();
    EXPECT_EQ(f.db().scalar("select group_concat(序号) from txb").toString(), "00456")
        << "what the activations asked for during the run was done by its end";
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    // The program waits for the clerk again.
    QEventLoop waitForTheClerk;
    QTimer::singleShot(50, &waitForTheClerk, &QEventLoop::quit);
    waitForTheClerk.exec();
    answerer.timer.stop();
    QObject::disconnect(idle);

    EXPECT_GT(slow.aside.load(), 0) << "a commit ran beside the window's thread";
    EXPECT_GT(switches, 10) << "the clerk switched while the run went on";
    EXPECT_EQ(answerer.seen, QStringList{"已计算完毕！"}) << answerer.seen.join("\n").toStdString();
    EXPECT_EQ(f.db().scalar("select count(*) from jlb where 处理='否'").toInt(), 0) << "every event computed";
    EXPECT_EQ(f.db().scalar("select count(distinct 序号) from gzbd").toInt(), persons);
    EXPECT_EQ(QFileInfo(f.t.path() + "-wal").size(), 0) << "the idle checkpoint ran once the run was over";
}

// While a run holds the connection no command starts, whatever starts it: the keys of every
// shortcut of the window, typed during 工资计算 into whatever has the focus, start nothing (the
// progress panel holds the mouse off the toolbar, the menus and the pop-up alike). Typed once the
// run is over, each reaches its command.
TEST(EventsDuringACall, NoShortcutStartsACommandDuringAUnitRun) {
    UiFixture f;
    AddNewHires(f.db(), 8);
    MakeInsertsSlow(f.db(), "gzbd");
    // A question asked answers no: a command that got through deletes nothing.
    f.notifier.defaultAnswer = false;
    FrmMain main(*f.ctx);
    ShowActive(main, f.state);
    if (HasFatalFailure()) return;
    struct Typed {
        QAction* action;
        QKeyCombination keys;
        int typed = 0;
        int ran = 0;
    };
    std::vector<Typed> table;
    for (QAction* a : main.findChildren<QAction*>())
        if (!a->shortcut().isEmpty() && a->isEnabled()) table.push_back({a, a->shortcut()[0]});
    // 单独计算, 计算全部, 删除 and 转离退 at least.
    ASSERT_GE(table.size(), 4u);
    for (Typed& t : table)
        QObject::connect(t.action, &QAction::triggered, [&t] { ++t.ran; });
    const auto type = [&main](const QKeyCombination& keys) {
        QWidget* at = QApplication::focusWidget();
        QTest::keyClick(at && at->window() == &main ? at : &main, keys.key(), keys.keyboardModifiers());
    };
    size_t next = 0;
    QTimer typist;
    QObject::connect(&typist, &QTimer::timeout, [&] {
        if (!BusyScope::isActive()) return;
        Typed& t = table[next++ % table.size()];
        ++t.typed;
        type(t.keys);
    });
    typist.start(5);
    main.runCommand(FrmMain::CmdComputeUnit);
    typist.stop();
    for (const Typed& t : table) {
        SCOPED_TRACE(t.action->text().toStdString());
        EXPECT_GT(t.typed, 0) << "the keys were typed during the run";
        EXPECT_EQ(t.ran, 0) << "the command started during the run";
    }
    EXPECT_EQ(f.notifier.texts().join('\n').toStdString(), "已计算完毕！");
    EXPECT_EQ(f.db().scalar("select count(*) from jlb where 处理='否'").toInt(), 0) << "every event computed";

    // Once the run is over, the keys reach their commands (whose questions answer no).
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&main] {
        if (QWidget* w = QApplication::activeModalWidget(); w && w != &main) w->close();
    });
    closer.start(10);
    for (Typed& t : table) {
        SCOPED_TRACE(t.action->text().toStdString());
        const int ran = t.ran;
        type(t.keys);
        EXPECT_EQ(t.ran, ran + 1);
    }
    closer.stop();
}

namespace {

// A window whose handling of an event failsnamespace {

// A window whose handling of an event fails with what it was given to throw.
class FailingWindow : public QObject {
  public:
    std::function<void()> fail;

  protected:
    bool event(QEvent* e) override {
        if (e->type() == QEvent::User) fail();
        return QObject::event(e);
    }
};

} // namespace

// An error thrown out of the handling of an event does not end the program: it is told in a box,
// and not before the transaction open meanwhile is over.
TEST(EventsDuringACall, AnErrorThrownOutOfAnEventsHandlingIsToldAndTheProgramGoesOn) {
    auto* app = dynamic_cast<Application*>(QCoreApplication::instance());
    ASSERT_NE(app, nullptr);
    UiFixture f;
    app->setFailureReport(FailureReportOf(*f.ctx));
    const struct {
        const char* what;
        std::function<void()> fail;
        QString told;
    } cases[] = {
        {"a database error", [] { throw DbError::ForClerk(DbError::Kind::Other, "不能读取单位。"); },
         "不能读取单位。"},
        {"another error", [] { throw std::runtime_error("bad index"); }, "程序出错：bad index"},
        {"anything else", [] { throw 7; }, "程序出错。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        f.notifier.clear();
        FailingWindow window;
        window.fail = c.fail;
        {
            Transaction tx(f.db());
            QCoreApplication::postEvent(&window, new QEvent(QEvent::User));
            QCoreApplication::processEvents();
            QCoreApplication::processEvents();
            EXPECT_TRUE(f.notifier.entries.isEmpty()) << "no box inside a transaction";
            tx.commit();
        }
        QCoreApplication::processEvents();
        ASSERT_EQ(f.notifier.entries.size(), 1);
        EXPECT_EQ(f.notifier.entries[0].text, c.told);
        EXPECT_EQ(f.notifier.entries[0].icon, MsgIcon::Critical);
    }
    app->setFailureReport({});
}
