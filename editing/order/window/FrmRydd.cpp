/*
 * Builds and runs the staff transfer dialog: a unit panel on the left (tree, post list, name
 * search), a checkable staff list on the right and a bottom row that holds the receiving unit.
 * Clicking a tree node makes it the shared current unit and lists its staff. Choosing a post or
 * searching a name lists staff through the same StaffTransfer reads, and fill replaces the list
 * only when a read succeeded. Confirm collects the stored keys of the ticked rows, passes them to
 * StaffTransfer::transfer together with the receiving unit's boxes, and lists the current unit
 * again. tick and listedKeys find rows by the key text shown in the first column.
 */
#include "FrmRydd.h"

#include "ColumnLayout.h"
#include "UnitPanel.h"
#include "UnitTree.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace kav {

namespace {

// Column indexes of the staff list, in the order of its header labels. KeyColumn also carries the
// tick box and the stored key.
enum StaffColumn { KeyColumn = 0, NameColumn, SexColumn, CategoryColumn, PostColumn, BornColumn, WorkColumn };

} // namespace

FrmRydd::FrmRydd(UiContext& ctx, UnitChooser chooseUnit, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_chooseUnit(std::move(chooseUnit)), m_transfer(ctx.db, ctx.notifier) {
    setWindowTitle(QStringLiteral("人员调动"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(Tw(11730), Tw(8340));

    UnitPanelSetup setup;
    setup.width = Tw(3300);
    setup.whiteBackground = false;
    // The post list begins with an empty item, ahead of the duties.
    setup.posts = QStringList{QString()} + order::StaffTransfer::Duties();
    setup.postsShown = 20;
    setup.chooseUnit = [this](QTreeWidgetItem* node) { clickNode(node); };
    // The panel expects a bool back; this handler accepts every post.
    setup.choosePost = [this](const QString& post) {
        chooseDuty(post);
        return true;
    };
    // The text passed in is ignored, because searchName reads the name box itself.
    setup.searchName = [this](const QString&) { searchName(); };
    setup.nameEnter = UnitPanelSetup::NameEnter::MovesFocus;
    auto* panel = new UnitPanel(std::move(setup), this);
    m_tree = panel->tree();
    m_duty = panel->posts();
    m_name = panel->nameBox();
    m_search = panel->searchButton();

    m_staff = new QTreeWidget(this);
    m_staff->setRootIsDecorated(false);
    m_staff->setHeaderLabels({QStringLiteral("序号"), QStringLiteral("姓名"), QStringLiteral("性别"),
                              QStringLiteral("职务类别"), QStringLiteral("职务"), QStringLiteral("出生年月"),
                              QStringLiteral("工作时间")});
    // The designed proportions hold where the texts fit; every column stays in view at the
    // window's size, none hidden past the list's right edge.
    KeepColumnsFitted(m_staff, ProportionalWidths({1100, 1400, 800, 1500, 1500, 1300, 1400}),
                      {{NameColumn, {samples::Name}},
                       {PostColumn, {samples::Post}},
                       {BornColumn, {samples::Month}},
                       {WorkColumn, {samples::Month}}});
    m_staff->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_staff->setSelectionMode(QAbstractItemView::SingleSelection);

    auto* bottom = new QGroupBox(QStringLiteral("调动到以下单位"), this);
    auto* bl = new QHBoxLayout(bottom);
    bl->addWidget(new QLabel(QStringLiteral("单位名称"), bottom));
    m_unitName = new QLineEdit(bottom);
    m_unitName->setEnabled(false);
    bl->addWidget(m_unitName, 2);
    bl->addWidget(new QLabel(QStringLiteral("单位编号"), bottom));
    m_unitCode = new QLineEdit(bottom);
    m_unitCode->setEnabled(false);
    m_unitCode->setFixedWidth(Tw(900));
    bl->addWidget(m_unitCode);
    m_choose = new QPushButton(QStringLiteral(">>"), bottom);
    m_choose->setFixedWidth(Tw(450));
    // Without a chooser no unit can be chosen; the button says so by being off.
    m_choose->setEnabled(bool(m_chooseUnit));
    bl->addWidget(m_choose);
    bl->addStretch();
    m_confirm = new QPushButton(QStringLiteral("确认调动"), bottom);
    m_quit = new QPushButton(QStringLiteral(" 退出"), bottom);
    bl->addWidget(m_confirm);
    bl->addWidget(m_quit);

    auto* body = new QHBoxLayout;
    body->addWidget(panel);
    body->addWidget(m_staff, 1);
    // The unit tree widens only while the list beside it shows every column.
    KeepListsBeside(panel, {m_staff});
    auto* top = new QVBoxLayout(this);
    top->addLayout(body, 1);
    top->addWidget(bottom);

    connect(m_choose, &QPushButton::clicked, this, &FrmRydd::chooseReceivingUnit);
    connect(m_confirm, &QPushButton::clicked, this, &FrmRydd::confirm);
    connect(m_quit, &QPushButton::clicked, this, &QDialog::reject);

    // The tree is built once: the chooser changes no unit, so coming back to the window need
    // not rebuild it (and lose what the clerk opened).
    try {
        // Signals are blocked while the tree is filled and its current item cleared, so no handler
        // bound to the tree runs and the shared current unit is left unchanged.
        const QSignalBlocker block(m_tree);
        FillUnitTree(m_ctx.db, m_tree);
        m_tree->expandAll();
        // No node is current, even though the staff of the shared current unit are listed beside
        // the tree.
        m_tree->setCurrentItem(nullptr);
    } catch (const DbError& e) {
        // When the tree cannot be read, the clerk gets a warning and the dialog still opens.
        m_ctx.notifier.message(QStringLiteral("提示信息"), e.clerkText(), MsgIcon::Warning);
    }
    // The list starts with the staff of the shared current unit.
    fill(m_transfer.unitStaff(m_ctx.state.CurrentUnitCode));
}

void FrmRydd::fill(const std::optional<std::vector<records::StaffBrief>>& persons) {
    // A failed read gives nullopt (its error already shown) and leaves the list as it was. An
    // empty result clears the list and disables it.
    if (!persons) return;
    m_staff->clear();
    QList<QTreeWidgetItem*> items;
    items.reserve(qsizetype(persons->size()));
    for (const records::StaffBrief& p : *persons) {
        auto* item =
            new QTreeWidgetItem(QStringList{p.key, p.name, p.sex, p.category, p.post, p.born, p.workStart});
        // The flags allow ticking and selecting but not editing.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(KeyColumn, Qt::Unchecked);
        // The transfer acts on the key as stored.
        item->setData(KeyColumn, Qt::UserRole, p.storedKey);
        items << item;
    }
    m_staff->addTopLevelItems(items);
    m_staff->setEnabled(!items.isEmpty());
}

void FrmRydd::clickNode(QTreeWidgetItem* node) {
    if (!node) return;
    const QString code = NodeUnitCode(node);
    // The main window shows the current unit: it follows when it is next active.
    if (code != m_ctx.state.CurrentUnitCode || node->text(0) != m_ctx.state.CurrentUnitName)
        m_ctx.state.RefreshFlag = true;
    m_ctx.state.CurrentUnitCode = code;
    m_ctx.state.CurrentUnitName = node->text(0);
    // The code, name and node index are all written from the same node.
    m_ctx.state.SelectedNodeIndex = NodeIndex(node);
    fill(m_transfer.unitStaff(m_ctx.state.CurrentUnitCode));
}

void FrmRydd::chooseDuty(const QString& duty) {
    // Post holders are looked up in the shared current unit, with the post trimmed first.
    fill(m_transfer.postHolders(m_ctx.state.CurrentUnitCode, duty.trimmed()));
}

void FrmRydd::searchName() {
    // A blank name returns early, but byName is given the untrimmed text.
    if (m_name->text().trimmed().isEmpty()) return;
    fill(m_transfer.byName(m_name->text()));
}

void FrmRydd::chooseReceivingUnit() {
    // Without a chooser the button is off as well, so this return is reached only by a direct
    // call.
    if (!m_chooseUnit) return;
    QString name;
    QString code;
    // Closing the chooser without a choice keeps the unit chosen before.
    if (!m_chooseUnit(this, &name, &code) || name.trimmed().isEmpty()) return;
    m_unitName->setText(name);
    m_unitCode->setText(code);
}

void FrmRydd::confirm() {
    QStringList keys;
    // Only rows ticked in KeyColumn are collected. An empty key list is still passed on, and
    // transfer then writes nothing.
    for (int i = 0; i < m_staff->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = m_staff->topLevelItem(i);
        if (item->checkState(KeyColumn) == Qt::Checked)
            keys << item->data(KeyColumn, Qt::UserRole).toString();
    }
    const int moved = m_transfer.transfer(keys, m_unitName->text(), m_unitCode->text());
    // When the transfer is refused or fails, the list and its ticks stay as they were.
    if (moved < 0) return;
    // Moving nobody writes nothing, so the main window is flagged only when at least one person
    // moved.
    if (moved > 0) m_ctx.state.RefreshFlag = true;
    // The current unit is listed again even if a post or name list was showing. Listing again
    // clears every tick.
    fill(m_transfer.unitStaff(m_ctx.state.CurrentUnitCode));
}

bool FrmRydd::tick(const QString& key, bool ticked) {
    for (int i = 0; i < m_staff->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = m_staff->topLevelItem(i);
        // Compares the shown key text, not the stored key, and ticks only the first match.
        if (item->text(KeyColumn) == key) {
            item->setCheckState(KeyColumn, ticked ? Qt::Checked : Qt::Unchecked);
            return true;
        }
    }
    return false;
}

QStringList FrmRydd::listedKeys() const {
    QStringList keys;
    for (int i = 0; i < m_staff->topLevelItemCount(); ++i)
        keys << m_staff->topLevelItem(i)->text(KeyColumn);
    return keys;
}

} // namespace kav
