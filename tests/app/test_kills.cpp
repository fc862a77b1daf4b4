// A program killed (or the power cut) at any moment of a writing action: the next start opens the
// folder, with the data as they were before the action or as it left them, whole, and the action
// can be done again. Each action runs in a program of its own (kavlor_killed_at) that is killed
// before its first, second, third ... call that changes a folder or brings a file to the disk,
// until it runs to its end.
#include "BackupFolder.h"
#include "DatabaseBackup.h"
#include "DatabaseMigration.h"
#include "Files.h"
#include "Schema.h"
#include "StartUp.h"
#include "UiFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <functional>
#include <iostream>
#include <set>

#include <sys/stat.h>

using namespace kav;
using namespace kav::test;

namespace {

// What a start shows of the data: the units and the staff.
QString DataOf(Db& db) {
    QStringList out;
    for (const Row& r : db.query("select 编号, 单位名称 from dwmc order by 编号"))
        out << r.text("编号") + ':' + r.text("单位名称");
    for (const Row& r : db.query("select 姓名, 单位编号 from dab order by 姓名, 单位编号"))
        out << r.text("姓名") + '@' + r.text("单位编号");
    return out.join(' ');
}

QString DataOfFile(const QString& path) {
    Db db;
    db.openReadOnly(path, kTestKey);
    return DataOf(db);
}

// A database file of this system with a unit and a person.
void MakeDatabase(const QString& path, const QString& unitCode, const QString& unitName,
                  const QString& person) {
    Db db;
    db.create(path, kTestKey);
    db.execScript(SchemaScript());
    db.execScript(IndexScript());
    AddUnit(db, unitCode, unitName);
    PersonBuilder(db, "00001").unit(unitCode, unitName).name(person).save();
    db.close();
}

// The program folder as the next start finds it, and a folder elsewhere (a stick, an earlier
// installation, a unit's reported file).
struct Folder : ProgramFolder {
    QString database() const { return target(); }
    QString elsewhere(const QString& name) const { return other.filePath(name); }
    BackupFolder other;
};

struct Action {
    const char* name;
    // Lays the folder out and gives the action's argument.
    std::function<QString(Folder&)> prepare;
    // After the next start, with the data it opened (empty when there was no file to open):
    // what else must hold, and the action done again where its leftovers could stand in the way.
    std::function<void(Folder&, const QString& data, const QString& before, const QString& argument)> check =
        {};
};

} // namespace

