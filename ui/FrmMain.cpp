#include "FrmMain.h"

#include "AppraisalGrid.h"
#include "BusyScope.h"
#include "CareerGrid.h"
#include "Drivers.h"
#include "EducationGrid.h"
#include "EngineContext.h"
#include "FrmAbout.h"
#include "FrmSystem.h"
#include "Icons.h"
#include "Replays.h"
#include "RetireeConversion.h"
#include "SalaryGrid.h"
#include "Schema.h"
#include "StaffGrid.h"
#include "StaffRecords.h"
#include "UnitPanel.h"
#include "UnitRecords.h"
#include "UnitTree.h"
#include "Values.h"
#include "Vocabulary.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <optional>

namespace kav {

namespace {

struct CommandSpec {
    int number;
    const char* icon;
    const char* caption; // under the picture
    const char* tooltip;
};

// Left to right as the toolbar shows them; 11 stands apart at the right end.
const CommandSpec kCommands[] = {
    {0, "calc", "工资计算", "计算截止到当月的工资"},   {10, "order", "人员排序", "对人员显示排序"},
    {1, "person", "人员维护", "增加修改人员"},         {2, "exchange", "导入备份", "导入套改数据及备份恢复"},
    {3, "excel", "统计导出", "导出数据到EXCEL"},       {4, "print", "报表打印", "打印各类报表"},
    {5, "transfer", "人员调动", "各单位之间人员调动"}, {6, "retiree", "离退管理", "离、退休人员管理"},
    {7, "settings", "系统设置", "设置单位性质及津贴"}, {8, "help", "系统帮助", "查看系统帮助"},
    {9, "exit", "退出系统", "退出工资系统"},           {11, "upgrade", "网上升级", "网上升级工资软件"},
};

// The windows and the engine behind these commands are not part of the program yet; their
// pictures are shown but cannot be clicked.
bool commandAvailable(const UiContext& ctx, int n) {
    if (n == FrmMain::CmdStatistics) return bool(ctx.windows.statistics);
    if (n == FrmMain::CmdPrint) return ctx.forms && ctx.windows.print;
    if (n == FrmMain::CmdRetirees) return bool(ctx.windows.retirees);
    if (n == FrmMain::CmdStaffEditor) return bool(ctx.windows.staffEditor);
    if (n == FrmMain::CmdImportExport) return bool(ctx.windows.exchange);
    if (n == FrmMain::CmdTransfer) return bool(ctx.windows.transfer);
    if (n == FrmMain::CmdStaffOrder) return bool(ctx.windows.staffOrder);
    return n == FrmMain::CmdComputeUnit || n == FrmMain::CmdSettings || n == FrmMain::CmdHelp ||
           n == FrmMain::CmdExit || n == FrmMain::CmdUpgrade;
}

// The engine advances the progress bar of the panel during a unit run.
} // namespace

struct MainGrids {
    StaffGrid* staff = nullptr;
    EducationGrid* education = nullptr;
    AppraisalGrid* appraisal = nullptr;
    CareerGrid* career = nullptr;
    SalaryGrid* salary = nullptr;

    MainGrids(UiContext& ctx, QWidget* parent) {
        staff = new StaffGrid(ctx.db, ctx.state, ctx.notifier, parent);
        education = new EducationGrid(ctx.db, ctx.state, ctx.notifier, parent);
        appraisal = new AppraisalGrid(ctx.db, ctx.state, ctx.notifier, parent);
        career = new CareerGrid(ctx.db, ctx.state, ctx.notifier, parent);
        salary = new SalaryGrid(ctx.db, ctx.state, ctx.notifier, parent);
    }
    bool loadUnit(const QString& code, const QString& keep) { return staff->loadUnit(code, keep); }
    bool filter(const QString& duty) { return staff->setDutyFilter(duty); }
    void search(const QString& text) { staff->searchName(text); }
    QString currentKey() const { return staff->currentPersonKey(); }
    void loadPerson(const QString& key) {
        education->loadPerson(key);
        appraisal->loadPerson(key);
        career->loadPerson(key);
        salary->loadPerson(key);
    }
    bool hasPendingEdits() {
        return staff->hasPendingEdit() || education->hasPendingEdit() || appraisal->hasPendingEdit() ||
               career->hasPendingEdit();
    }
};

FrmMain::FrmMain(UiContext& ctx, QWidget* parent) : QMainWindow(parent), m_ctx(ctx) {
    setWindowTitle(windowCaption());
    setWindowIcon(LoadIcon(QStringLiteral("calc")));
    setMinimumSize(Tw(11280), Tw(8295));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(224, 224, 224));
    setPalette(pal);
    setAutoFillBackground(true);

