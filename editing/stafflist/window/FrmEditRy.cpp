/*
 * Builds and runs the staff list window: a side panel with the unit tree, duty filter and name
 * search; the staff grid with its buttons; two allowance pages; and the salary grid below. Every
 * choice of unit, duty or name goes through list(), which loads the staff source and enters a
 * person. Entering a person sets m_personKey and reloads the salary grid, and entering a salary
 * row loads the chosen record into the boxes. Saves, bulk changes, deletions and editor calls set
 * RefreshFlag in the shared state and reload the affected list, keeping the current person or
 * record where it is still listed.
 */
#include "FrmEditRy.h"

#include "ColumnLayout.h"

#include "BoxFilters.h"
#include "EnterMovesFocus.h"
#include "EscapeKeepsOpen.h"
#include "RecordGrid.h"
#include "StaffRecords.h"
#include "UnitPanel.h"
#include "UnitTree.h"
#include "Vocabulary.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace kav {

namespace {

using Listing = stafflist::StaffListSource::Listing;
using StaffCol = stafflist::StaffListSource::Col;
using SalaryCol = stafflist::SalaryListSource::Col;

// Builds a column the clerk cannot edit: text, centred, unless the caller says otherwise.
GridColumn Locked(const char* header, ColumnKind kind = ColumnKind::Text,
                  Qt::Alignment align = Qt::AlignCenter) {
    GridColumn c{QString::fromUtf8(header), kind};
    c.locked = true;
    c.alignment = align;
    return c;
}

// The boxes of the single-record page, after 执行年月 and 变化原因.
const char* const kAllowanceLabels[] = {
    "津贴补贴:", "房    贴:", "特殊津贴1:", "特殊津贴2:", "特殊津贴3:", "边远津贴:"};

} // namespace

