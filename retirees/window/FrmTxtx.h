/*
 * Declares the retirement-reminder dialog. The three actions are public, and each control has a
 * getter, so the dialog can be driven without clicks. setSaveFileChooser replaces the file dialog
 * that the export opens.
 */
#pragma once
// 在职人员退休提醒: the staff of a unit who reach a set age by a set month, their export and
// their conversion to retirees.

#include "RetirementReminder.h"
#include "UiContext.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QLineEdit;
class QPushButton;
class QAbstractTableModel;
class QTableView;
class QTreeWidget;
class QTreeWidgetItem;

namespace kav {

class FrmTxtx : public QDialog {
    Q_OBJECT
  public:
    explicit FrmTxtx(UiContext& ctx, QWidget* parent = nullptr);

    using SaveFileChooser = std::function<QString(QWidget* parent, const QString& suggested)>;
    // The chooser gets the dialog and a suggested file name; an empty return cancels the export.
    void setSaveFileChooser(SaveFileChooser chooser) { m_chooseFile = std::move(chooser); }

    void query();
    void exportList();
    void convert();

    QTreeWidget* tree() const { return m_tree; }
    QComboBox* category() const { return m_category; }
    QLineEdit* monthText() const { return m_month; }
    QLineEdit* ageText() const { return m_age; }
    QTableView* list() const { return m_list; }
    QPushButton* queryButton() const { return m_query; }
    QPushButton* exportButton() const { return m_export; }
    QPushButton* convertButton() const { return m_convert; }

  private:
    void nodeClicked(QTreeWidgetItem* node);
    void showRows(const std::vector<QStringList>& rows);
    void loadStaff();

    UiContext& m_ctx;
    retirees::RetirementReminder m_reminder;
    QTreeWidget* m_tree = nullptr;
    QComboBox* m_category = nullptr;
    QLineEdit* m_month = nullptr;
    QLineEdit* m_age = nullptr;
    QPushButton* m_query = nullptr;
    QPushButton* m_export = nullptr;
    QPushButton* m_convert = nullptr;
    QTableView* m_list = nullptr;
    // Held as the base type, although the .cpp casts it to its own ListedRows, so it must always
    // be set to one.
    QAbstractTableModel* m_listed = nullptr;
    // The rows shown; the list model points into this vector, so it must be changed only through
    // showRows.
    std::vector<QStringList> m_rows;
    SaveFileChooser m_chooseFile;
};

} // namespace kav
