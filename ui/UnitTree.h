#pragma once
// The tree of organisational units (table dwmc), built the same way in every window that
// shows one. A node's key is its level letter A to D followed by the unit's 编号; its index is
// its 1-based position in the order the nodes were added (a unit, then its children with their
// subtrees, then its next sibling).

#include "AppState.h"
#include "Db.h"

#include <QList>
#include <QString>

class QAbstractItemView;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace kav {

// Removes all nodes of the tree and builds it from dwmc: units of level 一 by 排序, under each
// the units of level 二 whose 上级单位 is the parent's trimmed name, and so on down to level 四.
// Units of another level, and units whose parent is not in the tree, get no node. Each node
// shows its whole name (the tree scrolls sideways when narrower) and has it as its tooltip.
void FillUnitTree(Db& db, QTreeWidget* tree);

// The largest share of its window a unit tree's pane takes to show its names whole: a clerk's
// list still needs the rest of the window.
inline constexpr double kUnitTreeShare = 0.4;

// Keeps the pane that holds a unit tree (the tree standing in the pane's own box layout) as wide
// as the tree's longest name needs, so that units whose names differ only at their ends, as
// sibling institutes' do, read apart at the window's opening size. The pane is never narrower
// than designed nor, for a name, wider than kUnitTreeShare of its window, nor wider than the
// lists beside it leave (KeepListsBeside): a longer name is reached by the tree's horizontal
// scroll bar and told by its tooltip. The width follows each filling of the tree, each resize
// of the window and each change of what the lists beside need.
void KeepUnitTreeWide(QTreeWidget* tree, QWidget* pane, int designedWidth);

// The lists standing in the row of a pane kept wide (or on the pages of a tab strip there): the
// pane widens only as far as each of them still shows every column without scrolling sideways.
// While the row is too narrow for them even beside the pane at its designed width, they scroll
// and the pane keeps its designed width: their columns never make the window wider.
void KeepListsBeside(QWidget* pane, const QList<QAbstractItemView*>& lists);

QString NodeKey(const QTreeWidgetItem* node);
// The unit code of a node: its key without the level letter.
QString NodeUnitCode(const QTreeWidgetItem* node);
int NodeIndex(const QTreeWidgetItem* node);
// The level of a node, 1 to 4.
int NodeLevel(const QTreeWidgetItem* node);

// Look-ups among the nodes of a filled tree; null when there is none.
QTreeWidgetItem* FindNodeByIndex(QTreeWidget* tree, int index);
QTreeWidgetItem* FindNodeByUnitCode(QTreeWidget* tree, const QString& unitCode);
// The first node, in index order, whose text equals the given text.
QTreeWidgetItem* FindNodeByText(QTreeWidget* tree, const QString& text);
int NodeCount(QTreeWidget* tree);

// The node of the current unit, found by its code so that a tree and a list never name two
// units; the first unit when none is current or it is gone. The current unit, its name and
// SelectedNodeIndex follow the node. Null when the tree is empty.
QTreeWidgetItem* TakeCurrentUnitNode(QTreeWidget* tree, AppState& state);

} // namespace kav
