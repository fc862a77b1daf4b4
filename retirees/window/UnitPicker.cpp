#include "UnitPicker.h"

#include "UnitTree.h"

#include <QSignalBlocker>
#include <QTreeWidget>

namespace kav {

void RebuildUnitTree(Db& db, AppState& state, QTreeWidget* tree) {
    const QSignalBlocker block(tree);
    FillUnitTree(db, tree);
    tree->expandAll();
    // The node shown is the unit whose list is shown, so the tree and the list never disagree.
    QTreeWidgetItem* node =
        state.CurrentUnitCode.isEmpty() ? nullptr : FindNodeByUnitCode(tree, state.CurrentUnitCode);
    if (!node) {
        node = FindNodeByIndex(tree, 1);
        if (node) {
            state.CurrentUnitCode = NodeUnitCode(node);
            state.CurrentUnitName = node->text(0);
        }
    }
    if (node) tree->setCurrentItem(node);
}

} // namespace kav