FrmEditRy::FrmEditRy(UiContext& ctx, PersonEditorOpener openPersonEditor, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_openPersonEditor(std::move(openPersonEditor)) {
    setWindowTitle(QStringLiteral("人员编辑"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);
    // The window closes by its close button; Esc leaves the allowance boxes as typed.
    EscapeKeepsOpen::install(this);
    resize(Tw(15240), Tw(10890));

    // ---- the staff list: every column locked, the pencil in the active row ----
    auto staffSource = std::make_unique<stafflist::StaffListSource>(ctx.db);
    // The raw pointer is taken before ownership moves into the grid. list() and the panel
    // callbacks use it to set and read the listing.
    m_staffSource = staffSource.get();
    m_staff = new RecordGrid(std::move(staffSource), ctx.notifier, this);
    GridColumn key = Locked("编号");
    key.hidden = true;
    m_staff->setColumns({Locked("人数"), key, Locked("姓名"), Locked("性 别"), Locked("出生年月"),
                         Locked("参加工作时间"), Locked("职务类别"), Locked("职务")},
                        2);
    // Column numbers follow StaffListSource::Col and start at 1, so cell index Key - 1 holds the
    // key.
    m_staff->setKeyColumn(StaffCol::Key);
    m_staff->setEditingPattern(false);
    m_staff->setDrawsPencil(true);
    const ColumnWidths staffWidths{475, 15.2, {0, 30, 0, 60, 30, 60, 90, 70, 65}, 18};
    m_staff->setWidths(staffWidths, staffWidths);
    // The grid starts empty. The first list comes from showEvent, through LoadUnitTree.
    m_staff->setRows({});

    // ---- the salary list: twenty columns, amounts as stored, nothing editable ----
    auto salarySource = std::make_unique<stafflist::SalaryListSource>(ctx.db);
    m_salarySource = salarySource.get();
    m_salary = new RecordGrid(std::move(salarySource), ctx.notifier, this);
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    QList<GridColumn> salaryColumns = {Locked("变化原因"),
                                       Locked("执行年月"),
                                       Locked("职务类别"),
                                       Locked("职务"),
                                       Locked("非 领导", ColumnKind::Check),
                                       Locked("特殊岗位"),
                                       Locked("级别"),
                                       Locked("档次")};
    // These eleven amount columns fill PostWage through Raise (columns 9 to 19), right-aligned.
    for (const char* h : {"职务(岗位)工资", "级别(薪级)工资", "教护10%", "津贴补贴", "房贴", "特殊津贴1",
                          "特殊津贴2", "特殊津贴3", "边远津贴", "合计", "月增资"}) {
        GridColumn amount = Locked(h, ColumnKind::Text, right);
        amount.samples = {samples::Amount};
        salaryColumns << amount;
    }
    // Column 20, RowId, holds the record id that LoadSalaryGrid matches to keep a record active.
    GridColumn rowId = Locked("");
    rowId.hidden = true;
    salaryColumns << rowId;
    m_salary->setColumns(salaryColumns, 2);
    m_salary->setKeyColumn(SalaryCol::RowId);
    m_salary->setEditingPattern(false);
    m_salary->setDrawsPencil(true);
    // Weight i belongs to column i after a leading entry, as in the staff widths, where the hidden
    // key gets 0. The hidden RowId gets 0 here too.
    QList<double> salaryWeights = {0, 75, 65, 70, 60, 45, 60, 35, 40};
    // One weight of 60 goes to each of the eleven amount columns.
    for (int c = SalaryCol::PostWage; c <= SalaryCol::Raise; ++c)
        salaryWeights << 60;
    salaryWeights << 0;
    const ColumnWidths salaryWidths{1165, 15.59, salaryWeights, 18};
    m_salary->setWidths(salaryWidths, salaryWidths);
    m_salary->setRows({});

    // ---- the buttons under the staff list ----
    m_add = new QPushButton(QStringLiteral("增加人员"), this);
    m_edit = new QPushButton(QStringLiteral("修改人员"), this);
    m_delete = new QPushButton(QStringLiteral("删除人员"), this);
    // The person editor is handed in by the program; without it these two cannot act.
    m_add->setEnabled(bool(m_openPersonEditor));
    m_edit->setEnabled(bool(m_openPersonEditor));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {m_add, m_edit, m_delete}) {
        b->setMinimumWidth(Tw(1400));
        buttons->addWidget(b);
    }
    buttons->addStretch();

    auto* middle = new QVBoxLayout;
    middle->setContentsMargins(0, 0, 0, 0);
    middle->addWidget(m_staff, 1);
    middle->addLayout(buttons);

    // The upper band keeps its designed height; the staff list takes the width the side panel
    // and the allowance pages leave, the salary list everything below.
    auto* band = new QWidget(this);
    band->setFixedHeight(Tw(5505));
    auto* row = new QHBoxLayout(band);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(Tw(15));
    // buildAllowancePages runs here, before the connects below. It creates m_save and m_bulk,
    // which would still be null if connected earlier.
    row->addWidget(buildSidePanel());
    row->addLayout(middle, 1);
    row->addWidget(buildAllowancePages());
    // The unit tree widens only while the staff list beside it shows every column.
    KeepListsBeside(m_panel, {m_staff->view()});

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(2, 2, 2, 2);
    outer->setSpacing(Tw(15));
    outer->addWidget(band);
    outer->addWidget(m_salary, 1);

    // Entering a staff row changes the current person. Entering a salary row changes the chosen
    // record.
    connect(m_staff, &RecordGrid::rowEntered, this, &FrmEditRy::staffRowEntered);
    connect(m_salary, &RecordGrid::rowEntered, this, &FrmEditRy::salaryRowEntered);
    connect(m_add, &QPushButton::clicked, this, &FrmEditRy::addPerson);
    connect(m_edit, &QPushButton::clicked, this, &FrmEditRy::editPerson);
    connect(m_delete, &QPushButton::clicked, this, &FrmEditRy::deletePerson);
    connect(m_save, &QPushButton::clicked, this, &FrmEditRy::saveRecord);
    connect(m_bulk, &QPushButton::clicked, this, &FrmEditRy::bulkChange);
}

// Routes the panel's unit, duty and name events into nodeClicked, FilterStaffByPost and
// FindStaffByName.
QWidget* FrmEditRy::buildSidePanel() {
    UnitPanelSetup setup;
    setup.width = Tw(2550);
    setup.margins = QMargins(0, Tw(60), 0, 4);
    setup.treeObjectName = QStringLiteral("tvw1");
    setup.postsObjectName = QStringLiteral("Combo2");
    setup.nameBoxObjectName = QStringLiteral("Text1");
    setup.posts = vocab::DutyFilterPosts();
    // The keyboard chooses a unit like a click. A click on the node already chosen (after a
    // search highlighted another) lists it again.
    setup.keyboardChooses = true;
    setup.chooseUnit = [this](QTreeWidgetItem* node) { nodeClicked(node); };
    setup.clickChoosesAgain = [this](QTreeWidgetItem* node) {
        // Clicking the node already listed as a whole unit does nothing. After a duty filter or a
        // search of the same unit, it lists the unit again.
        return NodeUnitCode(node) != m_staffSource->unitCode() || m_staffSource->listing() != Listing::Unit;
    };
    setup.choosePost = [this](const QString& post) {
        FilterStaffByPost(post);
        return true;
    };
    // The text the panel passes is ignored; FindStaffByName reads the name box itself.
    setup.searchName = [this](const QString&) { FindStaffByName(); };
    setup.nameEnter = UnitPanelSetup::NameEnter::Searches;
    m_panel = new UnitPanel(std::move(setup), this);
    m_tree = m_panel->tree();
    m_duty = m_panel->posts();
    m_name = m_panel->nameBox();
    m_search = m_panel->searchButton();
    return m_panel;
}

QWidget* FrmEditRy::buildAllowancePages() {
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("XTab4"));
    m_pages->setFixedWidth(Tw(6075));
    auto* enter = new EnterMovesFocus(this);
    // Enter in any of the ten boxes moves focus through the shared filter.
    for (size_t i = 0; i < m_boxes.size(); ++i) {
        m_boxes[i] = new QLineEdit(this);
        m_boxes[i]->installEventFilter(enter);
    }
    // 执行年月 and 变化原因 come from the chosen record only.
    for (int n : {0, 1, 8})
        m_boxes[size_t(n)]->setEnabled(false);
    // The six allowance boxes and the bulk amount box are made amount boxes. Box 8, the bulk
    // page's month, also stays disabled and is filled from the chosen record.
    for (int n : {2, 3, 4, 5, 6, 7, 9})
        MakeAmountBox(m_boxes[size_t(n)]);

    // ---- 单条(非增资) ----
    auto* single = new QWidget(m_pages);
    auto* frame3 = new QGroupBox(QStringLiteral("选中一条工资记录后编辑、保存"), single);
    auto* form = new QFormLayout(frame3);
    form->setLabelAlignment(Qt::AlignRight);
    form->addRow(QStringLiteral("执行年月:"), m_boxes[0]);
    form->addRow(QStringLiteral("变化原因:"), m_boxes[1]);
    for (int i = 0; i < 6; ++i)
        form->addRow(QString::fromUtf8(kAllowanceLabels[i]), m_boxes[size_t(i + 2)]);
    m_save = new QPushButton(QStringLiteral(" 保 存"), frame3);
    m_save->setEnabled(false);
    form->addRow(QString(), m_save);
    auto* sv = new QVBoxLayout(single);
    sv->addWidget(frame3);
    sv->addStretch();
    m_pages->addTab(single, QStringLiteral("单条(非增资)"));

    // ---- 批量(非增资) ----
    auto* bulk = new QWidget(m_pages);
    auto* frame4 = new QGroupBox(QStringLiteral("选中一条工资记录进行上下批量"), bulk);
    auto* bf = new QFormLayout(frame4);
    bf->setLabelAlignment(Qt::AlignRight);
    bf->addRow(QStringLiteral("执行年月:"), m_boxes[8]);
    m_column = new QComboBox(frame4);
    // Each item's data is its AllowanceColumn index; bulkChange reads it back.
    for (int i = 0; i < records::kAllowanceColumnCount; ++i)
        m_column->addItem(records::SalaryRows::AllowanceColumnName(records::AllowanceColumn(i)), i);
    // Starting with no column makes bulkChange pass an empty optional until the clerk picks one.
    m_column->setCurrentIndex(-1);
    bf->addRow(QStringLiteral("津贴类别:"), m_column);
    bf->addRow(QStringLiteral("津贴金额:"), m_boxes[9]);
    m_scopeGroup = new QButtonGroup(this);
    const char* scopeCaptions[] = {"全部工资变动", "该条变动以前", "该条变动以后"};
    auto* scopes = new QVBoxLayout;
    for (int i = 0; i < 3; ++i) {
        m_scopes[size_t(i)] = new QRadioButton(QString::fromUtf8(scopeCaptions[i]), frame4);
        m_scopeGroup->addButton(m_scopes[size_t(i)], i);
        scopes->addWidget(m_scopes[size_t(i)]);
    }
    // The bulk scope starts as every record; bulkChange also treats any other state as All.
    m_scopes[0]->setChecked(true);
    bf->addRow(QString(), scopes);
    m_bulk = new QPushButton(QStringLiteral("批量更改"), frame4);
    bf->addRow(QString(), m_bulk);
    auto* bv = new QVBoxLayout(bulk);
    bv->addWidget(frame4);
    bv->addStretch();
    m_pages->addTab(bulk, QStringLiteral("批量(非增资)"));

    // A new column starts from an empty amount.
    connect(m_column, &QComboBox::activated, this, [this] { m_boxes[9]->clear(); });
    return m_pages;
}

