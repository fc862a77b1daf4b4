/*
 * Builds the modal password-change dialog for the logged-in operator and stores the new password.
 * The constructor lays out three masked boxes with the 保存 and 退出 buttons; 保存 calls save, which
 * compares the two new entries, refuses an empty one, then asks the operator records to change the
 * password of the name held in the shared state. Database errors and a wrong old password are
 * shown through the notifier and leave the dialog open.
 */
#include "FrmChangePWD.h"

#include "EnterMovesFocus.h"
#include "OperatorRecords.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kav {

FrmChangePWD::FrmChangePWD(UiContext& ctx, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      m_ctx(ctx) {
    setWindowTitle(QStringLiteral("更改口令"));
    setModal(true);
    auto* form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight);
    auto* filter = new EnterMovesFocus(this);
    auto box = [&](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setEchoMode(QLineEdit::Password);
        e->setMinimumWidth(180);
        e->installEventFilter(filter);
        return e;
    };
    txtOldPWD = box("txtOldPWD");
    txtNewPWD = box("txtNewPWD");
    txtNewPWD2 = box("txtNewPWD2");
    form->addRow(QStringLiteral("  原有口令："), txtOldPWD);
    form->addRow(QStringLiteral("  新的口令："), txtNewPWD);
    form->addRow(QStringLiteral("确认新口令："), txtNewPWD2);

    cmdok = new QPushButton(QStringLiteral(" 保存"), this);
    cmdok->setObjectName(QStringLiteral("cmdok"));
    CmdCancel = new QPushButton(QStringLiteral(" 退出"), this);
    CmdCancel->setObjectName(QStringLiteral("CmdCancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdok);
    buttons->addWidget(CmdCancel);

    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(18, 18, 18, 12);
    v->addLayout(form);
    v->addSpacing(8);
    v->addLayout(buttons);
    // The size is fixed only after every row and button is in the layout, so the hint covers them
    // all.
    setFixedSize(sizeHint());

    connect(cmdok, &QPushButton::clicked, this, [this] { save(); });
    connect(CmdCancel, &QPushButton::clicked, this, &QDialog::reject);

    txtOldPWD->clear();
    txtNewPWD->clear();
    txtNewPWD2->clear();
}

bool FrmChangePWD::save() {
    // All three entries are trimmed, so a new password of only spaces becomes empty and is refused
    // below.
    const QString oldPwd = txtOldPWD->text().trimmed();
    const QString newPwd = txtNewPWD->text().trimmed();
    const QString newPwd2 = txtNewPWD2->text().trimmed();
    // The match is checked first: two empty entries pass it and are caught by the emptiness check.
    if (newPwd != newPwd2) {
        m_ctx.notifier.notice(QStringLiteral("您输入的新口令不一样，请重新输入！"));
        return false;
    }
    if (newPwd.isEmpty()) {
        m_ctx.notifier.notice(QStringLiteral("新口令不能为空，请重新输入！"));
        return false;
    }
    bool changed = false;
    try {
        changed = records::OperatorRecords(m_ctx.db).changePassword(m_ctx.state.OperatorName, oldPwd, newPwd);
    } catch (const DbError& e) {
        m_ctx.notifier.message(QStringLiteral("提示信息"), e.clerkText(), MsgIcon::Warning);
        return false;
    }
    // A false result from changePassword is reported as a wrong old password.
    if (!changed) {
        m_ctx.notifier.notice(QStringLiteral("口令不正确，请重新输入！"));
        return false;
    }
    // The save button stays disabled after a successful change, so the same change cannot be sent
    // twice; only 退出 closes the dialog.
    cmdok->setEnabled(false);
    m_ctx.notifier.notice(QStringLiteral("口令已更改，请用新口令登录！"));
    return true;
}

} // namespace kav
