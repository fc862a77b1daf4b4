/*
 * Drives the unit editing dialog. A click or key move in the tree reads the unit's row again and
 * shows it in the name box and six lists. The toolbar commands switch between browsing and editing
 * through setEditing and the shared EditMode text in m_ctx.state: "1" while adding, "2" while
 * updating, "0" when idle. save reads the form through typed() and hands it to
 * units::UnitMaintenance; on success it reloads the tree and sets RefreshFlag, which done() turns
 * into clearing CurrentUnitCode. Database errors arrive as DbError and are shown as notices.
 */
#include "FrmDwbj.h"

#include "BusyScope.h"
#include "EnterMovesFocus.h"
#include "FrmGlist.h"
#include "Icons.h"
#include "UnitTree.h"

#include <QAction>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QStyle>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace kav {

using namespace Qt::StringLiterals;

namespace {

// Indexes into m_lists and into Choices. Level is 0 and has no fixed choices, because its list is
// filled per case.
enum ListIndex { Level, Nature, Funding, ExtraSteps, RemoteClass, MayFloat };

const QStringList& Choices(int list) {
    static const QStringList choices[] = {
        {},
        {u"机关工资"_s, u"事业工资"_s},
        {u"财政全额"_s, u"财政差额"_s, u"自收自支"_s},
        {u"0"_s, u"1"_s, u"2"_s, u"3"_s, u"4"_s},
        {u"一类"_s, u"二类"_s},
        {u"是"_s, u"否"_s},
    };
    // There is no bounds check: callers pass a ListIndex or a loop counter from 0 to 5.
    return choices[list];
}

// Shows a value in a list that offers only its own items. A stored value outside them is shown
// as an extra item, so saving without touching the list keeps it.
void ShowChoice(QComboBox* box, const QStringList& items, const QString& value) {
    // Signals are blocked while the list is refilled, so no connected handler sees the states in
    // between.
    const QSignalBlocker block(box);
    box->clear();
    box->addItems(items);
    // Example: a stored funding value that is not among the three choices is appended as a fourth
    // item and selected. An empty value leaves index -1, nothing is shown, and typed() then reads
    // empty text.
    if (!value.isEmpty() && !items.contains(value)) box->addItem(value);
    box->setCurrentIndex(value.isEmpty() ? -1 : box->findText(value));
}

} // namespace

