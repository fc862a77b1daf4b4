// The program: settings, application object and the start-up window.
#include "Db.h"
#include "Schema.h"
#include "Settings.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>

#ifdef KAVLOR_HAS_UI
#include "StartUp.h"
#endif

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kavlor"));
#ifdef KAVLOR_HAS_UI
    return kav::RunProgram(app);
#else
    const QString folder = QCoreApplication::applicationDirPath();
    kav::Settings settings(folder);
    kav::Db db;
    try {
        db.open(QDir(folder).filePath(QStringLiteral("jbk.mdb")), settings.databasePassword());
        kav::RunStartupUpgrade(db);
    } catch (const kav::DbError& e) {
        QMessageBox::warning(nullptr, QStringLiteral("系统提示"), e.text());
        return 1;
    }
    QMessageBox::information(nullptr, QStringLiteral("提示信息"), QStringLiteral("数据库已打开。"));
    return 0;
#endif
}
