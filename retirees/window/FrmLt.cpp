/*
 * Builds the retiree window and routes its actions. The unit panel's tree, post filter and name
 * search drive the RetireeGrid, the grid's selection fills the pension changes table beneath it,
 * and the tool strip opens the pay sheet, the export and the reminder. The current unit, the
 * refresh flag and the key handed to the pay sheet are shared through m_ctx.state. Before the
 * window lists another unit, writes out the list, opens another window or closes, the grid's
 * pending row is stored; if that fails the action stops and the list stays as it is.
 */
#include "FrmLt.h"

#include "ColumnLayout.h"
#include "FileDialogs.h"

#include "FrmTxsp.h"
#include "FrmTxtx.h"
#include "Icons.h"
#include "PensionChanges.h"
#include "RetireeGrid.h"
#include "SheetWriter.h"
#include "UnitPanel.h"
#include "UnitPicker.h"
#include "UnitTree.h"
#include "Vocabulary.h"

#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTableView>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace kav {

namespace {

// A flat tool button for the strip, with its icon at 32 pixels, the words beside it and the tip on
// hover.
QToolButton* Picture(QWidget* parent, const char* icon, const char* words, const char* tip) {
    auto* b = new QToolButton(parent);
    b->setIcon(LoadIcon(QString::fromLatin1(icon)));
    b->setIconSize(QSize(32, 32));
    b->setText(QString::fromUtf8(words));
    b->setToolTip(QString::fromUtf8(tip));
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setAutoRaise(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setFixedHeight(Tw(750));
    return b;
}

// A shaded caption with a 20-pixel icon from the resources and bold words; the panel places these
// above and below its tree.
QLabel* Banner(QWidget* parent, const char* icon, const char* words) {
    auto* l = new QLabel(parent);
    l->setText(QStringLiteral("<img src=':/icons/%1.svg' width=20 height=20> <b>%2</b>")
                   .arg(QString::fromLatin1(icon), QString::fromUtf8(words)));
    l->setStyleSheet(QStringLiteral("background:#dfe8f5; padding:4px;"));
    return l;
}

} // namespace

FrmLt::FrmLt(UiContext& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx) {
    setWindowTitle(QStringLiteral("离退休人员"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);
    setStyleSheet(QStringLiteral("FrmLt { background:#e0e0e0; }"));
    resize(Tw(13800), Tw(8505));

    auto* strip = new QHBoxLayout;
    strip->setContentsMargins(0, 0, 0, 0);
    m_print = Picture(this, "print", "打印表格", "计算截止到当月的工资");
    m_export = Picture(this, "excel", "数据导出", "导出相关数据至excel表");
    m_reminder = Picture(this, "retiree", "退休提醒", "提醒要退休人员");
    strip->addWidget(m_print);
    strip->addWidget(m_export);
    strip->addWidget(m_reminder);
    strip->addStretch();

    UnitPanelSetup setup;
    setup.width = Tw(2670);
    setup.margins = QMargins(4, 4, 4, 4);
    setup.aboveTree = Banner(nullptr, "hub_units", "单位导航");
    setup.belowTree = Banner(nullptr, "person", "综合查询");
    setup.posts = vocab::RetireeFilterPosts();
    setup.postsShown = 10;
    // The panel hands back the clicked node, the chosen post and the typed name, and each goes to
    // the grid; the unit goes through nodeClicked, so the pending row is saved first.
    setup.chooseUnit = [this](QTreeWidgetItem* node) { nodeClicked(node); };
    setup.choosePost = [this](const QString& post) { return m_grid->filterPost(post); };
    setup.searchName = [this](const QString& text) { m_grid->searchName(text); };
    auto* panel = new UnitPanel(std::move(setup), this);
    m_tree = panel->tree();
    m_post = panel->posts();
    m_name = panel->nameBox();
    m_search = panel->searchButton();

    m_grid = new RetireeGrid(ctx.db, ctx.state, ctx.notifier, this);
    // Nine columns, the same count showPensionChanges fills; the table is read-only and selects
    // whole rows.
    m_changes = new QTableWidget(0, 9, this);
    m_changes->setHorizontalHeaderLabels(retirees::PensionChangeHeaders());
    m_changes->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_changes->setSelectionBehavior(QAbstractItemView::SelectRows);
    KeepColumnsFitted(m_changes);
    m_changes->verticalHeader()->setVisible(false);
    m_changes->verticalHeader()->setDefaultSectionSize(22);
    auto* split = new QSplitter(Qt::Vertical, this);
    split->addWidget(m_grid);
    split->addWidget(m_changes);
    split->setStretchFactor(0, 5355);
    split->setStretchFactor(1, 2595);

    auto* body = new QHBoxLayout;
    body->addWidget(panel);
    body->addWidget(split, 1);
    // The unit tree widens only while the retirees' list beside it shows every column.
    KeepListsBeside(panel, {m_grid->view()});
    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(2, 2, 2, 2);
    top->addLayout(strip);
    top->addLayout(body, 1);

    // The three openers start as the real file dialog, reminder and pay sheet, and the setters
    // swap them so the actions can run without a modal window.
    m_chooseFile = [this](QWidget* parent, const QString& suggested) {
        return AskForFile(parent, FilePlacesOf(m_ctx),
                          {FileKind::Export, QStringLiteral("导出数据"),
                           QStringLiteral("Excel 工作簿 (*.xlsx)"), true, suggested});
    };
    m_openReminder = [this](QWidget* parent) {
        FrmTxtx reminder(m_ctx, parent);
        reminder.exec();
    };
    m_openPensionPay = [this](QWidget* parent) {
        FrmTxsp sheet(m_ctx, parent);
        sheet.exec();
    };

    connect(m_grid, &RetireeGrid::retireeSelected, this, &FrmLt::showPensionChanges);
    connect(m_grid, &RetireeGrid::reloadRequested, this, &FrmLt::loadUnit);
    connect(m_print, &QToolButton::clicked, this, &FrmLt::openPensionPay);
    connect(m_export, &QToolButton::clicked, this, &FrmLt::exportList);
    connect(m_reminder, &QToolButton::clicked, this, &FrmLt::openReminder);
}

void FrmLt::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Only the first show maximizes the window and builds the tree; a later show keeps what is
    // already listed.
    if (m_shown) return;
    m_shown = true;
    setWindowState(windowState() | Qt::WindowMaximized);
    LoadUnitTree();
}

bool FrmLt::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate && m_shown && m_ctx.state.RefreshFlag) {
        // Activated during a run of the window's own: the lists are read once it is over.
        m_ctx.db.whenFree(this, "activated", [this] {
            // The flag is read again when the callback runs, because it may have been cleared
            // since the activation. It is cleared before the rebuild, so one setting of the flag
            // brings one rebuild.
            if (!m_ctx.state.RefreshFlag) return;
            m_ctx.state.RefreshFlag = false;
            LoadUnitTree();
        });
    }
    return QDialog::event(event);
}

