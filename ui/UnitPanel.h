#pragma once
// The side panel of the windows that list a unit's people: the unit tree, a list of posts to
// filter the unit's people by (按职务) and a name to search every unit for (按姓名, ">>"). The
// panel builds and lays these out once; what choosing a unit, a post or a name does is the
// window's, handed in as callbacks together with the few ways the windows differ.

#include <QFrame>
#include <QMargins>
#include <QStringList>

#include <functional>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace kav {

struct UnitPanelSetup {
    // The designed width in pixels, widened for the tree's names (KeepUnitTreeWide); 0 leaves
    // it to the layout.
    int width = 0;
    bool whiteBackground = true;
    QMargins margins; // around the panel's contents
    // Object names of the parts, as the window's callers look them up (empty: none).
    QString panelObjectName = QStringLiteral("Pic1");
    QString treeObjectName;
    QString postsObjectName;
    QString nameBoxObjectName;
    QString searchObjectName;
    // Shown above the tree, and between the tree and the filters (null: nothing).
    QWidget* aboveTree = nullptr;
    QWidget* belowTree = nullptr;

    QStringList posts;   // the 按职务 list; none chosen at first
    int postsShown = 16; // rows the open list shows

    // A unit is chosen by a click, and with keyboardChooses also by moving the current node
    // with the keys. A click on a node the press itself just made current does not choose it a
    // second time; a click on the current node chooses it again unless clickChoosesAgain says no.
    std::function<void(QTreeWidgetItem*)> chooseUnit;
    bool keyboardChooses = false;
    std::function<bool(QTreeWidgetItem*)> clickChoosesAgain;

    // The post chosen in the list (trimmed), and the search asked for by ">>" (the name box's
    // text, trimmed; an empty text is the window's to refuse). choosePost returns false when the
    // window refused the choice and still lists as before; the list then shows the post in force
    // again.
    std::function<bool(const QString&)> choosePost;
    std::function<void(const QString&)> searchName;
    // Enter in the name box: nothing of the panel's own, a search, or the next field.
    enum class NameEnter { Default, Searches, MovesFocus };
    NameEnter nameEnter = NameEnter::Default;
};

class UnitPanel : public QFrame {
    Q_OBJECT
  public:
    UnitPanel(UnitPanelSetup setup, QWidget* parent);

    QTreeWidget* tree() const { return m_tree; }
    QComboBox* posts() const { return m_posts; }
    QLineEdit* nameBox() const { return m_name; }
    QPushButton* searchButton() const { return m_search; }

    // Makes the node current (and shows it) without choosing it: the window's own selection.
    void selectQuietly(QTreeWidgetItem* node);
    // Puts the post list back to these posts, none chosen.
    void setPosts(const QStringList& posts);
    // The item of the post list whose choice the window took last (-1: none).
    int postInForce() const { return m_postInForce; }

  private:
    UnitPanelSetup m_setup;
    QTreeWidget* m_tree = nullptr;
    QComboBox* m_posts = nullptr;
    QLineEdit* m_name = nullptr;
    QPushButton* m_search = nullptr;
    bool m_selecting = false;
    int m_postInForce = -1;
    // A unit is being chosen (the window's callback runs).
    bool m_choosing = false;
    // The node the last press made current and chose; its click that follows is the same choice.
    QTreeWidgetItem* m_pressChose = nullptr;
};

} // namespace kav
