/*
 * Builds the settings hub as a grid of five picture buttons, each with a caption in the next
 * column. The first three pictures are enabled only when the matching window callback in the
 * context is set; the last two take their state from the static table. A click passes the row
 * index to pictureClicked, which runs that callback, opens the password dialog for index 4, or
 * does nothing for index 3.
 */
#include "FrmSystem.h"

#include "FrmChangePWD.h"
#include "Icons.h"

#include <QGridLayout>
#include <QLabel>
#include <QToolButton>

namespace kav {

namespace {

struct HubItem {
    const char* icon;
    const char* label;
    // Unit maintenance and the two allowance standards are windows of their own, handed over
    // by the program: without one, its picture is shown disabled.
    bool available;
};

// Index i of this table is both grid row i and the index pictureClicked switches on. The captions
// are UTF-8 text decoded with fromUtf8.
const HubItem kItems[] = {
    {"hub_units", "设置单位工资性质,增加下属子单位", true},
    {"hub_allowance", "请在计算工资前设置行政津贴以保证工资金额准确性", true},
    {"hub_remote", "根据所在地区,设置边远津贴", true},
    {"hub_industry", "设置行业津贴,设置津贴发放方式,按职务或者按工龄", true},
    {"hub_password", "设置软件登陆口令,请定期修改,妥善保管密码", true},
};

} // namespace

FrmSystem::FrmSystem(UiContext& ctx, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      m_ctx(ctx) {
    setWindowTitle(QStringLiteral("系统设置"));
    setObjectName(QStringLiteral("frmsystem"));
    setModal(true);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(24, 20, 24, 20);
    grid->setHorizontalSpacing(14);
    grid->setVerticalSpacing(10);
    const std::function<void(QWidget*)>* windows[] = {&m_ctx.windows.units, &m_ctx.windows.allowances,
                                                      &m_ctx.windows.remoteAllowances};
    for (int i = 0; i < 5; ++i) {
        // windows[] holds only three entries, so it is read only when i < 3. An empty
        // std::function converts to false and disables both the picture and its label.
        const bool available = i < 3 ? bool(*windows[i]) : kItems[i].available;
        auto* b = new QToolButton(this);
        b->setObjectName(QStringLiteral("Image1_%1").arg(i));
        b->setIcon(LoadIcon(QString::fromLatin1(kItems[i].icon)));
        b->setIconSize(QSize(40, 40));
        b->setAutoRaise(true);
        b->setEnabled(available);
        if (available) b->setCursor(Qt::PointingHandCursor);
        auto* label = new QLabel(QString::fromUtf8(kItems[i].label), this);
        label->setEnabled(available);
        grid->addWidget(b, i, 0);
        grid->addWidget(label, i, 1);
        connect(b, &QToolButton::clicked, this, [this, i] { pictureClicked(i); });
        m_pictures[i] = b;
    }
    // The size is fixed to the hint only after all five rows exist, so the dialog keeps its
    // laid-out size.
    setFixedSize(sizeHint());
}

void FrmSystem::pictureClicked(int index) {
    switch (index) {
    case 0:
        if (m_ctx.windows.units) m_ctx.windows.units(this);
        break;
    case 1:
        if (m_ctx.windows.allowances) m_ctx.windows.allowances(this);
        break;
    case 2:
        if (m_ctx.windows.remoteAllowances) m_ctx.windows.remoteAllowances(this);
        break;
    case 4: {
        // exec blocks until the password dialog closes; the hub then stays open.
        FrmChangePWD pwd(m_ctx, this);
        pwd.exec();
        break;
    }
    default:
        // 3 is a picture only.
        break;
    }
}

} // namespace kav
