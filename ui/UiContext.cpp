#include "UiContext.h"

#include <QDesktopServices>
#include <QDir>
#include <QProcess>

namespace kav {

bool SystemLauncher::openUrl(const QUrl& url) {
    return QDesktopServices::openUrl(url);
}

bool SystemLauncher::startDetached(const QString& program, const QStringList& arguments,
                                   const QString& workingFolder) {
    return QProcess::startDetached(program, arguments, workingFolder);
}

QString UiContext::databasePath() const {
    return QDir(folder).filePath(QStringLiteral("jbk.mdb"));
}

} // namespace kav
