// The file dialog shown on the program folder while the database is open there: SQLite's locks on
// the database's files stay held, and another program that opens the file meanwhile leaves the
// program's next commit sound.

#include "ProcessLocks.h"
#include "SheetImportPage.h"
#include "UiFixture.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace kav {
namespace {

using namespace kav::test;

// Runs the second program on the file: what it printed (the units it read), or why it failed.
QString ReadFromAnotherProcess(const QString& path) {
    QProcess reader;
    reader.start(QStringLiteral(KAVLOR_DB_READER), {path, kTestKey});
    if (!reader.waitForFinished(60000)) return QStringLiteral("did not finish");
    if (reader.exitStatus() != QProcess::NormalExit || reader.exitCode() != 0)
        return QStringLiteral("failed: ") + QString::fromUtf8(reader.readAllStandardError());
    return QString::fromUtf8(reader.readAllStandardOutput()).trimmed();
}

// Waits until the dialog has listed the folder and found the type and icon of the file shown in
// it; the files of a folder are looked at together, the ones the filter hides with them.
bool WaitUntilListed(QFileDialog* dialog, const QString& shown) {
    auto* model = dialog->findChild<QFileSystemModel*>();
    if (!model) return false;
    for (int i = 0; i < 1000; ++i) {
        const QModelIndex index = model->index(shown);
        if (index.isValid()) {
            model->data(index, Qt::DecorationRole);
            if (!model->data(index.siblingAtColumn(2)).toString().isEmpty()) return true;
        }
        QTest::qWait(10);
    }
    return false;
}

TEST(FileDialogOnTheProgramFolder, KeepsTheDatabaseLocksWhileAnotherProgramReadsTheFile) {
    UiFixture f;
    const QString folder = f.t.folder();
    // The clerk picked a sheet here before, and started the program from its folder.
    WriteSettings(folder, {{QStringLiteral("folders/sheets"), folder}});
    const QString sheet = QDir(folder).filePath("名单.xls");
    QFile(sheet).open(QIODevice::WriteOnly);
    const QString working = QDir::currentPath();
    QDir::setCurrent(folder);
    AddUnit(f.db(), "5", "第五小学");
    f.state.DialogValue = "5";
    f.db().exec("pragma wal_autocheckpoint=0");
    InsertRow(f.db(), "dwmc", {{"编号", "9"}, {"单位名称", "写进日志的单位"}});
    const QString shm = f.t.path() + "-shm";
    ASSERT_TRUE(QFileInfo::exists(f.t.path() + "-wal"));
    const std::string shmLocks = LocksHeldOn(shm), fileLocks = LocksHeldOn(f.t.path());
    ASSERT_FALSE(shmLocks.empty()) << "SQLite holds no lock on the log index: nothing to lose";
    const int units = f.db().scalar("select count(*) from dwmc").toInt();

    SheetImportPage page(*f.ctx, nullptr);
    page.show();
    QString shownIn, read;
    bool listed = false;
    std::string shmAfter, fileAfter;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        shownIn = dialog->directory().absolutePath();
        listed = WaitUntilListed(dialog, sheet);
        shmAfter = LocksHeldOn(shm);
        fileAfter = LocksHeldOn(f.t.path());
        // Another program opens the file while the dialog is up.
        read = ReadFromAnotherProcess(f.t.path());
        dialog->reject();
    });
    page.openButton()->click();
    QDir::setCurrent(working);

    EXPECT_EQ(QDir(shownIn), QDir(folder)) << shownIn.toStdString();
    EXPECT_TRUE(listed);
    EXPECT_EQ(shmAfter, shmLocks);
    EXPECT_EQ(fileAfter, fileLocks);
    EXPECT_EQ(read, QString::number(units));
    // The program's next commit, and every row in the file for the next reader.
    InsertRow(f.db(), "dwmc", {{"编号", "10"}, {"单位名称", "读过之后的单位"}});
    EXPECT_EQ(f.db().scalar("select count(*) from dwmc").toInt(), units + 1);
    EXPECT_EQ(LocksHeldOn(shm), shmLocks);
    EXPECT_EQ(ReadFromAnotherProcess(f.t.path()), QString::number(units + 1));
    EXPECT_TRUE(f.notifier.entries.isEmpty());
}

// The clerk types the name of a file beside the database in the sheet dialog: it is not read as a
// sheet (reading it would drop SQLite's locks), the clerk is told and asked again, and the
// program folder does not become the folder the next sheet is looked for in.
TEST(FileDialogOnTheProgramFolder, AFileOfTheDatabaseIsNoSheet) {
    UiFixture f;
    const QString folder = f.t.folder();
    AddUnit(f.db(), "5", "第五小学");
    f.state.DialogValue = "5";
    f.db().exec("pragma wal_autocheckpoint=0");
    InsertRow(f.db(), "dwmc", {{"编号", "9"}, {"单位名称", "写进日志的单位"}});
    const std::string shmLocks = LocksHeldOn(f.t.path() + "-shm"), fileLocks = LocksHeldOn(f.t.path());
    ASSERT_FALSE(shmLocks.empty());
    const int persons = f.db().scalar("select count(*) from dab").toInt();
    for (const QString& name :
         {QStringLiteral("jbk.mdb-shm"), QStringLiteral("jbk.mdb-wal"), QStringLiteral("jbk.mdb")}) {
        SCOPED_TRACE(name.toStdString());
        f.notifier.clear();
        SheetImportPage page(*f.ctx, nullptr);
        page.show();
        int shown = 0;
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog || dialog->property("answered").toBool()) return;
            dialog->setProperty("answered", true);
            if (++shown == 1) {
                dialog->setDirectory(folder);
                dialog->selectFile(name);
                static_cast<QDialog*>(dialog)->accept();
            } else {
                dialog->reject();
            }
        });
        answer.start(0);
        page.openButton()->click();
        answer.stop();
        EXPECT_EQ(shown, 2) << "asked again";
        ASSERT_EQ(f.notifier.entries.size(), 1) << f.notifier.texts().join('|').toStdString();
        EXPECT_TRUE(f.notifier.entries[0].text.contains(name)) << f.notifier.entries[0].text.toStdString();
        EXPECT_EQ(LocksHeldOn(f.t.path() + "-shm"), shmLocks);
        EXPECT_EQ(LocksHeldOn(f.t.path()), fileLocks);
        EXPECT_EQ(f.db().scalar("select count(*) from dab").toInt(), persons);
        EXPECT_EQ(f.settings->lastFolder("sheets"), QString()) << "no sheet was taken";
    }
}

} // namespace
} // namespace kav
