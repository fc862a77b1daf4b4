#include "FrmSj.h"

#include "FileDialogs.h"

#include "DatabaseMigration.h"
#include "Files.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kav {

FrmSj::FrmSj(UiContext& ctx, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      m_ctx(ctx) {
    setWindowTitle(QStringLiteral("数据库迁移"));
    setObjectName(QStringLiteral("frmsj"));
    setModal(true);

    auto* frame = new QGroupBox(QStringLiteral("选择数据库文件(jbk.mdb)位置"), this);
    auto* fv = new QVBoxLayout(frame);
    auto* hint = new QLabel(QStringLiteral("目录中未发现数据库文件,请选择以前安装的路径进行迁移！"), frame);
    hint->setStyleSheet(QStringLiteral("color: #b03020;"));
    fv->addWidget(hint);
    auto* pathRow = new QHBoxLayout;
    pathRow->addWidget(new QLabel(QStringLiteral("选择数据文件"), frame));
    Text2 = new QLineEdit(frame);
    Text2->setObjectName(QStringLiteral("Text2"));
    Text2->setReadOnly(true);
    Text2->setMinimumWidth(300);
    pathRow->addWidget(Text2, 1);
    Command2 = new QPushButton(QStringLiteral("浏览.."), frame);
    Command2->setObjectName(QStringLiteral("Command2"));
    pathRow->addWidget(Command2);
    fv->addLayout(pathRow);

    Label2 = new QLabel(QStringLiteral("正在处理数据，请稍候......"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->hide();
    startButton = new QPushButton(QStringLiteral("开始迁移"), this);
    startButton->setObjectName(QStringLiteral("Command3_2"));
    startButton->setEnabled(false);
    exitButton = new QPushButton(QStringLiteral("退  出"), this);
    exitButton->setObjectName(QStringLiteral("Command3_3"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Label2);
    buttons->addStretch();
    buttons->addWidget(startButton);
    buttons->addWidget(exitButton);

    auto* v = new QVBoxLayout(this);
    v->addWidget(frame);
    v->addLayout(buttons);
    setFixedSize(sizeHint());

    connect(Command2, &QPushButton::clicked, this, &FrmSj::browse);
    connect(startButton, &QPushButton::clicked, this, [this] { startMigration(); });
    connect(exitButton, &QPushButton::clicked, this, &QDialog::reject);
}

void FrmSj::browse() {
    const QString chosen = AskForFile(
        this, FilePlacesOf(m_ctx),
        {FileKind::Database, QStringLiteral("选择数据库文件"), QStringLiteral("jbk.mdb (jbk.mdb)")});
    setSourcePath(chosen.isEmpty() ? Text2->text() : chosen);
}

void FrmSj::setSourcePath(const QString& path) {
    Text2->setText(path);
    startButton->setEnabled(true);
}

bool FrmSj::startMigration() {
    const QString path = Text2->text();
    if (path.right(7) != QLatin1String("jbk.mdb")) {
        m_ctx.notifier.message(QStringLiteral("系统提示"), QStringLiteral("文件名或路径有误"),
                               MsgIcon::Information);
        return false;
    }
    Label2->setText(QStringLiteral("正在迁移数据。。。"));
    Label2->show();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    const QString source = path.trimmed();
    const QString target = m_ctx.databasePath();
    auto fail = [this] {
        Label2->hide();
        return false;
    };
    if (!FileExists(source)) {
        m_ctx.notifier.notice(QStringLiteral("没有数据库文件，不能迁移，请检查！"));
        return fail();
    }
    // Whatever stands at jbk.mdb by now is never replaced: a second program started on a new
    // installation, whose clerk migrated first, keeps its file. Otherwise the lock of the file to
    // be made is taken, as a start takes it, before anything is copied.
    const MigrationResult result = MigrateDatabaseFile(m_ctx.db, m_ctx.databaseName(), source,
                                                       m_ctx.settings.databasePassword(), &m_ctx.notifier);
    using Outcome = MigrationResult::Outcome;
    switch (result.outcome) {
    case Outcome::Refused:
        m_ctx.notifier.message(QStringLiteral("系统提示"), result.reason, MsgIcon::Critical);
        return fail();
    case Outcome::SourceRefused:
        m_ctx.notifier.notice(QStringLiteral("所选文件不能迁移。") + result.reason);
        return fail();
    case Outcome::CopyFailed:
        m_ctx.notifier.message(QStringLiteral("Errors detected"),
                               result.reason +
                                   QStringLiteral("\n\n源文件：%1\n目标文件：%2").arg(source, target),
                               MsgIcon::Information);
        return fail();
    case Outcome::Standing:
        // What the start would refuse (a link it cannot follow, a folder, a name it cannot look at)
        // is said as the start says it, with its cause, and the program ends: the clerk mends it
        // and starts again.
        if (const QString refusal = m_ctx.databaseFileRefusal(result.look); !refusal.isEmpty()) {
            m_ctx.notifier.message(QStringLiteral("系统提示"),
                                   QStringLiteral("迁移没有进行，所选的文件没有复制。\n\n") + refusal,
                                   MsgIcon::Critical);
            Label2->hide();
            startButton->setEnabled(false);
            reject();
            return false;
        }
        // A file (or a link to one): the start goes its usual way with it: it opens it, or names
        // the program that holds it.
        m_ctx.notifier.message(
            QStringLiteral("系统提示"),
            QStringLiteral("程序文件夹中已经有了 %1（一个文件或链接，可能是同时启动的另一个工资程序迁移来的，"
                           "或者是这个窗口打开以后放进去的）。迁移没有替换它，所选的文件没有复制。\n\n"
                           "本程序现在照常打开程序文件夹中的数据库文件。")
                .arg(QDir::toNativeSeparators(m_ctx.databaseName())),
            MsgIcon::Information);
        break;
    case Outcome::Placed:
        m_ctx.notifier.notice(QStringLiteral("数据迁移完毕。。。"));
        break;
    }
    startButton->setEnabled(false);
    accept();
    return true;
}

} // namespace kav
