#include "FrmTl.h"

#include "UnitMaintenance.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kav {

FrmTl::FrmTl(UiContext& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx) {
    setWindowTitle(QStringLiteral("显示图例说明"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setFixedSize(Tw(9180), Tw(5430));

    // The colours the staff list paints a row with, by the mark a merge left in 任低一职.
    struct Entry {
        QColor colour;
        const char* label;
    };
    const Entry entries[] = {
        {palette().color(QPalette::Window), "本机长出的数据,或者清除图例后的数据"},
        {QColor(250, 235, 215), "新增的人员"},
        {QColor(240, 255, 255), "套改数据一致的人员"},
        {QColor(227, 23, 13), "套改数据不一致人员"},
        {QColor(128, 138, 135), "没有比较依据的人员,或者套改后参加工作的人员"},
    };
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(10);
    int row = 0;
    for (const Entry& e : entries) {
        auto* swatch = new QLabel(this);
        swatch->setFixedSize(Tw(1200), Tw(480));
        swatch->setAutoFillBackground(true);
        QPalette p = swatch->palette();
        p.setColor(QPalette::Window, e.colour);
        swatch->setPalette(p);
        swatch->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        m_swatches << swatch;
        grid->addWidget(swatch, row, 0);
        grid->addWidget(new QLabel(QString::fromUtf8(e.label), this), row, 1);
        ++row;
    }
    grid->setColumnStretch(1, 1);

    m_clear = new QPushButton(QStringLiteral("数据检查完毕清除图例"), this);
    m_exit = new QPushButton(QStringLiteral("退出"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_clear);
    buttons->addWidget(m_exit);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(Tw(400), Tw(300), Tw(400), Tw(300));
    layout->addLayout(grid);
    layout->addStretch();
    layout->addLayout(buttons);

    // Without a current unit there is nothing to clear.
    m_clear->setEnabled(!ctx.state.CurrentUnitCode.trimmed().isEmpty());
    // The window opens on 退出: an Enter typed to dismiss it clears nothing.
    m_exit->setFocus(Qt::OtherFocusReason);
    connect(m_clear, &QPushButton::clicked, this, &FrmTl::clearMarks);
    connect(m_exit, &QPushButton::clicked, this, &QDialog::reject);
}

void FrmTl::clearMarks() {
    if (!m_clear->isEnabled()) return;
    // The marks a merge left for the clerk to check cannot be brought back.
    if (!m_ctx.notifier.confirmDeletion(
            QStringLiteral("您确认清除“%1”所有人员的数据检查图例吗？清除后无法恢复！")
                .arg(m_ctx.state.CurrentUnitName)))
        return;
    try {
        units::ClearCheckMarks(m_ctx.db, m_ctx.state.CurrentUnitCode);
    } catch (const DbError& e) {
        m_ctx.notifier.notice(e.clerkText());
        return;
    }
    m_clear->setEnabled(false);
    m_ctx.state.RefreshFlag = true;
}

} // namespace kav
