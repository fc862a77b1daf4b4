// The data-exchange window, headless: its pages, the pickers that enable the start buttons,
// a backup and a restore through it, and what closing leaves behind.

#include "BackupFolder.h"
#include "FrmSjdr.h"
#include "Schema.h"
#include "SheetImportPage.h"
#include "TickWatch.h"
#include "UiFixture.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <gtest/gtest.h>

#include <functional>

namespace kav {
namespace {

using namespace kav::test;

class ExchangeWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        AddUnit(f.db(), "3", "教育局");
        PersonBuilder(f.db(), "00001").unit("3", "教育局").name("现在的人").save();
        f.state.DialogValue = "3";
    }
    QString other(const QString& name) const { return dir.filePath(name); }

    UiFixture f;
    // Where the backups go.
    BackupFolder dir;
};

TEST_F(ExchangeWindow, ShowsThreePagesAndReadsItsUnitOnce) {
    FrmSjdr w(*f.ctx);
    EXPECT_EQ(w.windowTitle(), "数据导入导出");
    ASSERT_EQ(w.XTab4->count(), 3);
    EXPECT_EQ(w.XTab4->tabText(0), "工改数据导入");
    EXPECT_EQ(w.XTab4->tabText(1), "备份/上报数据");
    EXPECT_EQ(w.XTab4->tabText(2), "恢复数据");
    EXPECT_EQ(w.XTab4->currentIndex(), 0);
    EXPECT_EQ(w.ExchangeUnitCode, "3");
    EXPECT_EQ(w.ExchangeUnitName, "教育局");
    EXPECT_EQ(w.Text3->text(), "教育局");
    ASSERT_NE(w.Text1, nullptr);
    EXPECT_EQ(w.Text1->text(), "教育局");
    EXPECT_FALSE(w.Text1->isEnabled()) << "no import page handed in: its controls stay disabled";
    EXPECT_FALSE(w.backupButton->isEnabled());
    EXPECT_FALSE(w.restoreButton->isEnabled());
    EXPECT_TRUE(w.Text5->isReadOnly());
    EXPECT_FALSE(w.Text2->isReadOnly());
    EXPECT_TRUE(w.mergePanel->isHidden());
    for (int i = 0; i < w.XTab4->count(); ++i)
        EXPECT_FALSE(w.XTab4->widget(i)->isAncestorOf(w.mergePanel));
    EXPECT_EQ(w.minimumSize(), w.maximumSize()) << "a fixed-size window";
    // KAVLOR_SHOTS names a folder for pictures of the pages, to look at them.
    if (const QString shots = qEnvironmentVariable("KAVLOR_SHOTS"); !shots.isEmpty()) {
        w.show();
        w.Text2->setText("/media/usb/jbk.mdb");
        w.Label4->setText("备份数据完毕。。。");
        w.Label4->show();
        for (int i = 0; i < w.XTab4->count(); ++i) {
            w.XTab4->setCurrentIndex(i);
            QApplication::processEvents();
            w.grab().save(QDir(shots).filePath(QString("frmsjdr-%1.png").arg(i)));
        }
        w.hide();
    }

    SCOPED_TRACE("a handed-in import page takes page 0");
    auto* page = new QLabel("导入");
    FrmSjdr withPage(*f.ctx, page);
    EXPECT_EQ(withPage.XTab4->widget(0), page);
    EXPECT_EQ(withPage.XTab4->tabText(0), "工改数据导入");
    EXPECT_EQ(withPage.Text1, nullptr);
}

TEST_F(ExchangeWindow, WithoutAUnitBackupStillWorks) {
    if (!dir.backupsAllowed()) GTEST_SKIP() << dir.whyNot();
    f.state.DialogValue = "";
    FrmSjdr w(*f.ctx);
    EXPECT_EQ(w.ExchangeUnitCode, "");
    EXPECT_EQ(w.Text1->text(), "");
    w.chooseBackupFile = [&] { return other("jbk.mdb"); };
    w.browseBackup();
    w.startBackup();
    EXPECT_EQ(w.Label4->text(), "备份数据完毕。。。");
    EXPECT_TRUE(QFileInfo::exists(other("jbk.mdb")));
}

