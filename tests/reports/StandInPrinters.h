#pragma once
// The printers of a machine as a test wants them: none, or some with the first as default. Paper
// pages are kept; the clerk's answer to "where does the PDF go" is given beforehand.

#include "Printers.h"

namespace kav::test {

struct StandInPrinters : Printers {
    QString paperPrinter() override { return installed.value(0); }
    bool printOnPaper(const QString& printer, const Form& sheet, QString*, const PageDone&) override {
        paperNames << printer;
        onPaper << sheet;
        return true;
    }
    QString askPdfPath(QWidget*, const QString& proposedName) override {
        asked << proposedName;
        return answer;
    }

    QStringList installed;
    QList<Form> onPaper;
    QStringList paperNames;
    // The names proposed for a PDF file, one a question.
    QStringList asked;
    // The path the clerk gives; empty when they give up.
    QString answer;
};

} // namespace kav::test
