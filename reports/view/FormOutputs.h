#pragma once
// The two ends of the form output: the program's printer and preview, and the recording the
// tests read.

#include "Sheet.h"
#include "UiContext.h"

class QWidget;

namespace kav {

class PrinterFormOutput : public FormOutput {
  public:
    explicit PrinterFormOutput(Notifier& notifier, QWidget* parent = nullptr)
        : m_notifier(notifier), m_parent(parent) {}
    bool hasPrinter() override;
    bool print(const Sheet& sheet, QString* error) override;
    void preview(const Sheet& sheet) override;

  private:
    Notifier& m_notifier;
    QWidget* m_parent;
};

// Keeps a copy of every sheet handed over, printed or previewed, in order. With pdfFolder set it
// also writes each one there as 001.pdf, 002.pdf …
class RecordingFormOutput : public FormOutput {
  public:
    bool hasPrinter() override { return printerInstalled; }
    bool print(const Sheet& sheet, QString* error) override;
    void preview(const Sheet& sheet) override;

    struct Entry {
        Sheet sheet;
        bool printed = false; // else previewed
        QString pdf;          // the file written, when pdfFolder is set
    };
    QList<Entry> entries;
    QList<Sheet> printed() const;
    QList<Sheet> previewed() const;

    bool printerInstalled = true;
    // The printer refuses every page after this many went out; -1 never.
    int failAfterPages = -1;
    QString pdfFolder;

  private:
    void record(const Sheet& sheet, bool printed);
};

} // namespace kav
