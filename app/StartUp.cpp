#include "StartUp.h"

#include "Application.h"
#include "BoxNotifier.h"
#include "FormOutputs.h"
#include "FrmDwbj.h"
#include "FrmDwxz.h"
#include "FrmEditRy.h"
#include "FrmGtdt.h"
#include "FrmJt.h"
#include "FrmLoad.h"
#include "FrmLogin.h"
#include "FrmLt.h"
#include "FrmMain.h"
#include "FrmPrint.h"
#include "FrmRyEdit.h"
#include "FrmRydd.h"
#include "FrmRylist.h"
#include "FrmSj.h"
#include "FrmSjdc.h"
#include "FrmSjdr.h"
#include "FrmTl.h"
#include "NamePlaces.h"
#include "SheetImportPage.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QEventLoop>
#include <QLibraryInfo>
#include <QLocale>
#include <QScopeGuard>
#include <QTimer>
#include <QTranslator>

#include <memory>

namespace kav {

StartStep OpenProgramDatabase(UiContext& ctx) {
    // Only nothing at jbk.mdb brings the migration. A link the program cannot follow to a file (a
    // shared disk not connected, a folder this login may not enter) is no missing file: the
    // migration would put a file of its own in the link's place, and the clerk's work would go there.
    const DatabaseFileLook look = ctx.lookAtDatabaseFile();
    if (look.kind == DatabaseFileLook::Kind::Nothing) return StartStep::Migrate;
    if (const QString refusal = ctx.databaseFileRefusal(look); !refusal.isEmpty()) {
        ctx.notifier.message(QStringLiteral("系统提示"), refusal, MsgIcon::Critical);
        return StartStep::Stop;
    }
    try {
        if (ctx.db.isOpen()) ctx.db.close();
        ctx.db.openLocked(ctx.databasePath(), ctx.settings.databasePassword(), &ctx.notifier);
    } catch (const DbError& e) {
        ctx.notifier.message(QStringLiteral("系统提示"), e.clerkText(), MsgIcon::Critical);
        return StartStep::Stop;
    }
    return StartStep::Login;
}

QMetaObject::Connection InstallIdleCheckpoint(Db& db) {
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    if (!dispatcher) return {};
    return QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, dispatcher,
                            [&db] { db.checkpointIfChanged(); });
}

std::function<void(const QString&)> FailureReportOf(UiContext& ctx) {
    return [&ctx](const QString& text) {
        const auto tell = [&ctx, text] {
            ctx.notifier.message(QStringLiteral("系统提示"), text, MsgIcon::Critical);
        };
        // A box's own event loop must not come round inside a transaction or a call.
        if (ctx.db.isOpen())
            ctx.db.whenFree(qApp, nullptr, tell);
        else
            tell();
    };
}

int RunStartUp(QApplication& app, UiContext& ctx) {
    std::unique_ptr<FrmLoad> splash;
    for (;;) {
        splash = std::make_unique<FrmLoad>();
        splash->show();
        QApplication::processEvents();
        const StartStep step = OpenProgramDatabase(ctx);
        if (step == StartStep::Stop) return 1;
        if (step == StartStep::Login) {
            // The splash stays for its one timer tick, and while the login window prepares the
            // main window (the start-up upgrade), then the login takes over.
            QEventLoop wait;
            QTimer::singleShot(2, &wait, &QEventLoop::quit);
            wait.exec();
            break;
        }
        splash.reset();
        // After a migration the road starts again from the splash, which finds the file now.
        FrmSj migration(ctx);
        if (migration.exec() != QDialog::Accepted) return 0;
    }

    // From here on every action that wrote is in the file itself once the program waits for
    // the clerk again: clerks copy jbk.mdb by hand.
    const QMetaObject::Connection idle = InstallIdleCheckpoint(ctx.db);
    const auto done = qScopeGuard([&] {
        QObject::disconnect(idle);
        ctx.db.closeAndRelease();
    });
    FrmLogin login(ctx);
    const bool loaded = login.load();
    splash.reset();
    if (!loaded) return 0;
    if (login.exec() != QDialog::Accepted) return 0;
    std::unique_ptr<FrmMain> main = login.releaseMainWindow();
    if (!main) return 0;
    // The program ends when the main window closes.
    app.setQuitOnLastWindowClosed(true);
    const int code = app.exec();
    main.reset();
    return code;
}

void HandSubsystemWindows(UiContext& ctx) {
    ctx.windows.print = [&ctx](QWidget* parent) {
        FrmPrint dialog(ctx, parent);
        dialog.exec();
    };
    RegisterStatisticsWindow(ctx);
    RegisterExchangeWindows(ctx);
    ctx.windows.exchange = [&ctx](QWidget* parent) {
        FrmSjdr::Open(ctx, parent,
                      [](UiContext& c, FrmSjdr& w) -> QWidget* { return new SheetImportPage(c, &w); });
    };
    ctx.windows.retirees = [&ctx](QWidget* parent) { FrmLt(ctx, parent).exec(); };
    ctx.windows.staffEditor = [&ctx](QWidget* parent) {
        FrmEditRy(
            ctx, [&ctx](QWidget* p, const QString& key) { FrmRyEdit(ctx, key, p).exec(); }, parent)
            .exec();
    };
    ctx.windows.placement = [&ctx](QWidget* parent) { FrmGtdt(ctx, parent).exec(); };
    ctx.windows.units = [&ctx](QWidget* parent) { FrmDwbj(ctx, parent).exec(); };
    ctx.windows.legend = [&ctx](QWidget* parent) { FrmTl(ctx, parent).exec(); };
    ctx.windows.staffOrder = [&ctx](QWidget* parent) { FrmRylist(ctx, parent).exec(); };
    ctx.windows.transfer = [&ctx](QWidget* parent) {
        FrmRydd(
            ctx, [&ctx](QWidget* p, QString* name, QString* code) { return ChooseUnit(ctx, p, name, code); },
            parent)
            .exec();
    };
    ctx.windows.allowances = [&ctx](QWidget* p) {
        FrmJt(ctx, allowances::StandardKind::Allowance(), p).exec();
    };
    ctx.windows.remoteAllowances = [&ctx](QWidget* p) {
        FrmJt(ctx, allowances::StandardKind::RemoteArea(), p).exec();
    };
}

int RunProgram(Application& app) {
    // Qt's own texts (the buttons of message boxes and file dialogs) in Chinese.
    QTranslator qtTexts;
    if (qtTexts.load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qt"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(&qtTexts);
    const QString folder = QCoreApplication::applicationDirPath();
    Settings settings(folder);
    SystemClock clock;
    BoxNotifier notifier;
    SystemLauncher launcher;
    AppState state;
    Db db;
    UiContext ctx{db, state, notifier, settings, clock, launcher, folder};
    TheSystemPrinters().setFilePlaces(FilePlacesOf(ctx));
    PrinterFormOutput forms(notifier);
    ctx.forms = &forms;
    HandSubsystemWindows(ctx);
    app.setFailureReport(FailureReportOf(ctx));
    const auto unset = qScopeGuard([&app] { app.setFailureReport({}); });
    return RunStartUp(app, ctx);
}

} // namespace kav
