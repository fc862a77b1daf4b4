#pragma once
// 人员分类设置: the report-to category of the current unit's staff, set for ticked persons.

#include "StaffRecords.h"
#include "UiContext.h"

#include <QDialog>

class QPushButton;
class QRadioButton;
class QTreeWidget;

namespace kav {

class FrmRsdl : public QDialog {
    Q_OBJECT
  public:
    explicit FrmRsdl(UiContext& ctx, QWidget* parent = nullptr);

    QTreeWidget* list() const { return m_list; }
    QRadioButton* option(int i) const { return m_options[i]; }
    QPushButton* invertButton() const { return m_invert; }
    QPushButton* saveButton() const { return m_save; }

    void LoadStaffList();
    // 反向选择
    void invertTicks();
    // 保存设置
    void saveSettings();

  private:
    UiContext& m_ctx;
    records::StaffRecords m_staff;
    QTreeWidget* m_list;
    QRadioButton* m_options[3];
    QPushButton* m_invert;
    QPushButton* m_save;
};

} // namespace kav
