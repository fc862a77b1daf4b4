#pragma once
// Checks shared by the template tests: a template's own soundness, the cells a form writes,
// and what the poppler tools read from a PDF.

#include "Form.h"

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

namespace kav::test {

using CellList = QList<QPair<int, int>>;

// Merges inside the grid and apart from each other.
inline QStringList TemplateProblems(const Form& s) {
    QStringList out;
    const QList<Merge>& m = s.merges();
    for (int i = 0; i < m.size(); ++i) {
        if (!s.inGrid(m[i].row1, m[i].col1) || !s.inGrid(m[i].row2, m[i].col2))
            out << QStringLiteral("merge (%1,%2) leaves the grid").arg(m[i].row1).arg(m[i].col1);
        for (int j = i + 1; j < m.size(); ++j)
            if (m[i].overlaps(m[j]))
                out << QStringLiteral("merges (%1,%2) and (%3,%4) overlap")
                           .arg(m[i].row1)
                           .arg(m[i].col1)
                           .arg(m[j].row1)
                           .arg(m[j].col1);
    }
    return out;
}

// A cell a form writes must lie in the grid and show: outside any merge or its top-left cell.
inline QStringList CellMapProblems(const Form& s, const CellList& cells) {
    QStringList out;
    for (const auto& [r, c] : cells) {
        if (!s.inGrid(r, c))
            out << QStringLiteral("(%1,%2) outside the grid").arg(r).arg(c);
        else if (!s.isShownCell(r, c))
            out << QStringLiteral("(%1,%2) hidden under a merge").arg(r).arg(c);
    }
    return out;
}

inline bool HavePoppler() {
    return !QStandardPaths::findExecutable(QStringLiteral("pdffonts")).isEmpty() &&
           !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty();
}

inline QString RunTool(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The embedded fonts of a PDF whose name tells a CJK face.
inline QStringList EmbeddedCjkFonts(const QString& pdf) {
    QStringList out;
    const QStringList lines = RunTool(QStringLiteral("pdffonts"), {pdf}).split(QLatin1Char('\n'));
    for (const QString& line : lines.mid(2)) {
        const QStringList f = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // name … emb sub uni object ID
        if (f.size() >= 6 && f[0].contains(QStringLiteral("CJK")) && f[f.size() - 5] == QLatin1String("yes"))
            out << f[0];
    }
    return out;
}

// A text as PdfPageTexts gives it back.
inline QString Plain(QString text) {
    return text.remove(QLatin1Char(' ')).remove(QChar(0x3000)).remove(QLatin1Char('\n'));
}

// The text of each page as the PDF names its characters, blanks removed, so spacing in the
// layout does not matter.
inline QStringList PdfPageTexts(const QString& pdf) {
    QString text =
        RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    text.remove(QLatin1Char(' ')).remove(QChar(0x3000)).remove(QLatin1Char('\n'));
    QStringList pages = text.split(QLatin1Char('\f'));
    while (!pages.isEmpty() && pages.last().isEmpty())
        pages.removeLast();
    return pages;
}

} // namespace kav::test
