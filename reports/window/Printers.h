#pragma once
// Where a print goes. A PDF file counts as an installed printer: with a paper printer each sheet
// of a print is sent to it, as the forms always printed; with none, the clerk names one PDF file
// that takes every page of the print.

#include "FileDialogs.h"
#include "Form.h"
#include "FormPainter.h"

#include <QString>

#include <memory>

class QWidget;

namespace kav {

// The printers of the system as the forms see them. The program asks the system; tests stand in
// with a list of their own.
class Printers {
  public:
    virtual ~Printers() = default;
    // The default paper printer, else the first one installed; empty when there is none.
    virtual QString paperPrinter() = 0;
    // The sheet as one job on the named printer. False, with the reason, when it refused.
    virtual bool printOnPaper(const QString& printer, const Form& sheet, QString* error,
                              const PageDone& pageDone) = 0;
    // Asks the clerk where a PDF file goes, the given name proposed; empty when they gave up.
    virtual QString askPdfPath(QWidget* parent, const QString& proposedName) = 0;
};

class SystemPrinters : public Printers {
  public:
    QString paperPrinter() override;
    bool printOnPaper(const QString& printer, const Form& sheet, QString* error,
                      const PageDone& pageDone) override;
    QString askPdfPath(QWidget* parent, const QString& proposedName) override;
    // Where the dialog that names a PDF file keeps its folder; the program sets it at start.
    void setFilePlaces(const FilePlaces& places) { m_places = places; }

  private:
    FilePlaces m_places;
};

// The one the program uses.
SystemPrinters& TheSystemPrinters();

// One print of one or more sheets: on the paper printer each sheet is its own job; without one,
// every page goes into the PDF file the clerk names when the print begins. While a sheet is
// painted and the file written, the wait cursor shows and the windows keep being drawn.
class PrintJob {
  public:
    PrintJob(Printers& printers, QWidget* parent) : m_printers(printers), m_parent(parent) {}

    // False when the clerk gave no file name; nothing is printed then.
    bool begin(const QString& name);
    bool add(const Form& sheet, QString* error);
    // Puts the PDF file in place; a print that added no sheet leaves no file. False, with the
    // reason, when the file could not be written.
    bool finish(QString* error);
    // The PDF file of the print, empty on paper.
    QString pdfPath() const { return m_pdfPath; }

  private:
    Printers& m_printers;
    QWidget* m_parent;
    QString m_paper, m_pdfPath;
    std::unique_ptr<PdfDocument> m_pdf;
};

// A file name made of what a form is: no character a file system refuses, ".pdf" at the end.
QString PdfFileName(const QString& name);

// Told when a print stops before its end: why, and how many sheets went out before.
QString PrintStoppedText(const QString& reason, int done);

} // namespace kav
