/*
 * Builds the frameless, always-on-top login dialog and drives start-up. load must run before login
 * can show the main window: it makes sure an administrator exists, lists the operators, and
 * creates and loads a hidden FrmMain owned by m_main. login checks the chosen operator's password,
 * stores the matched name in the shared state, closes the dialog and shows the main window
 * maximised; releaseMainWindow then hands ownership to the caller.
 */
#include "FrmLogin.h"

#include "FrmMain.h"
#include "Icons.h"
#include "OperatorRecords.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace kav {

FrmLogin::FrmLogin(UiContext& ctx, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), m_ctx(ctx) {
    setWindowTitle(QStringLiteral("用户登陆"));
    setObjectName(QStringLiteral("frmLogin"));
    setModal(true);

    auto* frame = new QVBoxLayout(this);
    frame->setContentsMargins(1, 1, 1, 1);
    frame->setSpacing(0);
    // Qt style sheets write the namespace separator "::" as "--", so this selector matches
    // kav::FrmLogin.
    setStyleSheet(QStringLiteral("kav--FrmLogin { background: #f4f7fb; border: 1px solid #1f4e8c; }"));

    auto* picture = new QLabel(this);
    picture->setPixmap(LoadPicture(QStringLiteral("login")));
    picture->setFixedSize(360, 92);
    frame->addWidget(picture);

    auto* grid = new QGridLayout;
    grid->setContentsMargins(40, 18, 40, 8);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(10);
    grid->addWidget(new QLabel(QStringLiteral("用户名"), this), 0, 0);
    Combo1 = new QComboBox(this);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    Combo1->setEditable(false);
    grid->addWidget(Combo1, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("密 码"), this), 1, 0);
    text1 = new QLineEdit(this);
    text1->setObjectName(QStringLiteral("text1"));
    text1->setEchoMode(QLineEdit::Password);
    grid->addWidget(text1, 1, 1);
    frame->addLayout(grid);
    // The first operator is chosen already: the clerk starts typing the password.
    text1->setFocus();

    cmdDL = new QPushButton(QStringLiteral("登陆(&O)"), this);
    cmdDL->setObjectName(QStringLiteral("cmdDL"));
    cmdDL->setDefault(true);
    cmdTC = new QPushButton(QStringLiteral("退出(&X)"), this);
    cmdTC->setObjectName(QStringLiteral("cmdTC"));
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(40, 4, 40, 16);
    buttons->addStretch();
    buttons->addWidget(cmdDL);
    buttons->addWidget(cmdTC);
    frame->addLayout(buttons);
    // The width 362 is the 360-pixel picture plus the 1-pixel frame margin on each side.
    setFixedSize(362, sizeHint().height());

    connect(cmdDL, &QPushButton::clicked, this, [this] { login(); });
    connect(cmdTC, &QPushButton::clicked, this, &QDialog::reject);
}

// Defined here, where FrmMain is a complete type, so the unique_ptr can delete it.
FrmLogin::~FrmLogin() = default;

std::unique_ptr<FrmMain> FrmLogin::releaseMainWindow() {
    // Afterwards m_main is null: mainWindow returns null and login no longer shows a window.
    return std::move(m_main);
}

void FrmLogin::fillOperators() {
    Combo1->clear();
    Combo1->addItems(records::OperatorRecords(m_ctx.db).names());
}

bool FrmLogin::load() {
    try {
        // Runs before the list is filled, so an administrator it creates is listed.
        records::OperatorRecords(m_ctx.db).ensureAdministrator(m_ctx.settings.defaultAdminPassword());
        fillOperators();
        if (Combo1->count() == 0) {
            m_ctx.notifier.message(QStringLiteral("系统提示"),
                                   QStringLiteral("操作员表中没有可以登录的用户，程序将退出！"),
                                   MsgIcon::Warning);
            reject();
            return false;
        }
        Combo1->setCurrentIndex(0);
        // The main window is created only once someone can log in; a database error during its
        // creation or load resets it, so no half-loaded window is kept.
        m_main = std::make_unique<FrmMain>(m_ctx);
        m_main->load();
    } catch (const DbError& e) {
        m_ctx.notifier.message(QStringLiteral("系统提示"), e.clerkText(), MsgIcon::Warning);
        m_main.reset();
        reject();
        return false;
    }
    return true;
}

bool FrmLogin::login() {
    const QString name = Combo1->currentText().trimmed();
    // An empty list gives index -1, caught here together with a blank name.
    if (Combo1->currentIndex() < 0 || name.isEmpty()) {
        m_ctx.notifier.message(QStringLiteral("错误提示"), QStringLiteral("请选择登陆用户！"),
                               MsgIcon::Warning);
        return false;
    }
    std::optional<QString> matched;
    try {
        // The name is trimmed but the password is passed exactly as typed.
        matched = records::OperatorRecords(m_ctx.db).logIn(name, text1->text());
    } catch (const DbError& e) {
        m_ctx.notifier.message(QStringLiteral("系统提示"), e.clerkText(), MsgIcon::Warning);
        return false;
    }
    if (!matched) {
        m_ctx.notifier.notice(QStringLiteral("口令不正确，请重新输入！"));
        // The wrong entry is cleared and focus returned, so the clerk can type again at once.
        text1->clear();
        text1->setFocus();
        return false;
    }
    // The name returned by logIn is stored before showOperator reads it for the status bar.
    m_ctx.state.OperatorName = *matched;
    if (m_main) m_main->showOperator();
    // The dialog, which stays on top, is closed before the main window is shown.
    accept();
    if (m_main) {
        // The full work area also where no window manager maximises the window.
        if (QScreen* screen = m_main->screen()) m_main->setGeometry(screen->availableGeometry());
        m_main->showMaximized();
    }
    return true;
}

} // namespace kav