FrmDwbj::FrmDwbj(UiContext& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx) {
    setWindowTitle(u"单位编辑"_s);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setFixedSize(Tw(10350), Tw(7395));

    m_toolbar = new QToolBar(this);
    m_toolbar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_toolbar->setIconSize(QSize(24, 24));
    // Each entry gives its action an object name that action() looks up by key. A null slot marks
    // the exit entry, which closes through reject and so passes through done().
    struct Command {
        const char* key;
        QIcon icon;
        const char* text;
        const char* tip;
        void (FrmDwbj::*slot)();
    };
    const Command commands[] = {
        {"add", style()->standardIcon(QStyle::SP_FileDialogNewFolder), "增加", "增加单位",
         &FrmDwbj::startAdd},
        {"update", style()->standardIcon(QStyle::SP_FileDialogDetailedView), "修改", "修改单位",
         &FrmDwbj::startUpdate},
        {"delete", style()->standardIcon(QStyle::SP_TrashIcon), "删除", "删除单位", &FrmDwbj::deleteUnit},
        {"glist", LoadIcon(u"order"_s), "排序", "排序", &FrmDwbj::openOrder},
        {"exit", LoadIcon(u"exit"_s), "退出", "退出本模块", nullptr},
    };
    for (const Command& c : commands) {
        QAction* a = m_toolbar->addAction(c.icon, QString::fromUtf8(c.text));
        a->setObjectName(QString::fromLatin1(c.key));
        a->setToolTip(QString::fromUtf8(c.tip));
        if (c.slot)
            connect(a, &QAction::triggered, this, c.slot);
        else
            connect(a, &QAction::triggered, this, &QDialog::reject);
    }

    m_tree = new QTreeWidget(this);
    m_tree->setHeaderHidden(true);
    m_tree->setFixedWidth(Tw(4200));

    m_name = new QLineEdit(this);
    m_name->installEventFilter(new EnterMovesFocus(m_name));
    m_parent = new QLineEdit(this);
    // The parent box is never shown or typed in; it only carries the parent name that typed()
    // reads and that save may replace.
    m_parent->setEnabled(false);
    m_parent->setVisible(false);
    for (int i = 0; i < 6; ++i) {
        m_lists[i] = new QComboBox(this);
        // Every list starts with nothing chosen; the level list stays empty until a unit is shown
        // or an add starts.
        ShowChoice(m_lists[i], Choices(i), QString());
    }
    auto* form = new QFormLayout;
    form->addRow(u"单位名称"_s, m_name);
    form->addRow(u"层    次"_s, m_lists[Level]);
    form->addRow(u"单位性质"_s, m_lists[Nature]);
    form->addRow(u"经费来源"_s, m_lists[Funding]);
    auto* settings = new QGroupBox(u"相关设定"_s, this);
    auto* settingsForm = new QFormLayout(settings);
    settingsForm->addRow(u"转正定级高定档次(薪级)"_s, m_lists[ExtraSteps]);
    settingsForm->addRow(u"艰苦边远津贴类别"_s, m_lists[RemoteClass]);
    settingsForm->addRow(u"是否享受浮动工资"_s, m_lists[MayFloat]);

    auto* hints = new QLabel(u"1.先点击左边的单位，然后点修改、删除功能键。\n"
                             "2.增加下级单位时，先选择上级单位再点增加按钮，请注意层次。"_s,
                             this);
    hints->setWordWrap(true);
    hints->setStyleSheet(u"color:#0000c0;"_s);

    m_save = new QPushButton(u"保 存(&S)"_s, this);
    m_cancel = new QPushButton(u"取 消"_s, this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_save);
    buttons->addWidget(m_cancel);

    // A rename or a delete goes through every person table: it says so while it works.
    m_busyPanel = new QWidget(this);
    auto* busyRow = new QHBoxLayout(m_busyPanel);
    busyRow->setContentsMargins(0, 0, 0, 0);
    busyRow->addWidget(new QLabel(u"正在处理数据，请稍候......"_s, m_busyPanel));
    m_busyBar = new QProgressBar(m_busyPanel);
    // A range of 0 to 0 makes the bar run without a known end.
    m_busyBar->setRange(0, 0);
    m_busyBar->setTextVisible(false);
    busyRow->addWidget(m_busyBar, 1);
    m_busyPanel->hide();

    auto* right = new QVBoxLayout;
    right->addLayout(form);
    right->addWidget(settings);
    right->addWidget(m_parent);
    right->addStretch();
    right->addWidget(hints);
    right->addWidget(m_busyPanel);
    right->addLayout(buttons);
    auto* body = new QHBoxLayout;
    body->addWidget(m_tree);
    body->addLayout(right, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 0, 8, 8);
    layout->addWidget(m_toolbar);
    layout->addLayout(body, 1);

    // The default opener runs the order window modally; setOrderOpener can replace it.
    m_openOrder = [this](QWidget* parent) { FrmGlist(m_ctx, parent).exec(); };
    // Both signals are needed: clicking the node that is already current raises itemClicked but
    // not currentItemChanged.
    connect(m_tree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* node) { nodeChosen(node); });
    connect(m_tree, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* node) { nodeChosen(node); });
    // Every list is connected, but levelChosen reads only the level list's text and acts only
    // while adding.
    for (QComboBox* box : m_lists)
        connect(box, &QComboBox::activated, this, &FrmDwbj::levelChosen);
    connect(m_save, &QPushButton::clicked, this, &FrmDwbj::save);
    connect(m_cancel, &QPushButton::clicked, this, &FrmDwbj::cancel);

    // The dialog starts in browse mode with no unit selected, so update and delete have nothing to
    // act on until a node is chosen.
    reloadTree();
    setEditing(false);
}

QAction* FrmDwbj::action(const QString& key) const {
    return m_toolbar->findChild<QAction*>(key);
}

void FrmDwbj::warn(const QString& text) {
    m_ctx.notifier.notice(text);
}

void FrmDwbj::runBusy(const std::function<void()>& work) {
    m_busyPanel->show();
    // The guard hides the panel even when work throws a DbError, which then reaches the caller's
    // catch. BusyScope is declared later, so it ends before the panel hides.
    const auto hide = qScopeGuard([this] { m_busyPanel->hide(); });
    const BusyScope busy(&m_ctx.db);
    work();
}

void FrmDwbj::reloadTree() {
    // Signals are blocked so that filling the tree does not call nodeChosen; even a failed fill
    // ends with nothing selected.
    const QSignalBlocker block(m_tree);
    try {
        FillUnitTree(m_ctx.db, m_tree);
    } catch (const DbError& e) {
        warn(e.clerkText());
    }
    m_tree->setCurrentItem(nullptr);
    m_tree->clearSelection();
}

void FrmDwbj::setEditing(bool on) {
    m_editing = on;
    m_name->setEnabled(on);
    for (QComboBox* box : m_lists)
        box->setEnabled(on);
    m_save->setEnabled(on);
    m_cancel->setEnabled(on);
    // The tree is disabled exactly while editing; together with the check in nodeChosen, this
    // keeps the shown unit fixed during an edit.
    m_tree->setEnabled(!on);
}

