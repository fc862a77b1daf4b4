#pragma once
// 单位选择: the whole unit tree; a click hands the unit back in DialogValue (its name) and
// DialogValue2 (its code), a double click closes. The window that opened it reads the two values
// once exec() returns; closing without a click leaves them as they were.

#include "UiContext.h"

#include <QDialog>

class QTreeWidget;
class QTreeWidgetItem;

namespace kav {

class FrmDwxz : public QDialog {
    Q_OBJECT
  public:
    explicit FrmDwxz(UiContext& ctx, QWidget* parent = nullptr);

    QTreeWidget* tree() const { return m_tree; }

  private:
    void handBack(QTreeWidgetItem* node);

    UiContext& m_ctx;
    QTreeWidget* m_tree = nullptr;
};

// Opens the chooser modally; true with the chosen unit's name and code when the clerk clicked
// one before closing it. The shared dialog values are left empty again either way.
bool ChooseUnit(UiContext& ctx, QWidget* parent, QString* name, QString* code);

} // namespace kav
