#pragma once
// The preview of a printed form: the pages at zoom 100, with 打印 to the default printer and
// 另存为PDF.

#include "Sheet.h"

#include <QDialog>

class QPrintPreviewWidget;
class QPrinter;

namespace kav {

class Notifier;

class SheetPreview : public QDialog {
    Q_OBJECT
  public:
    SheetPreview(const Sheet& sheet, Notifier& notifier, QWidget* parent = nullptr);
    ~SheetPreview() override;

    int pageCount() const;
    double zoom() const;
    // Sends the sheet to the default printer; a missing or failing printer is told in a box.
    bool printToDefault();
    // Writes the sheet to a PDF file; a file that cannot be written is told in a box.
    bool saveAsPdf(const QString& path);

  private:
    void askAndSave();

    Sheet m_sheet;
    Notifier& m_notifier;
    QPrinter* m_printer;
    QPrintPreviewWidget* m_view;
};

// The default printer of the system, else the first one installed; empty when there is none.
QString DefaultPrinterName();

} // namespace kav
