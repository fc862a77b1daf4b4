#pragma once
// The login window ("用户登陆"): kept above the other windows, it lists the operators, loads
// the main window hidden and shows it after a successful login.

#include "UiContext.h"

#include <QDialog>

#include <memory>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace kav {

class FrmMain;

class FrmLogin : public QDialog {
    Q_OBJECT
  public:
    explicit FrmLogin(UiContext& ctx, QWidget* parent = nullptr);
    ~FrmLogin() override;

    // The load: lists the operators (creating the administrator when there is none) and loads
    // the main window without showing it. False when nobody can log in or the database could
    // not be read; the reason has been shown and the window is closed.
    bool load();
    // "登陆(&O)": true when the chosen operator's password matched; the window then closes
    // and the main window is shown.
    bool login();

    FrmMain* mainWindow() const { return m_main.get(); }
    // Hands the main window to the program, which keeps it for the rest of the run.
    std::unique_ptr<FrmMain> releaseMainWindow();

    QComboBox* Combo1 = nullptr;
    QLineEdit* text1 = nullptr;
    QPushButton* cmdDL = nullptr;
    QPushButton* cmdTC = nullptr;

  private:
    void fillOperators();

    UiContext& m_ctx;
    std::unique_ptr<FrmMain> m_main;
};

} // namespace kav
