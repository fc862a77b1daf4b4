// Every template of cel/ loads, is sound, renders to PDF with an embedded Chinese face, and has
// the cells its forms write where they write them.
#include "DrawnText.h"
#include "FormPainter.h"
#include "IndividualReport.h"
#include "PagePlan.h"
#include "PdfTextNames.h"
#include "TemplateLint.h"
#include "TemplateLoader.h"

#include <QDir>
#include <QFontDatabase>
#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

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
        Form s;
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
        const Form s = LoadTemplate(QDir(CelDir()).filePath(name));
        EXPECT_EQ(CellMapProblems(s, cells), QStringList());
    }
}

TEST(Templates, CellMapCheckFindsHiddenAndOutsideCells) {
    const Form s =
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
            Form s = LoadTemplate(QDir(CelDir()).filePath(name));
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
            WriteFormPdf(s, dir.filePath(name + QStringLiteral("-filled.pdf")), nullptr);
        }
    }
    for (const QString& name : Templates()) {
        SCOPED_TRACE(name.toStdString());
        const Form s = LoadTemplate(QDir(CelDir()).filePath(name));
        const QString pdf = dir.filePath(name + QStringLiteral(".pdf"));
        QString error;
        ASSERT_TRUE(WriteFormPdf(s, pdf, &error)) << error.toStdString();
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
            Form s = LoadTemplate(QDir(CelDir()).filePath(name));
            for (qsizetype i = 0; i < cells.size(); ++i)
                s.setText(cells[i].first, cells[i].second, wide[i % wide.size()]);
            EXPECT_TRUE(WriteFormPdf(s, QDir(keep).filePath(name + QStringLiteral("-wide.pdf")), nullptr));
        }
    for (const auto& [name, cells] : FormCellMaps())
        for (const QString& value : wide)
            for (int dpi : {600, 96}) {
                SCOPED_TRACE(QStringLiteral("%1, %2, %3 dpi").arg(name, value).arg(dpi).toStdString());
                Form s = LoadTemplate(QDir(CelDir()).filePath(name));
                for (const auto& [r, c] : cells)
                    s.setText(r, c, value);
                const PagePlan plan = PlanPages(s);
                for (int page = 0; page < plan.pages.size(); ++page) {
                    DrawnTextDevice device(dpi);
                    QPainter painter(&device);
                    PaintFormPage(painter, s, plan, page, dpi);
                    painter.end();
                    ASSERT_FALSE(device.runs.isEmpty());
                    const QStringList problems = FitProblems(device.runs, PageTexts(s, plan, page));
                    EXPECT_TRUE(problems.isEmpty())
                        << problems.mid(0, 5).join(QLatin1Char('\n')).toStdString();
                }
            }
}

// A text too wide for its cell: shrunk on its line while it stays readable (6 pt or more on
// paper), then laid over further lines inside the cell, and smaller still only where even that
// cannot hold it; whole and inside its cell in every case. With KAVLOR_FORMS_PDF_DIR set, each
// case stays there as a PDF to be looked at.
TEST(FormPainter, AnUnreadablyShrunkTextTakesFurtherLinesFirst) {
    const QString institute = QStringLiteral("省林业科学研究院森林保护研究所");
    const struct {
        const char* what;
        int width, height;
        QString text;
        int minLines, maxLines; // the lines it is drawn on
        double minPoints;       // its smallest size on paper
    } cases[] = {
        {"fits: one line at its own size", 240, 30, institute, 1, 1, 10.9},
        {"a little too wide: shrunk on its line", 180, 30, institute, 1, 1, 6},
        {"far too wide in a tall cell: further lines, readable", 60, 40, institute, 2, 8, 6},
        {"far too wide in a two-line cell: a second line, readable", 110, 26, institute, 2, 2, 6},
        {"a number is never broken: shrunk on its line", 24, 40, QStringLiteral("3140692.01"), 1, 1, 0},
        {"no room for two lines: smaller, still whole", 60, 9, institute, 1, 8, 0},
    };
    const QString keep = qEnvironmentVariable("KAVLOR_FORMS_PDF_DIR");
    int n = 0;
    for (const auto& c : cases) {
        Form s = ParseTemplate(QStringLiteral("form 1\ngrid 2 2\nfont 宋体 11\nwidth 1 %1\nheight 1 %2\n"
                                              "cell 1 1 border=all align=center\n")
                                   .arg(c.width)
                                   .arg(c.height),
                               QStringLiteral("t.cel"));
        s.setText(1, 1, c.text);
        if (!keep.isEmpty())
            WriteFormPdf(s, QDir(keep).filePath(QStringLiteral("fit-%1.pdf").arg(++n)), nullptr);
        const PagePlan plan = PlanPages(s);
        ASSERT_EQ(plan.pages.size(), 1);
        ASSERT_DOUBLE_EQ(plan.scale, 1.0);
        for (int dpi : {600, 96}) {
            SCOPED_TRACE(QStringLiteral("%1, %2 dpi").arg(QString::fromUtf8(c.what)).arg(dpi).toStdString());
            DrawnTextDevice device(dpi);
            QPainter painter(&device);
            PaintFormPage(painter, s, plan, 0, dpi);
            painter.end();
            ASSERT_FALSE(device.runs.isEmpty());
            const QStringList problems = FitProblems(device.runs, PageTexts(s, plan, 0));
            EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
            QList<double> baselines;
            double smallest = 1e9;
            for (const DrawnRun& run : device.runs) {
                if (std::none_of(baselines.begin(), baselines.end(),
                                 [&](double b) { return qAbs(b - run.baseline.y()) < 0.5; }))
                    baselines << run.baseline.y();
                // The em in sheet pixels, 96 to the inch: its size on paper in points.
                smallest = std::min(smallest, run.em * 72.0 / 96.0);
            }
            EXPECT_GE(baselines.size(), c.minLines);
            EXPECT_LE(baselines.size(), c.maxLines);
            EXPECT_GE(smallest, c.minPoints);
        }
    }
}