std::optional<records::UnitRow> FrmDwbj::selectedUnit() {
    try {
        // The row is read fresh by m_selectedCode each time, and a read error counts as no
        // selection.
        return units::UnitMaintenance(m_ctx.db).find(m_selectedCode);
    } catch (const DbError&) {
        return std::nullopt;
    }
}

void FrmDwbj::nodeChosen(QTreeWidgetItem* node) {
    if (!node || m_editing) return;
    // m_selectedCode is set before the read, so a node that cannot be read still becomes the
    // source of the parent for a later add.
    m_selectedCode = NodeUnitCode(node);
    // A unit that cannot be read changes nothing further.
    const std::optional<records::UnitRow> row = selectedUnit();
    if (!row) return;
    showUnit(*row);
    // These two values are what update and delete act on; they follow the tree only while not
    // editing.
    m_currentCode = row->code.text().trimmed();
    m_currentName = row->name.trimmed();
}

void FrmDwbj::showUnit(const records::UnitRow& row) {
    m_name->setText(row.name.trimmed());
    m_parent->setText(row.parentName.trimmed());
    const QString level = row.level.trimmed();
    // Only the unit's own level is offered, because a stored unit's level is never changed here.
    ShowChoice(m_lists[Level], level.isEmpty() ? QStringList() : QStringList{level}, level);
    ShowChoice(m_lists[Nature], Choices(Nature), row.nature.trimmed());
    ShowChoice(m_lists[Funding], Choices(Funding), row.funding.trimmed());
    ShowChoice(m_lists[ExtraSteps], Choices(ExtraSteps), row.extraSteps.trimmed());
    ShowChoice(m_lists[RemoteClass], Choices(RemoteClass), row.remoteClass.trimmed());
    ShowChoice(m_lists[MayFloat], Choices(MayFloat), row.mayFloat.trimmed());
}

units::UnitFields FrmDwbj::typed() const {
    units::UnitFields f;
    f.name = m_name->text().trimmed();
    // For an update, level and parent are read here too, but UnitMaintenance::update does not use
    // them.
    f.level = m_lists[Level]->currentText().trimmed();
    f.nature = m_lists[Nature]->currentText().trimmed();
    f.funding = m_lists[Funding]->currentText().trimmed();
    f.extraSteps = m_lists[ExtraSteps]->currentText().trimmed();
    f.remoteClass = m_lists[RemoteClass]->currentText().trimmed();
    f.mayFloat = m_lists[MayFloat]->currentText().trimmed();
    f.parent = m_parent->text().trimmed();
    return f;
}

void FrmDwbj::startAdd() {
    m_ctx.state.EditMode = u"1"_s;
    setEditing(true);
    m_name->clear();
    m_parent->clear();
    // The loop starts at 1 because the level list is filled below from OfferedLevels.
    for (int i = 1; i < 6; ++i)
        ShowChoice(m_lists[i], Choices(i), QString());
    // The selected unit is read again: a rename since the click must not give a stale parent.
    const std::optional<records::UnitRow> selected = selectedUnit();
    const int selectedLevel = selected ? units::LevelNumber(selected->level.text()) : 0;
    const QStringList offered = units::OfferedLevels(selectedLevel);
    // Example: with a level-四 unit selected, only 四 is offered, so the level is fixed and its
    // parent fills in at once. With nothing selected, 一 is the single choice and the parent is
    // empty. With a level-二 unit, 二 and 三 are offered with nothing chosen, and the parent waits
    // for levelChosen.
    if (offered.size() == 1) {
        ShowChoice(m_lists[Level], offered, offered.first());
        m_lists[Level]->setEnabled(false);
        m_parent->setText(units::ParentFor(selected, offered.first()).value_or(QString()));
    } else {
        ShowChoice(m_lists[Level], offered, QString());
    }
    m_name->setFocus();
}

void FrmDwbj::levelChosen() {
    if (m_ctx.state.EditMode != u"1"_s) return;
    // When ParentFor has no answer for the chosen level, the parent text stays as it was.
    if (const std::optional<QString> parent = units::ParentFor(selectedUnit(), m_lists[Level]->currentText()))
        m_parent->setText(*parent);
}

