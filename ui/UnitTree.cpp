#include "UnitTree.h"

#include "ColumnLayout.h"
#include "Icons.h"
#include "UnitRecords.h"

#include <QBoxLayout>
#include <QEvent>
#include <QFrame>
#include <QHeaderView>
#include <QLayout>
#include <QPointer>
#include <QScrollBar>
#include <QSpacerItem>
#include <QStyle>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <algorithm>

namespace kav {

namespace {

enum Role { KeyRole = Qt::UserRole + 1, IndexRole, LevelRole };

const QString kLevelNames[] = {QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三"),
                               QStringLiteral("四")};
const QChar kLevelLetters[] = {QLatin1Char('A'), QLatin1Char('B'), QLatin1Char('C'), QLatin1Char('D')};

struct Builder {
    records::UnitRecords units;
    QTreeWidget* tree;
    int nextIndex = 1;

    QTreeWidgetItem* addNode(QTreeWidgetItem* parent, int level, const records::UnitRow& r) {
        auto* node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
        node->setText(0, r.name.text());
        // A deep unit's name may run past the tree's edge: the clerk scrolls sideways or points.
        node->setToolTip(0, r.name.text());
        node->setData(0, KeyRole, QString(kLevelLetters[level - 1]) + r.code.text());
        node->setData(0, IndexRole, nextIndex++);
        node->setData(0, LevelRole, level);
        node->setIcon(0, LoadIcon(QStringLiteral("level%1").arg(level)));
        return node;
    }

    // The units of one level below the named parent (none for level 一), each followed at once
    // by its own subtree, so the indexes count in the order the operator reads the tree.
    void addLevel(QTreeWidgetItem* parent, int level, const QString& parentName) {
        const std::vector<records::UnitRow> rows =
            level == 1 ? units.topLevel() : units.childrenOf(kLevelNames[level - 1], parentName);
        for (const records::UnitRow& r : rows) {
            QTreeWidgetItem* node = addNode(parent, level, r);
            if (level < 4) addLevel(node, level + 1, r.name.trimmed());
        }
    }
};

} // namespace

void FillUnitTree(Db& db, QTreeWidget* tree) {
    const bool blocked = tree->blockSignals(true);
    tree->clear();
    tree->setColumnCount(1);
    tree->setHeaderHidden(true);
    // The column is as wide as its widest name, so that no name is cut to "第1局…": a tree
    // narrower than that scrolls sideways. The width follows the names once they are all in
    // and shown: measured while each node came in, it was measured again for every node.
    tree->header()->setStretchLastSection(false);
    tree->header()->setSectionResizeMode(0, QHeaderView::Interactive);
    tree->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    Builder b{records::UnitRecords(db), tree};
    b.addLevel(nullptr, 1, QString());
    tree->expandAll();
    tree->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    tree->blockSignals(blocked);
}

namespace {

// The width a tree needs to show every node's name whole, beside its vertical scroll bar: the
// view's own measure of its column, the deepest indentation with each node's icon, check box
// and text, as its delegate draws them.
int unitTreeWidth(const QTreeWidget* tree) {
    const int names = std::max(0, static_cast<const QAbstractItemView*>(tree)->sizeHintForColumn(0));
    const int bar =
        tree->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, tree->verticalScrollBar());
    return names + bar + 2 * tree->frameWidth();
}

// Makes a layout and every layout nested in it measure their items again. A widget's
// updateGeometry tells only the outermost layout of its parent: a layout nested there would
// answer with the least size it measured before, as if the widget's new least size had not come.
void ForgetMeasures(QLayout* layout) {
    if (!layout) return;
    layout->invalidate();
    for (int i = 0; i < layout->count(); ++i)
        ForgetMeasures(layout->itemAt(i)->layout());
}

// Sets its pane's width from its tree's names whenever the tree is filled again, the pane's
// row changes width or a list beside it needs another width.
//
// The pane is never narrower than designed. Its widest is the names' need, at most the share of
// the window: that width is what the pane asks its layout for, never what it insists on, so a
// window never grows for a name nor stays wider than the clerk wants it. The lists beside it
// insist on showing every column, while the row has room for them beside the pane at its
// designed width: the layout then gives the pane only what they leave. Lists too wide for the
// row even then scroll sideways, and the pane keeps its designed width beside them.
class TreeWidthKeeper : public QObject {
  public:
    TreeWidthKeeper(QTreeWidget* tree, QWidget* pane, int designed)
        : QObject(pane), m_tree(tree), m_pane(pane), m_designed(designed) {
        QAbstractItemModel* model = tree->model();
        // FillUnitTree quiets the tree's own signals, never its model's.
        connect(model, &QAbstractItemModel::rowsInserted, this, &TreeWidthKeeper::later);
        connect(model, &QAbstractItemModel::rowsRemoved, this, &TreeWidthKeeper::later);
        connect(model, &QAbstractItemModel::modelReset, this, &TreeWidthKeeper::later);
        connect(model, &QAbstractItemModel::dataChanged, this, &TreeWidthKeeper::later);
        // What the pane asks for: a row of no height in its own column.
        if (auto* box = qobject_cast<QBoxLayout*>(pane->layout())) {
            m_ask = new QSpacerItem(0, 0, QSizePolicy::Preferred, QSizePolicy::Fixed);
            box->addItem(m_ask);
        }
        pane->installEventFilter(this);
        watchWindow();
        fit();
    }

