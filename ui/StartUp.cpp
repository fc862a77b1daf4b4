#include "StartUp.h"

#include "BoxNotifier.h"
#include "Files.h"
#include "FrmLogin.h"
#include "FrmMain.h"
#include "FrmSj.h"
#include "Icons.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QLibraryInfo>
#include <QLocale>
#include <QScopeGuard>
#include <QScreen>
#include <QTimer>
#include <QTranslator>
#include <QVBoxLayout>

namespace kav {

FrmLoad::FrmLoad(QWidget* parent) : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("frmload"));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    auto* picture = new QLabel(this);
    picture->setPixmap(LoadPicture(QStringLiteral("splash")));
    v->addWidget(picture);
    setFixedSize(picture->pixmap().size());
    if (QScreen* s = QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());
}

StartStep OpenProgramDatabase(UiContext& ctx) {
    const QString path = ctx.databasePath();
    if (!FileExists(path)) return StartStep::Migrate;
    try {
        if (ctx.db.isOpen()) ctx.db.close();
        ctx.db.openLocked(path, ctx.settings.databasePassword());
    } catch (const DbError& e) {
        ctx.notifier.message(QStringLiteral("系统提示"), e.text(), MsgIcon::Critical);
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

int RunStartUp(QApplication& app, UiContext& ctx) {
    for (;;) {
        FrmLoad splash;
        splash.show();
        QApplication::processEvents();
        const StartStep step = OpenProgramDatabase(ctx);
        if (step == StartStep::Stop) return 1;
        if (step == StartStep::Login) {
            // The splash stays for its one timer tick, then the login takes over.
            QEventLoop wait;
            QTimer::singleShot(2, &wait, &QEventLoop::quit);
            wait.exec();
            splash.close();
            break;
        }
        splash.close();
        // After a migration the road starts again from the splash, which finds the file now.
        FrmSj migration(ctx);
        if (migration.exec() != QDialog::Accepted) return 0;
    }

    // From here on every action that wrote is in the file itself once the program waits for
    // the clerk again: clerks copy jbk.mdb by hand.
    const QMetaObject::Connection idle = InstallIdleCheckpoint(ctx.db);
    const auto done = qScopeGuard([&] {
        QObject::disconnect(idle);
        ctx.db.close();
    });
    FrmLogin login(ctx);
    if (!login.load()) return 0;
    if (login.exec() != QDialog::Accepted) return 0;
    std::unique_ptr<FrmMain> main = login.releaseMainWindow();
    if (!main) return 0;
    // The program ends when the main window closes.
    app.setQuitOnLastWindowClosed(true);
    const int code = app.exec();
    main.reset();
    return code;
}

int RunProgram(QApplication& app, const std::function<void(UiContext&)>& addWindows) {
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
    if (addWindows) addWindows(ctx);
    return RunStartUp(app, ctx);
}

} // namespace kav
