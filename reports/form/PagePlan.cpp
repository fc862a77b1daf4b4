/*
 * Works out from paper, margins and row heights how far a sheet shrinks to the paper width and
 * which rows each page prints, header rows heading every page.
 */
#include "PagePlan.h"

#include <algorithm>

namespace kav {

double TitleLineHeight(const PrintTitle& title) {
    // Points to pixels by 96/72, times 1.6 for line spacing: a 12-point title takes 25.6 pixels.
    return title.font.size * 96.0 / 72.0 * 1.6;
}

PagePlan PlanPages(const Form& sheet) {
    PagePlan plan;
    const PaperSize paper = PaperMillimetres(sheet.page.paper, sheet.page.orientation);
    plan.areaWidth = MillimetresToPixels(paper.width - sheet.page.marginLeft - sheet.page.marginRight);
    plan.areaHeight = MillimetresToPixels(paper.height - sheet.page.marginTop - sheet.page.marginBottom);
    const int width = sheet.totalWidth();
    // The scale only ever shrinks; width 0 is skipped to avoid dividing by zero.
    if (sheet.page.fitWidth && width > plan.areaWidth && width > 0) plan.scale = plan.areaWidth / width;

    for (const PrintTitle& t : sheet.titles())
        plan.titlesHeight += TitleLineHeight(t);

    QList<int> header;
    double headerHeight = 0;
    const int headerRows = std::min(sheet.headerRows, sheet.rowCount() - 1);
    for (int r = 1; r <= headerRows; ++r) {
        header << r;
        headerHeight += sheet.rowHeight(r);
    }
    // Room for the body rows on a page, in sheet pixels.
    const double room = plan.areaHeight / plan.scale - plan.titlesHeight - headerHeight;

    QList<int> page = header;
    double used = 0;
    int onPage = 0;
    for (int r = headerRows + 1; r < sheet.rowCount(); ++r) {
        const int h = sheet.rowHeight(r);
        // The onPage > 0 test lets a row taller than the room stand alone on a page instead of
        // leaving a page with no body rows.
        const bool full =
            (sheet.rowsPerPage > 0 && onPage >= sheet.rowsPerPage) || (onPage > 0 && used + h > room);
        if (full) {
            plan.pages << page;
            page = header;
            used = 0;
            onPage = 0;
        }
        page << r;
        used += h;
        ++onPage;
    }
    // A sheet with no body rows still gets one page holding the header.
    if (onPage > 0 || plan.pages.isEmpty()) plan.pages << page;
    return plan;
}

} // namespace kav