// Only the first show maximises the window and loads the tree. A later show keeps the lists as
// they were.
void FrmEditRy::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (m_shown) return;
    m_shown = true;
    setWindowState(windowState() | Qt::WindowMaximized);
    LoadUnitTree();
}

void FrmEditRy::showError(const DbError& error) {
    m_ctx.notifier.message(QStringLiteral("提示信息"), error.clerkText(), MsgIcon::Warning);
}

void FrmEditRy::selectNodeQuietly(QTreeWidgetItem* node) {
    m_panel->selectQuietly(node);
}

void FrmEditRy::LoadUnitTree() {
    AppState& s = m_ctx.state;
    {
        // Signals are blocked while the tree is refilled, so filling it does not reach the panel
        // callbacks.
        const QSignalBlocker block(m_tree);
        try {
            FillUnitTree(m_ctx.db, m_tree);
        } catch (const DbError& e) {
            showError(e);
        }
        m_tree->expandAll();
    }
    if (QTreeWidgetItem* node = TakeCurrentUnitNode(m_tree, s)) selectNodeQuietly(node);
    LoadStaffGrid();
}

// Stores the clicked unit's code, name and node index in the shared state before listing. list()
// reads CurrentUnitCode from there.
void FrmEditRy::nodeClicked(QTreeWidgetItem* node) {
    AppState& s = m_ctx.state;
    s.CurrentUnitCode = NodeUnitCode(node);
    s.CurrentUnitName = node->text(0);
    s.SelectedNodeIndex = NodeIndex(node);
    LoadStaffGrid();
}

