#pragma once
// 人员调动: moves serving staff with their whole history to another unit. The clerk lists
// persons (a unit from the tree, a post within the current unit, or a name over all units),
// ticks them, chooses the receiving unit through the unit chooser and confirms.

#include "StaffTransfer.h"
#include "UiContext.h"

#include <QDialog>

#include <functional>
#include <optional>
#include <vector>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace kav {

class FrmRydd : public QDialog {
    Q_OBJECT
  public:
    // Opens the unit chooser modally; true with the chosen unit's name and code when the clerk
    // chose one. Without it the receiving unit cannot be chosen.
    using UnitChooser = std::function<bool(QWidget* parent, QString* name, QString* code)>;

    FrmRydd(UiContext& ctx, UnitChooser chooseUnit, QWidget* parent = nullptr);

    QTreeWidget* tree() const { return m_tree; }
    QComboBox* dutyList() const { return m_duty; }
    QLineEdit* nameBox() const { return m_name; }
    QPushButton* searchButton() const { return m_search; }
    QTreeWidget* staffList() const { return m_staff; }
    QLineEdit* unitNameBox() const { return m_unitName; }
    QLineEdit* unitCodeBox() const { return m_unitCode; }
    QPushButton* chooseButton() const { return m_choose; }
    QPushButton* confirmButton() const { return m_confirm; }

    void clickNode(QTreeWidgetItem* node);
    void chooseDuty(const QString& duty);
    void searchName();
    void chooseReceivingUnit();
    void confirm();
    // Ticks the person of the key in the list; false when not listed.
    bool tick(const QString& key, bool ticked = true);
    QStringList listedKeys() const;

  private:
    void fill(const std::optional<std::vector<records::StaffBrief>>& persons);

    UiContext& m_ctx;
    UnitChooser m_chooseUnit;
    order::StaffTransfer m_transfer;
    QTreeWidget* m_tree = nullptr;
    QComboBox* m_duty = nullptr;
    QLineEdit* m_name = nullptr;
    QPushButton* m_search = nullptr;
    QTreeWidget* m_staff = nullptr;
    QLineEdit* m_unitName = nullptr;
    QLineEdit* m_unitCode = nullptr;
    QPushButton* m_choose = nullptr;
    QPushButton* m_confirm = nullptr;
    QPushButton* m_quit = nullptr;
};

} // namespace kav