    void keepBeside(const QList<QAbstractItemView*>& lists) {
        for (QAbstractItemView* list : lists) {
            m_beside.append({list, list->minimumWidth()});
            // Their columns are fitted again as their rows change and as they are resized; a
            // vertical scroll bar that comes or goes takes or gives back its width.
            list->installEventFilter(this);
            list->verticalScrollBar()->installEventFilter(this);
        }
        later();
    }

    void fit() {
        if (!m_tree) return;
        if (m_pane->minimumWidth() != m_designed) m_pane->setMinimumWidth(m_designed);
        int margins = 0;
        if (const QLayout* l = m_pane->layout())
            margins = l->contentsMargins().left() + l->contentsMargins().right();
        if (const auto* frame = qobject_cast<const QFrame*>(m_pane)) margins += 2 * frame->frameWidth();
        const int need = unitTreeWidth(m_tree) + margins;
        // Lists that scroll sideways even beside the designed pane would only lose more columns.
        const int most = keepColumns() ? int(m_pane->window()->width() * kUnitTreeShare) : m_designed;
        const int width = std::max(m_designed, std::min(need, most));
        if (m_pane->maximumWidth() != width) m_pane->setMaximumWidth(width);
        if (m_ask && m_ask->sizeHint().width() != width) {
            m_ask->changeSize(width, 0, QSizePolicy::Preferred, QSizePolicy::Fixed);
            m_pane->layout()->invalidate();
        }
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_pane) {
            // A pane built before it was put in its window learns its window when shown.
            if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show) {
                watchWindow();
                fit();
            }
        } else if (watched == m_window || watched == m_row) {
            // Before the row's layout lays it out at its new width, and again once the window's
            // layouts have all run (a row not yet shown learns its width only then).
            if (event->type() == QEvent::Resize) {
                fit();
                later();
            }
        } else if (event->type() == QEvent::DynamicPropertyChange || event->type() == QEvent::Show ||
                   event->type() == QEvent::Hide) {
            later();
        }
        return false;
    }

  private:
    struct Beside {
        QPointer<QAbstractItemView> list;
        int ownMinimum;
    };

    // The lists beside take their columns' width as their least, unless the row cannot hold
    // them with the pane at its designed width: then they scroll as they would without it, and
    // the answer is false.
    bool keepColumns() {
        QWidget* row = m_pane->parentWidget();
        if (m_beside.isEmpty() || !row || !row->layout()) return true;
        QLayout* layout = row->layout();
        auto setLeast = [&](bool showColumns) {
            for (const Beside& b : m_beside) {
                if (!b.list) continue;
                const int least =
                    showColumns ? std::max(b.ownMinimum, WidthShowingColumns(b.list)) : b.ownMinimum;
                if (b.list->minimumWidth() != least) b.list->setMinimumWidth(least);
            }
            // The widgets between a list and the row keep their least sizes until their own
            // layouts run: they are told now, and every layout on the way measures again, so that
            // the row measures and lays out the lists' least sizes as they are now.
            for (const Beside& b : m_beside)
                for (QWidget* w = b.list; w && w != row; w = w->parentWidget()) {
                    w->updateGeometry();
                    if (QWidget* holder = w->parentWidget()) ForgetMeasures(holder->layout());
                }
            ForgetMeasures(layout);
        };
        setLeast(true);
        if (layout->minimumSize().width() <= row->width()) return true;
        setLeast(false);
        return false;
    }

    void watchWindow() {
        QWidget* window = m_pane->window();
        QWidget* row = m_pane->parentWidget();
        if (row != m_row) {
            if (m_row) m_row->removeEventFilter(this);
            m_row = row;
            if (row) row->installEventFilter(this);
        }
        if (window == m_window) return;
        if (m_window) m_window->removeEventFilter(this);
        m_window = window;
        if (window != m_pane && window != row) window->installEventFilter(this);
    }

    void later() {
        if (m_later) return;
        m_later = true;
        // Measured once the filling is done: a tree filled node by node is measured once.
        QTimer::singleShot(0, this, [this] {
            m_later = false;
            fit();
        });
    }

    QPointer<QTreeWidget> m_tree;
    QWidget* m_pane;
    QPointer<QWidget> m_window;
    QPointer<QWidget> m_row;
    int m_designed;
    QSpacerItem* m_ask = nullptr;
    QList<Beside> m_beside;
    bool m_later = false;
};

} // namespace

