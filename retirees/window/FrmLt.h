#pragma once
// 离退休人员: the retirees of a unit with their pension changes, a post filter, a name search,
// the export of the list and the retirement reminder.

#include "UiContext.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace kav {

class RetireeGrid;

class FrmLt : public QDialog {
    Q_OBJECT
  public:
    explicit FrmLt(UiContext& ctx, QWidget* parent = nullptr);

    // Asks for the file an export writes; an empty answer cancels. Tests answer without a dialog.
    using SaveFileChooser = std::function<QString(QWidget* parent, const QString& suggested)>;
    void setSaveFileChooser(SaveFileChooser chooser) { m_chooseFile = std::move(chooser); }
    // Opens the retirement reminder (modal); tests replace it.
    void setReminderOpener(std::function<void(QWidget*)> opener) { m_openReminder = std::move(opener); }
    // Opens the pay sheet of the retiree in DialogValue2 (modal); tests replace it.
    void setPensionPayOpener(std::function<void(QWidget*)> opener) { m_openPensionPay = std::move(opener); }

    // Rebuilds the tree and lists the current unit's retirees (after the pending row is saved).
    void LoadUnitTree();
    void exportList();
    void openReminder();
    void openPensionPay();

    RetireeGrid* grid() const { return m_grid; }
    QTreeWidget* tree() const { return m_tree; }
    QTableWidget* pensionChanges() const { return m_changes; }
    QComboBox* postFilter() const { return m_post; }
    QLineEdit* nameText() const { return m_name; }
    QPushButton* searchButton() const { return m_search; }
    QToolButton* printButton() const { return m_print; }
    QToolButton* exportButton() const { return m_export; }
    QToolButton* reminderButton() const { return m_reminder; }

  protected:
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;
    void reject() override;

  private:
    void nodeClicked(QTreeWidgetItem* node);
    void showPensionChanges(const QString& key);
    void loadUnit();

    UiContext& m_ctx;
    RetireeGrid* m_grid = nullptr;
    QTreeWidget* m_tree = nullptr;
    QTableWidget* m_changes = nullptr;
    QComboBox* m_post = nullptr;
    QLineEdit* m_name = nullptr;
    QPushButton* m_search = nullptr;
    QToolButton* m_print = nullptr;
    QToolButton* m_export = nullptr;
    QToolButton* m_reminder = nullptr;
    SaveFileChooser m_chooseFile;
    std::function<void(QWidget*)> m_openReminder;
    std::function<void(QWidget*)> m_openPensionPay;
    bool m_shown = false;
};

} // namespace kav
