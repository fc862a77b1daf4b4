#pragma once
// The editor of one kind of allowance standard, made for either kind: 津贴标准编辑 (the
// allowance standards with their document numbers) and 边远津贴设置 (the remote-area
// allowance). The clerk adds a standard with its post rows, deletes one and types the amounts.

#include "AllowanceStandards.h"
#include "UiContext.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace kav {

class StandardGrid;

class FrmJt : public QDialog {
    Q_OBJECT
  public:
    FrmJt(UiContext& ctx, const allowances::StandardKind& kind, QWidget* parent = nullptr);

    // The month box: the editable month list, or the date box of the kind without documents.
    QLineEdit* monthBox() const { return m_monthBox; }
    QComboBox* monthList() const { return m_months; }
    QComboBox* documentList() const { return m_documents; }
    QPushButton* addButton() const { return m_add; }
    QPushButton* deleteButton() const { return m_delete; }
    StandardGrid* grid() const { return m_grid; }

    void FillCombos();
    void LoadAll();
    void LoadMonth();
    void pickMonth(const QString& month);
    void pickDocument(const QString& number);
    void add();
    void remove();

    // Stores the amount still being typed first; stays open when it cannot be stored.
    void reject() override;

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    UiContext& m_ctx;
    allowances::AllowanceStandards m_standards;
    QComboBox* m_months = nullptr;
    QComboBox* m_documents = nullptr;
    QLineEdit* m_monthBox = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_delete = nullptr;
    StandardGrid* m_grid = nullptr;
};

} // namespace kav
