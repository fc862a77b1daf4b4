#pragma once
// The migration window ("数据库迁移"): when the program folder holds no database file, the
// file of an earlier installation is taken over.

#include "UiContext.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kav {

class FrmSj : public QDialog {
    Q_OBJECT
  public:
    explicit FrmSj(UiContext& ctx, QWidget* parent = nullptr);

    // What "浏览.." leaves in the path box after the file dialog: the chosen name, or after a
    // cancel the name chosen before.
    void setSourcePath(const QString& path);
    // "开始迁移": checks the path and the file, copies it into the program folder. True when
    // the file is in place, or a file stood at jbk.mdb by then and was left (the start then goes
    // its usual way with it); the window then closes accepted. What stands there that the start
    // would refuse (a link it cannot follow, a folder), or a name that cannot be looked at, is left
    // and said with its cause, and the window closes rejected: the program ends.
    bool startMigration();

    QLineEdit* Text2 = nullptr;
    QPushButton* Command2 = nullptr;
    QPushButton* startButton = nullptr; // Command3(2)
    QPushButton* exitButton = nullptr;  // Command3(3)
    QLabel* Label2 = nullptr;

  private:
    void browse();

    UiContext& m_ctx;
};

} // namespace kav
