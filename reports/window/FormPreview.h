#pragma once
// The preview of a printed form: the pages at zoom 100, with 打印 (to the paper printer, or to
// a PDF file the clerk names when there is none) and 另存为PDF.

#include "Form.h"
#include "Printers.h"

#include <QDialog>

class QPrintPreviewWidget;
class QPrinter;
class QPushButton;

namespace kav {

class Notifier;

class FormPreview : public QDialog {
    Q_OBJECT
  public:
    FormPreview(const Form& sheet, Notifier& notifier, QWidget* parent = nullptr,
                Printers& printers = TheSystemPrinters());
    ~FormPreview() override;

    int pageCount() const;
    double zoom() const;
    QPushButton* printButton() const { return m_print; }
    // 打印: the sheet as one print; a failure is told in a box. False also when the clerk gave
    // no PDF file name.
    bool printPages();
    // Writes the sheet to a PDF file; a file that cannot be written is told in a box.
    bool saveAsPdf(const QString& path);

  private:
    void askAndSave();

    Form m_sheet;
    Notifier& m_notifier;
    Printers& m_printers;
    QPrinter* m_printer;
    QPrintPreviewWidget* m_view;
    QPushButton* m_print;
};

} // namespace kav