void FrmLt::reject() {
    // What the clerk typed is stored before the window goes; a row that cannot be stored keeps
    // the window open with the reason shown.
    if (!m_grid->savePending()) return;
    QDialog::reject();
}

void FrmLt::LoadUnitTree() {
    if (!m_grid->savePending()) return;
    try {
        // A failed tree rebuild is shown as a warning, and the unit in CurrentUnitCode is still
        // listed.
        RebuildUnitTree(m_ctx.db, m_ctx.state, m_tree);
    } catch (const DbError& e) {
        m_ctx.notifier.message(QStringLiteral("提示信息"), e.clerkText(), MsgIcon::Warning);
    }
    m_grid->loadUnit(m_ctx.state.CurrentUnitCode);
}

void FrmLt::loadUnit() {
    m_grid->loadUnit(m_ctx.state.CurrentUnitCode);
}

void FrmLt::nodeClicked(QTreeWidgetItem* node) {
    if (!node) return;
    // The pending row belongs to the unit listed so far; it is stored before the unit changes.
    if (!m_grid->savePending()) {
        // The tree goes back to the node of the unit still listed, with its signals blocked so the
        // move is not taken as a new click. If no such node exists, the clicked node stays
        // selected.
        if (QTreeWidgetItem* listed = FindNodeByUnitCode(m_tree, m_grid->unitCode())) {
            const QSignalBlocker block(m_tree);
            m_tree->setCurrentItem(listed);
        }
        return;
    }
    // The state changes only after the save has succeeded; the unit's name is the text of the
    // node's first column.
    m_ctx.state.CurrentUnitCode = NodeUnitCode(node);
    m_ctx.state.CurrentUnitName = node->text(0);
    m_grid->loadUnit(m_ctx.state.CurrentUnitCode);
}

void FrmLt::showPensionChanges(const QString& key) {
    std::vector<QStringList> rows;
    try {
        rows = retirees::PensionChangeRows(m_ctx.db, key);
    } catch (const DbError& e) {
        m_ctx.notifier.message(QStringLiteral("提示信息"), e.clerkText(), MsgIcon::Warning);
    }
    // When the read fails, the rows stay empty and the table is cleared. A row shorter than nine
    // cells leaves the rest blank, since value() gives an empty text past the end.
    m_changes->setRowCount(int(rows.size()));
    for (int r = 0; r < int(rows.size()); ++r)
        for (int c = 0; c < 9; ++c) {
            auto* item = new QTableWidgetItem(rows[size_t(r)].value(c));
            item->setTextAlignment(Qt::AlignCenter);
            m_changes->setItem(r, c, item);
        }
}

void FrmLt::exportList() {
    if (!m_grid->savePending()) return;
    const QString path = m_chooseFile(this, QStringLiteral("离退休人员.xlsx"));
    if (path.isEmpty()) return;
    SheetWriter writer;
    // The sheet is built from the grid's shownRows rather than read again from the database; an
    // empty path above means the clerk cancelled.
    if (!writer.write(path, retirees::RetireeSource::ExportTable(m_grid->shownRows()))) {
        m_ctx.notifier.message(QStringLiteral("系统提示"), writer.errorString(), MsgIcon::Warning);
        return;
    }
    m_ctx.notifier.notice(QStringLiteral("导出数据完毕！"));
}

void FrmLt::openReminder() {
    // The pending row is stored first, and the list is read again afterwards: the reminder may
    // have added retirees, and a row shown from before would be written back over them.
    if (!m_grid->savePending()) return;
    m_openReminder(this);
    LoadUnitTree();
}

} // namespace kav

namespace kav {

void FrmLt::openPensionPay() {
    // The pending row is stored first: the sheet writes the pension into the retiree row, and a
    // row shown from before would later be written back over it. For the same reason the list is
    // read again when the sheet closes.
    if (!m_grid->savePending()) return;
    // The key reaches the pay sheet through DialogValue2, which the sheet's constructor reads;
    // without a selected retiree nothing opens.
    const QString key = m_grid->selectedKey();
    if (key.isEmpty()) {
        m_ctx.notifier.notice(QStringLiteral("请选择要编辑的退休人员！"));
        return;
    }
    m_ctx.state.DialogValue2 = key;
    m_openPensionPay(this);
    m_grid->reload();
}

} // namespace kav