// What the clerk sees in the file dialog the window opens, and what they do in it.
struct FileDialogSeen {
    QString folder;
    QString title;
    QStringList headers;
    QString dateOf;    // the date shown for `dated`
    int dateRoom = 0;  // the width of its column
    int dateNeeds = 0; // the width its texts take
};

// Answers the next file dialog: looks at it, then picks `choose` in it (empty: gives up).
void AnswerFileDialog(FileDialogSeen* seen, const QString& choose, const QString& dated = {}) {
    QTimer::singleShot(0, [=] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        seen->folder = dialog->directory().absolutePath();
        seen->title = dialog->windowTitle();
        auto* list = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
        if (list) {
            for (int c = 0; c < list->model()->columnCount(list->rootIndex()); ++c)
                seen->headers << list->model()->headerData(c, Qt::Horizontal).toString();
            for (int i = 0; i < 500 && !dated.isEmpty() && seen->dateOf.isEmpty(); ++i) {
                for (int r = 0; r < list->model()->rowCount(list->rootIndex()); ++r) {
                    const QModelIndex name = list->model()->index(r, 0, list->rootIndex());
                    if (name.data().toString() == dated)
                        seen->dateOf = name.siblingAtColumn(3).data().toString();
                }
                if (seen->dateOf.isEmpty()) QTest::qWait(10);
            }
            QApplication::processEvents();
            seen->dateRoom = list->columnWidth(3);
            seen->dateNeeds = static_cast<QAbstractItemView*>(list)->sizeHintForColumn(
                3); // its texts with the cell's margins
        }
        if (const QString shots = qEnvironmentVariable("KAVLOR_SHOTS"); !shots.isEmpty())
            dialog->grab().save(QDir(shots).filePath(QStringLiteral("file-dialog-%1.png").arg(seen->title)));
        if (choose.isEmpty()) {
            dialog->reject();
            return;
        }
        dialog->setDirectory(QFileInfo(choose).absolutePath());
        dialog->selectFile(QFileInfo(choose).fileName());
        static_cast<QDialog*>(dialog)->accept();
    });
}

TEST_F(ExchangeWindow, FileDialogsOpenWhereTheClerkLastWasForThatKindAndReadInChinese) {
    const QString stick = dir.path();
    const QString backup = other("jbk.mdb");
    {
        FrmSjdr w(*f.ctx, new SheetImportPage(*f.ctx, nullptr));
        FileDialogSeen first;
        AnswerFileDialog(&first, backup);
        QTest::mouseClick(w.backupBrowse, Qt::LeftButton);
        EXPECT_EQ(QDir(first.folder).absolutePath().toStdString(),
                  QDir(QDir::homePath()).absolutePath().toStdString());
        EXPECT_EQ(w.Text2->text(), backup);
        EXPECT_EQ(first.headers.join('|').toStdString(), "名称|大小|类型|修改日期");
    }
    // A day later the clerk restores from the stick; the file was written then.
    QFile made(backup);
    ASSERT_TRUE(made.open(QIODevice::WriteOnly));
    const QDateTime written(QDate(2024, 12, 24), QTime(16, 5)); // the widest of dates
    made.setFileTime(written, QFileDevice::FileModificationTime);
    made.close();
    Settings settings(f.t.folder());
    UiContext later{f.db(), f.state, f.notifier, settings, f.clock, f.launcher, f.t.folder()};
    FrmSjdr w(later, new SheetImportPage(later, nullptr));
    FileDialogSeen restore;
    AnswerFileDialog(&restore, {}, "jbk.mdb");
    QTest::mouseClick(w.restoreBrowse, Qt::LeftButton);
    EXPECT_EQ(QDir(restore.folder).absolutePath().toStdString(), QDir(stick).absolutePath().toStdString());
    EXPECT_EQ(
        restore.dateOf.toStdString(),
        QLocale(QLocale::Chinese, QLocale::China).toString(written, QLocale::ShortFormat).toStdString());
    EXPECT_NE(restore.dateOf,
              QLocale(QLocale::English, QLocale::UnitedStates).toString(written, QLocale::ShortFormat));
    EXPECT_GE(restore.dateRoom, restore.dateNeeds) << "the date is read whole, not cut";

    // The sheets imported are another kind of file, kept apart.
    auto* page = w.findChild<SheetImportPage*>();
    ASSERT_NE(page, nullptr);
    FileDialogSeen sheets;
    AnswerFileDialog(&sheets, {});
    page->openButton()->click();
    EXPECT_EQ(sheets.title, "打开表格");
    EXPECT_EQ(QDir(sheets.folder).absolutePath().toStdString(),
              QDir(QDir::homePath()).absolutePath().toStdString());
    EXPECT_TRUE(f.notifier.entries.isEmpty()) << f.notifier.texts().join('|').toStdString();
}

