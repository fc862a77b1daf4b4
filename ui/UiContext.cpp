#include "UiContext.h"

#include "FileErrors.h"
#include "NamePlaces.h"

#include <QDesktopServices>
#include <QDir>
#include <QProcess>

#include <cerrno>
#include <utility>

namespace kav {

bool SystemLauncher::openUrl(const QUrl& url) {
    return QDesktopServices::openUrl(url);
}

bool SystemLauncher::startDetached(const QString& program, const QStringList& arguments,
                                   const QString& workingFolder) {
    return QProcess::startDetached(program, arguments, workingFolder);
}

QString UiContext::databaseName() const {
    return QDir(folder).filePath(QStringLiteral("jbk.mdb"));
}

QString UiContext::databasePath() const {
    // The program works on the file it opened until it ends, wherever jbk.mdb leads meanwhile (a
    // share's "this year" link moved on at the turn of the year). Before that, the file jbk.mdb
    // leads to now: a link to a file elsewhere is that file, so that a restore puts the new file
    // where the link leads and the link stays.
    const QString opened = db.programFile();
    return opened.isEmpty() ? RealPathOf(databaseName()) : opened;
}

DatabaseFileLook UiContext::lookAtDatabaseFile() const {
    return LookAtDatabaseFile(databaseName());
}

namespace {

// Why the database file could not be reached, and what the clerk can do, from the system's error
// number: at the end of a link, or at its own name in the program folder.
std::pair<QString, QString> unreachableCause(int error, bool throughLink) {
    const QString orElse = throughLink ? QStringLiteral("，或者修好这个链接") : QString();
    switch (error) {
    case EACCES:
    case EPERM:
        return {QStringLiteral("这个用户没有进入存放那个文件的文件夹的权限"),
                QStringLiteral("请让管理员给这个用户进入那个文件夹的权限%1，再启动本程序。").arg(orElse)};
    case ENOTCONN:
    case EIO:
    case ESTALE:
    case EHOSTDOWN:
    case EHOSTUNREACH:
    case ENETUNREACH:
    case ETIMEDOUT:
        return {QStringLiteral("存放那个文件的网络磁盘或移动磁盘没有响应"),
                QStringLiteral("请检查那个磁盘和网络的连接（必要时重新连接那个磁盘），再启动本程序。")};
    default:
        return {throughLink ? QStringLiteral("系统不能沿着这个链接找到那个文件")
                            : QStringLiteral("系统不能查看这个文件"),
                QStringLiteral("请检查那个磁盘%1，再启动本程序。").arg(orElse)};
    }
}

} // namespace

QString UiContext::databaseFileRefusal(const DatabaseFileLook& look) const {
    using Kind = DatabaseFileLook::Kind;
    const QString name = QDir::toNativeSeparators(databaseName());
    const QString leadsTo = QDir::toNativeSeparators(look.leadsTo);
    const QString system = SystemErrorText(look.error);
    static const QString untouched = QStringLiteral("本程序没有打开它，也没有改动这个链接。");
    switch (look.kind) {
    case Kind::Nothing:
    case Kind::File:
        return QString();
    case Kind::LinkToNothing:
        return QStringLiteral("程序文件夹中的数据库文件 %1 是一个链接，它指向的文件 %2 不存在"
                              "（存放这个文件的网络磁盘或移动磁盘可能没有连接）。%3\n\n"
                              "请连接那个磁盘，或者修好这个链接，再启动本程序。")
            .arg(name, leadsTo, untouched);
    case Kind::LinkRing: {
        QStringList ring;
        for (const QString& link : look.ring)
            ring << QDir::toNativeSeparators(link);
        return QStringLiteral("程序文件夹中的数据库文件 %1 是一个链接，它经过的链接首尾相连，绕成了一个环"
                              "（%2），不指向任何文件。%3\n\n请修好这个链接，再启动本程序。")
            .arg(name, ring.join(QStringLiteral(" → ")), untouched);
    }
    case Kind::LinkUnfollowed: {
        const auto [cause, advice] = unreachableCause(look.error, true);
        return QStringLiteral("程序文件夹中的数据库文件 %1 是一个链接，指向 %2，但本程序到不了那个文件：%3"
                              "（系统的原因：%4）。%5\n\n%6")
            .arg(name, leadsTo, cause, system, untouched, advice);
    }
    case Kind::NotAFile:
        if (!look.leadsTo.isEmpty())
            return QStringLiteral("程序文件夹中的数据库文件 %1 是一个链接，它指向的 %2 不是文件（是一个文件夹"
                                  "或别的东西）。%3\n\n请修好这个链接，再启动本程序。")
                .arg(name, leadsTo, untouched);
        return QStringLiteral("程序文件夹中的 %1 不是数据库文件，而是一个文件夹（或别的不是文件的东西）。"
                              "本程序没有打开它，也没有改动它。\n\n请把它移走或改名，再启动本程序。")
            .arg(name);
    case Kind::Unreadable: {
        const auto [cause, advice] = unreachableCause(look.error, false);
        return QStringLiteral("不能查看程序文件夹中的数据库文件 %1：%2（系统的原因：%3）。本程序没有打开它，"
                              "也没有改动它。\n\n%4")
            .arg(name, cause, system, advice);
    }
    }
    return QString();
}

} // namespace kav
