/*
 * Builds the display-order dialog over StaffOrder, which holds the list, the selection and whether
 * the order can be saved; the widgets only show that state and pass on the clerk's actions.
 * showList redraws the whole list from StaffOrder with the list's signals blocked, so a redraw
 * never counts as a choice. Insert, up and down redraw the list and give it the focus only when
 * StaffOrder reports a move. The insert button turns on once a person is chosen by a click or by
 * find, and a successful save turns it off again.
 */
#include "FrmRylist.h"

#include "BoxFilters.h"
#include "EnterMovesFocus.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace kav {

FrmRylist::FrmRylist(UiContext& ctx, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_order(ctx.db, ctx.notifier) {
    setWindowTitle(QStringLiteral("人员显示位置排序"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(Tw(8205), Tw(10140));

    m_list = new QListWidget(this);
    QFont font(QStringLiteral("宋体"));
    font.setPointSize(12);
    font.setUnderline(true);
    m_list->setFont(font);

    auto* locate = new QGroupBox(QStringLiteral("人员快速定位/排序(需保存)"), this);
    auto* ll = new QGridLayout(locate);
    ll->addWidget(new QLabel(QStringLiteral("姓    名"), locate), 0, 0, 1, 2);
    m_name = new QLineEdit(locate);
    m_find = new QPushButton(QStringLiteral("查找"), locate);
    ll->addWidget(m_name, 1, 0);
    ll->addWidget(m_find, 1, 1);
    ll->addWidget(new QLabel(QStringLiteral("放入位置(XXXXX序号之前)"), locate), 2, 0, 1, 2);
    m_key = new QLineEdit(locate);
    MakeNumberBox(m_key);
    m_insert = new QPushButton(QStringLiteral("插入"), locate);
    // Stays off until clickItem or find chooses a person.
    m_insert->setEnabled(false);
    ll->addWidget(m_key, 3, 0);
    ll->addWidget(m_insert, 3, 1);
    auto* hint = new QLabel(QStringLiteral("(例如:00045,输入45即可)"), locate);
    hint->setStyleSheet(QStringLiteral("color:blue;"));
    ll->addWidget(hint, 4, 0, 1, 2);

    auto* moves = new QGroupBox(QStringLiteral("点击右边人员，用上下按钮移动"), this);
    auto* ml = new QHBoxLayout(moves);
    m_up = new QPushButton(QStringLiteral("∧"), moves);
    m_down = new QPushButton(QStringLiteral("∨"), moves);
    ml->addWidget(m_up);
    ml->addWidget(m_down);

    m_save = new QPushButton(QStringLiteral(" 保存排序"), this);
    m_save->setMinimumHeight(Tw(500));

    auto* right = new QVBoxLayout;
    right->addWidget(locate);
    right->addWidget(moves);
    right->addStretch();
    right->addWidget(m_save);
    auto* top = new QHBoxLayout(this);
    top->addWidget(m_list, 1);
    top->addLayout(right, 1);

    auto* enter = new EnterMovesFocus(this);
    m_name->installEventFilter(enter);
    m_key->installEventFilter(enter);

    // A person is chosen by selecting an item (a click, the arrow keys), never by the current
    // item alone: the list makes its first item current when it takes the focus, and that
    // chooses nobody.
    connect(m_list, &QListWidget::itemSelectionChanged, this, [this] {
        const QList<QListWidgetItem*> chosen = m_list->selectedItems();
        // Only the first selected item counts. A cleared selection chooses nobody and keeps the
        // earlier choice in StaffOrder.
        if (!chosen.isEmpty()) clickItem(m_list->row(chosen.first()));
    });
    // itemClicked also fires on an item that is already selected, where the selection signal stays
    // quiet, so clicking that item again chooses it again.
    connect(m_list, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { clickItem(m_list->row(item)); });
    connect(m_find, &QPushButton::clicked, this, &FrmRylist::find);
    connect(m_insert, &QPushButton::clicked, this, &FrmRylist::insert);
    connect(m_up, &QPushButton::clicked, this, &FrmRylist::moveUp);
    connect(m_down, &QPushButton::clicked, this, &FrmRylist::moveDown);
    connect(m_save, &QPushButton::clicked, this, &FrmRylist::save);

    // The unit is the one current when the window opens.
    m_order.load(m_ctx.state.CurrentUnitCode);
    showList();
}

void FrmRylist::showList() {
    const QSignalBlocker block(m_list);
    m_list->clear();
    for (const auto& item : m_order.items())
        m_list->addItem(item.text());
    // StaffOrder's selection, -1 for none, becomes the current row; with none, any selection is
    // cleared as well.
    m_list->setCurrentRow(m_order.selected());
    if (m_order.selected() < 0) m_list->clearSelection();
    // Save is on only while StaffOrder reports that the order can be saved.
    m_save->setEnabled(m_order.canSave());
}

void FrmRylist::clickItem(int row) {
    // StaffOrder takes the row first. The list is moved to that row only when it is elsewhere,
    // with signals blocked, so itemSelectionChanged does not call clickItem again.
    m_order.select(row);
    if (m_list->currentRow() != row) {
        const QSignalBlocker block(m_list);
        m_list->setCurrentRow(row);
    }
    const QString name = m_order.selectedName();
    m_name->setText(name);
    // An empty name leaves the insert button as it was, on or off.
    if (!name.isEmpty()) m_insert->setEnabled(true);
}

void FrmRylist::find() {
    // When find fails, nothing on screen changes.
    if (m_order.find(m_name->text())) {
        // find has moved StaffOrder's selection, and clickItem shows it and puts the chosen name
        // in the name box.
        clickItem(m_order.selected());
        // Turned on even when the found name is empty.
        m_insert->setEnabled(true);
    }
}

void FrmRylist::insert() {
    const bool moved = m_order.insertAt(m_key->text());
    // The key box is emptied whether or not the insert moved anyone.
    m_key->clear();
    afterMove(moved);
}

void FrmRylist::moveUp() {
    afterMove(m_order.up());
}

void FrmRylist::moveDown() {
    afterMove(m_order.down());
}

void FrmRylist::afterMove(bool moved) {
    if (!moved) return;
    showList();
    // The focus goes back to the list after each move.
    m_list->setFocus();
}

void FrmRylist::save() {
    // A refused or failed save keeps the choice and the unsaved order.
    if (!m_order.save()) return;
    // The main window lists the staff by this order: it lists them again when it is next active.
    m_ctx.state.RefreshFlag = true;
    // After a save nobody is chosen: the name box is emptied and insert stays off until the next
    // choice.
    m_name->clear();
    m_insert->setEnabled(false);
    showList();
}

} // namespace kav
