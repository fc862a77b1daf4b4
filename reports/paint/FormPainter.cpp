#include "FormPainter.h"

#include "BackgroundWork.h"
#include "FileErrors.h"
#include "NamePlaces.h"
#include "PdfTextNames.h"
#include "PlaceFile.h"

#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHash>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <optional>

#include <unistd.h>

namespace kav {

namespace {

const QString kCjkSans = QStringLiteral("Noto Sans CJK SC");
const QString kCjkSerif = QStringLiteral("Noto Serif CJK SC");

// Horizontal room between a cell's border and its text, sheet pixels.
constexpr double kPadding = 3.0;

QString StandIn(const QString& family) {
    static const QHash<QString, QString> standIns = {
        {QStringLiteral("宋体"), kCjkSerif},        {QStringLiteral("SimSun"), kCjkSerif},
        {QStringLiteral("仿宋"), kCjkSerif},        {QStringLiteral("仿宋_GB2312"), kCjkSerif},
        {QStringLiteral("FangSong"), kCjkSerif},    {QStringLiteral("楷体"), kCjkSerif},
        {QStringLiteral("楷体_GB2312"), kCjkSerif}, {QStringLiteral("KaiTi"), kCjkSerif},
        {QStringLiteral("黑体"), kCjkSans},         {QStringLiteral("SimHei"), kCjkSans},
        {QStringLiteral("微软雅黑"), kCjkSans},     {QStringLiteral("Microsoft YaHei"), kCjkSans},
    };
    return standIns.value(family, kCjkSans);
}

int TextFlags(const CellStyle& s) {
    int f = 0;
    switch (s.hAlign) {
    case HAlign::Left:
        f |= Qt::AlignLeft;
        break;
    case HAlign::Center:
        f |= Qt::AlignHCenter;
        break;
    case HAlign::Right:
        f |= Qt::AlignRight;
        break;
    }
    switch (s.vAlign) {
    case VAlign::Top:
        f |= Qt::AlignTop;
        break;
    case VAlign::Middle:
        f |= Qt::AlignVCenter;
        break;
    case VAlign::Bottom:
        f |= Qt::AlignBottom;
        break;
    }
    if (s.wrap) f |= Qt::TextWordWrap;
    return f;
}

// A font of the given points drawn through a painter scaled from sheet pixels to the device.
QFont DeviceFont(const CellFont& f, double dpi) {
    QFont font = ResolveFont(f);
    font.setPointSizeF(f.size * 96.0 / dpi);
    return font;
}

// Asking the font database is slow beside drawing a cell; a list cell after cell names the same
// few families.
bool HaveFamily(const QString& family) {
    static QHash<QString, bool> known;
    const auto it = known.constFind(family);
    if (it != known.constEnd()) return *it;
    return *known.insert(family, QFontDatabase::hasFamily(family));
}

} // namespace

QFont ResolveFont(const CellFont& f) {
    QStringList families;
    if (!f.family.isEmpty() && HaveFamily(f.family))
        families << f.family;
    else
        families << StandIn(f.family);
    if (!families.contains(kCjkSans)) families << kCjkSans;
    QFont font;
    font.setFamilies(families);
    font.setPointSizeF(f.size);
    font.setBold(f.bold);
    return font;
}

QPageLayout FormPageLayout(const Form& sheet) {
    QPageSize::PageSizeId id = QPageSize::A4;
    switch (sheet.page.paper) {
    case Paper::A4:
        id = QPageSize::A4;
        break;
    case Paper::A3:
        id = QPageSize::A3;
        break;
    case Paper::B5:
        id = QPageSize::B5;
        break;
    }
    const PageSetup& p = sheet.page;
    return QPageLayout(
        QPageSize(id),
        p.orientation == Orientation::Landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
        QMarginsF(p.marginLeft, p.marginTop, p.marginRight, p.marginBottom), QPageLayout::Millimeter);
}

namespace {

// Where a page puts its titles and cells, in sheet pixels from the top-left corner of the
// printable area: the grid stands centred between the margins, below the print titles.
class PageGeometry {
  public:
    PageGeometry(const Form& sheet, const PagePlan& plan, int page) : m_sheet(sheet) {
        width = sheet.totalWidth();
        x0 = std::max(0.0, (plan.areaWidth / plan.scale - width) / 2.0);
        double y = 0;
        for (const PrintTitle& t : sheet.titles()) {
            const double h = TitleLineHeight(t);
            titleLines << QRectF(x0, y, width, h);
            y += h;
        }
        rows = plan.pages[page];
        for (int r : std::as_const(rows)) {
            m_top.insert(r, y);
            y += sheet.rowHeight(r);
        }
        m_left = QVector<double>(sheet.columnCount() + 1, x0);
        for (int c = 1; c < sheet.columnCount(); ++c)
            m_left[c + 1] = m_left[c] + sheet.columnWidth(c);
    }