TEST_F(ExchangeWindow, BackupThenRestoreThroughThePages) {
    if (!dir.backupsAllowed()) GTEST_SKIP() << dir.whyNot();
    FrmSjdr w(*f.ctx);
    {
        SCOPED_TRACE("a cancelled picker changes nothing");
        w.chooseBackupFile = [] { return QString(); };
        w.browseBackup();
        EXPECT_FALSE(w.backupButton->isEnabled());
    }
    w.chooseBackupFile = [&] { return other("jbk.mdb"); };
    w.browseBackup();
    EXPECT_EQ(w.Text2->text(), other("jbk.mdb"));
    ASSERT_TRUE(w.backupButton->isEnabled());
    w.startBackup();
    EXPECT_TRUE(f.notifier.entries.isEmpty()) << f.notifier.texts().join('|').toStdString();
    EXPECT_FALSE(w.Label4->isHidden());
    EXPECT_EQ(w.Label4->text(), "备份数据完毕。。。");
    EXPECT_FALSE(w.backupButton->isEnabled()) << "until a path is picked again";
    EXPECT_TRUE(f.db().isOpen());

    // Something changes after the backup; the restore brings the backed-up state back.
    f.db().exec("update dab set 姓名='后来改的' where 序号='00001'");
    w.chooseRestoreFile = [&] { return other("jbk.mdb"); };
    w.browseRestore();
    ASSERT_TRUE(w.restoreButton->isEnabled());
    f.notifier.answers = {true};
    w.startRestore();
    EXPECT_EQ(w.Label2->text(), "恢复数据完毕。。。");
    EXPECT_FALSE(w.restoreButton->isEnabled());
    ASSERT_TRUE(f.db().isOpen());
    EXPECT_EQ(f.db().scalar("select 姓名 from dab where 序号='00001'").toString(), "现在的人");
    EXPECT_TRUE(f.state.RefreshFlag);
}

// What the window went through while an operation ran. At every tick of the event loop (a timer
// of 10 ms) whether its progress words stood, and a redraw of the whole window asked for; and the
// paints that reached the window while the words stood. A paint arrives only when the event loop
// runs, so paints counted during the work are the window drawn during the work, however busy the
// machine is. The words stand from the first tick that shows them on: the work's first turn of
// the event loop draws the window as it was before, the words not set yet.
class DrawnWhileWorking : public QObject {
  public:
    DrawnWhileWorking(QWidget* window, std::function<bool()> wordsStand)
        : m_window(window), m_wordsStand(std::move(wordsStand)) {
        m_window->installEventFilter(this);
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] {
            if (m_wordsStand())
                ++ticksWithWords;
            else if (ticksWithWords > 0)
                ++ticksWithoutWordsSince;
            m_window->update();
        });
        m_timer.start();
    }
    ~DrawnWhileWorking() override { m_window->removeEventFilter(this); }
    void stop() { m_timer.stop(); }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_window && event->type() == QEvent::Paint && m_timer.isActive() && m_wordsStand())
            ++paintsWithWords;
        return false;
    }

    int ticksWithWords = 0;
    int ticksWithoutWordsSince = 0; // ticks without the words after they first stood
    int paintsWithWords = 0;

  private:
    QWidget* m_window;
    std::function<bool()> m_wordsStand;
    QTimer m_timer;
};