    buildToolbar();

    auto* central = new QWidget(this);
    auto* outer = new QVBoxLayout(central);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(Tw(15));

    // The upper band: side panel, staff grid and tab strip, 5505 twips high; the staff grid
    // and the tab strip share the width beside the panel as 5205 to 4080.
    auto* band = new QWidget(central);
    band->setFixedHeight(Tw(5505));
    auto* row = new QHBoxLayout(band);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(Tw(15));
    buildSidePanel(band);
    row->addWidget(m_panel);

    m_grids = new MainGrids(ctx, band);
    row->addWidget(m_grids->staff, 5205);
    m_tabs = new QTabWidget(band);
    m_tabs->setObjectName(QStringLiteral("XTab4"));
    m_tabs->addTab(m_grids->education, QStringLiteral(" 学   历 "));
    m_tabs->addTab(m_grids->appraisal, QStringLiteral("年度考核"));
    m_tabs->addTab(m_grids->career, QStringLiteral(" 简   历 "));
    m_tabs->setTabToolTip(0, QStringLiteral("可输入多学历,不输则以最低学历初中以下参与计算"));
    m_tabs->setTabToolTip(1, QStringLiteral("默认为称职或合格"));
    m_tabs->setTabToolTip(2, QStringLiteral("没有变化年月的简历视为无效"));
    row->addWidget(m_tabs, 4080);
    outer->addWidget(band);
    // The unit tree widens into the band only while the lists beside it show every column.
    KeepListsBeside(m_panel, {m_grids->staff->view(), m_grids->education->view(), m_grids->appraisal->view(),
                              m_grids->career->view()});

    // The salary history takes what is left below, across the whole width.
    outer->addWidget(m_grids->salary, 1);
    setCentralWidget(central);