    // The box a shown cell of the page covers, merges included; empty for a cell that covers
    // nothing.
    QRectF cellRect(int r, int c) const {
        int lastRow = r, lastCol = c;
        if (const Merge* m = m_sheet.mergeAt(r, c)) {
            lastCol = m->col2;
            // A merge reaching past the page shows only the part on it.
            while (lastRow < m->row2 && m_top.contains(lastRow + 1))
                ++lastRow;
        }
        const double bottom = m_top.value(lastRow) + m_sheet.rowHeight(lastRow);
        return QRectF(QPointF(m_left[c], m_top.value(r)), QPointF(m_left[lastCol + 1], bottom));
    }

    double x0 = 0, width = 0;
    QList<QRectF> titleLines;
    QList<int> rows;

  private:
    const Form& m_sheet;
    QHash<int, double> m_top;
    QVector<double> m_left;
};

// The parts of a print title: one in the middle, or left, middle and right.
QList<QPair<QString, int>> TitleParts(const PrintTitle& t) {
    const QStringList parts = t.text.split(QLatin1Char('|'));
    if (parts.size() == 1) return {{parts[0], Qt::AlignHCenter | Qt::AlignVCenter}};
    return {{parts.value(0), Qt::AlignLeft | Qt::AlignVCenter},
            {parts.value(1), Qt::AlignHCenter | Qt::AlignVCenter},
            {parts.mid(2).join(QLatin1Char('|')), Qt::AlignRight | Qt::AlignVCenter}};
}

// The room a text has inside its cell: the border keeps a little space on either side, less
// in a narrow cell.
QRectF TextRoom(const QRectF& cell) {
    const double pad = std::min(kPadding, cell.width() / 4.0);
    return cell.adjusted(pad, 1, -pad, -1);
}

// Below this printed size a text is hard to read on paper: 6 pt, the size of a form's fine print.
constexpr double kReadablePoints = 6.0;

// Draws texts so that each stands whole inside its box: a text too wide (or, wrapped, too
// tall) for its box is drawn in a smaller size of its font until it fits, as a spreadsheet's
// shrink-to-fit does. A one-line text that would have to shrink below a readable size takes
// further lines inside its box first, and shrinks further only when it must even so. A form
// never shows a value cut to a different number.
class FittingText {
  public:
    explicit FittingText(QPainter& painter) : m_painter(painter) {}

    // Makes the font the one texts are drawn with from now on.
    void setFont(const QFont& font) {
        m_font = font;
        m_painter.setFont(font);
        m_metrics.emplace(font, m_painter.device());
        m_shrunk = false;
    }

    void draw(const QRectF& box, int flags, const QString& text) {
        if (box.width() <= 0 || box.height() <= 0) return;
        if (m_shrunk) {
            m_painter.setFont(m_font);
            m_shrunk = false;
        }
        if (Fits(*m_metrics, m_font, box, flags, text)) {
            m_painter.drawText(box, flags, text);
            return;
        }
        QFont font = Shrunk(box, flags, text);
        if (!(flags & Qt::TextWordWrap) && printedPoints(font) < kReadablePoints) {
            // Wrapped, the text breaks where a line may break (between Chinese characters, at
            // blanks), never inside a number; kept only when it is larger so.
            const int wrapping = flags | Qt::TextWordWrap;
            const QFont wrapped = Shrunk(box, wrapping, text);
            if (wrapped.pointSizeF() > font.pointSizeF()) {
                font = wrapped;
                flags = wrapping;
            }
        }
        m_painter.setFont(font);
        m_shrunk = true;
        // Fitted: nothing of the text may be cut by rounding at the box's edge.
        m_painter.drawText(box, flags | Qt::TextDontClip, text);
    }

