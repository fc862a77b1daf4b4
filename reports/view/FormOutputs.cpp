/*
 * Sends report sheets to the system's printer or a preview dialog, or records them for tests.
 * PrinterFormOutput looks up the printer name with DefaultPrinterName, draws each sheet with
 * RenderSheet on a high-resolution QPrinter, and opens a modal SheetPreview for previews.
 * RecordingFormOutput appends every sheet it is given to entries, in call order, through record,
 * and can optionally also write each one as a numbered PDF.
 */
#include "FormOutputs.h"

#include "SheetPainter.h"
#include "SheetPreview.h"

#include <QDir>
#include <QPrinter>

namespace kav {

bool PrinterFormOutput::hasPrinter() {
    return !DefaultPrinterName().isEmpty();
}

bool PrinterFormOutput::print(const Sheet& sheet, QString* error) {
    const QString name = DefaultPrinterName();
    if (name.isEmpty()) {
        // Checked before building a QPrinter, so a machine with no printer never starts a job.
        if (error) *error = QStringLiteral("您的电脑中没有安装打印机,不能打印！");
        return false;
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setPrinterName(name);
    // The job takes its document name from the first title's text, or a fixed name when the sheet
    // has no titles.
    printer.setDocName(sheet.titles().isEmpty() ? QStringLiteral("kavlor") : sheet.titles().first().text);
    if (!RenderSheet(sheet, printer, error)) return false;
    // A job can fail on the printer's side even after RenderSheet returned true, so the printer
    // state is checked as well.
    if (printer.printerState() == QPrinter::Error) {
        if (error) *error = QStringLiteral("打印机 %1 出错").arg(name);
        return false;
    }
    return true;
}

void PrinterFormOutput::preview(const Sheet& sheet) {
    SheetPreview preview(sheet, m_notifier, m_parent);
    preview.exec();
}

bool RecordingFormOutput::print(const Sheet& sheet, QString* error) {
    int done = 0;
    for (const Entry& e : std::as_const(entries))
        done += e.printed ? 1 : 0;
    if (!printerInstalled || (failAfterPages >= 0 && done >= failAfterPages)) {
        if (error) *error = QStringLiteral("打印机出错");
        return false;
    }
    // A refused print returns before this point and is not recorded, so once the limit is hit
    // every later print is refused too.
    record(sheet, true);
    return true;
}

void RecordingFormOutput::preview(const Sheet& sheet) {
    record(sheet, false);
}

void RecordingFormOutput::record(const Sheet& sheet, bool printed) {
    Entry e{sheet, printed, QString()};
    if (!pdfFolder.isEmpty()) {
        e.pdf = QDir(pdfFolder).filePath(
            QStringLiteral("%1.pdf").arg(entries.size() + 1, 3, 10, QLatin1Char('0')));
        WriteSheetPdf(sheet, e.pdf, nullptr);
    }
    entries << e;
}

QList<Sheet> RecordingFormOutput::printed() const {
    QList<Sheet> out;
    for (const Entry& e : entries)
        if (e.printed) out << e.sheet;
    return out;
}

QList<Sheet> RecordingFormOutput::previewed() const {
    QList<Sheet> out;
    for (const Entry& e : entries)
        if (!e.printed) out << e.sheet;
    return out;
}

} // namespace kav
