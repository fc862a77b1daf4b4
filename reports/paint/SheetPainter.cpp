/*
 * Paints a sheet onto paged devices. For each page of the plan, PaintSheetPage draws the print
 * titles, then stacks the page's rows below them and draws each shown cell's borders and text,
 * centring the grid across the printable width. RenderSheet applies the sheet's page layout to the
 * device, plans the pages and paints them through one painter, opening a new device page before
 * every page but the first. WriteSheetPdf runs RenderSheet into a QPdfWriter over a QSaveFile, so
 * the target file is replaced only when every page painted and the commit succeeded.
 */
#include "SheetPainter.h"

#include <QFileInfo>
#include <QFontDatabase>
#include <QHash>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

#include <algorithm>
#include <optional>

namespace kav {

namespace {

const QString kCjkSans = QStringLiteral("Noto Sans CJK SC");
const QString kCjkSerif = QStringLiteral("Noto Serif CJK SC");

// Horizontal room between a cell's border and its text, sheet pixels.
constexpr double kPadding = 3.0;

// Song, FangSong and Kai names map to the serif face; every other family, the empty name included,
// falls to the sans face.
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
    // The painter is scaled by dpi/96 (times the plan's scale), so the points are divided by
    // dpi/96 to come out at the cell's size: at 600 dpi a 12-point font is set to 12 × 96 / 600 =
    // 1.92 points and scaled back by 6.25.
    font.setPointSizeF(f.size * 96.0 / dpi);
    return font;
}

// Asking the font database is slow beside drawing a cell; a list cell after cell names the same
// few families.
bool HaveFamily(const QString& family) {
    // Each family's answer is kept for the run, so a face installed later is still reported as
    // missing.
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
    // The CJK sans face is appended behind any other family, so characters the first face lacks
    // still find a glyph.
    if (!families.contains(kCjkSans)) families << kCjkSans;
    QFont font;
    font.setFamilies(families);
    font.setPointSizeF(f.size);
    font.setBold(f.bold);
    return font;
}

QPageLayout SheetPageLayout(const Sheet& sheet) {
    // Stays A4 when the paper matches none of the cases.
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

void PaintSheetPage(QPainter& painter, const Sheet& sheet, const PagePlan& plan, int page, double dpi) {
    // A page outside the plan paints nothing and leaves the painter untouched.
    if (page < 0 || page >= plan.pages.size()) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    // From here on, coordinates are sheet pixels at 96 per inch; save and restore keep the scale
    // from reaching the next page.
    painter.scale(dpi / 96.0 * plan.scale, dpi / 96.0 * plan.scale);

    const double width = sheet.totalWidth();
    // Centres the grid in the printable width in sheet pixels; a grid wider than that starts at 0.
    // Example: area 700, scale 1, width 600 gives x0 = 50.
    const double x0 = std::max(0.0, (plan.areaWidth / plan.scale - width) / 2.0);

    // Titles above the grid, split into left, middle and right parts.
    double y = 0;
    painter.setPen(Qt::black);
    for (const PrintTitle& t : sheet.titles()) {
        const double h = TitleLineHeight(t);
        painter.setFont(DeviceFont(t.font, dpi));
        // "A|B|C|D" prints A at the left, B centred and "C|D" at the right; text without a bar is
        // centred.
        const QStringList parts = t.text.split(QLatin1Char('|'));
        const QRectF line(x0, y, width, h);
        if (parts.size() == 1) {
            painter.drawText(line, Qt::AlignHCenter | Qt::AlignVCenter, parts[0]);
        } else {
            painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter, parts.value(0));
            painter.drawText(line, Qt::AlignHCenter | Qt::AlignVCenter, parts.value(1));
            painter.drawText(line, Qt::AlignRight | Qt::AlignVCenter, parts.mid(2).join(QLatin1Char('|')));
        }
        y += h;
    }

    const QList<int>& rows = plan.pages[page];
    QHash<int, double> top;
    // Each row's top is stacked below the titles in the page's order; the lookup also tells which
    // rows are on this page.
    for (int r : rows) {
        top.insert(r, y);
        y += sheet.rowHeight(r);
    }
    // Columns start at 1; left[c] is the left edge of column c. Example: x0 = 50, widths 80 and 60
    // give left[1] = 50, left[2] = 130, left[3] = 190.
    QVector<double> left(sheet.columnCount() + 1, x0);
    for (int c = 1; c < sheet.columnCount(); ++c)
        left[c + 1] = left[c] + sheet.columnWidth(c);

    QPen pen(Qt::black);
    pen.setWidthF(1.0);
    painter.setPen(pen);
    // Most cells share a font: it is set again only when it changes.
    std::optional<CellFont> font;
    for (int r : rows) {
        for (int c = 1; c < sheet.columnCount(); ++c) {
            if (!sheet.isShownCell(r, c)) continue;
            int lastRow = r, lastCol = c;
            if (const Merge* m = sheet.mergeAt(r, c)) {
                lastCol = m->col2;
                // A merge reaching past the page shows only the part on it.
                while (lastRow < m->row2 && top.contains(lastRow + 1))
                    ++lastRow;
            }
            const double bottom = top.value(lastRow) + sheet.rowHeight(lastRow);
            const QRectF rect(QPointF(left[c], top.value(r)), QPointF(left[lastCol + 1], bottom));
            // Columns or rows of zero size draw nothing, not even borders.
            if (rect.width() <= 0 || rect.height() <= 0) continue;
            const Cell& cell = sheet.cell(r, c);
            const unsigned char b = cell.style.borders;
            if (b & EdgeLeft) painter.drawLine(rect.topLeft(), rect.bottomLeft());
            if (b & EdgeTop) painter.drawLine(rect.topLeft(), rect.topRight());
            if (b & EdgeRight) painter.drawLine(rect.topRight(), rect.bottomRight());
            if (b & EdgeBottom) painter.drawLine(rect.bottomLeft(), rect.bottomRight());
            // Borders are drawn before this check, so empty cells keep their lines.
            if (cell.text.isEmpty()) continue;
            // The empty optional differs from any font, so the first cell with text always sets
            // one.
            if (font != cell.style.font) {
                font = cell.style.font;
                painter.setFont(DeviceFont(*font, dpi));
            }
            // Text is inset 3 sheet pixels at the sides and 1 at top and bottom.
            painter.drawText(rect.adjusted(kPadding, 1, -kPadding, -1), TextFlags(cell.style), cell.text);
        }
    }
    painter.restore();
}

bool RenderSheet(const Sheet& sheet, QPagedPaintDevice& device, QString* error) {
    auto failed = [&](const QString& reason) {
        if (error) *error = reason;
        return false;
    };
    // The layout is set before the painter begins, since it applies to the pages that follow.
    if (!device.setPageLayout(SheetPageLayout(sheet)))
        return failed(QStringLiteral("纸张设置无法用于该设备"));
    const PagePlan plan = PlanPages(sheet);
    QPainter painter;
    if (!painter.begin(&device)) return failed(QStringLiteral("无法开始打印"));
    const double dpi = device.logicalDpiY();
    for (int i = 0; i < plan.pages.size(); ++i) {
        // The first page already exists when the painter begins; each later one must be opened,
        // and a refusal ends the painter before returning.
        if (i > 0 && !device.newPage()) {
            painter.end();
            return failed(QStringLiteral("第 %1 页无法开始").arg(i + 1));
        }
        PaintSheetPage(painter, sheet, plan, i, dpi);
    }
    if (!painter.end()) return failed(QStringLiteral("打印未能完成"));
    return true;
}

bool WriteSheetPdf(const Sheet& sheet, const QString& path, QString* error) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error) *error = QStringLiteral("无法写入文件 %1：%2").arg(path, file.errorString());
        return false;
    }
    {
        // The writer lives only inside this block, so it is gone before the file is committed.
        QPdfWriter writer(&file);
        writer.setResolution(600);
        writer.setCreator(QStringLiteral("kavlor"));
        writer.setTitle(sheet.titles().isEmpty() ? QFileInfo(sheet.source()).baseName()
                                                 : sheet.titles().first().text);
        QString reason;
        if (!RenderSheet(sheet, writer, &reason)) {
            // Cancelling leaves any existing file at the path as it was.
            file.cancelWriting();
            if (error) *error = QStringLiteral("无法写入文件 %1：%2").arg(path, reason);
            return false;
        }
    }
    if (!file.commit()) {
        if (error) *error = QStringLiteral("无法写入文件 %1：%2").arg(path, file.errorString());
        return false;
    }
    return true;
}

} // namespace kav
