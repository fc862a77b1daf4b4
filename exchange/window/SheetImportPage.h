#pragma once
// The staff-import page of the data-exchange window ("工改数据导入"): the choice of layout, the
// sheet to open and the unit the staff go into. The unit is the one handed to the exchange
// window in DialogValue; the unit box must not be blank for an import to start.

#include "StaffSheetImport.h"
#include "UiContext.h"

#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace kav {

class SheetImportPage : public QWidget {
    Q_OBJECT
  public:
    SheetImportPage(UiContext& ctx, QWidget* parent);

    // The open dialog; tests answer it themselves. An empty path is a cancelled dialog.
    std::function<QString()> chooseFile;

    // The unit the staff go into (its 编号); the unit box shows its name.
    void setUnit(const QString& unitCode);
    QString unitCode() const { return m_unitCode; }

    // The click of "打开表格".
    void startImport();

    QRadioButton* organOption() const { return m_organ; }
    QRadioButton* institutionOption() const { return m_institution; }
    QLineEdit* unitBox() const { return m_text1; }
    QPushButton* openButton() const { return m_open; }
    QProgressBar* progressBar() const { return m_bar; }
    QLabel* progressLabel() const { return m_label5; }
    const exchange::StaffImportOutcome& lastOutcome() const { return m_last; }

  signals:
    // Each row written, while the import runs.
    void rowImported(int sheetRow);

  private:
    UiContext& m_ctx;
    QString m_unitCode;
    QRadioButton* m_organ = nullptr;
    QRadioButton* m_institution = nullptr;
    QPushButton* m_open = nullptr;
    QLineEdit* m_text1 = nullptr;
    QProgressBar* m_bar = nullptr;
    QLabel* m_label5 = nullptr;
    exchange::StaffImportOutcome m_last;
};

} // namespace kav
