#pragma once
// Painting a sheet onto paper: the printer, a PDF file or the preview. Every page carries the
// print titles and the header rows; the grid stands centred between the margins.

#include "Form.h"
#include "PagePlan.h"

#include <QBuffer>
#include <QFont>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QRectF>
#include <QSet>

#include <functional>
#include <memory>

class QPagedPaintDevice;

namespace kav {

// The font a cell is drawn with. The Windows faces of office forms (宋体, 黑体, Arial …) are
// taken when installed, else a Noto CJK face stands in; a CJK face always stands behind, so
// Chinese text in an Arial title still prints and embeds.
QFont ResolveFont(const CellFont& font);

// Paper, orientation and margins of the sheet.
QPageLayout FormPageLayout(const Form& sheet);

// One text of a page and the box it stands in, in sheet pixels from the top-left corner of the
// printable area: a part of a print title in its line, a cell's text in the cell (merges
// included). The painter draws each text whole inside its box, shrunk when it is too wide.
struct PageText {
    QRectF box;
    QString text;
};
QList<PageText> PageTexts(const Form& sheet, const PagePlan& plan, int page);

// Paints one page of the plan; the painter's origin is the top-left corner of the printable
// area and its device has the given resolution (dots per inch).
void PaintFormPage(QPainter& painter, const Form& sheet, const PagePlan& plan, int page, double dpi);

// Called after each page painted, so that a long sheet can keep the windows drawn.
using PageDone = std::function<void()>;

// Every page onto a printer or a PDF writer. False, with the reason, when the device refused.
bool RenderForm(const Form& sheet, QPagedPaintDevice& device, QString* error, const PageDone& pageDone = {});

// A PDF file of the pages of one or more sheets, each sheet on its own paper. The file appears
// whole at finish() or not at all; its text layer names the characters drawn.
class PdfDocument {
  public:
    explicit PdfDocument(const QString& path);
    ~PdfDocument();
    PdfDocument(const PdfDocument&) = delete;
    PdfDocument& operator=(const PdfDocument&) = delete;

    // Adds every page of the sheet. False, with the reason naming the file, when the file
    // cannot be written; nothing more is added then.
    bool add(const Form& sheet, QString* error, const PageDone& pageDone = {});
    int sheetCount() const { return m_sheets; }
    // Puts the file in place. False, with the reason, when that failed or no sheet was added.
    // With `waiting` given, the file is written and synced beside the caller, which is called
    // back every few milliseconds until it is done.
    bool finish(QString* error, const PageDone& waiting = {});

  private:
    void NoteFaces(const Form& sheet);

    QString m_path;  // as the caller named it
    QString m_place; // where that name leads, written at finish()
    QByteArray m_bytes;
    QBuffer m_buffer;
    std::unique_ptr<QPdfWriter> m_writer;
    QPainter m_painter;
    QString m_error;
    int m_sheets = 0;
    QList<CellFont> m_fonts;
    QSet<QPair<QString, bool>> m_faces;
};

// Writes the sheet to a PDF file. The file appears whole or not at all.
bool WriteFormPdf(const Form& sheet, const QString& path, QString* error, const PageDone& pageDone = {});

} // namespace kav
