#pragma once
// 显示图例说明: the colours of the staff list's data-check marks, and clearing the marks of the
// current unit once its data are checked.

#include "UiContext.h"

#include <QDialog>

class QPushButton;
class QLabel;

namespace kav {

class FrmTl : public QDialog {
    Q_OBJECT
  public:
    explicit FrmTl(UiContext& ctx, QWidget* parent = nullptr);

    QPushButton* clearButton() const { return m_clear; }
    QPushButton* exitButton() const { return m_exit; }
    // The five swatches, the unmarked one first.
    QList<QLabel*> swatches() const { return m_swatches; }

    void clearMarks();

  private:
    UiContext& m_ctx;
    QPushButton* m_clear = nullptr;
    QPushButton* m_exit = nullptr;
    QList<QLabel*> m_swatches;
};

} // namespace kav
