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

namespace {

// jbk.mdb in the program folder, as it stands there (a file, or a link to one).
QString databaseName(const QString& folder) {
    return QDir(folder).filePath(QStringLiteral("jbk.mdb"));
}

} // namespace

QString UiContext::databasePath() const {
    // A jbk.mdb that is a link to a file elsewhere: the program works on that file, so that a
    // restore puts the new file where the link leads and the link stays.
    return RealPathOf(databaseName(folder));
}

QString UiContext::missingDatabaseLink() const {
    const QString link = databaseName(folder);
    const QString missing = MissingLinkTarget(link);
    if (missing.isEmpty()) return QString();
    return QStringLiteral("程序文件夹中的数据库文件 %1 是一个链接，它指向的文件 %2 不存在"
                          "（存放这个文件的网络磁盘或移动磁盘可能没有连接）。本程序没有打开它，"
                          "也没有改动这个链接。\n\n请连接那个磁盘，或者修好这个链接，再启动本程序。")
        .arg(QDir::toNativeSeparators(link), QDir::toNativeSeparators(missing));
}

} // namespace kav
