/*
 * Lets a clerk pick a unit in a tree and import a four-sheet workbook into it. A click on a node
 * copies its unit code into m_unitCode and its name into the read-only box and the shared state.
 * startImport refuses to run until both the box and the code are set. The units window, opened
 * from here, signals changes through RefreshFlag, and the tree is then reloaded with the chosen
 * unit looked up again by code.
 */
#include "FrmCydr.h"

#include "BusyScope.h"
#include "FileDialogs.h"
#include "ProgressSteps.h"
#include "UnitTree.h"

#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace kav {

using namespace Qt::StringLiterals;

FrmCydr::FrmCydr(UiContext& ctx, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_ctx(ctx) {
    setObjectName(u"Frmcydr"_s);
    setWindowTitle(u"数据导入专用工具"_s);
    setModal(true);
    // The default asks with the spreadsheet file dialog; startImport treats an unset function or
    // an empty answer as a cancel.
    chooseFile = [this] {
        return AskForFile(this, FilePlacesOf(m_ctx), {FileKind::Sheet, u"选择EXCEL表"_s, u"*.xls"_s});
    };

    auto* root = new QHBoxLayout(this);
    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(u"tvw1"_s);
    m_tree->setHeaderLabel(u"单位导航"_s);
    m_tree->setFixedWidth(Tw(3600));
    root->addWidget(m_tree);

    auto* right = new QVBoxLayout;
    auto* frame1 = new QGroupBox(u"数据所属单位选择"_s, this);
    auto* f1 = new QVBoxLayout(frame1);
    auto* note1 = new QLabel(u"* 请从左边[单位导航}处选择单位！"_s, frame1);
    note1->setStyleSheet(u"color: red;"_s);
    f1->addWidget(note1);
    // The button stands in the gap of the note, as the clerk reads it.
    auto* noteRow = new QHBoxLayout;
    noteRow->setSpacing(4);
    auto* note2a = new QLabel(u"* 如果是新单位，请点击"_s, frame1);
    auto* note2b = new QLabel(u"增加单位再导入数据。"_s, frame1);
    note2a->setStyleSheet(u"color: red;"_s);
    note2b->setStyleSheet(u"color: red;"_s);
    m_units = new QPushButton(u"单位设置"_s, frame1);
    m_units->setObjectName(u"Command1"_s);
    // Enabled only when the program registered a units window; editUnits checks the same function
    // again before calling it.
    m_units->setEnabled(bool(m_ctx.windows.units));
    noteRow->addWidget(note2a);
    noteRow->addWidget(m_units);
    noteRow->addWidget(note2b);
    noteRow->addStretch();
    f1->addLayout(noteRow);
    auto* unitRow = new QHBoxLayout;
    unitRow->addWidget(new QLabel(u"已选定的单位"_s, frame1));
    m_text1 = new QLineEdit(frame1);
    m_text1->setObjectName(u"Text1"_s);
    m_text1->setReadOnly(true);
    unitRow->addWidget(m_text1, 1);
    f1->addLayout(unitRow);
    right->addWidget(frame1);

    auto* frame2 = new QGroupBox(u"选择电子表格导入"_s, this);
    auto* f2 = new QVBoxLayout(frame2);
    m_open = new QPushButton(u"打开表格"_s, frame2);
    m_open->setObjectName(u"Command2"_s);
    m_open->setToolTip(u"选择EXCEL表"_s);
    auto* openRow = new QHBoxLayout;
    openRow->addWidget(m_open);
    openRow->addStretch();
    f2->addLayout(openRow);
    m_bar = new QProgressBar(frame2);
    m_bar->setObjectName(u"PB1"_s);
    m_bar->hide();
    f2->addWidget(m_bar);
    m_label5 = new QLabel(u"正在处理数据，请稍候......"_s, frame2);
    m_label5->setObjectName(u"Label5"_s);
    m_label5->hide();
    f2->addWidget(m_label5);
    right->addWidget(frame2);
    right->addStretch();
    root->addLayout(right, 1);

    // The column of the click is ignored: a node stands for one unit whatever column was hit.
    connect(m_tree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* node, int) { clickNode(node); });
    connect(m_units, &QPushButton::clicked, this, &FrmCydr::editUnits);
    connect(m_open, &QPushButton::clicked, this, &FrmCydr::startImport);

    // Filling the tree selects a node but leaves m_unitCode and the box empty, so the clerk must
    // still click a unit before importing.
    LoadUnitTree();
    setFixedSize(Tw(10500), Tw(5400));
}

