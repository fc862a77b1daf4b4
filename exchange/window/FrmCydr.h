#pragma once
// The import tool "数据导入专用工具": a unit chosen in its own tree, and a workbook of four sheets
// imported into it with every person's salary history computed. The unit the import writes
// into is the one the box names; a tree reload that loses it empties the box.

#include "FourSheetImport.h"
#include "UiContext.h"

#include <QDialog>

#include <functional>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace kav {

class FrmCydr : public QDialog {
    Q_OBJECT
  public:
    explicit FrmCydr(UiContext& ctx, QWidget* parent = nullptr);

    // The open dialog; tests answer it themselves. An empty path is a cancelled dialog.
    std::function<QString()> chooseFile;

    void LoadUnitTree();
    void clickNode(QTreeWidgetItem* node);
    // "单位设置": the units window, when the program has one; the tree follows its changes.
    void editUnits();
    // "打开表格".
    void startImport();

    QTreeWidget* tree() const { return m_tree; }
    QLineEdit* unitBox() const { return m_text1; }
    QPushButton* unitsButton() const { return m_units; }
    QPushButton* openButton() const { return m_open; }
    QProgressBar* progressBar() const { return m_bar; }
    QLabel* progressLabel() const { return m_label5; }
    QString chosenUnitCode() const { return m_unitCode; }
    const exchange::FourSheetOutcome& lastOutcome() const { return m_last; }

  signals:
    void personImported(int count);

  protected:
    void changeEvent(QEvent* e) override;
    void done(int result) override;

  private:
    // The tree again after units changed, the chosen unit kept when it is still there.
    void refreshTree();

    UiContext& m_ctx;
    QString m_unitCode;
    QTreeWidget* m_tree = nullptr;
    QLineEdit* m_text1 = nullptr;
    QPushButton* m_units = nullptr;
    QPushButton* m_open = nullptr;
    QProgressBar* m_bar = nullptr;
    QLabel* m_label5 = nullptr;
    exchange::FourSheetOutcome m_last;
};

} // namespace kav
