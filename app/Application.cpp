/*
 * Catches any error thrown while one event is handled and turns it into text for the clerk. The
 * text goes to the report given to setFailureReport, queued until the event loop next runs, or to
 * the log when there is no report.
 */
#include "Application.h"

#include "Db.h"

#include <QtGlobal>

#include <exception>

namespace kav {

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {}

void Application::setFailureReport(std::function<void(const QString&)> report) {
    m_report = std::move(report);
}

bool Application::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const DbError& e) {
        failed(e.clerkText());
    } catch (const std::exception& e) {
        failed(QStringLiteral("程序出错：%1").arg(QString::fromLocal8Bit(e.what())));
    } catch (...) {
        failed(QStringLiteral("程序出错。"));
    }
    return false;
}

void Application::failed(const QString& text) {
    if (!m_report) {
        qWarning("%s", qUtf8Printable(text));
        return;
    }
    // Told from the event loop, not from inside the handling that failed (a paint, a timer).
    QMetaObject::invokeMethod(
        this,
        [this, text] {
            // Checked again because the report can be cleared after the call is queued but before
            // it runs.
            if (m_report) m_report(text);
        },
        Qt::QueuedConnection);
}

} // namespace kav
