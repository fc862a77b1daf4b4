/*
 * A fixed-size modal dialog that shows the upgrade page whose address the settings hold, and
 * starts the program named update in the program folder when its button is pressed. The
 * constructor begins loading the page at once. pageFinished is emitted once per load, whether the
 * page was shown, failed, or had no address to open. The upgrade runs detached, apart from this
 * dialog.
 */
#include "FrmAbout.h"

#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace kav {

FrmAbout::FrmAbout(UiContext& ctx, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      m_ctx(ctx) {
    setWindowTitle(QStringLiteral("升级说明与操作技巧"));
    setObjectName(QStringLiteral("frmabout"));
    setModal(true);
    Web1 = new QTextBrowser(this);
    Web1->setObjectName(QStringLiteral("Web1"));
    Web1->setOpenExternalLinks(true);
    Command1 = new QPushButton(QStringLiteral("开始升级"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(6, 6, 6, 8);
    v->addWidget(Web1, 1);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(Command1);
    row->addStretch();
    v->addLayout(row);
    setFixedSize(Tw(9600), Tw(7200));
    connect(Command1, &QPushButton::clicked, this, [this] { startUpgrade(); });
    loadPage();
}

void FrmAbout::showNote(const QString& text) {
    Web1->setHtml(
        QStringLiteral("<div style='margin:24px; color:#444;'><p>%1</p></div>").arg(text.toHtmlEscaped()));
}

void FrmAbout::loadPage() {
    const QString address = m_ctx.settings.upgradePageUrl().trimmed();
    // fromUserInput takes an address typed without a scheme; a bare host name becomes an http URL.
    const QUrl url = QUrl::fromUserInput(address);
    if (address.isEmpty() || !url.isValid()) {
        showNote(
            QStringLiteral("没有设置升级页面的地址（kavlor.ini 中的 upgrade/pageUrl），无法显示升级说明。"));
        // Queued, so a listener connected after the constructor returns still receives the signal.
        QMetaObject::invokeMethod(this, &FrmAbout::pageFinished, Qt::QueuedConnection);
        return;
    }
    showNote(QStringLiteral("正在打开升级页面：") + url.toString());
    // Owned by the dialog, and created only when there is an address to fetch.
    m_net = new QNetworkAccessManager(this);
    QNetworkRequest request(url);
    // A transfer that stalls for 15000 ms is aborted and ends in the error branch below.
    request.setTransferTimeout(15000);
    QNetworkReply* reply = m_net->get(request);
    connect(reply, &QNetworkReply::finished, this, [this, reply, url] {
        // deleteLater keeps the reply readable for the rest of this handler.
        reply->deleteLater();
        if (reply->error() != QNetworkReply::NoError) {
            showNote(QStringLiteral("升级页面无法打开：%1\n%2").arg(url.toString(), reply->errorString()));
        } else {
            // The page is shown as rich text: no scripts run, nothing is fetched behind it.
            Web1->setHtml(QString::fromUtf8(reply->readAll()));
        }
        emit pageFinished();
    });
}

QString FrmAbout::upgradeProgram() const {
    return QDir(m_ctx.folder).filePath(QStringLiteral("update"));
}

bool FrmAbout::startUpgrade() {
    const QString program = upgradeProgram();
    // Looked up directly: the file helpers take a name without an extension for a folder.
    if (!QFileInfo(program).isFile()) {
        m_ctx.notifier.notice(QStringLiteral("升级文件未找到！不能正常升级！"));
        return false;
    }
    // Started on its own; a failure to start shows nothing, as before.
    return m_ctx.launcher.startDetached(program, {}, m_ctx.folder);
}

} // namespace kav
