/*
 * Wraps one print of the form output in m_ctx.forms. The constructor resets and shows the bar, and
 * the busy scope lasts as long as the object. send begins the print on its first sheet and counts
 * each sheet accepted in m_done. finish ends a begun print once, and the destructor calls it, then
 * hides the bar.
 */
#include "PrintCommand.h"

#include "Printers.h"

#include <QProgressBar>

namespace kav {

PrintCommand::PrintCommand(UiContext& ctx, const QString& name, QProgressBar* bar)
    : m_ctx(ctx), m_name(name), m_bar(bar), m_busy(&ctx.db, bar) {
    if (m_bar) {
        m_bar->setValue(0);
        m_bar->show();
    }
}

PrintCommand::~PrintCommand() {
    finish();
    if (m_bar) m_bar->hide();
}

bool PrintCommand::send(const Form& sheet, QString* error) {
    // After a cancel every later send is refused without asking the clerk again; with no form
    // output, false is returned but nothing is marked cancelled.
    if (m_cancelled || !m_ctx.forms) return false;
    if (!m_begun) {
        if (!m_ctx.forms->beginPrint(m_name)) {
            // A refused begin marks the command cancelled, so callers know not to tell a stopped
            // print.
            m_cancelled = true;
            return false;
        }
        m_begun = true;
    }
    if (!m_ctx.forms->print(sheet, error)) return false;
    ++m_done;
    return true;
}

void PrintCommand::tellStopped(const QString& reason) const {
    m_ctx.notifier.message(QStringLiteral("系统提示"), PrintStoppedText(reason, m_done), MsgIcon::Warning);
}

void PrintCommand::finish() {
    if (!m_begun) return;
    // Cleared before endPrint so the call from the destructor after an explicit finish does
    // nothing.
    m_begun = false;
    QString error;
    if (!m_ctx.forms->endPrint(&error))
        m_ctx.notifier.message(QStringLiteral("系统提示"), error, MsgIcon::Warning);
}

} // namespace kav
