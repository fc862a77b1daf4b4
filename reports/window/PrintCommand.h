#pragma once
// The sheets one command of the print windows prints, as one print of the form output: begun with
// the first sheet, so the clerk is asked for a PDF file only when there is a page to put in it,
// and ended once, whatever stopped it. While it lasts the wait cursor shows, the windows keep
// being drawn, the clerk cannot start another command, and the bar given shows the progress.

#include "BusyScope.h"
#include "UiContext.h"

class QProgressBar;

namespace kav {

class PrintCommand {
  public:
    // The name proposes the PDF file's name when there is no paper printer.
    PrintCommand(UiContext& ctx, const QString& name, QProgressBar* bar = nullptr);
    ~PrintCommand();
    PrintCommand(const PrintCommand&) = delete;
    PrintCommand& operator=(const PrintCommand&) = delete;

    // False when the sheet was refused (with the reason) or the clerk gave no file name.
    bool send(const Form& sheet, QString* error);
    bool cancelled() const { return m_cancelled; }
    int done() const { return m_done; }
    // Tells the clerk that the print stopped at a refused sheet, and why.
    void tellStopped(const QString& reason) const;
    // Ends the print; a file that could not be put in place is told in a box.
    void finish();
    ProgressSink& progress() { return m_busy.progress(); }

  private:
    UiContext& m_ctx;
    QString m_name;
    QProgressBar* m_bar;
    BusyScope m_busy;
    bool m_begun = false, m_cancelled = false;
    int m_done = 0;
};

} // namespace kav
