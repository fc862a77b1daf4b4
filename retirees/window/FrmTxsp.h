#pragma once
// 离退休人员工资编辑及打印: one retiree's pay sheet (the retiree key comes in DialogValue2), its
// save, and the retirement notice and approval form printed from it.

#include "PensionPayModel.h"
#include "UiContext.h"

#include <QDialog>

class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class QTableWidget;

namespace kav {

class FrmTxsp : public QDialog {
    Q_OBJECT
  public:
    explicit FrmTxsp(UiContext& ctx, QWidget* parent = nullptr);

    void save();
    // Edits not yet saved are given up only when the clerk says so.
    void reject() override;
    void PrintNotice();
    void PrintApproval();

    retirees::PensionPayModel* sheet() const { return m_model; }
    QTableView* sheetView() const { return m_view; }
    QTabWidget* tabs() const { return m_tabs; }
    QLineEdit* yearBox() const { return m_year; }
    QLineEdit* numberBox() const { return m_number; }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* noticeButton() const { return m_notice; }
    QPushButton* approvalButton() const { return m_approval; }

  private:
    void showState();
    // Widens the sheet's columns (and the window) until every text reads whole on its line, as
    // far as the screen has room (RoomToGrow); beyond that the longest texts show cut.
    void fitSheet();
    bool mayPrint();
    void printForm(bool notice);

    UiContext& m_ctx;
    retirees::PensionPayModel* m_model = nullptr;
    QTabWidget* m_tabs = nullptr;
    QTableView* m_view = nullptr;
    QTableWidget* m_changes = nullptr;
    QLineEdit* m_year = nullptr;
    QLineEdit* m_number = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_notice = nullptr;
    QPushButton* m_approval = nullptr;
};

} // namespace kav
