/*
 * Sends sheets to a paper printer or one PDF file. SystemPrinters asks Qt for printers, paints a
 * sheet on a QPrinter with RenderForm and asks the clerk for a PDF path. PrintJob is used in order
 * begin, add for each sheet, then finish: begin picks the paper printer or, with none, asks a path
 * and opens a PdfDocument, add sends each sheet where begin chose, and finish writes the file.
 */
#include "Printers.h"

#include "BusyScope.h"

#include <QDir>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>

namespace kav {

QString SystemPrinters::paperPrinter() {
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    // The default printer is taken first, then the first installed name, else an empty name.
    if (!info.isNull()) return info.printerName();
    const QStringList names = QPrinterInfo::availablePrinterNames();
    return names.isEmpty() ? QString() : names.first();
}

bool SystemPrinters::printOnPaper(const QString& printer, const Form& sheet, QString* error,
                                  const PageDone& pageDone) {
    QPrinter device(QPrinter::HighResolution);
    device.setPrinterName(printer);
    device.setDocName(FormTitle(sheet));
    if (!RenderForm(sheet, device, error, pageDone)) return false;
    // A render that succeeded is still refused when the printer reports an error state, with the
    // printer's name in the reason.
    if (device.printerState() == QPrinter::Error) {
        if (error) *error = QStringLiteral("打印机 %1 出错").arg(printer);
        return false;
    }
    return true;
}

QString SystemPrinters::askPdfPath(QWidget* parent, const QString& proposedName) {
    // Asked in the middle of a long print: the clerk answers with the usual cursor.
    const BusyScope::Pause pause;
    return AskForFile(parent, m_places,
                      {FileKind::Pdf, QStringLiteral("另存为PDF"), QStringLiteral("PDF 文件 (*.pdf)"), true,
                       PdfFileName(proposedName)});
}

SystemPrinters& TheSystemPrinters() {
    // A function-local static: built on the first call, the same object on every call.
    static SystemPrinters printers;
    return printers;
}

QString PrintStoppedText(const QString& reason, int done) {
    return QStringLiteral("打印未能完成，已停止：%1\n已打印 %2 页。").arg(reason).arg(done);
}

QString PdfFileName(const QString& name) {
    QString base = name.trimmed();
    // Each run of backslash, slash, colon, star, question mark, quote, angle bracket, bar or
    // whitespace becomes one underscore: "A B/C" becomes "A_B_C".
    base.replace(QRegularExpression(QStringLiteral("[\\\\/:*?\"<>|\\s]+")), QStringLiteral("_"));
    // A name that is empty after trimming becomes "打印".
    if (base.isEmpty()) base = QStringLiteral("打印");
    return FileNameWithEnding(base, EndingOf(FileKind::Pdf));
}

bool PrintJob::begin(const QString& name) {
    m_paper = m_printers.paperPrinter();
    // With a paper printer no file is asked for and m_pdf stays empty.
    if (!m_paper.isEmpty()) return true;
    m_pdfPath = m_printers.askPdfPath(m_parent, name);
    // An empty path means the clerk gave up: begin fails and no document is made.
    if (m_pdfPath.isEmpty()) return false;
    m_pdf = std::make_unique<PdfDocument>(m_pdfPath);
    return true;
}

bool PrintJob::add(const Form& sheet, QString* error) {
    // An add before a successful begin is refused with a reason.
    if (!m_pdf && m_paper.isEmpty()) {
        if (error) *error = QStringLiteral("打印尚未开始");
        return false;
    }
    // A sheet of many pages takes a while to paint.
    BusyScope busy;
    // Every finished page calls tick on the busy scope while the sheet is painted.
    const PageDone tick = [&busy] { busy.tick(); };
    if (m_pdf) return m_pdf->add(sheet, error, tick);
    return m_printers.printOnPaper(m_paper, sheet, error, tick);
}

bool PrintJob::finish(QString* error) {
    if (!m_pdf) return true;
    // Moved out so m_pdf is empty after finish whatever its result; a second finish returns true.
    const std::unique_ptr<PdfDocument> pdf = std::move(m_pdf);
    // Nothing was added: no empty file is left behind.
    if (pdf->sheetCount() == 0) return true;
    BusyScope busy;
    return pdf->finish(error, [&busy] { busy.tick(); });
}

} // namespace kav