  private:
    // The current font, made smaller until the text fits the box laid out by the flags. Each
    // step takes the size the overflow asks for, a little under it, since a smaller size can
    // wrap or round differently; a few steps always reach it.
    QFont Shrunk(const QRectF& box, int flags, const QString& text) const {
        QFont font = m_font;
        QFontMetricsF fm = *m_metrics;
        for (int step = 0; step < 24 && !Fits(fm, font, box, flags, text); ++step) {
            const QRectF need = fm.boundingRect(box, flags, text);
            double ratio = 0.95;
            if (need.width() > box.width()) ratio = std::min(ratio, box.width() / need.width());
            const double spare = Spare(fm, font);
            if (need.height() - spare > box.height())
                ratio = std::min(ratio, box.height() / (need.height() - spare));
            font.setPointSizeF(font.pointSizeF() * std::max(ratio * 0.98, 0.2));
            fm = QFontMetricsF(font, m_painter.device());
        }
        if (!(flags & Qt::TextWordWrap) || !Fits(fm, font, box, flags, text)) return font;
        // Wrapped, a smaller size holds more on a line and needs fewer lines: the steps above
        // overshoot. The largest size between the one found and the font's own is sought.
        double fits = font.pointSizeF(), fails = m_font.pointSizeF();
        for (int step = 0; step < 10 && fails - fits > 0.05; ++step) {
            QFont trial = m_font;
            trial.setPointSizeF((fits + fails) / 2);
            (Fits(QFontMetricsF(trial, m_painter.device()), trial, box, flags, text) ? fits : fails) =
                trial.pointSizeF();
        }
        font.setPointSizeF(fits);
        return font;
    }

    // The size a font prints at on paper: the painter scales the sheet to the device.
    double printedPoints(const QFont& font) const {
        return font.pointSizeF() * m_painter.worldTransform().m11();
    }

    // The line box of a Chinese face stands well above and below its glyphs; a line needs the
    // glyphs' em, not the whole box.
    static double Spare(const QFontMetricsF& fm, const QFont& font) {
        return std::max(0.0, fm.height() - Em(fm, font));
    }
    static double Em(const QFontMetricsF& fm, const QFont& font) {
        return font.pointSizeF() * fm.fontDpi() / 72.0;
    }
    static bool Fits(const QFontMetricsF& fm, const QFont& font, const QRectF& box, int flags,
                     const QString& text) {
        constexpr double kSlack = 0.01;
        // One line: its advance says it without laying the text out.
        if (!(flags & Qt::TextWordWrap) && !text.contains(QLatin1Char('\n')))
            return fm.horizontalAdvance(text) <= box.width() + kSlack &&
                   Em(fm, font) <= box.height() + kSlack;
        const QRectF need = fm.boundingRect(box, flags, text);
        return need.width() <= box.width() + kSlack &&
               need.height() - Spare(fm, font) <= box.height() + kSlack;
    }

