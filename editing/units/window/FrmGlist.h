#pragma once
// 单位显示排序: the units of one level under one parent, moved up and down and saved by handing
// their own order values out again in the new list order.

#include "UiContext.h"
#include "UnitMaintenance.h"

#include <QDialog>

#include <functional>
#include <vector>

class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace kav {

class FrmGlist : public QDialog {
    Q_OBJECT
  public:
    explicit FrmGlist(UiContext& ctx, QWidget* parent = nullptr);

    // Opens the unit chooser (modal); tests replace it with one that answers at once.
    void setChooserOpener(std::function<void(QWidget*)> opener) { m_openChooser = std::move(opener); }

    void chooseParent();
    void moveUp();
    void moveDown();
    void saveOrder();

    QComboBox* levelList() const { return m_level; }
    QLineEdit* parentBox() const { return m_parent; }
    QListWidget* list() const { return m_list; }
    QPushButton* chooseButton() const { return m_choose; }
    QPushButton* upButton() const { return m_up; }
    QPushButton* downButton() const { return m_down; }
    QPushButton* saveButton() const { return m_save; }
    QStringList items() const;

  private:
    void levelChosen();
    void fill();
    void move(int by);

    UiContext& m_ctx;
    QComboBox* m_level = nullptr;
    QLineEdit* m_parent = nullptr;
    QListWidget* m_list = nullptr;
    QPushButton* m_choose = nullptr;
    QPushButton* m_up = nullptr;
    QPushButton* m_down = nullptr;
    QPushButton* m_save = nullptr;
    // The units as listed, with the order values they had then.
    std::vector<units::Sibling> m_listed;
    std::function<void(QWidget*)> m_openChooser;
};

} // namespace kav
