/*
 * Sends report forms either to the program's Printers through PrintJob or to a recording that
 * tests inspect. PrinterFormOutput holds at most one open job in m_job. If beginPrint opened it,
 * each print adds to it and endPrint finishes it. Otherwise each print opens, fills and finishes a
 * job of its own. RecordingFormOutput logs begun print names and ended prints, and keeps each form
 * in entries.
 */
#include "FormOutputs.h"

#include "FormPainter.h"
#include "FormPreview.h"

#include <QApplication>
#include <QDir>

namespace kav {

bool PrinterFormOutput::beginPrint(const QString& name) {
    // With no parent widget, the active window parents any dialog the job shows. emplace replaces
    // a job still open from an earlier begin.
    m_job.emplace(m_printers, m_parent ? m_parent : QApplication::activeWindow());
    if (m_job->begin(name)) return true;
    // A job that would not begin is dropped, so print afterwards takes the path of a print of its
    // own instead of adding to a dead job.
    m_job.reset();
    return false;
}

bool PrinterFormOutput::print(const Form& sheet, QString* error) {
    if (m_job) return m_job->add(sheet, error);
    // A sheet outside a print is a print of its own.
    if (!beginPrint(FormTitle(sheet))) {
        if (error) *error = QStringLiteral("没有给出PDF文件名");
        return false;
    }
    if (!m_job->add(sheet, error)) {
        // The job is closed without an error pointer, so the message already set by add stays in
        // *error.
        endPrint(nullptr);
        return false;
    }
    return endPrint(error);
}

bool PrinterFormOutput::endPrint(QString* error) {
    // With no open job there is nothing to finish. Calling endPrint twice, or without beginPrint,
    // returns true.
    if (!m_job) return true;
    const bool done = m_job->finish(error);
    m_job.reset();
    return done;
}

void PrinterFormOutput::preview(const Form& sheet) {
    FormPreview preview(sheet, m_notifier, m_parent, m_printers);
    preview.exec();
}

bool RecordingFormOutput::beginPrint(const QString& name) {
    prints << name;
    return true;
}

bool RecordingFormOutput::endPrint(QString*) {
    ++ended;
    return true;
}

bool RecordingFormOutput::print(const Form& sheet, QString* error) {
    int done = 0;
    for (const Entry& e : std::as_const(entries))
        done += e.printed ? 1 : 0;
    // Only printed entries count toward failAfterPages, and a refused form is not recorded, so
    // every later print is refused as well.
    if (!printerInstalled || (failAfterPages >= 0 && done >= failAfterPages)) {
        if (error) *error = QStringLiteral("打印机出错");
        return false;
    }
    record(sheet, true);
    return true;
}

void RecordingFormOutput::preview(const Form& sheet) {
    record(sheet, false);
}

void RecordingFormOutput::record(const Form& sheet, bool printed) {
    Entry e{sheet, printed, QString()};
    if (!pdfFolder.isEmpty()) {
        e.pdf = QDir(pdfFolder).filePath(
            QStringLiteral("%1.pdf").arg(entries.size() + 1, 3, 10, QLatin1Char('0')));
        WriteFormPdf(sheet, e.pdf, nullptr);
    }
    entries << e;
}

QList<Form> RecordingFormOutput::printed() const {
    QList<Form> out;
    for (const Entry& e : entries)
        if (e.printed) out << e.sheet;
    return out;
}

QList<Form> RecordingFormOutput::previewed() const {
    QList<Form> out;
    for (const Entry& e : entries)
        if (!e.printed) out << e.sheet;
    return out;
}

} // namespace kav
