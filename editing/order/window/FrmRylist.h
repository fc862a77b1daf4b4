#pragma once
// 人员显示位置排序: the display order of the current unit's staff. The clerk finds a person,
// moves one place at a time or beside a person given by key, and saves the list order.

#include "StaffOrder.h"
#include "UiContext.h"

#include <QDialog>

class QListWidget;
class QLineEdit;
class QPushButton;

namespace kav {

class FrmRylist : public QDialog {
    Q_OBJECT
  public:
    explicit FrmRylist(UiContext& ctx, QWidget* parent = nullptr);

    QListWidget* list() const { return m_list; }
    QLineEdit* nameBox() const { return m_name; }
    QLineEdit* keyBox() const { return m_key; }
    QPushButton* findButton() const { return m_find; }
    QPushButton* insertButton() const { return m_insert; }
    QPushButton* upButton() const { return m_up; }
    QPushButton* downButton() const { return m_down; }
    QPushButton* saveButton() const { return m_save; }

    void clickItem(int row);
    void find();
    void insert();
    void moveUp();
    void moveDown();
    void save();

  private:
    // Shows the logic's list and selection.
    void showList();
    void afterMove(bool moved);

    UiContext& m_ctx;
    order::StaffOrder m_order;
    QListWidget* m_list = nullptr;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_key = nullptr;
    QPushButton* m_find = nullptr;
    QPushButton* m_insert = nullptr;
    QPushButton* m_up = nullptr;
    QPushButton* m_down = nullptr;
    QPushButton* m_save = nullptr;
};

} // namespace kav