TEST(KilledAtAnyMoment, TheNextStartOpensTheFolderWithTheDataWhole) {
    const auto restoreAgain = [](Folder& f, const QString&, const QString& before, const QString& argument) {
        // Not a record of before the restore is lost: it is the database or its newest kept file.
        const QStringList kept = KeptFilesOf(f.ctx->databasePath());
        const QString data = DataOf(f.db);
        if (data != before) {
            ASSERT_FALSE(kept.isEmpty()) << "the data before the restore are gone";
            EXPECT_EQ(DataOfFile(kept.first()), before);
        }
        f.notifier.clear();
        EXPECT_EQ(exchange::RestoreDatabase({f.db, f.ctx->databasePath(), kTestKey}, argument,
                                            QDateTime(QDate(2026, 12, 16), QTime(23, 0)), f.notifier),
                  exchange::ExchangeOutcome::Done)
            << f.notifier.texts().join('|').toStdString();
    };
    const std::vector<Action> actions = {
        {"restore",
         [](Folder& f) {
             MakeDatabase(f.database(), "1", "测试局", "原来的人");
             MakeDatabase(f.elsewhere("jbk.mdb"), "1", "测试局", "备份里的人");
             return f.elsewhere("jbk.mdb");
         },
         restoreAgain},
        {"backup",
         [](Folder& f) {
             MakeDatabase(f.database(), "1", "测试局", "原来的人");
             return f.elsewhere("备份jbk.mdb");
         },
         [](Folder&, const QString&, const QString& before, const QString& argument) {
             // The exchange file is there whole, or not at all.
             if (QFileInfo::exists(argument)) EXPECT_EQ(DataOfFile(argument), before);
         }},
        {"migration",
         [](Folder& f) {
             MakeDatabase(f.elsewhere("jbk.mdb"), "1", "旧局", "旧数据");
             return f.elsewhere("jbk.mdb");
         },
         [](Folder& f, const QString& data, const QString&, const QString& argument) {
             if (!data.isEmpty()) return;
             const MigrationResult again =
                 MigrateDatabaseFile(f.db, f.database(), argument, kTestKey, nullptr);
             EXPECT_EQ(again.outcome, MigrationResult::Outcome::Placed) << again.reason.toStdString();
             f.db.releaseLock();
             EXPECT_EQ(DataOfFile(f.database()), DataOfFile(argument));
         }},
        {"merge",
         [](Folder& f) {
             MakeDatabase(f.database(), "1", "测试局", "原来的人");
             MakeDatabase(f.elsewhere("jbk.mdb"), "7", "测试局", "上报的人");
             return f.elsewhere("jbk.mdb");
         }},
        {"import",
         [](Folder& f) {
             MakeDatabase(f.database(), "8", "第八中学", "原来的人");
             return QStringLiteral(KAVLOR_XLS_FIXTURE_DIR "/organ_lo.xls");
         }},
    };
    for (const Action& a : actions) {
        SCOPED_TRACE(a.name);
        if (QString(a.name) == "backup" && !BackupFolder().backupsAllowed()) {
            std::cout << "backup not killed: " << BackupFolder().whyNot() << std::endl;
            continue;
        }
        std::set<QString> seen;
        QString after;
        QString before;
        int killedAt = 1;
        for (;; ++killedAt) {
            SCOPED_TRACE(killedAt);
            ASSERT_LT(killedAt, 400) << "the action never ran to its end";
            Folder f;
            const QString argument = a.prepare(f);
            before = QFileInfo::exists(f.database()) ? DataOfFile(f.database()) : QString();
            QProcess run;
            run.start(QStringLiteral(KAVLOR_KILLED_AT),
                      {QString::number(killedAt), a.name, f.database(), argument});
            ASSERT_TRUE(run.waitForFinished(60000));
            const QString said = QString::fromUtf8(run.readAllStandardError()).trimmed();
            SCOPED_TRACE(said.toStdString());
            const bool ranToItsEnd = run.exitStatus() == QProcess::NormalExit;
            if (ranToItsEnd) {
                ASSERT_EQ(run.exitCode(), 0) << "the action failed";
            } else {
                ASSERT_TRUE(said.startsWith("killed before ")) << said.toStdString();
            }
            // The next start.
            const StartStep step = OpenProgramDatabase(*f.ctx);
            ASSERT_NE(step, StartStep::Stop) << f.notifier.texts().join('|').toStdString();
            ASSERT_TRUE(step == StartStep::Login || (step == StartStep::Migrate && before.isEmpty()));
            const QString data = step == StartStep::Login ? DataOf(f.db) : QString();
            if (ranToItsEnd) after = data;
            seen.insert(data);
            if (a.check) a.check(f, data, before, argument);
            if (f.db.isOpen()) f.db.closeAndRelease();
            if (ranToItsEnd) break;
        }
        SCOPED_TRACE(QStringLiteral("%1 moments").arg(killedAt).toStdString());
        EXPECT_GT(killedAt, 3) << "the action was killed at too few moments to show anything";
        for (const QString& data : seen)
            EXPECT_TRUE(data == before || data == after)
                << "neither the data before nor after: " << data.toStdString()
                << "\nbefore: " << before.toStdString() << "\nafter: " << after.toStdString();
        if (QString(a.name) != "backup") EXPECT_NE(before, after) << "the action changed nothing";
    }
}
