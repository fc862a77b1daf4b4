#pragma once
// The password change of the logged-in operator ("更改口令").

#include "UiContext.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace kav {

class FrmChangePWD : public QDialog {
    Q_OBJECT
  public:
    explicit FrmChangePWD(UiContext& ctx, QWidget* parent = nullptr);

    // " 保存": checks the confirmation and the old password, then stores the new one.
    // True when the password was changed.
    bool save();

    QLineEdit* txtOldPWD = nullptr;
    QLineEdit* txtNewPWD = nullptr;
    QLineEdit* txtNewPWD2 = nullptr;
    QPushButton* cmdok = nullptr;
    QPushButton* CmdCancel = nullptr;

  private:
    UiContext& m_ctx;
};

} // namespace kav