    // Status bar: the title, the two keyboard states, the operator.
    auto* bar = new QStatusBar(this);
    bar->setFixedHeight(Tw(300) + 4);
    for (int i = 0; i < 4; ++i) {
        m_panels[i] = new QLabel(bar);
        m_panels[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        m_panels[i]->setContentsMargins(6, 0, 6, 0);
    }
    m_panels[1]->setText(QStringLiteral("NUM"));
    m_panels[2]->setText(QStringLiteral("CAPS"));
    // The lock states cannot be read portably; the panels keep their places, greyed.
    m_panels[1]->setEnabled(false);
    m_panels[2]->setEnabled(false);
    bar->addWidget(m_panels[0], 1);
    bar->addPermanentWidget(m_panels[1]);
    bar->addPermanentWidget(m_panels[2]);
    bar->addPermanentWidget(m_panels[3]);
    m_panels[3]->setMinimumWidth(Tw(2400));
    setStatusBar(bar);

    buildProgressPanel(central);
    buildPopup();
    wireGrids();
}

FrmMain::~FrmMain() {
    delete m_grids;
}

void FrmMain::buildToolbar() {
    auto* tb = new QToolBar(this);
    tb->setObjectName(QStringLiteral("Image2"));
    tb->setMovable(false);
    tb->setFloatable(false);
    tb->setContextMenuPolicy(Qt::PreventContextMenu);
    tb->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    tb->setIconSize(QSize(32, 32));
    tb->toggleViewAction()->setVisible(false);
    for (const CommandSpec& c : kCommands) {
        if (c.number == CmdUpgrade) {
            auto* spacer = new QWidget(tb);
            spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
            tb->addWidget(spacer);
        }
        auto* a = new QAction(LoadIcon(QString::fromLatin1(c.icon)), QString::fromUtf8(c.caption), this);
        a->setToolTip(QString::fromUtf8(c.tooltip));
        a->setEnabled(commandAvailable(m_ctx, c.number));
        const int n = c.number;
        connect(a, &QAction::triggered, this, [this, n] { runCommand(n); });
        tb->addAction(a);
        if (auto* button = qobject_cast<QToolButton*>(tb->widgetForAction(a))) {
            button->setCursor(Qt::PointingHandCursor);
            button->setMinimumWidth(Tw(1200));
        }
        m_commands[n] = a;
    }
    addToolBar(Qt::TopToolBarArea, tb);
}

void FrmMain::buildSidePanel(QWidget* band) {
    auto* picture = new QLabel;
    picture->setPixmap(LoadPicture(QStringLiteral("sidepanel"), QSize(Tw(2550) - 4, 44)));
    picture->setAlignment(Qt::AlignCenter);
    UnitPanelSetup setup;
    setup.width = Tw(2550);
    setup.margins = QMargins(0, Tw(60), 0, 4);
    setup.treeObjectName = QStringLiteral("tvw1");
    setup.postsObjectName = QStringLiteral("Combo1");
    setup.nameBoxObjectName = QStringLiteral("Text1");
    setup.searchObjectName = QStringLiteral("Command2");
    setup.belowTree = picture;
    // Moving with the keyboard chooses a unit like a click; a click on the listed unit lists it again.
    setup.keyboardChooses = true;
    setup.chooseUnit = [this](QTreeWidgetItem* node) { nodeClicked(node); };
    setup.choosePost = [this](const QString& post) { return FilterStaffByPost(post); };
    setup.searchName = [this](const QString& text) {
        if (!text.isEmpty()) FindStaffByName(text);
    };
    m_panel = new UnitPanel(std::move(setup), band);
    m_tree = m_panel->tree();
    m_dutyCombo = m_panel->posts();
}

void FrmMain::buildPopup() {
    m_popup = new QMenu(this);
    m_popup->setObjectName(QStringLiteral("mnupop"));
    struct Item {
        const char* caption;
        QKeySequence keys;
        bool available;
    };
    const Item items[] = {
        {"单独计算", QKeySequence(Qt::CTRL | Qt::Key_S), true},
        {"重新核算", QKeySequence(), true},
        {"计算全部", QKeySequence(Qt::CTRL | Qt::Key_A), true},
        {nullptr, {}, false},
        {"新增", QKeySequence(Qt::CTRL | Qt::Key_I), bool(m_ctx.windows.staffEditor)},
        {"修改", QKeySequence(Qt::CTRL | Qt::Key_U), bool(m_ctx.windows.staffEditor)},
        {"删除", QKeySequence(Qt::CTRL | Qt::Key_D), true},
        {nullptr, {}, false},
        {"人员排序", QKeySequence(), bool(m_ctx.windows.staffOrder)},
        {"转离退", QKeySequence(Qt::CTRL | Qt::Key_T), true},
        {nullptr, {}, false},
        {"图例说明", QKeySequence(), bool(m_ctx.windows.legend)},
    };
    for (const Item& it : items) {
        if (!it.caption) {
            m_popup->addSeparator();
            continue;
        }
        QAction* a = m_popup->addAction(QString::fromUtf8(it.caption));
        a->setShortcut(it.keys);
        a->setShortcutContext(Qt::WindowShortcut);
        a->setEnabled(it.available);
        // The shortcuts work without the menu open, as on the hidden menu bar entry.
        addAction(a);
    }
    connect(popupAction(QStringLiteral("单独计算")), &QAction::triggered, this,
            &FrmMain::computeSelectedPerson);
    connect(popupAction(QStringLiteral("重新核算")), &QAction::triggered, this,
            &FrmMain::replaySelectedPerson);
    connect(popupAction(QStringLiteral("计算全部")), &QAction::triggered, this, &FrmMain::computeUnit);
    connect(popupAction(QStringLiteral("删除")), &QAction::triggered, this, &FrmMain::deleteSelectedPerson);
    connect(popupAction(QStringLiteral("转离退")), &QAction::triggered, this,
            &FrmMain::convertSelectedToRetiree);
    for (const char* caption : {"新增", "修改"})
        connect(popupAction(QString::fromUtf8(caption)), &QAction::triggered, this,
                [this] { openSubsystemWindow(m_ctx.windows.staffEditor); });
    connect(popupAction(QStringLiteral("人员排序")), &QAction::triggered, this,
            [this] { openSubsystemWindow(m_ctx.windows.staffOrder); });
    connect(popupAction(QStringLiteral("图例说明")), &QAction::triggered, this,
            [this] { openSubsystemWindow(m_ctx.windows.legend); });
}

void FrmMain::buildProgressPanel(QWidget* host) {
    m_progressPanel = new QFrame(host);
    m_progressPanel->setObjectName(QStringLiteral("picLOAD"));
    m_progressPanel->setFrameStyle(QFrame::Box | QFrame::Plain);
    m_progressPanel->setAutoFillBackground(true);
    QPalette white = m_progressPanel->palette();
    white.setColor(QPalette::Window, Qt::white);
    m_progressPanel->setPalette(white);
    m_progressPanel->setFixedSize(Tw(4935), Tw(795));
    m_progressLabel = new QLabel(standingProgressText(), m_progressPanel);
    m_progressLabel->setObjectName(QStringLiteral("Label5"));
    m_progressLabel->setGeometry(Tw(120), Tw(90), Tw(4935) - 2 * Tw(120), Tw(330));
    m_progressLabel->setAlignment(Qt::AlignCenter);
    m_progressBar = new QProgressBar(m_progressPanel);
    m_progressBar->setObjectName(QStringLiteral("PBar1"));
    m_progressBar->setGeometry(Tw(120), Tw(450), Tw(4665), Tw(225));
    m_progressBar->setTextVisible(false);
    m_progressPanel->hide();
}

QAction* FrmMain::popupAction(const QString& caption) const {
    for (QAction* a : m_popup->actions())
        if (a->text() == caption) return a;
    return nullptr;
}

QAction* FrmMain::commandAction(int command) const {
    return command >= 0 && command < 12 ? m_commands[command] : nullptr;
}

QLabel* FrmMain::statusPanel(int n) const {
    return n >= 1 && n <= 4 ? m_panels[n - 1] : nullptr;
}

QWidget* FrmMain::staffGrid() const {
    return m_grids->staff;
}
QWidget* FrmMain::salaryGrid() const {
    return m_grids->salary;
}

void FrmMain::wireGrids() {
    // The staff grid moves to another person only when the record grids can follow it.
    m_grids->staff->setPersonChangeGuard([this] { return resolveRecordGrids(); });
    connect(m_grids->staff, &StaffGrid::currentPersonChanged, this,
            [this](const QString& key) { onPersonChanged(key); });
    connect(m_grids->staff, &StaffGrid::personUnitShown, this, [this](const QString& unitName) {
        if (QTreeWidgetItem* node = FindNodeByText(m_tree, unitName.trimmed())) selectNodeQuietly(node);
    });
    // The 高套低套 button opens the placement dialog the program hands over; its code comes back
    // when the dialog closes.
    m_grids->staff->setPlacementDialogAvailable(bool(m_ctx.windows.placement));
    connect(m_grids->staff, &StaffGrid::placementRequested, this, [this](int) {
        if (!m_ctx.windows.placement) return;
        m_ctx.windows.placement(this);
        // The code goes into the row whose button opened the dialog.
        activated();
    });
    // The pop-up menu opens over the staff list: its view's mouse presses are watched.
    m_staffView = m_grids->staff->view();
    if (m_staffView) m_staffView->viewport()->installEventFilter(this);
}

void FrmMain::load() {
    m_panels[0]->setText(windowCaption());
    showOperator();
    {
        // The full upgrade reads every person table: on a province's file that is seconds, so
        // the splash and any open window keep being drawn meanwhile.
        std::optional<BusyScope> busy;
        if (FullUpgradeNeeded(m_ctx.db)) busy.emplace(&m_ctx.db);
        RunStartupUpgrade(m_ctx.db);
    }
    records::UnitRecords(m_ctx.db).ensureFirstUnit(m_ctx.settings.firstUnitName());
    m_panel->setPosts(vocab::DutyFilterPosts());
    m_popupRequested = false;
    m_nameSearchActive = false;
    m_loaded = true;
}

void FrmMain::showOperator() {
    m_panels[3]->setText(QStringLiteral("操作员： ") + m_ctx.state.OperatorName);
}

void FrmMain::selectNodeQuietly(QTreeWidgetItem* node) {
    m_panel->selectQuietly(node);
}

void FrmMain::LoadUnitTree(const QString& keepPerson) {
    AppState& s = m_ctx.state;
    try {
        FillUnitTree(m_ctx.db, m_tree);
    } catch (const DbError& e) {
        // The tree and the lists stay as they were; the next load reads them again.
        showDbError(e);
        return;
    }
    if (QTreeWidgetItem* node = TakeCurrentUnitNode(m_tree, s)) selectNodeQuietly(node);
    LoadStaffGrid(keepPerson);
}

void FrmMain::nodeClicked(QTreeWidgetItem* node) {
    if (!node) return;
    if (!savePendingEdits()) {
        // The staff of the listed unit stay on screen until the refused row is mended; the
        // tree keeps pointing at that unit so the two never disagree.
        if (QTreeWidgetItem* listed = FindNodeByUnitCode(m_tree, m_ctx.state.CurrentUnitCode))
            selectNodeQuietly(listed);
        return;
    }
    AppState& s = m_ctx.state;
    const AppState before = s;
    s.CurrentUnitCode = NodeUnitCode(node);
    s.CurrentUnitName = node->text(0);
    s.SelectedNodeIndex = NodeIndex(node);
    m_nameSearchActive = false;
    m_grids->staff->endNameSearch();
    LoadStaffGrid();
    if (m_grids->staff->unitCode() != s.CurrentUnitCode) {
        // The list stayed (a row could still not be left): the tree and the current unit
        // stay with it.
        s.CurrentUnitCode = before.CurrentUnitCode;
        s.CurrentUnitName = before.CurrentUnitName;
        s.SelectedNodeIndex = before.SelectedNodeIndex;
        if (QTreeWidgetItem* listed = FindNodeByUnitCode(m_tree, s.CurrentUnitCode))
            selectNodeQuietly(listed);
    }
}

void FrmMain::LoadStaffGrid(const QString& keepPerson) {
    const int before = m_personSignals;
    // A refused row keeps the list, and the records beside it, as they are.
    if (!m_grids->loadUnit(m_ctx.state.CurrentUnitCode, keepPerson)) return;
    // A grid that selected the same person again may say nothing; the records are shown all
    // the same.
    if (m_personSignals == before) onPersonChanged(m_grids->currentKey());
}

bool FrmMain::FilterStaffByPost(const QString& duty) {
    if (!savePendingEdits()) return false;
    const int before = m_personSignals;
    if (!m_grids->filter(duty)) return false;
    if (m_personSignals == before) onPersonChanged(m_grids->currentKey());
    return true;
}

void FrmMain::FindStaffByName(const QString& text) {
    if (!savePendingEdits()) return;
    const int before = m_personSignals;
    m_grids->search(text);
    const QString key = m_grids->currentKey();
    if (!key.isEmpty()) m_nameSearchActive = true;
    if (m_personSignals == before)
        onPersonChanged(key);
    else if (m_nameSearchActive)
        highlightUnitOfPerson(key);
}

void FrmMain::highlightUnitOfPerson(const QString& key) {
    std::optional<records::PersonUnit> unit;
    try {
        unit = records::StaffRecords(m_ctx.db).ownUnit(key);
    } catch (const DbError& e) {
        showDbError(e);
        return;
    }
    if (!unit) return;
    // Only the highlight moves: the current unit stays the one chosen before the search.
    if (QTreeWidgetItem* node = FindNodeByText(m_tree, unit->name.trimmed())) selectNodeQuietly(node);
}

QString FrmMain::personName(const QString& key) {
    if (key.isEmpty()) return QString();
    return records::StaffRecords(m_ctx.db).nameOf(key);
}

void FrmMain::onPersonChanged(const QString& key) {
    ++m_personSignals;
    m_selectedPersonKey = key.trimmed();
    try {
        m_selectedPersonName = personName(m_selectedPersonKey);
    } catch (const DbError& e) {
        // The records are still shown: the grids read them on their own and say so if they fail.
        m_selectedPersonName.clear();
        showDbError(e);
    }
    if (m_nameSearchActive && !m_selectedPersonKey.isEmpty()) highlightUnitOfPerson(m_selectedPersonKey);
    loadRecordGrids(m_selectedPersonKey);
}

void FrmMain::loadRecordGrids(const QString& key) {
    m_grids->loadPerson(key);
}

void FrmMain::selectPerson(const QString& key, const QString& name) {
    m_selectedPersonKey = key.trimmed();
    m_selectedPersonName = name;
}

void FrmMain::showDbError(const DbError& e) {
    m_ctx.notifier.message(QStringLiteral("提示信息"), e.clerkText(), MsgIcon::Warning);
}

bool FrmMain::resolvePending(RecordGrid* grid, const QString& where) {
    if (!grid->hasPendingEdit()) return true;
    try {
        if (grid->savePending()) return true;
    } catch (const DbError& e) {
        showDbError(e);
    }
    // The row check or the save has said why the row cannot be stored. A second Enter keeps
    // the typing: only an explicit 是 gives it up.
    if (m_ctx.notifier.ask(QStringLiteral("提示信息"),
                           QStringLiteral("“%1”中修改的记录未能保存。\n是否放弃修改？").arg(where),
                           MsgButtons::YesNoDefaultNo, MsgIcon::Question)) {
        grid->discardPending();
        return true;
    }
    // The clerk mends the row: its tab comes to the front.
    if (m_tabs->indexOf(grid) >= 0) m_tabs->setCurrentWidget(grid);
    return false;
}

bool FrmMain::resolveRecordGrids() {
    return resolvePending(m_grids->education, QStringLiteral("学历")) &&
           resolvePending(m_grids->appraisal, QStringLiteral("年度考核")) &&
           resolvePending(m_grids->career, QStringLiteral("简历"));
}

bool FrmMain::savePendingEdits() {
    // The record grids first: giving up a new staff row selects another person, whom they
    // must be able to follow.
    return resolveRecordGrids() && resolvePending(m_grids->staff, QStringLiteral("人员"));
}

void FrmMain::runCommand(int command) {
    QAction* a = commandAction(command);
    if (!a || !a->isEnabled()) return;
    switch (command) {
    case CmdComputeUnit:
        computeUnit();
        break;
    case CmdSettings:
        openSettings();
        break;
    case CmdHelp:
        openHelp();
        break;
    case CmdExit:
        close();
        break;
    case CmdUpgrade:
        openUpgrade();
        break;
    case CmdPrint:
        // The forms read the stored records, so edits still pending in a grid go first.
        if (!savePendingEdits()) break;
        m_ctx.windows.print(this);
        activated();
        break;
    case CmdStatistics:
        // Edits still pending in the grids are stored first, so none is written after a
        // deletion made in the window.
        if (!savePendingEdits()) return;
        m_ctx.windows.statistics(this);
        activated();
        break;
    case CmdRetirees:
        // The retirees window may convert serving staff and change the current unit: the lists
        // are read again when it closes, so no edit acts on a person who is retired by now.
        if (!savePendingEdits()) break;
        m_ctx.windows.retirees(this);
        LoadUnitTree();
        break;
    case CmdStaffEditor:
        openSubsystemWindow(m_ctx.windows.staffEditor);
        break;
    case CmdImportExport:
        // The exchange window works on the unit on screen; a restore replaces the whole file, so
        // nothing edited here may be written after it.
        if (!savePendingEdits()) break;
        m_ctx.state.DialogValue = m_ctx.state.CurrentUnitCode;
        m_ctx.windows.exchange(this);
        activated();
        break;
    case CmdTransfer:
        openSubsystemWindow(m_ctx.windows.transfer);
        break;
    case CmdStaffOrder:
        openSubsystemWindow(m_ctx.windows.staffOrder);
        break;
    default:
        break; // not available yet: the picture is disabled
    }
}

void FrmMain::openSubsystemWindow(const std::function<void(QWidget*)>& open) {
    // A pending new person must not land in a unit the window deletes, nor an edit be written
    // over what the window changed: the grids store first, and nothing opens when they cannot.
    if (!open || !savePendingEdits()) return;
    open(this);
    // The window sets RefreshFlag when it changed what the lists show: they are read again
    // now, before the clerk's next click can land on a row that has moved.
    activated();
}

void FrmMain::openHelp() {
    const QString page = QDir(m_ctx.folder).filePath(QStringLiteral("help/index.html"));
    if (!QFileInfo(page).isFile()) {
        m_ctx.notifier.message(QStringLiteral("系统提示"), QStringLiteral("帮助文件未找到：") + page,
                               MsgIcon::Information);
        return;
    }
    // The desktop's own viewer shows the page; the window does not wait for it. A desktop with
    // no viewer at all opens nothing: the clerk can still open the page by hand.
    if (!m_ctx.launcher.openUrl(QUrl::fromLocalFile(page)))
        m_ctx.notifier.message(QStringLiteral("系统提示"),
                               QStringLiteral("帮助页面不能打开：没有找到显示网页的程序（浏览器）。\n"
                                              "帮助页面在 %1，可以用浏览器打开它。")
                                   .arg(QDir::toNativeSeparators(page)),
                               MsgIcon::Information);
}

void FrmMain::openSettings() {
    // The hub's unit window deletes units with their staff: nothing edited here may be written
    // after that, so the grids store first, and the hub opens only when nothing waits.
    if (!savePendingEdits()) return;
    FrmSystem hub(m_ctx, this);
    hub.exec();
    // The hub's unit window may have changed the units.
    activated();
}

void FrmMain::openUpgrade() {
    FrmAbout about(m_ctx, this);
    about.exec();
}

void FrmMain::deleteSelectedPerson() {
    if (m_selectedPersonKey.isEmpty()) {
        m_ctx.notifier.notice(QStringLiteral("请选择要删除的记录！"));
        return;
    }
    // The person's records go with the person; what the record grids hold must not be stored
    // behind the deletion.
    if (!resolveRecordGrids()) return;
    if (!m_ctx.notifier.confirmDeletion(QStringLiteral("您确认删除“%1”吗?").arg(m_selectedPersonName)))
        return;
    try {
        records::StaffRecords(m_ctx.db).deletePerson(m_selectedPersonKey);
    } catch (const DbError& e) {
        m_ctx.notifier.message(QStringLiteral("提示信息"), e.clerkText(), MsgIcon::Warning);
        return;
    }
    // The person's row in the list, stored or never stored, is not saved again by the reload.
    m_grids->staff->forgetPendingRowOf(m_selectedPersonKey);
    LoadStaffGrid();
}

void FrmMain::convertSelectedToRetiree() {
    if (m_selectedPersonKey.isEmpty() || m_selectedPersonName == QStringLiteral("姓名")) return;
    if (!savePendingEdits()) return;
    if (!m_ctx.notifier.confirm(QStringLiteral("您确认将“%1”转入离退休人员中吗？").arg(m_selectedPersonName)))
        return;
    try {
        ConvertStaffToRetiree(m_ctx.db, m_ctx.clock, m_selectedPersonKey);
    } catch (const DbError& e) {
        m_ctx.notifier.message(QStringLiteral("提示信息"), e.clerkText(), MsgIcon::Warning);
        return;
    }
    LoadStaffGrid();
}

QString FrmMain::personUnitCode(const QString& key) {
    // New salary rows carry the person's own unit, also when the person was found by name in
    // another unit than the one chosen in the tree.
    return records::StaffRecords(m_ctx.db).ownUnitCodeOr(key, m_ctx.state.CurrentUnitCode);
}

void FrmMain::showEngineError(const DbError& e) {
    hideProgress();
    m_ctx.notifier.message(QStringLiteral("提示信息"), e.clerkText(), MsgIcon::Critical);
}

void FrmMain::computeUnit() {
    if (!savePendingEdits()) return;
    showProgress(standingProgressText(), true);
    // The bar moves and the windows are drawn while the run lasts; no other command starts.
    BusyScope busy(&m_ctx.db, m_progressBar);
    EngineContext ectx{m_ctx.db, m_ctx.clock, m_ctx.notifier, m_ctx.state.CurrentUnitCode, &busy.progress()};
    try {
        CalcUnitSalaries(ectx);
    } catch (const DbError& e) {
        // The persons computed before the failing one keep their results.
        showEngineError(e);
        LoadStaffGrid();
        return;
    }
    // The run has ended with its one box ("已计算完毕！", or what was left uncomputed).
    hideProgress();
    LoadStaffGrid();
}

void FrmMain::computeSelectedPerson() {
    if (m_selectedPersonKey.isEmpty()) return;
    if (!savePendingEdits()) return;
    const QString key = m_selectedPersonKey;
    showProgress(QStringLiteral("正在计算“%1”的工资，请稍等....").arg(m_selectedPersonName), false);
    BusyScope busy(&m_ctx.db);
    try {
        EngineContext ectx{m_ctx.db, m_ctx.clock, m_ctx.notifier, personUnitCode(key), nullptr};
        CalcPersonSalary(ectx, key);
    } catch (const DbError& e) {
        showEngineError(e);
        loadRecordGrids(key);
        return;
    }
    hideProgress();
    loadRecordGrids(key);
}

void FrmMain::replaySelectedPerson() {
    if (m_selectedPersonKey.isEmpty() || m_selectedPersonName == QStringLiteral("姓名")) return;
    if (!savePendingEdits()) return;
    const QString key = m_selectedPersonKey;
    BusyScope busy(&m_ctx.db);
    try {
        EngineContext ectx{m_ctx.db, m_ctx.clock, m_ctx.notifier, personUnitCode(key), nullptr};
        // Refused, with its box, when events up to the reform were never computed.
        if (!ReplayAfterReform(ectx, key)) return;
    } catch (const DbError& e) {
        // The replay is one transaction: the person's records are as they were.
        showEngineError(e);
        return;
    }
    m_grids->salary->loadPerson(key);
}

void FrmMain::showProgress(const QString& text, bool withBar) {
    m_progressLabel->setText(text);
    m_progressBar->setVisible(withBar);
    QWidget* host = m_progressPanel->parentWidget();
    const int w = host->width();
    const int h = host->height();
    m_progressPanel->move((w - m_progressPanel->width()) / 2, h / 2 - m_progressPanel->height());
    m_progressPanel->raise();
    m_progressPanel->show();
    // Once, so the panel is drawn before the run takes the thread.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void FrmMain::hideProgress() {
    m_progressPanel->hide();
    m_progressBar->setVisible(true);
    m_progressLabel->setText(standingProgressText());
}

void FrmMain::activated() {
    // The window is activated also while a run of its own has the connection (the clerk comes
    // back from another program during a commit): what follows waits until the run is over.
    m_ctx.db.whenFree(this, "activated", [this] {
        AppState& s = m_ctx.state;
        // The placement dialog has closed: its code goes into the row whose button opened it.
        if (s.DialogTag == QLatin1String("gtdt")) m_grids->staff->applyPlacementResult(s.DialogValue);
        // An edit that waits (refused, as a rule) keeps the lists as they are: asking here would
        // reactivate the window with every box. The reload follows once nothing waits.
        if (s.RefreshFlag && !m_grids->hasPendingEdits()) {
            // The clerk's person stays chosen, so what is typed next goes where it was meant to.
            LoadUnitTree(m_selectedPersonKey);
            s.RefreshFlag = false;
        }
        s.DialogTag.clear();
        s.DialogValue.clear();
        try {
            CutRetireeKeys(m_ctx.db);
        } catch (const DbError& e) {
            m_ctx.notifier.message(QStringLiteral("提示信息"), e.clerkText(), MsgIcon::Warning);
        }
    });
}

void FrmMain::closeEvent(QCloseEvent* e) {
    if (!m_ctx.notifier.ask(QStringLiteral("Kavlor"), QStringLiteral("您确认退出<<Kavlor>>吗?"),
                            MsgButtons::OkCancel, MsgIcon::Question)) {
        e->ignore();
        return;
    }
    // A row that cannot be stored keeps the window open unless its edit is given up.
    if (!savePendingEdits()) {
        e->ignore();
        return;
    }
    e->accept();
}

void FrmMain::resizeEvent(QResizeEvent* e) {
    QMainWindow::resizeEvent(e);
    if (!m_loaded || !isVisible()) return;
    // Every resize rebuilds the tree and the grids, as the operator expects after another
    // window changed units. While an edit waits the grids stay as they are: the edit is
    // stored when its row is left, and a resize is no moment for questions.
    if (m_grids->hasPendingEdits()) return;
    // A resize during a run of the window's own waits until the run is over.
    m_ctx.db.whenFree(this, "resized", [this] {
        if (!m_grids->hasPendingEdits()) LoadUnitTree();
    });
}

void FrmMain::showEvent(QShowEvent* e) {
    QMainWindow::showEvent(e);
    // Showing usually brings the first resize, which fills the tree and the grids; where it
    // does not (no window manager to maximise the window), the first showing fills them.
    if (m_loaded && m_tree->topLevelItemCount() == 0) LoadUnitTree();
}

void FrmMain::changeEvent(QEvent* e) {
    QMainWindow::changeEvent(e);
    if (e->type() == QEvent::ActivationChange && isActiveWindow() && m_loaded) activated();
}

bool FrmMain::eventFilter(QObject* watched, QEvent* e) {
    if (m_staffView && watched == m_staffView->viewport()) {
        if (e->type() == QEvent::MouseButtonPress) {
            auto* me = static_cast<QMouseEvent*>(e);
            staffViewPressed(me->position().toPoint(), me->button());
        } else if (e->type() == QEvent::MouseButtonRelease) {
            staffViewClicked();
        }
    }
    return QMainWindow::eventFilter(watched, e);
}

void FrmMain::staffViewPressed(const QPoint& pos, Qt::MouseButton button) {
    m_pressPos = pos;
    if (button == Qt::RightButton) m_popupRequested = true;
}

void FrmMain::staffViewClicked() {
    if (!m_staffView) return;
    const QModelIndex index = m_staffView->indexAt(m_pressPos);
    if (!index.isValid()) {
        m_popupRequested = false;
        return;
    }
    // A click that the grid refused (the row being left cannot be stored, or the records of
    // the person cannot follow) chooses nobody: the grids still show the person before.
    if (index.row() != m_grids->staff->currentRow()) {
        m_popupRequested = false;
        return;
    }
    const QAbstractItemModel* model = m_staffView->model();
    const QString key = model->index(index.row(), 2).data().toString().trimmed();
    const QString name = model->index(index.row(), 3).data().toString();
    if (key.isEmpty()) {
        // The empty row of a unit without staff: nothing is chosen, no menu.
        m_popupRequested = false;
        return;
    }
    selectPerson(key, name);
    if (m_popupRequested) {
        m_popup->popup(m_staffView->viewport()->mapToGlobal(m_pressPos));
        m_popupRequested = false;
    }
}

} // namespace kav
