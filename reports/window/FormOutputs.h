#pragma once
// The two ends of the form output: the program's printers and preview, and the recording the
// tests read.

#include "Form.h"
#include "Printers.h"
#include "UiContext.h"

#include <optional>

class QWidget;

namespace kav {

// The program's output: a PDF file counts as an installed printer, so a print always has
// somewhere to go.
class PrinterFormOutput : public FormOutput {
  public:
    explicit PrinterFormOutput(Notifier& notifier, Printers& printers = TheSystemPrinters(),
                               QWidget* parent = nullptr)
        : m_notifier(notifier), m_printers(printers), m_parent(parent) {}
    bool hasPrinter() override { return true; }
    bool beginPrint(const QString& name) override;
    // Outside beginPrint and endPrint a sheet is a print of its own.
    bool print(const Form& sheet, QString* error) override;
    bool endPrint(QString* error) override;
    void preview(const Form& sheet) override;

  private:
    Notifier& m_notifier;
    Printers& m_printers;
    QWidget* m_parent;
    std::optional<PrintJob> m_job;
};

// Keeps a copy of every sheet handed over, printed or previewed, in order. With pdfFolder set it
// also writes each one there as 001.pdf, 002.pdf …
class RecordingFormOutput : public FormOutput {
  public:
    bool hasPrinter() override { return printerInstalled; }
    bool beginPrint(const QString& name) override;
    bool print(const Form& sheet, QString* error) override;
    bool endPrint(QString* error) override;
    void preview(const Form& sheet) override;

    struct Entry {
        Form sheet;
        bool printed = false; // else previewed
        QString pdf;          // the file written, when pdfFolder is set
    };
    QList<Entry> entries;
    QList<Form> printed() const;
    QList<Form> previewed() const;
    // The name of each print begun, and how many were ended.
    QStringList prints;
    int ended = 0;

    bool printerInstalled = true;
    // The printer refuses every page after this many went out; -1 never.
    int failAfterPages = -1;
    QString pdfFolder;

  private:
    void record(const Form& sheet, bool printed);
};

} // namespace kav
