#pragma once
// The upgrade window ("升级说明与操作技巧"): the product's upgrade page and the button that
// starts the upgrade program beside the program.

#include "UiContext.h"

#include <QDialog>

class QNetworkAccessManager;
class QPushButton;
class QTextBrowser;

namespace kav {

class FrmAbout : public QDialog {
    Q_OBJECT
  public:
    explicit FrmAbout(UiContext& ctx, QWidget* parent = nullptr);

    // "开始升级": starts the upgrade program without waiting for it. False when it is missing
    // (the notice has been shown) or could not be started.
    bool startUpgrade();
    // The upgrade program's path.
    QString upgradeProgram() const;

    QTextBrowser* Web1 = nullptr;
    QPushButton* Command1 = nullptr;

  signals:
    // The page request has ended, shown or not.
    void pageFinished();

  private:
    void loadPage();
    void showNote(const QString& text);

    UiContext& m_ctx;
    QNetworkAccessManager* m_net = nullptr;
};

} // namespace kav
