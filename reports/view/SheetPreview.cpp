/*
 * Shows a sheet in a zoomable preview dialog that can send it to the default printer or save it as
 * PDF, and finds that default printer. The preview widget draws on its own PDF-format QPrinter at
 * screen resolution, laid out by SheetPageLayout. Whenever the widget needs pages it emits
 * paintRequested, and the sheet is rendered again onto the printer it hands over. Printing and
 * saving do not reuse that printer: printToDefault builds a high-resolution one, and saveAsPdf
 * calls WriteSheetPdf. Failures are shown through the Notifier.
 */
#include "SheetPreview.h"

#include "Notifier.h"
#include "SheetPainter.h"

#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QVBoxLayout>

namespace kav {

QString DefaultPrinterName() {
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    // QPrinterInfo returns a null info when the system sets no default, and the first installed
    // printer is then used.
    if (!info.isNull()) return info.printerName();
    const QStringList names = QPrinterInfo::availablePrinterNames();
    return names.isEmpty() ? QString() : names.first();
}

SheetPreview::SheetPreview(const Sheet& sheet, Notifier& notifier, QWidget* parent)
    : QDialog(parent), m_sheet(sheet), m_notifier(notifier),
      m_printer(new QPrinter(QPrinter::ScreenResolution)) {
    setWindowTitle(QStringLiteral("打印预览"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    m_printer->setOutputFormat(QPrinter::PdfFormat);
    // Page size, orientation and margins come from the sheet, so the preview pages match the
    // printed ones.
    m_printer->setPageLayout(SheetPageLayout(m_sheet));
    m_view = new QPrintPreviewWidget(m_printer, this);
    connect(m_view, &QPrintPreviewWidget::paintRequested, this, [this](QPrinter* printer) {
        QString error;
        // This runs each time the widget repaints its pages, including after updatePreview, so a
        // rendering error can be shown more than once.
        if (!RenderSheet(m_sheet, *printer, &error))
            m_notifier.message(QStringLiteral("系统提示"), error, MsgIcon::Warning);
    });

    auto* print = new QPushButton(QStringLiteral("打印"), this);
    auto* pdf = new QPushButton(QStringLiteral("另存为PDF"), this);
    auto* close = new QPushButton(QStringLiteral("关闭"), this);
    // Whether a printer exists is checked only while the dialog is built; printToDefault checks
    // again when clicked.
    print->setEnabled(!DefaultPrinterName().isEmpty());
    connect(print, &QPushButton::clicked, this, [this] { printToDefault(); });
    connect(pdf, &QPushButton::clicked, this, [this] { askAndSave(); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(print);
    buttons->addWidget(pdf);
    buttons->addStretch();
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(m_view, 1);

    m_view->setZoomMode(QPrintPreviewWidget::CustomZoom);
    m_view->setZoomFactor(1.0);
    // The first rendering is asked for only after zoom mode and factor are set, so the pages first
    // appear at 100%.
    m_view->updatePreview();
    resize(1000, 800);
}

SheetPreview::~SheetPreview() {
    // The view holds a pointer to m_printer, so it is deleted first. The QPrinter has no Qt parent
    // and must be freed here.
    delete m_view;
    delete m_printer;
}

int SheetPreview::pageCount() const {
    return m_view->pageCount();
}

double SheetPreview::zoom() const {
    return m_view->zoomFactor();
}

bool SheetPreview::printToDefault() {
    const QString name = DefaultPrinterName();
    if (name.isEmpty()) {
        m_notifier.notice(QStringLiteral("您的电脑中没有安装打印机,不能打印！"));
        return false;
    }
    // A printer of its own at high resolution, since m_printer is a screen-resolution PDF target
    // meant only for the preview.
    QPrinter printer(QPrinter::HighResolution);
    printer.setPrinterName(name);
    QString error;
    if (!RenderSheet(m_sheet, printer, &error) || printer.printerState() == QPrinter::Error) {
        m_notifier.message(QStringLiteral("系统提示"),
                           QStringLiteral("打印机 %1 未能打印：%2").arg(name, error), MsgIcon::Warning);
        return false;
    }
    return true;
}

bool SheetPreview::saveAsPdf(const QString& path) {
    QString error;
    if (!WriteSheetPdf(m_sheet, path, &error)) {
        m_notifier.message(QStringLiteral("系统提示"), error, MsgIcon::Warning);
        return false;
    }
    return true;
}

void SheetPreview::askAndSave() {
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("另存为PDF"), QDir::homePath(),
                                                      QStringLiteral("PDF 文件 (*.pdf)"));
    // An empty path means the clerk cancelled the file dialog, and nothing is written.
    if (!path.isEmpty()) saveAsPdf(path);
}

} // namespace kav
