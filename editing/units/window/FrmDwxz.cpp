/*
 * Shows the unit tree for picking one unit and hands the pick back through m_ctx.state. A click
 * stores the node's code in DialogValue2 and its text in DialogValue, and a double click does the
 * same and then accepts. ChooseUnit clears both values before and after the dialog and treats a
 * non-empty code as the answer, so a single click followed by closing the window still counts as a
 * choice.
 */
#include "FrmDwxz.h"

#include "UnitTree.h"

#include <QSignalBlocker>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace kav {

FrmDwxz::FrmDwxz(UiContext& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx) {
    setWindowTitle(QStringLiteral("单位选择(双击单位名称选定)"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setFixedSize(Tw(4845), Tw(7755));
    m_tree = new QTreeWidget(this);
    m_tree->setHeaderHidden(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(m_tree);

    try {
        FillUnitTree(ctx.db, m_tree);
    } catch (const DbError& e) {
        ctx.notifier.notice(e.clerkText());
    }
    // The first unit stands selected so the keyboard has a place to start; it hands nothing back.
    if (QTreeWidgetItem* first = FindNodeByIndex(m_tree, 1)) {
        const QSignalBlocker block(m_tree);
        m_tree->setCurrentItem(first);
    }
    connect(m_tree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* node) { handBack(node); });
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* node) {
        handBack(node);
        accept();
    });
}

void FrmDwxz::handBack(QTreeWidgetItem* node) {
    if (!node) return;
    m_ctx.state.DialogValue2 = NodeUnitCode(node);
    m_ctx.state.DialogValue = node->text(0);
}

bool ChooseUnit(UiContext& ctx, QWidget* parent, QString* name, QString* code) {
    AppState& s = ctx.state;
    s.DialogValue.clear();
    s.DialogValue2.clear();
    FrmDwxz(ctx, parent).exec();
    // The stored code decides the outcome; the return value of exec is not used.
    const bool chosen = !s.DialogValue2.isEmpty();
    if (chosen) {
        *name = s.DialogValue;
        *code = s.DialogValue2;
    }
    s.DialogValue.clear();
    s.DialogValue2.clear();
    return chosen;
}

} // namespace kav
