/*
 * Shows the first page of one Sheet. setSheet stores the sheet and marks a page present; sizeHint
 * turns the paper size in millimetres into pixels; paintEvent shifts by the margins, plans the
 * pages and paints page 0.
 */
#include "SheetPageView.h"

#include "PagePlan.h"
#include "SheetPainter.h"

#include <QPainter>

namespace kav {

SheetPageView::SheetPageView(QWidget* parent) : QWidget(parent) {}

void SheetPageView::setSheet(const Sheet& sheet) {
    m_sheet = sheet;
    m_hasPage = true;
    updateGeometry();
    // adjustSize after updateGeometry resizes the widget to the new paper's hint.
    adjustSize();
    update();
}

QSize SheetPageView::sizeHint() const {
    // Before any sheet the hint is fixed: 8000/15 by 11000/15, that is 533 by 733 pixels.
    if (!m_hasPage) return {8000 / 15, 11000 / 15};
    const PageSetup& page = m_sheet.page;
    const PaperSize paper = PaperMillimetres(page.paper, page.orientation);
    return {int(MillimetresToPixels(paper.width)), int(MillimetresToPixels(paper.height))};
}

void SheetPageView::paintEvent(QPaintEvent*) {
    if (!m_hasPage) return;
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.translate(MillimetresToPixels(m_sheet.page.marginLeft),
                      MillimetresToPixels(m_sheet.page.marginTop));
    const PagePlan plan = PlanPages(m_sheet);
    // Only page 0 is painted; a plan with no pages leaves the white background.
    if (!plan.pages.isEmpty()) PaintSheetPage(painter, m_sheet, plan, 0, 96.0);
}

} // namespace kav