// Every form saved as PDF carries in its text layer the characters drawn, not the radicals and
// signs that share their glyphs (工 and ⼯, 车 and ⻋, 户 and ⼾, the ideographic space), so a
// search for 工资 or for a name finds it.
TEST(Templates, SavedFormsCarryTheCharactersDrawn) {
    if (!HavePoppler()) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    const QStringList values = {QStringLiteral("马长龙"),     QStringLiteral("市长途汽车运输公司"),
                                QStringLiteral("部门见习"),   QStringLiteral("户籍　科"),
                                QStringLiteral("贝飞鱼鸟齐"), QStringLiteral("工资3140692.01")};
    QTemporaryDir dir;
    for (const auto& [name, cells] : FormCellMaps()) {
        SCOPED_TRACE(name.toStdString());
        Form s = LoadTemplate(QDir(CelDir()).filePath(name));
        for (qsizetype i = 0; i < cells.size(); ++i)
            s.setText(cells[i].first, cells[i].second, values[i % values.size()]);
        const QString pdf = dir.filePath(name + QStringLiteral(".pdf"));
        QString error;
        ASSERT_TRUE(WriteFormPdf(s, pdf, &error)) << error.toStdString();
        const QString text = RunTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        EXPECT_TRUE(text.contains(QStringLiteral("工资"))) << text.toStdString();
        QString wrong, missing;
        for (QChar ch : text)
            if ((ch.unicode() >= 0x2E80 && ch.unicode() <= 0x2FDF) ||
                (ch.unicode() >= 0x31C0 && ch.unicode() <= 0x31EF))
                wrong += ch;
        for (const auto& [at, written] : s.writtenCells())
            for (QChar ch : written)
                if (!ch.isSpace() && !text.contains(ch) && !missing.contains(ch)) missing += ch;
        EXPECT_TRUE(wrong.isEmpty()) << wrong.toStdString();
        EXPECT_TRUE(missing.isEmpty()) << missing.toStdString();
    }
}

// The text maps of a PDF as the writer leaves them: each kind of entry, and what must stay.
TEST(PdfTextNames, RenamesOnlyTheNamesOfSingleGlyphs) {
    const QHash<char16_t, char16_t> names = {{0x2F2F, 0x5DE5}, {0x2ECB, 0x8F66}, {0x0009, 0x0020}};
    const struct {
        const char* before;
        const char* after;
        int changed;
    } cases[] = {
        {"2 beginbfrange\n<0000> <0000> <0000>\n<0001> <0004> [<673A> <2F2F> <0009> <2ECB> ]\nendbfrange\n",
         "2 beginbfrange\n<0000> <0000> <0000>\n<0001> <0004> [<673A> <5DE5> <0020> <8F66> ]\nendbfrange\n",
         3},
        // One glyph named by a run of one; a longer run keeps its start, and a glyph number that
        // looks like a radical is no name.
        {"beginbfrange\n<2F2F> <2F2F> <2ECB>\n<0010> <0019> <2F2F>\nendbfrange",
         "beginbfrange\n<2F2F> <2F2F> <8F66>\n<0010> <0019> <2F2F>\nendbfrange", 1},
        {"beginbfchar\n<2F2F> <2F2F>\n<0003> <0041>\nendbfchar",
         "beginbfchar\n<2F2F> <5DE5>\n<0003> <0041>\nendbfchar", 1},
        // Outside a text map nothing is touched.
        {"stream <2F2F> [<2F2F>] endstream", "stream <2F2F> [<2F2F>] endstream", 0},
    };
    for (const auto& c : cases) {
        QByteArray pdf(c.before);
        EXPECT_EQ(RenameSharedGlyphs(pdf, names), c.changed) << c.before;
        EXPECT_EQ(pdf, QByteArray(c.after));
    }
}

// The faces the forms draw with name their radicals by the ideographs they stand for.
TEST(PdfTextNames, TheChineseFacesNameRadicalsByTheirIdeographs) {
    for (const QString& family : {QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Serif CJK SC")}) {
        if (!QFontDatabase::hasFamily(family)) GTEST_SKIP() << family.toStdString() << " is not installed";
        const QHash<char16_t, char16_t>& names = SharedGlyphNames(family, false);
        EXPECT_EQ(names.value(0x2F2F), char16_t(0x5DE5)) << family.toStdString();
        EXPECT_EQ(names.value(0x2ECB), char16_t(0x8F66)) << "the simplified 车, not 車";
        EXPECT_EQ(names.value(0x2F3E), char16_t(0x6237)) << "the simplified 户 the face draws, not 戶";
        EXPECT_FALSE(names.contains(0x5DE5)) << "an ideograph keeps its own name";
        EXPECT_FALSE(names.contains(u'A'));
    }
}
