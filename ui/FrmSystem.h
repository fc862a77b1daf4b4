#pragma once
// The settings hub ("系统设置"): five pictures, each opening a maintenance window.

#include "UiContext.h"

#include <QDialog>

class QToolButton;

namespace kav {

class FrmSystem : public QDialog {
    Q_OBJECT
  public:
    explicit FrmSystem(UiContext& ctx, QWidget* parent = nullptr);

    // The picture of index 0 to 4.
    QToolButton* picture(int index) const { return index >= 0 && index < 5 ? m_pictures[index] : nullptr; }
    // What a click on a picture does; the hub stays open afterwards.
    void pictureClicked(int index);

  private:
    UiContext& m_ctx;
    QToolButton* m_pictures[5] = {};
};

} // namespace kav