// The whole staff of CurrentUnitCode. No person is kept, so the first listed becomes current.
void FrmEditRy::LoadStaffGrid() {
    list(Listing::Unit, QString(), QString());
}

void FrmEditRy::FilterStaffByPost(const QString& duty) {
    list(Listing::Duty, duty, QString());
}

// Nothing happens for an empty name. Without a unit, a notice is shown instead.
void FrmEditRy::FindStaffByName() {
    if (!unitChosen()) return;
    const QString text = m_name->text().trimmed();
    if (text.isEmpty()) return;
    list(Listing::Search, text, QString());
}

// The listing and its argument are stored in the source, so reloadKeepingPerson can repeat them
// later.
void FrmEditRy::list(Listing listing, const QString& argument, const QString& keepKey) {
    m_staffSource->setListing(listing, m_ctx.state.CurrentUnitCode, argument);
    // A listing may write (the order of new persons, the 不定等次 appraisal of a start year) and
    // may follow a unit chosen here: the main window reads its lists again either way.
    m_ctx.state.RefreshFlag = true;
    std::vector<gridlogic::LoadedRow> loaded;
    try {
        loaded = m_staffSource->load();
    } catch (const DbError& e) {
        // Nobody is listed, so nobody can be changed or deleted by mistake.
        showError(e);
        loaded.clear();
    }
    QList<GridRow> rows;
    rows.reserve(qsizetype(loaded.size()));
    int keepRow = 0;
    for (const gridlogic::LoadedRow& r : loaded) {
        // keepRow stays 0 when the kept key is absent, so the first listed person becomes current.
        if (!keepKey.isEmpty() && r.cells.value(StaffCol::Key - 1) == keepKey) keepRow = int(rows.size());
        rows.append(GridRow(r.cells));
    }
    m_staff->setRows(rows);
    // Only a kept person further down needs the cursor moved; the first row is entered as is.
    if (keepRow > 0) m_staff->setCurrentCell(keepRow, StaffCol::Name);
    // The listed person is the current one, name and key together; an empty list has none.
    staffRowEntered(rows.isEmpty() ? -1 : keepRow);
}

