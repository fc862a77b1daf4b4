#pragma once
// The data-exchange window "数据导入导出": the staff import from spreadsheets (page 0, a widget
// handed in), the backup of the database file (page 1) and its restore (page 2). The merge of a
// reported file has its panel here too, on no page.

#include "DatabaseBackup.h"
#include "UiContext.h"

#include <QDialog>

#include <functional>

class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;

namespace kav {

class FrmSjdr : public QDialog {
    Q_OBJECT
  public:
    // `importPage` becomes page 0; without one the page shows its caption and its controls
    // disabled. The window takes ownership of it.
    FrmSjdr(UiContext& ctx, QWidget* importPage = nullptr, QWidget* parent = nullptr);
    ~FrmSjdr() override;

    // Opens the window modally; `makeImportPage` builds page 0 for it when given.
    static void Open(UiContext& ctx, QWidget* parent,
                     const std::function<QWidget*(UiContext&, FrmSjdr&)>& makeImportPage = {});

    // The file dialogs; tests answer them themselves. An empty answer is a cancel.
    std::function<QString()> chooseBackupFile;
    std::function<QString()> chooseRestoreFile;
    std::function<QString()> chooseReportedFile;

    void browseBackup();  // Command2(0)
    void browseRestore(); // Command2(1)
    void startBackup();   // Command3(0)
    void startRestore();  // Command3(2)
    void mergeReported(); // Command4, on no page

    QString ExchangeUnitCode;
    QString ExchangeUnitName;

    QTabWidget* XTab4 = nullptr;
    QLineEdit* Text1 = nullptr; // only without an import page
    QLineEdit* Text2 = nullptr;
    QLineEdit* Text5 = nullptr;
    QLineEdit* Text3 = nullptr;
    QPushButton* backupBrowse = nullptr;  // Command2(0)
    QPushButton* restoreBrowse = nullptr; // Command2(1)
    QPushButton* backupButton = nullptr;  // Command3(0)
    QPushButton* restoreButton = nullptr; // Command3(2)
    QPushButton* backupExit = nullptr;    // Command3(1)
    QPushButton* restoreExit = nullptr;   // Command3(3)
    QPushButton* Command4 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label7 = nullptr;
    QProgressBar* pb2 = nullptr;
    QGroupBox* mergePanel = nullptr;

    static QString standingProgressText() { return QStringLiteral("正在处理数据，请稍候......"); }

  protected:
    void done(int result) override;

  private:
    QWidget* makeBackupPage();
    QWidget* makeRestorePage();
    QWidget* makeImportPlaceholder();
    void makeMergePanel();
    exchange::LiveDatabase live();
    void showProgress(QLabel* label, const QString& text);

    UiContext& m_ctx;
};

// Lets the main window open the data-exchange window.
void RegisterExchangeWindows(UiContext& ctx);

} // namespace kav
