#pragma once
// 单位编辑: the unit tree beside the fields of one unit. A unit is added under the unit selected
// in the tree, renamed with every copy of its name, or deleted when it has no units below it;
// the order of siblings is set in a window of its own.

#include "UiContext.h"
#include "UnitMaintenance.h"

#include <QDialog>

#include <functional>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;

namespace kav {

class FrmDwbj : public QDialog {
    Q_OBJECT
  public:
    explicit FrmDwbj(UiContext& ctx, QWidget* parent = nullptr);

    // Opens the sibling order (modal); tests replace it.
    void setOrderOpener(std::function<void(QWidget*)> opener) { m_openOrder = std::move(opener); }

    // The toolbar's commands and the two buttons.
    void startAdd();
    void startUpdate();
    void deleteUnit();
    void openOrder();
    void save();
    void cancel();

    bool isEditing() const { return m_editing; }
    // The unit update and delete act on: its code (empty when none) and its stored name.
    QString currentCode() const { return m_currentCode; }
    QString currentName() const { return m_currentName; }

    QTreeWidget* tree() const { return m_tree; }
    QLineEdit* nameBox() const { return m_name; }
    QLineEdit* parentBox() const { return m_parent; }
    // 层次, 单位性质, 经费来源, 转正高定, 边远津贴类别, 可否浮动工资.
    QComboBox* list(int i) const { return m_lists[i]; }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* cancelButton() const { return m_cancel; }
    QAction* action(const QString& key) const;
    // Shown while a rename or a delete works through the person tables.
    QWidget* progressPanel() const { return m_busyPanel; }

  protected:
    void done(int result) override;

  private:
    void nodeChosen(QTreeWidgetItem* node);
    void showUnit(const records::UnitRow& row);
    void setEditing(bool on);
    void levelChosen();
    void reloadTree();
    units::UnitFields typed() const;
    std::optional<records::UnitRow> selectedUnit();
    void warn(const QString& text);
    // Runs a change that may read every person table of a province: the progress panel shows,
    // the wait cursor, the windows stay drawn and no second command starts meanwhile.
    void runBusy(const std::function<void()>& work);

    UiContext& m_ctx;
    QToolBar* m_toolbar = nullptr;
    QTreeWidget* m_tree = nullptr;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_parent = nullptr;
    QComboBox* m_lists[6] = {};
    QPushButton* m_save = nullptr;
    QPushButton* m_cancel = nullptr;
    QWidget* m_busyPanel = nullptr;
    QProgressBar* m_busyBar = nullptr;
    // The unit last chosen in the tree: a new unit goes below it or beside it.
    QString m_selectedCode;
    QString m_currentCode;
    QString m_currentName;
    bool m_editing = false;
    std::function<void(QWidget*)> m_openOrder;
};

} // namespace kav
