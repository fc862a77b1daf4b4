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
    // Unit maintenance, allowance standards and remote-area allowances are separate windows
    // that the program does not have yet: their pictures are shown disabled.
    bool available;
};

const HubItem kItems[] = {
    {"hub_units", "设置单位工资性质,增加下属子单位", false},
    {"hub_allowance", "请在计算工资前设置行政津贴以保证工资金额准确性", false},
    {"hub_remote", "根据所在地区,设置边远津贴", false},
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
    for (int i = 0; i < 5; ++i) {
        auto* b = new QToolButton(this);
        b->setObjectName(QStringLiteral("Image1_%1").arg(i));
        b->setIcon(LoadIcon(QString::fromLatin1(kItems[i].icon)));
        b->setIconSize(QSize(40, 40));
        b->setAutoRaise(true);
        b->setEnabled(kItems[i].available);
        if (kItems[i].available) b->setCursor(Qt::PointingHandCursor);
        auto* label = new QLabel(QString::fromUtf8(kItems[i].label), this);
        label->setEnabled(kItems[i].available);
        grid->addWidget(b, i, 0);
        grid->addWidget(label, i, 1);
        connect(b, &QToolButton::clicked, this, [this, i] { pictureClicked(i); });
        m_pictures[i] = b;
    }
    setFixedSize(sizeHint());
}

void FrmSystem::pictureClicked(int index) {
    switch (index) {
    case 4: {
        FrmChangePWD pwd(m_ctx, this);
        pwd.exec();
        break;
    }
    default:
        // 3 is a picture only; 0 to 2 are disabled until their windows exist.
        break;
    }
}

} // namespace kav
