#pragma once
// How a sheet falls onto pages: the scale that fits it to the paper's width, and the rows of
// each page. The header rows and the print titles stand on every page; the rows after them
// fill a page by height, or by rowsPerPage rows when the sheet asks for that.

#include "Form.h"

namespace kav {

struct PagePlan {
    // Form pixels (96 per inch) to pixels on paper; below 1 when the sheet was shrunk to fit.
    double scale = 1.0;
    // Printable area of the paper in pixels at 96 per inch (inside the margins).
    double areaWidth = 0, areaHeight = 0;
    // Height of the print titles above the grid, in sheet pixels.
    double titlesHeight = 0;
    // The rows each page shows, header rows first.
    QList<QList<int>> pages;
};

// Pixels at 96 per inch of a length in millimetres.
inline double MillimetresToPixels(double mm) {
    return mm / 25.4 * 96.0;
}

// Height of one print title line in sheet pixels.
double TitleLineHeight(const PrintTitle& title);

PagePlan PlanPages(const Form& sheet);

} // namespace kav