// Reloads every node from the database and selects the node FindNodeByIndex returns for 1, writing
// its code and name into the shared state. An empty tree returns before that lookup, leaving the
// state as it was.
void FrmCydr::LoadUnitTree() {
    FillUnitTree(m_ctx.db, m_tree);
    m_tree->expandAll();
    if (m_tree->topLevelItemCount() == 0) return;
    QTreeWidgetItem* first = FindNodeByIndex(m_tree, 1);
    m_tree->setCurrentItem(first);
    m_ctx.state.CurrentUnitCode = NodeUnitCode(first);
    m_ctx.state.CurrentUnitName = first->text(0);
}

void FrmCydr::clickNode(QTreeWidgetItem* node) {
    if (!node) return;
    // The current item is set only when it differs, so a click on the current node changes no
    // selection.
    if (m_tree->currentItem() != node) m_tree->setCurrentItem(node);
    m_unitCode = NodeUnitCode(node);
    m_ctx.state.CurrentUnitCode = m_unitCode;
    m_ctx.state.CurrentUnitName = node->text(0);
    m_ctx.state.SelectedNodeIndex = NodeIndex(node);
    m_text1->setText(node->text(0));
}

// The reload replaces every item, so the unit is found again by its code, not by the old item. The
// box text is taken from the new node so that a rename shows. When the unit is gone, code and box
// are both cleared and startImport will refuse.
void FrmCydr::refreshTree() {
    LoadUnitTree();
    QTreeWidgetItem* kept = m_unitCode.isEmpty() ? nullptr : FindNodeByUnitCode(m_tree, m_unitCode);
    if (kept) {
        m_tree->setCurrentItem(kept);
        m_text1->setText(kept->text(0)); // renamed meanwhile
    } else {
        m_unitCode.clear();
        m_text1->clear();
    }
}

void FrmCydr::editUnits() {
    if (!m_ctx.windows.units) return;
    // Runs the units window with this dialog as its parent; only a raised RefreshFlag makes the
    // tree reload, and the flag is lowered so the next activation does not reload it a second
    // time.
    m_ctx.windows.units(this);
    if (m_ctx.state.RefreshFlag) {
        refreshTree();
        m_ctx.state.RefreshFlag = false;
    }
}

void FrmCydr::changeEvent(QEvent* e) {
    QDialog::changeEvent(e);
    // Only gaining activation does anything; losing it, or any other change event, stops here.
    if (e->type() != QEvent::ActivationChange || !isActiveWindow()) return;
    // Activated during an import: the tree is read once the import has let go of the database.
    m_ctx.db.whenFree(this, "activated", [this] {
        if (m_ctx.state.RefreshFlag) {
            refreshTree();
            m_ctx.state.RefreshFlag = false;
        }
        // Cleared on every activation, whether or not the tree was reloaded.
        m_ctx.state.DialogTag.clear();
        m_ctx.state.DialogValue.clear();
    });
}

void FrmCydr::startImport() {
    // Both are required: a blank box or an empty code, as after a reload that lost the unit, stops
    // here with a notice.
    if (m_text1->text().trimmed().isEmpty() || m_unitCode.isEmpty()) {
        m_ctx.notifier.notice(u"请选择数据所属单位！"_s);
        return;
    }
    const QString path = chooseFile ? chooseFile() : QString();
    if (path.isEmpty()) return;
    exchange::FourSheetImport import(m_ctx.db, m_ctx.clock, m_ctx.notifier);
    m_label5->setText(u"正在处理数据，请稍候......"_s);
    m_bar->setValue(0);
    m_bar->show();
    m_label5->show();
    m_open->setEnabled(false);
    {
        // Every person is computed as he is written: the wait cursor, the bar, and the window
        // drawn meanwhile.
        BusyScope busy(&m_ctx.db, m_bar);
        ProgressSteps progress(busy.progress(), [this](int n) { emit personImported(n); });
        import.setProgress(&progress);
        m_last = import.run(path, m_unitCode);
    }
    // By now the block has ended, so the busy scope and the progress relay are gone before the
    // button comes back.
    m_open->setEnabled(true);
    // After a successful import the bar stays shown with the end message; any other status hides
    // both bar and label.
    if (m_last.status == exchange::FourSheetOutcome::Status::Imported) {
        m_label5->setText(u"数据导入完毕！请检查....."_s);
    } else {
        m_bar->hide();
        m_label5->hide();
    }
}

void FrmCydr::done(int result) {
    // Raised on every close so that the windows behind reload whatever the import wrote.
    m_ctx.state.RefreshFlag = true;
    QDialog::done(result);
}

} // namespace kav