void KeepUnitTreeWide(QTreeWidget* tree, QWidget* pane, int designedWidth) {
    new TreeWidthKeeper(tree, pane, designedWidth);
}

void KeepListsBeside(QWidget* pane, const QList<QAbstractItemView*>& lists) {
    for (QObject* child : pane->children())
        if (auto* keeper = dynamic_cast<TreeWidthKeeper*>(child)) keeper->keepBeside(lists);
}

QString NodeKey(const QTreeWidgetItem* node) {
    return node ? node->data(0, KeyRole).toString() : QString();
}
QString NodeUnitCode(const QTreeWidgetItem* node) {
    return NodeKey(node).mid(1);
}
int NodeIndex(const QTreeWidgetItem* node) {
    return node ? node->data(0, IndexRole).toInt() : 0;
}
int NodeLevel(const QTreeWidgetItem* node) {
    return node ? node->data(0, LevelRole).toInt() : 0;
}

QTreeWidgetItem* FindNodeByIndex(QTreeWidget* tree, int index) {
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if (NodeIndex(*it) == index) return *it;
    return nullptr;
}

QTreeWidgetItem* FindNodeByUnitCode(QTreeWidget* tree, const QString& unitCode) {
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if (NodeUnitCode(*it) == unitCode) return *it;
    return nullptr;
}

QTreeWidgetItem* FindNodeByText(QTreeWidget* tree, const QString& text) {
    // The iterator walks in pre-order, the order the indexes were given in.
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if ((*it)->text(0) == text) return *it;
    return nullptr;
}

int NodeCount(QTreeWidget* tree) {
    int n = 0;
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        ++n;
    return n;
}

QTreeWidgetItem* TakeCurrentUnitNode(QTreeWidget* tree, AppState& state) {
    if (NodeCount(tree) == 0) return nullptr;
    QTreeWidgetItem* node =
        state.CurrentUnitCode.isEmpty() ? nullptr : FindNodeByUnitCode(tree, state.CurrentUnitCode);
    if (!node) node = FindNodeByIndex(tree, 1);
    if (!node) return nullptr;
    state.CurrentUnitCode = NodeUnitCode(node);
    state.CurrentUnitName = node->text(0);
    state.SelectedNodeIndex = NodeIndex(node);
    return node;
}

} // namespace kav