void FrmEditRy::staffRowEntered(int row) {
    // The placeholder row with an empty key counts as no person, and so does a row out of range.
    const bool listed = row >= 0 && row < m_staff->rowCount() && !m_staff->isKeyEmpty(row);
    m_personKey = listed ? m_staff->text(row, StaffCol::Key).trimmed() : QString();
    m_personName = listed ? m_staff->text(row, StaffCol::Name).trimmed() : QString();
    // A search shows persons of many units: the tree highlights the unit of the person entered,
    // while the current unit stays the one chosen.
    if (listed && m_staffSource->listing() == Listing::Search)
        if (QTreeWidgetItem* node = FindNodeByText(m_tree, m_staffSource->loadedUnitNames().value(row)))
            selectNodeQuietly(node);
    // The chosen record, and with it the bound of a bulk change, belonged to the person before.
    for (int n = 0; n <= 8; ++n)
        m_boxes[size_t(n)]->clear();
    clearChosenRecord();
    m_ctx.state.DialogTag.clear();
    LoadSalaryGrid();
}

// keepRow stays -1 when the id is absent, and no row is moved to.
void FrmEditRy::LoadSalaryGrid(const QString& keepId) {
    m_salarySource->setPersonKey(m_personKey);
    std::vector<gridlogic::LoadedRow> loaded;
    try {
        loaded = m_salarySource->load();
    } catch (const DbError& e) {
        showError(e);
        loaded.clear();
    }
    QList<GridRow> rows;
    rows.reserve(qsizetype(loaded.size()));
    int keepRow = -1;
    for (const gridlogic::LoadedRow& r : loaded) {
        if (!keepId.isEmpty() && r.cells.value(SalaryCol::RowId - 1) == keepId) keepRow = int(rows.size());
        rows.append(GridRow(r.cells));
    }
    m_salary->setRows(rows);
    if (keepRow >= 0) m_salary->setCurrentCell(keepRow, SalaryCol::Reason);
}

void FrmEditRy::clearChosenRecord() {
    // Without a chosen record, saving is off until a salary row is entered.
    m_chosen.reset();
    m_save->setEnabled(false);
}

void FrmEditRy::salaryRowEntered(int row) {
    if (row < 0) {
        clearChosenRecord();
        return;
    }
    // The placeholder row of a person without records chooses nothing; saving then says so.
    m_save->setEnabled(true);
    // The record is reset before loading, so a failed load leaves none chosen.
    m_chosen.reset();
    if (m_salary->isKeyEmpty(row) || m_personKey.isEmpty()) return;
    try {
        // The RowId cell's text converts to the record id loaded for the current person.
        m_chosen = stafflist::AllowanceEditor(m_ctx.db).load(
            m_personKey, m_salary->text(row, SalaryCol::RowId).toLongLong());
    } catch (const DbError& e) {
        showError(e);
    }
    // Boxes 2 to 7 are left as they were; only the month and reason boxes are cleared.
    if (!m_chosen) {
        // Gone meanwhile: the boxes must not keep naming another record.
        for (int n : {0, 1, 8})
            m_boxes[size_t(n)]->clear();
        return;
    }
    m_boxes[0]->setText(m_chosen->month);
    m_boxes[1]->setText(m_chosen->reason);
    for (int i = 0; i < 6; ++i)
        m_boxes[size_t(i + 2)]->setText(m_chosen->allowances.value(i));
    // The bulk page's month is the chosen record's month. Its before and after scopes use this
    // month as their bound.
    m_boxes[8]->setText(m_chosen->month);
}

// A unit counts as chosen by its name in the shared state, not its code.
bool FrmEditRy::unitChosen() {
    if (!m_ctx.state.CurrentUnitName.isEmpty()) return true;
    m_ctx.notifier.notice(QStringLiteral("请先增加单位！"));
    return false;
}