    QPainter& m_painter;
    QFont m_font;
    std::optional<QFontMetricsF> m_metrics;
    bool m_shrunk = false;
};

} // namespace

QList<PageText> PageTexts(const Form& sheet, const PagePlan& plan, int page) {
    QList<PageText> out;
    if (page < 0 || page >= plan.pages.size()) return out;
    const PageGeometry g(sheet, plan, page);
    for (int i = 0; i < sheet.titles().size(); ++i)
        for (const auto& [text, align] : TitleParts(sheet.titles()[i]))
            if (!text.isEmpty()) out << PageText{g.titleLines[i], text};
    for (int r : g.rows)
        for (int c = 1; c < sheet.columnCount(); ++c) {
            if (!sheet.isShownCell(r, c) || sheet.cell(r, c).text.isEmpty()) continue;
            const QRectF rect = g.cellRect(r, c);
            if (rect.width() > 0 && rect.height() > 0) out << PageText{rect, sheet.cell(r, c).text};
        }
    return out;
}

void PaintFormPage(QPainter& painter, const Form& sheet, const PagePlan& plan, int page, double dpi) {
    if (page < 0 || page >= plan.pages.size()) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.scale(dpi / 96.0 * plan.scale, dpi / 96.0 * plan.scale);
    const PageGeometry g(sheet, plan, page);
    FittingText texts(painter);

    // Titles above the grid, split into left, middle and right parts.
    painter.setPen(Qt::black);
    for (int i = 0; i < sheet.titles().size(); ++i) {
        const PrintTitle& t = sheet.titles()[i];
        texts.setFont(DeviceFont(t.font, dpi));
        for (const auto& [text, align] : TitleParts(t))
            if (!text.isEmpty()) texts.draw(g.titleLines[i], align, text);
    }

    QPen pen(Qt::black);
    pen.setWidthF(1.0);
    painter.setPen(pen);
    // Most cells share a font: it is set again only when it changes.
    std::optional<CellFont> font;
    for (int r : g.rows) {
        for (int c = 1; c < sheet.columnCount(); ++c) {
            if (!sheet.isShownCell(r, c)) continue;
            const QRectF rect = g.cellRect(r, c);
            if (rect.width() <= 0 || rect.height() <= 0) continue;
            const Cell& cell = sheet.cell(r, c);
            const unsigned char b = cell.style.borders;
            if (b & EdgeLeft) painter.drawLine(rect.topLeft(), rect.bottomLeft());
            if (b & EdgeTop) painter.drawLine(rect.topLeft(), rect.topRight());
            if (b & EdgeRight) painter.drawLine(rect.topRight(), rect.bottomRight());
            if (b & EdgeBottom) painter.drawLine(rect.bottomLeft(), rect.bottomRight());
            if (cell.text.isEmpty()) continue;
            if (font != cell.style.font) {
                font = cell.style.font;
                texts.setFont(DeviceFont(*font, dpi));
            }
            texts.draw(TextRoom(rect), TextFlags(cell.style), cell.text);
        }
    }
    painter.restore();
}

namespace {

// Every page of the sheet onto a device whose painter is open; the first page of the device is
// begun already, every later one is begun here.
bool PaintFormPages(QPainter& painter, QPagedPaintDevice& device, const Form& sheet, bool firstOfDevice,
                    QString* error, const PageDone& pageDone) {
    const PagePlan plan = PlanPages(sheet);
    const double dpi = device.logicalDpiY();
    for (int i = 0; i < plan.pages.size(); ++i) {
        if ((i > 0 || !firstOfDevice) && !device.newPage()) {
            if (error) *error = QStringLiteral("第 %1 页无法开始").arg(i + 1);
            return false;
        }
        PaintFormPage(painter, sheet, plan, i, dpi);
        if (pageDone) pageDone();
    }
    return true;
}

QString WriteError(const QString& path, const QString& reason) {
    return QStringLiteral("无法写入文件 %1：%2").arg(path, reason);
}

} // namespace

bool RenderForm(const Form& sheet, QPagedPaintDevice& device, QString* error, const PageDone& pageDone) {
    auto failed = [&](const QString& reason) {
        if (error) *error = reason;
        return false;
    };
    if (!device.setPageLayout(FormPageLayout(sheet))) return failed(QStringLiteral("纸张设置无法用于该设备"));
    QPainter painter;
    if (!painter.begin(&device)) return failed(QStringLiteral("无法开始打印"));
    if (!PaintFormPages(painter, device, sheet, true, error, pageDone)) {
        painter.end();
        return false;
    }
    if (!painter.end()) return failed(QStringLiteral("打印未能完成"));
    return true;
}

PdfDocument::PdfDocument(const QString& path) : m_path(path) {
    // The file is written where its name leads as the system follows it, never by another reading
    // of a link's text; a name that leads nowhere a file can be is not written. A folder that takes
    // no file, and a file there this login may not write, are said at once, before any page is
    // painted.
    const NamePlace where = WhereNameLeads(path);
    if (!where.leads()) {
        m_error = QStringLiteral("无法写入文件：%1").arg(NotFollowedText(path, where));
    } else if (::access(QFile::encodeName(QFileInfo(where.place).absolutePath()).constData(), W_OK | X_OK) !=
               0) {
        m_error = WriteError(path, FileErrorReason(errno));
    } else if (const QString refusal = OtherFileRefusal(where.place); !refusal.isEmpty()) {
        m_error = WriteError(path, refusal);
    } else {
        m_place = where.place;
    }
    m_buffer.setBuffer(&m_bytes);
    m_buffer.open(QIODevice::WriteOnly);
}

PdfDocument::~PdfDocument() {
    if (m_painter.isActive()) m_painter.end();
    m_writer.reset();
}

bool PdfDocument::add(const Form& sheet, QString* error, const PageDone& pageDone) {
    auto failed = [&](const QString& reason) {
        if (m_error.isEmpty()) m_error = WriteError(m_path, reason);
        if (error) *error = m_error;
        return false;
    };
    if (!m_error.isEmpty()) return failed(m_error);
    const bool first = !m_writer;
    if (first) {
        m_writer = std::make_unique<QPdfWriter>(&m_buffer);
        m_writer->setResolution(600);
        m_writer->setCreator(QStringLiteral("kavlor"));
        m_writer->setTitle(FormTitle(sheet));
    }
    // A new layout is taken by the page begun after it is set.
    if (!m_writer->setPageLayout(FormPageLayout(sheet)))
        return failed(QStringLiteral("纸张设置无法用于该设备"));
    if (first && !m_painter.begin(m_writer.get())) return failed(QStringLiteral("无法开始打印"));
    QString reason;
    if (!PaintFormPages(m_painter, *m_writer, sheet, first, &reason, pageDone)) return failed(reason);
    NoteFaces(sheet);
    ++m_sheets;
    return true;
}

void PdfDocument::NoteFaces(const Form& sheet) {
    auto note = [this](const CellFont& f) {
        if (m_fonts.contains(f)) return;
        m_fonts << f;
        for (const QString& family : ResolveFont(f).families())
            m_faces.insert({family, f.bold});
    };
    for (const PrintTitle& t : sheet.titles())
        note(t.font);
    for (int r = 1; r < sheet.rowCount(); ++r)
        for (int c = 1; c < sheet.columnCount(); ++c)
            if (!sheet.cell(r, c).text.isEmpty()) note(sheet.cell(r, c).style.font);
}

bool PdfDocument::finish(QString* error, const PageDone& waiting) {
    auto failed = [&](const QString& reason) {
        if (m_error.isEmpty()) m_error = WriteError(m_path, reason);
        if (error) *error = m_error;
        return false;
    };
    const auto wait = [&] {
        if (waiting) waiting();
    };
    if (!m_error.isEmpty()) return failed(m_error);
    if (!m_writer) return failed(QStringLiteral("没有可写的页"));
    if (!m_painter.end()) return failed(QStringLiteral("打印未能完成"));
    m_writer.reset();
    m_buffer.close();
    wait();
    QHash<char16_t, char16_t> names;
    for (const auto& [family, bold] : std::as_const(m_faces)) {
        const QHash<char16_t, char16_t>& face = SharedGlyphNames(family, bold);
        for (auto it = face.cbegin(); it != face.cend(); ++it)
            if (!names.contains(it.key())) names.insert(it.key(), it.value());
        wait();
    }
    // The file is put in place whole, at the place its name led to (PlaceFile), as a file with no
    // companions that never replaces one this login may not write. The file of a long
    // print runs to tens of megabytes, and the disk's sync can take a while: it is mended, written
    // and synced beside the caller, who is called back meanwhile. Nothing else touches the bytes.
    QString why;
    const bool placed = PlaceFile(
        m_place,
        [&](const QString& temp) {
            QString written;
            RunInBackground(
                [&] {
                    RenameSharedGlyphs(m_bytes, names);
                    QFile f(temp);
                    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
                        f.write(m_bytes) != m_bytes.size() || !f.flush())
                        written = f.errorString();
                },
                waiting);
            return written;
        },
        {}, &why, waiting, Replace::Allowed, PlacedFile::Other);
    if (!placed) return failed(why);
    return true;
}

bool WriteFormPdf(const Form& sheet, const QString& path, QString* error, const PageDone& pageDone) {
    PdfDocument pdf(path);
    return pdf.add(sheet, error, pageDone) && pdf.finish(error, pageDone);
}

} // namespace kav
