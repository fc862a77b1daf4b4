/*
 * Builds the 单位显示排序 dialog and reorders the units of one level under one parent. fill() reads the
 * siblings into m_listed and the list, and tags each item with its index in m_listed. The arrow
 * buttons move only the list items, never m_listed. saveOrder() maps the items back through those
 * indexes, hands the units in their new order to SaveSiblingOrder, and then lists them again.
 * Levels 二 and 三 are listed again only after a parent is chosen through chooseParent().
 */
#include "FrmGlist.h"

#include "FrmDwxz.h"

#include <QComboBox>
#include <QFont>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace kav {

namespace {
// The item's place in the list as it was read, which holds its code and its order value.
constexpr int ListedRole = Qt::UserRole + 1;
} // namespace

FrmGlist::FrmGlist(UiContext& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx) {
    setWindowTitle(QStringLiteral("单位显示排序"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setFixedSize(Tw(8655), Tw(8565));

    m_level = new QComboBox(this);
    m_level->addItems({QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三")});
    m_parent = new QLineEdit(this);
    m_parent->setEnabled(false);
    m_choose = new QPushButton(QStringLiteral(">>"), this);
    m_choose->setFixedWidth(Tw(450));
    m_up = new QPushButton(QStringLiteral("∧"), this);
    m_down = new QPushButton(QStringLiteral("∨"), this);
    m_save = new QPushButton(QStringLiteral("保存排序"), this);
    m_list = new QListWidget(this);
    m_list->setFont(QFont(QStringLiteral("宋体"), 12));

    auto* left = new QVBoxLayout;
    auto* levelRow = new QHBoxLayout;
    levelRow->addWidget(new QLabel(QStringLiteral("单位层次"), this));
    levelRow->addWidget(m_level, 1);
    left->addLayout(levelRow);
    auto* parentRow = new QHBoxLayout;
    parentRow->addWidget(new QLabel(QStringLiteral("单位名称"), this));
    parentRow->addWidget(m_parent, 1);
    parentRow->addWidget(m_choose);
    left->addLayout(parentRow);
    auto* frame = new QGroupBox(QStringLiteral("点击右边单位，用上下按钮移动"), this);
    auto* arrows = new QHBoxLayout(frame);
    arrows->addWidget(m_up);
    arrows->addWidget(m_down);
    left->addWidget(frame);
    left->addWidget(m_save);
    left->addSpacing(Tw(300));
    for (const char* hint :
         {"1.请选择排序单位的层次", "2.排序二、三级单位请选择上级单位", "3.通过方向键移动位置后，请保存"}) {
        auto* l = new QLabel(QString::fromUtf8(hint), this);
        l->setStyleSheet(QStringLiteral("color:#0000c0;"));
        left->addWidget(l);
    }
    left->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addWidget(m_list, 1);

    m_openChooser = [this](QWidget* parent) { FrmDwxz(m_ctx, parent).exec(); };
    // activated is emitted only when the user picks an entry, so setCurrentIndex(0) below does not
    // call levelChosen. That is why the chooser button and the first fill are set up by hand.
    connect(m_level, &QComboBox::activated, this, &FrmGlist::levelChosen);
    connect(m_choose, &QPushButton::clicked, this, &FrmGlist::chooseParent);
    connect(m_up, &QPushButton::clicked, this, &FrmGlist::moveUp);
    connect(m_down, &QPushButton::clicked, this, &FrmGlist::moveDown);
    connect(m_save, &QPushButton::clicked, this, &FrmGlist::saveOrder);

    m_level->setCurrentIndex(0);
    m_choose->setEnabled(false);
    fill();
}

QStringList FrmGlist::items() const {
    QStringList out;
    for (int i = 0; i < m_list->count(); ++i)
        out << m_list->item(i)->text();
    return out;
}

void FrmGlist::levelChosen() {
    const bool top = m_level->currentText() == QStringLiteral("一");
    m_choose->setEnabled(!top);
    // The top units need no parent: they are listed at once. Other levels wait for the parent.
    if (top) {
        m_parent->clear();
        fill();
    }
}

void FrmGlist::chooseParent() {
    m_ctx.state.DialogTag = QStringLiteral("dwxz");
    // The value is cleared before the chooser opens. A chooser closed without a click leaves it
    // untouched, so the parent box then becomes empty instead of keeping an older answer.
    m_ctx.state.DialogValue.clear();
    m_openChooser(this);
    // What the chooser handed back is read once it has closed, never on a later activation, so
    // coming back from another program keeps the list and its moves.
    m_parent->setText(m_ctx.state.DialogValue);
    m_ctx.state.DialogTag.clear();
    m_ctx.state.DialogValue.clear();
    fill();
}

void FrmGlist::fill() {
    m_list->clear();
    // Both the list and m_listed are emptied before the read. A read that throws leaves an empty
    // list with saving disabled, and the error goes to the notifier instead of out of the dialog.
    m_listed.clear();
    try {
        m_listed = units::ListSiblings(m_ctx.db, m_level->currentText(), m_parent->text());
    } catch (const DbError& e) {
        m_ctx.notifier.notice(e.clerkText());
    }
    for (size_t i = 0; i < m_listed.size(); ++i) {
        auto* item = new QListWidgetItem(m_listed[i].name, m_list);
        item->setData(ListedRole, int(i));
    }
    m_save->setEnabled(!m_listed.empty());
}

void FrmGlist::move(int by) {
    const int row = m_list->currentRow();
    if (m_list->count() < 2 || row < 0 || !m_list->currentItem()->isSelected()) return;
    const int to = row + by;
    if (to < 0 || to >= m_list->count()) return;
    // The item is taken out and put back at the new row. For example, with A,B,C and B current,
    // moving up takes B to leave A,C, then inserts it at 0 to give B,A,C. B stays current so the
    // next click moves it again.
    QListWidgetItem* item = m_list->takeItem(row);
    m_list->insertItem(to, item);
    m_list->setCurrentItem(item);
    m_list->setFocus();
}

void FrmGlist::moveUp() {
    move(-1);
}

void FrmGlist::moveDown() {
    move(1);
}

void FrmGlist::saveOrder() {
    std::vector<units::Sibling> newOrder;
    for (int i = 0; i < m_list->count(); ++i)
        newOrder.push_back(m_listed.at(size_t(m_list->item(i)->data(ListedRole).toInt())));
    if (newOrder.empty()) return;
    try {
        units::SaveSiblingOrder(m_ctx.db, newOrder);
    } catch (const DbError& e) {
        m_ctx.notifier.notice(e.clerkText());
        return;
    }
    // The flag is raised only after a successful save. A failed save returns early, keeping the
    // moved list so it can be saved again.
    m_ctx.state.RefreshFlag = true;
    fill();
}

} // namespace kav