// Checks an operation's run kept the window drawn: the event loop turned several times with the
// wait cursor and the progress words showing, and the window was painted meanwhile. How long the
// longest stretch without a turn lasts is a matter of the machine's load: bench_backup prints it.
void ExpectDrawnThroughout(const TickWatch& watch, const DrawnWhileWorking& seen) {
    EXPECT_GE(watch.ticks(), 3) << "over " << watch.elapsedMs() << " ms";
    EXPECT_EQ(watch.ticksWithoutWaitCursor(), 0);
    EXPECT_GE(seen.ticksWithWords, 3) << "over " << watch.elapsedMs() << " ms";
    EXPECT_EQ(seen.ticksWithoutWordsSince, 0);
    EXPECT_GE(seen.paintsWithWords, 2)
        << "over " << watch.elapsedMs() << " ms, " << seen.ticksWithWords << " ticks with the progress words";
}

TEST_F(ExchangeWindow, BackupAndRestoreOfALargeFileKeepTheWindowDrawn) {
    if (!dir.backupsAllowed()) GTEST_SKIP() << dir.whyNot();
    // Enough salary rows that copying and checking the file take a while.
    f.db().exec("with recursive n(i) as (select 1 union all select i + 1 from n where i < 400000) "
                "insert into gzbd (序号, 执行年月, 变化原因, 合计) "
                "select printf('%05d', i % 20000 + 1), '2010.01', '正常晋升', printf('%d.50', i) from n");
    const int rows = f.db().scalar("select count(*) from gzbd").toInt();
    FrmSjdr w(*f.ctx);
    w.chooseBackupFile = [&] { return other("jbk.mdb"); };
    w.browseBackup();
    w.show();
    // Runs one of the two and checks the window was drawn throughout, with its wait cursor and
    // its progress words.
    auto drawnWhile = [&](QLabel* label, const std::function<void()>& start, const QString& done) {
        TickWatch watch;
        DrawnWhileWorking seen(&w,
                               [label] { return !label->isHidden() && label->text().startsWith("正在"); });
        start();
        watch.stop();
        seen.stop();
        ASSERT_EQ(label->text(), done) << f.notifier.texts().join('|').toStdString();
        ExpectDrawnThroughout(watch, seen);
    };
    {
        SCOPED_TRACE("backup");
        drawnWhile(
            w.Label4, [&] { w.startBackup(); }, "备份数据完毕。。。");
    }
    if (HasFatalFailure()) return;
    w.chooseRestoreFile = [&] { return other("jbk.mdb"); };
    w.browseRestore();
    f.notifier.answers = {true};
    {
        SCOPED_TRACE("restore");
        drawnWhile(
            w.Label2, [&] { w.startRestore(); }, "恢复数据完毕。。。");
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(f.db().scalar("select count(*) from gzbd").toInt(), rows);
}

TEST_F(ExchangeWindow, ARefusedBackupHidesItsLabelAndKeepsTheConnection) {
    FrmSjdr w(*f.ctx);
    w.Text2->setText("jbk.mdb");
    w.startBackup();
    EXPECT_EQ(f.notifier.texts(), QStringList{"请选择保存文件的位置！"});
    EXPECT_TRUE(w.Label4->isHidden());
    EXPECT_TRUE(f.db().isOpen());
}

TEST_F(ExchangeWindow, ClosingReopensTheFileSetsTheFlagAndClearsTheValue) {
    for (bool closedBefore : {false, true}) {
        SCOPED_TRACE(closedBefore ? "connection closed" : "connection open");
        f.state.RefreshFlag = false;
        f.state.DialogValue = "3";
        FrmSjdr w(*f.ctx);
        if (closedBefore) f.db().close();
        w.restoreExit->click();
        EXPECT_TRUE(f.state.RefreshFlag);
        EXPECT_EQ(f.state.DialogValue, "");
        ASSERT_TRUE(f.db().isOpen());
        EXPECT_EQ(f.db().scalar("select count(*) from dab").toInt(), 1);
    }
}

TEST_F(ExchangeWindow, MergesThroughTheHiddenPanel) {
    const QString reported = other("jbk.mdb");
    {
        Db db;
        db.create(reported, kTestKey);
        db.execScript(SchemaScript());
        AddUnit(db, "1", "教育局");
        PersonBuilder(db, "00007").unit("1", "教育局").name("上报的人").save();
    }
    FrmSjdr w(*f.ctx);
    w.chooseReportedFile = [&] { return reported; };
    w.mergeReported();
    EXPECT_EQ(f.notifier.texts(), QStringList{"数据导入完毕，请注意数据验证标记！"});
    EXPECT_FALSE(w.Command4->isEnabled());
    EXPECT_EQ(f.db().scalar("select 任低一职 from dab where 姓名='上报的人'").toString(), "1");
}

TEST_F(ExchangeWindow, AMergeOfManyPersonsKeepsTheWindowDrawn) {
    const int count = 4000;
    const QString reported = other("jbk.mdb");
    {
        Db db;
        db.create(reported, kTestKey);
        db.execScript(SchemaScript());
        AddUnit(db, "1", "教育局");
        db.exec(
            QString("with recursive n(i) as (select 1 union all select i + 1 from n where i < %1) "
                    "insert into dab (序号, 单位编号, 所属单位, 姓名, 性别, 出生年月, 工作时间) "
                    "select printf('%05d', i), '1', '教育局', '上报' || i, '男', '1970.01', '1990.07' from n")
                .arg(count));
        for (const char* sql :
             {"insert into jlb (序号, 变化年月, 变化原因) select 序号, '1990.07', '新参加工作' from dab",
              "insert into khb (序号, 考核年度, 考核结果) select 序号, '2005', '称职' from dab",
              "insert into gzbd (序号, 执行年月, 变化原因, 合计) "
              "select 序号, '2006.07', '套改', '1500' from dab"})
            db.exec(sql);
    }
    FrmSjdr w(*f.ctx);
    w.show();
    w.chooseReportedFile = [&] { return reported; };
    QList<int> values;
    QObject::connect(w.pb2, &QProgressBar::valueChanged, [&](int v) { values << v; });
    TickWatch watch;
    // The merge panel is not offered in the window: its bar and words are shown, not visible.
    DrawnWhileWorking seen(&w, [&w] {
        return !w.pb2->isHidden() && !w.Label7->isHidden() && w.Label7->text().startsWith("正在");
    });
    w.mergeReported();
    watch.stop();
    seen.stop();
    ASSERT_EQ(f.notifier.texts(), QStringList{"数据导入完毕，请注意数据验证标记！"});
    EXPECT_EQ(f.db().scalar("select count(*) from dab where 姓名 like '上报%'").toInt(), count);
    ExpectDrawnThroughout(watch, seen);
    ASSERT_FALSE(values.isEmpty());
    EXPECT_EQ(values.last(), count);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(ExchangeWindow, TheMainWindowOpensItWhenRegistered) {
    RegisterExchangeWindows(*f.ctx);
    EXPECT_TRUE(bool(f.ctx->windows.exchange));
    EXPECT_FALSE(bool(f.ctx->windows.statistics)); // the statistics register themselves
}

} // namespace
} // namespace kav
