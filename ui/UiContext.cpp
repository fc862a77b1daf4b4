#include "UiContext.h"

#include "Files.h"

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
    // A jbk.mdb that is a link to a file elsewhere: the program works on that file, so that a
    // restore puts the new file where the link leads and the link stays.
    return RealPathOf(QDir(folder).filePath(QStringLiteral("jbk.mdb")));
}

} // namespace kav
