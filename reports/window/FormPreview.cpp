/*
 * Previews a form in a dialog, with buttons to print it as one job through Printers or save it as
 * PDF. The preview widget draws on its own screen-resolution PDF printer, and the form is rendered
 * again under a busy cursor whenever the widget asks for pages. printPages builds a PrintJob, and
 * askAndSave gets a file name from Printers before saveAsPdf writes it. Failures are shown through
 * the Notifier.
 */
#include "FormPreview.h"

#include "BusyScope.h"
#include "FormPainter.h"
#include "Notifier.h"
#include "WindowSize.h"

#include <QHBoxLayout>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

namespace kav {

FormPreview::FormPreview(const Form& sheet, Notifier& notifier, QWidget* parent, Printers& printers)
    : QDialog(parent), m_sheet(sheet), m_notifier(notifier), m_printers(printers),
      m_printer(new QPrinter(QPrinter::ScreenResolution)) {
    setWindowTitle(QStringLiteral("打印预览"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    m_printer->setOutputFormat(QPrinter::PdfFormat);
    // The layout comes from the form, so preview pages have the paper and margins of the printed
    // ones.
    m_printer->setPageLayout(FormPageLayout(m_sheet));
    m_view = new QPrintPreviewWidget(m_printer, this);
    connect(m_view, &QPrintPreviewWidget::paintRequested, this, [this](QPrinter* printer) {
        // The pages of a long list take a while to lay out before the preview shows.
        BusyScope busy;
        QString error;
        // The callback ticks the busy scope while RenderForm works, keeping the wait indication
        // alive through long layouts.
        if (!RenderForm(m_sheet, *printer, &error, [&busy] { busy.tick(); }))
            m_notifier.message(QStringLiteral("系统提示"), error, MsgIcon::Warning);
    });

    m_print = new QPushButton(QStringLiteral("打印"), this);
    auto* pdf = new QPushButton(QStringLiteral("另存为PDF"), this);
    auto* close = new QPushButton(QStringLiteral("关闭"), this);
    connect(m_print, &QPushButton::clicked, this, [this] { printPages(); });
    connect(pdf, &QPushButton::clicked, this, [this] { askAndSave(); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_print);
    buttons->addWidget(pdf);
    buttons->addStretch();
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(m_view, 1);

    m_view->setZoomMode(QPrintPreviewWidget::CustomZoom);
    m_view->setZoomFactor(1.0);
    // The first rendering is requested only after the zoom is fixed at 1.0, so pages first appear
    // at 100%.
    m_view->updatePreview();
    // ResizeWithinScreen is given 1000×800 as the wanted size.
    ResizeWithinScreen(this, QSize(1000, 800));
}

FormPreview::~FormPreview() {
    // The view keeps a pointer to m_printer and is deleted before it. The QPrinter has no Qt
    // parent and is freed here.
    delete m_view;
    delete m_printer;
}

int FormPreview::pageCount() const {
    return m_view->pageCount();
}

double FormPreview::zoom() const {
    return m_view->zoomFactor();
}

bool FormPreview::printPages() {
    PrintJob job(m_printers, this);
    // When begin fails, no message is shown here and the method returns false.
    if (!job.begin(FormTitle(m_sheet))) return false;
    QString error;
    if (!job.add(m_sheet, &error)) {
        // The job is closed without an error pointer so the add error stays the one reported.
        job.finish(nullptr);
        // PrintStoppedText builds the message from the add error, passing 0.
        m_notifier.message(QStringLiteral("系统提示"), PrintStoppedText(error, 0), MsgIcon::Warning);
        return false;
    }
    if (!job.finish(&error)) {
        m_notifier.message(QStringLiteral("系统提示"), error, MsgIcon::Warning);
        return false;
    }
    return true;
}

bool FormPreview::saveAsPdf(const QString& path) {
    QString error;
    bool written = false;
    {
        BusyScope busy;
        // The busy scope lives only in this block, so it ends before any message box appears.
        written = WriteFormPdf(m_sheet, path, &error, [&busy] { busy.tick(); });
    }
    if (!written) {
        m_notifier.message(QStringLiteral("系统提示"), error, MsgIcon::Warning);
        return false;
    }
    return true;
}

void FormPreview::askAndSave() {
    // The form's title is passed with the request; an empty path means no file was chosen, and
    // nothing is written.
    const QString path = m_printers.askPdfPath(this, FormTitle(m_sheet));
    if (!path.isEmpty()) saveAsPdf(path);
}

} // namespace kav