void FrmDwbj::startUpdate() {
    m_ctx.state.EditMode = u"2"_s;
    // Only a unit that exists is updated: without one, editing goes off and the mode back to idle.
    std::optional<records::UnitRow> current;
    try {
        // m_currentCode is looked up, not m_selectedCode, so the update targets the unit last
        // shown from the tree.
        current = units::UnitMaintenance(m_ctx.db).find(m_currentCode);
    } catch (const DbError& e) {
        warn(e.clerkText());
    }
    if (!current) {
        setEditing(false);
        m_ctx.state.EditMode = u"0"_s;
        return;
    }
    // The stored row is shown again, so the edit starts from saved values rather than from a
    // cancelled edit's typing.
    showUnit(*current);
    setEditing(true);
    // A unit's level and parent stay as they are.
    m_lists[Level]->setEnabled(false);
    m_name->setFocus();
}

void FrmDwbj::save() {
    if (!m_editing) return;
    const bool adding = m_ctx.state.EditMode == u"1"_s;
    units::UnitFields fields = typed();
    if (adding) {
        // When adding, the parent is worked out again from the current selection and level; if
        // ParentFor has no answer, the parent box's text is kept.
        if (const std::optional<QString> parent = units::ParentFor(selectedUnit(), fields.level))
            fields.parent = *parent;
    }
    units::SaveResult result;
    try {
        units::UnitMaintenance units(m_ctx.db);
        // An add runs without the busy panel; only an update, which may carry a rename, runs
        // inside runBusy.
        if (adding)
            result = units.add(fields);
        else
            // A new name is carried into every copy of the old one.
            runBusy([&] { result = units.update(m_currentCode, fields); });
    } catch (const DbError& e) {
        warn(e.clerkText());
        return;
    }
    // NoUnit means the unit is gone since it was chosen, so the edit is dropped and the tree is
    // reloaded to show what remains.
    if (result.refusal == units::Refusal::NoUnit) {
        cancel();
        reloadTree();
        return;
    }
    // Any other refusal leaves editing on, so the clerk can correct the fields and save again.
    if (result.refusal != units::Refusal::None) {
        warn(units::RefusalText(result.refusal));
        return;
    }
    // The saved unit becomes current, and the parent box shows the parent that was actually
    // stored.
    m_currentCode = result.code;
    m_currentName = result.name;
    m_name->setText(result.name);
    m_parent->setText(fields.parent);
    setEditing(false);
    reloadTree();
    // RefreshFlag makes done() clear the main window's current unit.
    m_ctx.state.RefreshFlag = true;
    m_ctx.state.EditMode = u"0"_s;
}

// The lists are not reset here; the next showUnit or startAdd refills them.
void FrmDwbj::cancel() {
    setEditing(false);
    m_name->clear();
    m_parent->clear();
    m_ctx.state.EditMode = u"0"_s;
}

void FrmDwbj::deleteUnit() {
    // Both a shown name and a current code are required, so after cancel has cleared the name box
    // nothing is deleted.
    if (m_name->text().trimmed().isEmpty() || m_currentCode.isEmpty()) return;
    if (!m_ctx.notifier.confirmDeletion(u"您确认删除"_s + m_currentName + u"吗?"_s)) return;
    units::Refusal refusal = units::Refusal::None;
    try {
        runBusy([&] { refusal = units::UnitMaintenance(m_ctx.db).remove(m_currentCode); });
    } catch (const DbError& e) {
        warn(e.clerkText());
        return;
    }
    // Only HasChildren stops here and keeps everything as it was; None and NoUnit both continue
    // below.
    if (refusal == units::Refusal::HasChildren) {
        warn(units::RefusalText(refusal));
        return;
    }
    // Deleted now or before: no unit is current or selected any more, and editing ends, so a
    // save cannot write to a unit that is gone.
    m_selectedCode.clear();
    m_currentCode.clear();
    m_currentName.clear();
    setEditing(false);
    m_ctx.state.EditMode = u"0"_s;
    reloadTree();
    // Only an actual delete marks the main window for refresh.
    if (refusal == units::Refusal::None) m_ctx.state.RefreshFlag = true;
}

void FrmDwbj::openOrder() {
    m_openOrder(this);
    // The new order shows at once; the selected unit stays selected.
    if (m_editing) return;
    reloadTree();
    // The selection is restored with signals blocked, so nodeChosen does not run and the form
    // keeps the unit it showed.
    if (QTreeWidgetItem* node = FindNodeByUnitCode(m_tree, m_selectedCode)) {
        const QSignalBlocker block(m_tree);
        m_tree->setCurrentItem(node);
    }
}

// Every way of closing passes here, including the exit action's reject, so EditMode is always left
// idle.
void FrmDwbj::done(int result) {
    // The main window then selects its first unit, not a node whose place may have changed.
    if (m_ctx.state.RefreshFlag) m_ctx.state.CurrentUnitCode.clear();
    m_ctx.state.EditMode = u"0"_s;
    QDialog::done(result);
}

} // namespace kav
