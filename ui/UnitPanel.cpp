#include "UnitPanel.h"

#include "EnterMovesFocus.h"
#include "UnitTree.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace kav {

namespace {

// A press or a key makes a node current, which chooses its unit, and then selects the node. When
// the window refused the choice and put the current node back, the highlight stays with that node
// too, so the tree never shows a unit the lists do not.
class ChooserTree : public QTreeWidget {
  public:
    using QTreeWidget::QTreeWidget;

  protected:
    void mousePressEvent(QMouseEvent* event) override {
        QTreeWidget::mousePressEvent(event);
        highlightCurrent();
    }
    void keyPressEvent(QKeyEvent* event) override {
        QTreeWidget::keyPressEvent(event);
        highlightCurrent();
    }

  private:
    void highlightCurrent() {
        const QModelIndex current = currentIndex();
        if (current.isValid() && !selectionModel()->isSelected(current))
            selectionModel()->select(current,
                                     QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
};

} // namespace

UnitPanel::UnitPanel(UnitPanelSetup setup, QWidget* parent) : QFrame(parent), m_setup(std::move(setup)) {
    const UnitPanelSetup& s = m_setup;
    if (!s.panelObjectName.isEmpty()) setObjectName(s.panelObjectName);
    if (s.width > 0) setFixedWidth(s.width);
    if (s.whiteBackground) {
        setAutoFillBackground(true);
        QPalette white = palette();
        white.setColor(QPalette::Window, Qt::white);
        setPalette(white);
    }
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(s.margins);
    v->setSpacing(4);

    if (s.aboveTree) v->addWidget(s.aboveTree);
    m_tree = new ChooserTree(this);
    if (!s.treeObjectName.isEmpty()) m_tree->setObjectName(s.treeObjectName);
    m_tree->setHeaderHidden(true);
    m_tree->setIconSize(QSize(16, 16));
    m_tree->setFrameShape(QFrame::NoFrame);
    v->addWidget(m_tree, 1);
    if (s.belowTree) v->addWidget(s.belowTree);
    // Sibling units often differ only at the end of their names: the panel widens for them.
    if (s.width > 0) KeepUnitTreeWide(m_tree, this, s.width);

    auto* postRow = new QHBoxLayout;
    postRow->setContentsMargins(4, 0, 4, 0);
    postRow->addWidget(new QLabel(QStringLiteral("按职务"), this));
    m_posts = new QComboBox(this);
    if (!s.postsObjectName.isEmpty()) m_posts->setObjectName(s.postsObjectName);
    m_posts->setPlaceholderText(QStringLiteral("选择职务"));
    m_posts->setMaxVisibleItems(s.postsShown);
    setPosts(s.posts);
    postRow->addWidget(m_posts, 1);
    v->addLayout(postRow);

    auto* nameRow = new QHBoxLayout;
    nameRow->setContentsMargins(4, 0, 4, 0);
    nameRow->addWidget(new QLabel(QStringLiteral("按姓名"), this));
    m_name = new QLineEdit(this);
    if (!s.nameBoxObjectName.isEmpty()) m_name->setObjectName(s.nameBoxObjectName);
    nameRow->addWidget(m_name, 1);
    m_search = new QPushButton(QStringLiteral(">>"), this);
    if (!s.searchObjectName.isEmpty()) m_search->setObjectName(s.searchObjectName);
    m_search->setToolTip(QStringLiteral("按姓名查询"));
    m_search->setFixedWidth(32);
    nameRow->addWidget(m_search);
    v->addLayout(nameRow);

    // The tree is rebuilt by the window: a node of the old tree is no press to remember.
    connect(m_tree->model(), &QAbstractItemModel::modelAboutToBeReset, this,
            [this] { m_pressChose = nullptr; });
    connect(m_tree->model(), &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this] { m_pressChose = nullptr; });
    if (s.keyboardChooses) {
        connect(m_tree, &QTreeWidget::currentItemChanged, this,
                [this](QTreeWidgetItem* node, QTreeWidgetItem*) {
                    if (m_selecting || !node || !m_setup.chooseUnit) return;
                    m_pressChose = node;
                    m_choosing = true;
                    m_setup.chooseUnit(node);
                    m_choosing = false;
                });
    }
    connect(m_tree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* node, int) {
        if (!node || !m_setup.chooseUnit) return;
        if (m_setup.clickChoosesAgain) {
            if (!m_setup.clickChoosesAgain(node)) return;
        } else if (node == m_pressChose) {
            m_pressChose = nullptr;
            return;
        }
        m_setup.chooseUnit(node);
    });
    connect(m_posts, &QComboBox::activated, this, [this](int index) {
        if (!m_setup.choosePost) return;
        if (m_setup.choosePost(m_posts->itemText(index).trimmed()))
            m_postInForce = index;
        else
            m_posts->setCurrentIndex(m_postInForce);
    });
    auto search = [this] {
        if (m_setup.searchName) m_setup.searchName(m_name->text().trimmed());
    };
    connect(m_search, &QPushButton::clicked, this, search);
    switch (s.nameEnter) {
    case UnitPanelSetup::NameEnter::Default:
        break;
    case UnitPanelSetup::NameEnter::Searches:
        // Enter in the box searches; the button itself is pressed only when it has the focus.
        connect(m_name, &QLineEdit::returnPressed, this, search);
        break;
    case UnitPanelSetup::NameEnter::MovesFocus:
        m_name->installEventFilter(new EnterMovesFocus(this));
        break;
    }
}

void UnitPanel::selectQuietly(QTreeWidgetItem* node) {
    m_selecting = true;
    m_tree->setCurrentItem(node);
    if (node) m_tree->scrollToItem(node);
    m_selecting = false;
    // A window that refuses the choice a press made puts the node back; the click that ends the
    // same press is still that choice and must not ask again.
    if (!m_choosing) m_pressChose = nullptr;
}

void UnitPanel::setPosts(const QStringList& posts) {
    m_posts->clear();
    m_posts->addItems(posts);
    m_posts->setCurrentIndex(-1);
    m_postInForce = -1;
}

} // namespace kav
