#pragma once
// 人员编辑: the staff list window. A unit tree, a duty filter and a name search choose whom the
// staff list shows; the chosen person's salary-change records are listed below. The person
// editor is opened from here to add or change a person, a person is deleted with all records,
// and the allowances of the salary-change records are changed one record at a time or across
// the person's history.

#include "AllowanceEditing.h"
#include "StaffListing.h"
#include "UiContext.h"

#include <QDialog>

#include <array>
#include <functional>
#include <optional>

class QButtonGroup;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace kav {

class UnitPanel;

class RecordGrid;

class FrmEditRy : public QDialog {
    Q_OBJECT
  public:
    // Opens the person editor modally on a person (the empty key: a new person of the current
    // unit). Without it 增加人员 and 修改人员 are disabled.
    using PersonEditorOpener = std::function<void(QWidget* parent, const QString& personKey)>;

    FrmEditRy(UiContext& ctx, PersonEditorOpener openPersonEditor, QWidget* parent = nullptr);

    // Rebuilds the tree, selects the current unit's node and lists its staff.
    void LoadUnitTree();
    // The staff of the current unit; of the current unit holding a duty; of every unit by name.
    void LoadStaffGrid();
    void FilterStaffByPost(const QString& duty);
    void FindStaffByName();

    void addPerson();
    void editPerson();
    void deletePerson();
    // " 保 存" and "批量更改" of the allowance pages.
    void saveRecord();
    void bulkChange();

    QString currentPersonKey() const { return m_personKey; }
    QString currentPersonName() const { return m_personName; }

    QTreeWidget* tree() const { return m_tree; }
    RecordGrid* staffGrid() const { return m_staff; }
    RecordGrid* salaryGrid() const { return m_salary; }
    QComboBox* dutyFilter() const { return m_duty; }
    QLineEdit* nameBox() const { return m_name; }
    QPushButton* searchButton() const { return m_search; }
    QPushButton* addButton() const { return m_add; }
    QPushButton* editButton() const { return m_edit; }
    QPushButton* deleteButton() const { return m_delete; }
    QTabWidget* allowancePages() const { return m_pages; }
    // Boxes 0 to 9: 执行年月, 变化原因, the six allowances; the bulk page's 执行年月 and amount.
    QLineEdit* box(int n) const { return n >= 0 && n < 10 ? m_boxes[size_t(n)] : nullptr; }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* bulkButton() const { return m_bulk; }
    QComboBox* allowanceColumn() const { return m_column; }
    QRadioButton* scope(int n) const { return n >= 0 && n < 3 ? m_scopes[size_t(n)] : nullptr; }

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    QWidget* buildSidePanel();
    QWidget* buildAllowancePages();
    void nodeClicked(QTreeWidgetItem* node);
    void selectNodeQuietly(QTreeWidgetItem* node);
    // Lists the staff and makes the kept person (or the first listed) the current one.
    void list(stafflist::StaffListSource::Listing listing, const QString& argument, const QString& keepKey);
    void staffRowEntered(int row);
    // Lists the current person's records; the record with the kept identity stays the active row.
    void LoadSalaryGrid(const QString& keepId = QString());
    void salaryRowEntered(int row);
    void clearChosenRecord();
    // Reads both lists again, the current person kept when still listed.
    void reloadKeepingPerson();
    // "请先增加单位！" while no unit is chosen; false then.
    bool unitChosen();
    void showError(const DbError& error);
    void openEditor(const QString& key);

    UiContext& m_ctx;
    PersonEditorOpener m_openPersonEditor;
    stafflist::StaffListSource* m_staffSource = nullptr;
    stafflist::SalaryListSource* m_salarySource = nullptr;

    UnitPanel* m_panel = nullptr;
    // The panel's parts, named here as the window uses them.
    QTreeWidget* m_tree = nullptr;
    QComboBox* m_duty = nullptr;
    QLineEdit* m_name = nullptr;
    QPushButton* m_search = nullptr;
    RecordGrid* m_staff = nullptr;
    RecordGrid* m_salary = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_edit = nullptr;
    QPushButton* m_delete = nullptr;
    QTabWidget* m_pages = nullptr;
    std::array<QLineEdit*, 10> m_boxes{};
    QPushButton* m_save = nullptr;
    QPushButton* m_bulk = nullptr;
    QComboBox* m_column = nullptr;
    std::array<QRadioButton*, 3> m_scopes{};
    QButtonGroup* m_scopeGroup = nullptr;

    QString m_personKey;
    QString m_personName;
    std::optional<stafflist::ChosenRecord> m_chosen;
    bool m_shown = false;
};

} // namespace kav