void FrmEditRy::saveRecord() {
    if (!unitChosen()) return;
    QStringList boxes;
    // Boxes 2 to 7 hold the six allowances, in the order of kAllowanceLabels.
    for (int n = 2; n <= 7; ++n)
        boxes << m_boxes[size_t(n)]->text();
    stafflist::ChangeResult result;
    try {
        // m_chosen may be empty here, for the placeholder row or a vanished record. saveOne then
        // answers with a message.
        result = stafflist::AllowanceEditor(m_ctx.db).saveOne(m_chosen, boxes);
    } catch (const DbError& e) {
        // Rolled back: the list shows what is stored.
        showError(e);
        LoadSalaryGrid(m_chosen ? QString::number(m_chosen->id) : QString());
        return;
    }
    if (!result.done) {
        m_ctx.notifier.notice(result.message);
        // A stale record is dropped and the list reread without keeping it.
        if (result.stale) {
            clearChosenRecord();
            LoadSalaryGrid();
        }
        return;
    }
    m_ctx.state.RefreshFlag = true;
    LoadSalaryGrid(QString::number(m_chosen->id));
    // This comes after the reload, so saving stays off even if the reload enters the row again.
    m_save->setEnabled(false);
}

void FrmEditRy::bulkChange() {
    if (!unitChosen()) return;
    std::optional<records::AllowanceColumn> column;
    if (m_column->currentIndex() >= 0) column = records::AllowanceColumn(m_column->currentData().toInt());
    // Scope button 1 means up to the record, button 2 from it, and anything else every record.
    const records::MonthScope scope = m_scopes[1]->isChecked()   ? records::MonthScope::UpTo
                                      : m_scopes[2]->isChecked() ? records::MonthScope::From
                                                                 : records::MonthScope::All;
    // The chosen record's id is taken before the change, to keep it active in the reloaded list.
    const QString keep = m_chosen ? QString::number(m_chosen->id) : QString();
    stafflist::ChangeResult result;
    try {
        result = stafflist::AllowanceEditor(m_ctx.db).bulkChange(m_personKey, m_boxes[8]->text(), column,
                                                                 m_boxes[9]->text(), scope);
    } catch (const DbError& e) {
        showError(e);
        LoadSalaryGrid(keep);
        return;
    }
    if (!result.done) {
        m_ctx.notifier.notice(result.message);
        // A refused change leaves the list as it was; no reload.
        return;
    }
    m_ctx.state.RefreshFlag = true;
    LoadSalaryGrid(keep);
    m_save->setEnabled(false);
}

void FrmEditRy::reloadKeepingPerson() {
    // This repeats the last listing kind and argument, with the current person's key kept.
    list(m_staffSource->listing(), m_staffSource->argument(), m_personKey);
}

void FrmEditRy::openEditor(const QString& key) {
    // "1" marks a new person with an empty key, "2" a change. Both go into the shared state before
    // the editor opens.
    m_ctx.state.EditMode = key.isEmpty() ? QStringLiteral("1") : QStringLiteral("2");
    m_ctx.state.DialogValue2 = key;
    m_openPersonEditor(this, key);
    // What the editor stored is shown at once, and the main window reads it again.
    m_ctx.state.RefreshFlag = true;
    reloadKeepingPerson();
}

void FrmEditRy::addPerson() {
    // The buttons are already disabled without an editor, but direct calls are guarded too.
    if (!unitChosen() || !m_openPersonEditor) return;
    openEditor(QString());
}

void FrmEditRy::editPerson() {
    if (!unitChosen() || !m_openPersonEditor) return;
    if (m_personKey.isEmpty()) {
        m_ctx.notifier.notice(QStringLiteral("请选择一个要修改的人员！"));
        return;
    }
    openEditor(m_personKey);
}

void FrmEditRy::deletePerson() {
    if (!unitChosen()) return;
    if (m_personKey.isEmpty()) {
        m_ctx.notifier.notice(QStringLiteral("请选择要删除的记录！"));
        return;
    }
    // The key is copied before the confirmation, so the deletion acts on the person shown in its
    // question.
    const QString key = m_personKey;
    const bool ok = m_ctx.notifier.confirmDeletion(QStringLiteral("您确认删除“%1”吗?").arg(m_personName));
    // RefreshFlag is set whether or not the clerk confirms.
    m_ctx.state.RefreshFlag = true;
    if (!ok) return;
    try {
        records::StaffRecords(m_ctx.db).deletePerson(key);
    } catch (const DbError& e) {
        // One transaction: the person is still there with every record.
        showError(e);
        return;
    }
    // After a deletion the unit's whole staff is listed. A duty filter or search in force before
    // is not repeated.
    LoadStaffGrid();
}

} // namespace kav
