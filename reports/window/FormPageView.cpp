/*
 * Draws the first page of a form as it would print, scaled to fit the widget on a dark background.
 * setForm stores a copy of the form and asks for a repaint. paintEvent then fits the paper into
 * the view through paperRect and hands drawing to PaintFormPage at 96 dpi. Nothing is drawn until
 * a form has been set.
 */
#include "FormPageView.h"

#include "FormPainter.h"
#include "PagePlan.h"

#include <QPainter>

namespace kav {

namespace {

// Room kept around the paper, pixels.
constexpr double kBorder = 8.0;

// The paper of the sheet in pixels at 96 per inch.
QSizeF PaperPixels(const Form& sheet) {
    const PaperSize paper = PaperMillimetres(sheet.page.paper, sheet.page.orientation);
    // Millimetres come from the form's paper and orientation, so a landscape page swaps width and
    // height.
    return {MillimetresToPixels(paper.width), MillimetresToPixels(paper.height)};
}

} // namespace

FormPageView::FormPageView(QWidget* parent) : QWidget(parent) {
    setBackgroundRole(QPalette::Dark);
    setAutoFillBackground(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void FormPageView::setForm(const Form& sheet) {
    m_sheet = sheet;
    m_hasPage = true;
    update();
}

QSize FormPageView::sizeHint() const {
    // A page of A4 at half its size; the view takes whatever room the window gives it.
    const QSizeF paper = PaperPixels(m_sheet) / 2;
    return paper.toSize();
}

QRectF FormPageView::paperRect() const {
    const QSizeF paper = PaperPixels(m_sheet);
    // Example: a 616×516 view leaves a 600×500 room at (8,8); an 800×1000 paper scales to 400×500
    // and is centred at x 108.
    const QRectF room = QRectF(rect()).adjusted(kBorder, kBorder, -kBorder, -kBorder);
    // A view narrower or shorter than twice kBorder has no room, and an empty rect makes
    // paintEvent draw nothing.
    if (room.width() <= 0 || room.height() <= 0) return {};
    const QSizeF shown = paper.scaled(room.size(), Qt::KeepAspectRatio);
    return QRectF(room.center() - QPointF(shown.width() / 2, shown.height() / 2), shown);
}

void FormPageView::paintEvent(QPaintEvent*) {
    if (!m_hasPage) return;
    const QRectF paper = paperRect();
    if (paper.isEmpty()) return;
    QPainter painter(this);
    painter.fillRect(paper, Qt::white);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.translate(paper.topLeft());
    // The drawing is laid out at full paper pixels; this factor shrinks it to the shown rect, e.g.
    // 400/800 gives 0.5.
    const double scale = paper.width() / PaperPixels(m_sheet).width();
    painter.scale(scale, scale);
    // Applied after scaling, so the margins are in paper pixels and shrink with the page.
    painter.translate(MillimetresToPixels(m_sheet.page.marginLeft),
                      MillimetresToPixels(m_sheet.page.marginTop));
    const PagePlan plan = PlanPages(m_sheet);
    // Only page 0 of the plan is drawn; a form with no planned pages leaves a blank white sheet.
    if (!plan.pages.isEmpty()) PaintFormPage(painter, m_sheet, plan, 0, 96.0);
}

} // namespace kav
