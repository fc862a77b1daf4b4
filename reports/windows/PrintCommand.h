#pragma once
// The sheets one command of the print windows prints, as one print of the form output: begun with
// the first sheet, so the clerk is asked for a PDF file only when there is a page to put in it,
// and ended once, whatever stopped it.

#include "UiContext.h"

namespace kav {

class PrintCommand {
  public:
    // The name proposes the PDF file's name when there is no paper printer.
    PrintCommand(UiContext& ctx, const QString& name) : m_ctx(ctx), m_name(name) {}
    ~PrintCommand() { finish(); }
    PrintCommand(const PrintCommand&) = delete;
    PrintCommand& operator=(const PrintCommand&) = delete;

    // False when the sheet was refused (with the reason) or the clerk gave no file name.
    bool send(const Sheet& sheet, QString* error);
    bool cancelled() const { return m_cancelled; }
    int done() const { return m_done; }
    // Tells the clerk that the print stopped at a refused sheet, and why.
    void tellStopped(const QString& reason) const;
    // Ends the print; a file that could not be put in place is told in a box.
    void finish();

  private:
    UiContext& m_ctx;
    QString m_name;
    bool m_begun = false, m_cancelled = false;
    int m_done = 0;
};

} // namespace kav
