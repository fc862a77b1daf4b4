// Every template of cel/ loads, is sound, renders to PDF with an embedded Chinese face, and has
// the cells its forms write where they write them.
#include "DrawnText.h"
#include "IndividualReport.h"
#include "PagePlan.h"
#include "SheetPainter.h"
#include "TemplateLint.h"
#include "TemplateLoader.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kav;
using namespace kav::test;

namespace {

QString CelDir() {
    return QStringLiteral(KAVLOR_CEL_DIR);
}

QStringList Templates() {
    return QDir(CelDir()).entryList({QStringLiteral("*.cel")}, QDir::Files, QDir::Name);
}

CellList Rows(int from, int to, std::initializer_list<int> cols) {
    CellList out;
    for (int r = from; r <= to; ++r)
        for (int c : cols)
            out.append({r, c});
    return out;
}

// The cells each form writes: the individual report's from its own layout, the others from this
// list.
QList<QPair<QString, CellList>> FormCellMaps() {
    const CellList jgdb = IndividualReportLayoutOf(PageKind::Organ).cells();
    const CellList sydb = IndividualReportLayoutOf(PageKind::Institution).cells();
    CellList txtz = {{2, 6}, {3, 1}, {4, 1}, {5, 7}};
    txtz += Rows(7, 7, {1, 2, 3, 4, 5, 6, 7});
    txtz += Rows(9, 23, {1, 4, 5, 8});
    const CellList txsh = {{1, 1}, {5, 5}, {6, 5}, {5, 6}, {6, 6},  {2, 2}, {3, 2}, {3, 4},
                           {3, 6}, {3, 8}, {4, 2}, {4, 4}, {4, 6},  {4, 8}, {5, 2}, {5, 4},
                           {5, 8}, {7, 2}, {7, 6}, {7, 8}, {15, 2}, {16, 6}};
    const CellList jgmxb =
        Rows(5, 5, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20});
    const CellList symxb = Rows(5, 5, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19});
    CellList jgsh = {{2, 3}, {2, 11}, {10, 16}, {21, 16}, {23, 16}, {28, 16}, {30, 16}, {32, 16}};
    jgsh += Rows(7, 33, {3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14});
    CellList sysh = {{2, 3}, {2, 12}, {14, 18}, {16, 18}, {28, 18}, {30, 18}, {32, 18}};
    sysh += Rows(7, 33, {3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
    CellList jgygb = {{5, 3}, {5, 8}, {5, 11}};
    jgygb += Rows(8, 37, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
    CellList syygb = {{4, 3}, {4, 8}, {4, 11}};
    syygb += Rows(7, 36, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
    return {{QStringLiteral("jgdb.cel"), jgdb},   {QStringLiteral("jgmxb.cel"), jgmxb},
            {QStringLiteral("symxb.cel"), symxb}, {QStringLiteral("jgsh.cel"), jgsh},
            {QStringLiteral("sysh.cel"), sysh},   {QStringLiteral("jgygb.cel"), jgygb},
            {QStringLiteral("syygb.cel"), syygb}, {QStringLiteral("sydb.cel"), sydb},
            {QStringLiteral("txtz.cel"), txtz},   {QStringLiteral("txsh.cel"), txsh}};
}

} // namespace

TEST(Templates, TheFormsTemplatesAreThere) {
    const QStringList names = Templates();
    for (const auto& [name, cells] : FormCellMaps())
        EXPECT_TRUE(names.contains(name)) << name.toStdString();
}

TEST(Templates, EveryTemplateLoadsSoundAndFitsThePaper) {
    for (const QString& name : Templates()) {
        SCOPED_TRACE(name.toStdString());
        Sheet s;
        try {
            s = LoadTemplate(QDir(CelDir()).filePath(name));
        } catch (const FormError& e) {
            ADD_FAILURE() << e.text().toStdString();
            continue;
        }
        EXPECT_EQ(TemplateProblems(s), QStringList());
        EXPECT_FALSE(s.text(1, 1).trimmed().isEmpty()) << "the title stands in (1,1)";
        const PagePlan plan = PlanPages(s);
        EXPECT_DOUBLE_EQ(plan.scale, 1.0) << "laid out for its paper, not shrunk";
        EXPECT_EQ(plan.pages.size(), 1) << "an office form is one page";
    }
}

TEST(Templates, CellsTheFormsWriteShow) {
    for (const auto& [name, cells] : FormCellMaps()) {
        SCOPED_TRACE(name.toStdString());
        const Sheet s = LoadTemplate(QDir(CelDir()).filePath(name));
        EXPECT_EQ(CellMapProblems(s, cells), QStringList());
    }
}

TEST(Templates, CellMapCheckFindsHiddenAndOutsideCells) {
    const Sheet s =
        ParseTemplate(QStringLiteral("form 1\ngrid 4 4\nmerge 1 1 2 2\n"), QStringLiteral("t.cel"));
    EXPECT_EQ(CellMapProblems(s, {{1, 1}, {3, 3}}), QStringList());
    EXPECT_EQ(CellMapProblems(s, {{2, 2}, {4, 1}, {1, 0}}).size(), 3);
}

// With KAVLOR_FORMS_PDF_DIR set, the pages stay there to be looked at, empty and filled with
// sample texts of a form's usual length.
TEST(Templates, EveryTemplateRendersWithEmbeddedChineseAndItsTitle) {
    if (!HavePoppler()) GTEST_SKIP() << "pdffonts and pdftotext (poppler-utils) are not installed";
    QTemporaryDir temp;
    const QString keep = qEnvironmentVariable("KAVLOR_FORMS_PDF_DIR");
    const QDir dir(keep.isEmpty() ? temp.path() : keep);
    if (!keep.isEmpty()) {
        for (const auto& [name, cells] : FormCellMaps()) {
            Sheet s = LoadTemplate(QDir(CelDir()).filePath(name));
            for (const auto& [r, c] : cells) {
                const bool paragraph = s.cell(r, c).style.wrap && s.mergeAt(r, c);
                s.setText(r, c,
                          paragraph ? QStringLiteral(
                                          "    根据 Zorq人[2007]18 文件规定，经审核，同意该同志职务工资标准 "
                                          "1240.00 元，级别(岗位) 22 级3 档，级别(岗位)工资标准 690.00 "
                                          "元，津贴补贴 1516 元，边远津贴 0 元，合计月工资标准 3446.00 "
                                          "元，从2024年03月起执行。")
                                    : QStringLiteral("示例%1").arg(r * 10 + c));
            }
            WriteSheetPdf(s, dir.filePath(name + QStringLiteral("-filled.pdf")), nullptr);
        }
    }
    for (const QString& name : Templates()) {
        SCOPED_TRACE(name.toStdString());
        const Sheet s = LoadTemplate(QDir(CelDir()).filePath(name));
        const QString pdf = dir.filePath(name + QStringLiteral(".pdf"));
        QString error;
        ASSERT_TRUE(WriteSheetPdf(s, pdf, &error)) << error.toStdString();
        EXPECT_FALSE(EmbeddedCjkFonts(pdf).isEmpty())
            << RunTool(QStringLiteral("pdffonts"), {pdf}).toStdString();
        const QStringList pages = PdfPageTexts(pdf);
        ASSERT_EQ(pages.size(), 1);
        EXPECT_TRUE(pages[0].contains(Plain(s.text(1, 1)))) << pages[0].toStdString();
    }
}

namespace {

// What a page's drawn runs of text break of the rule that every text stands whole inside its
// box: a run that lies in no box, a run that leaves its box (the glyphs' em box taken for its
// height), a box whose runs do not read its whole text.
QStringList FitProblems(const QList<DrawnRun>& runs, const QList<PageText>& boxes) {
    constexpr double kTolerance = 0.5; // sheet pixels: rounding of the glyph positions
    QStringList out;
    QVector<QString> drawn(boxes.size());
    for (const DrawnRun& run : runs) {
        const QPointF centre(run.baseline.x() + run.advance / 2, run.baseline.y() - run.em * 0.38);
        qsizetype at = -1;
        for (qsizetype i = 0; i < boxes.size() && at < 0; ++i)
            if (boxes[i].box.contains(centre)) at = i;
        if (at < 0) {
            out << QStringLiteral("\"%1\" drawn outside every box").arg(run.text);
            continue;
        }
        const QRectF& box = boxes[at].box;
        const QRectF glyphs(run.baseline.x(), run.baseline.y() - run.em * 0.88, run.advance, run.em);
        if (!box.adjusted(-kTolerance, -kTolerance, kTolerance, kTolerance).contains(glyphs))
            out << QStringLiteral("\"%1\" of \"%2\" drawn %3..%4 × %5..%6 in a box %7..%8 × %9..%10")
                       .arg(run.text, boxes[at].text)
                       .arg(glyphs.left())
                       .arg(glyphs.right())
                       .arg(glyphs.top())
                       .arg(glyphs.bottom())
                       .arg(box.left())
                       .arg(box.right())
                       .arg(box.top())
                       .arg(box.bottom());
        drawn[at] += run.text;
    }
    const auto plain = [](QString t) { return t.remove(QRegularExpression(QStringLiteral("\\s"))); };
    for (qsizetype i = 0; i < boxes.size(); ++i)
        if (plain(drawn[i]) != plain(boxes[i].text))
            out << QStringLiteral("\"%1\" drawn as \"%2\"").arg(boxes[i].text, drawn[i]);
    return out;
}

} // namespace

// The longest values a clerk meets, written into every cell each form writes: every text drawn
// stands whole inside its cell, at the printer's resolution and the screen's. With
// KAVLOR_FORMS_PDF_DIR set, each form with the values taken in turn stays there to be looked at.
TEST(Templates, EveryDrawnTextStandsWholeInItsCell) {
    const QStringList wide = {QStringLiteral("100000.01"),   QStringLiteral("3140692.01"),
                              QStringLiteral("182680"),      QStringLiteral("高级技师"),
                              QStringLiteral("买买提·艾力"), QStringLiteral("新疆维吾尔自治区人民医院")};
    const QString keep = qEnvironmentVariable("KAVLOR_FORMS_PDF_DIR");
    if (!keep.isEmpty())
        for (const auto& [name, cells] : FormCellMaps()) {
            Sheet s = LoadTemplate(QDir(CelDir()).filePath(name));
            for (qsizetype i = 0; i < cells.size(); ++i)
                s.setText(cells[i].first, cells[i].second, wide[i % wide.size()]);
            EXPECT_TRUE(WriteSheetPdf(s, QDir(keep).filePath(name + QStringLiteral("-wide.pdf")), nullptr));
        }
    for (const auto& [name, cells] : FormCellMaps())
        for (const QString& value : wide)
            for (int dpi : {600, 96}) {
                SCOPED_TRACE(QStringLiteral("%1, %2, %3 dpi").arg(name, value).arg(dpi).toStdString());
                Sheet s = LoadTemplate(QDir(CelDir()).filePath(name));
                for (const auto& [r, c] : cells)
                    s.setText(r, c, value);
                const PagePlan plan = PlanPages(s);
                for (int page = 0; page < plan.pages.size(); ++page) {
                    DrawnTextDevice device(dpi);
                    QPainter painter(&device);
                    PaintSheetPage(painter, s, plan, page, dpi);
                    painter.end();
                    ASSERT_FALSE(device.runs.isEmpty());
                    const QStringList problems = FitProblems(device.runs, PageTexts(s, plan, page));
                    EXPECT_TRUE(problems.isEmpty())
                        << problems.mid(0, 5).join(QLatin1Char('\n')).toStdString();
                }
            }
}
