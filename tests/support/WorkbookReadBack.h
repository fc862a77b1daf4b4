#pragma once
// An exported workbook read back by openpyxl under Debian's own interpreter, as JSON: the sheet
// the workbook opens on ("active"), every sheet ("sheets": title, maxRow, maxColumn, the merged
// ranges and every non-empty cell by its address with its type, value and number format), and
// whether any sheet holds a formula in the package itself ("formulas").

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>

#include <gtest/gtest.h>

namespace kav::test {

inline QJsonObject ReadWorkbook(const QString& path) {
    static const char* const kDump = R"PY(
import json, sys, zipfile
import openpyxl
path = sys.argv[1]
wb = openpyxl.load_workbook(path)
out = {"active": wb.active.title, "sheets": []}
for ws in wb.worksheets:
    cells = {}
    for row in ws.iter_rows():
        for c in row:
            if c.value is not None:
                cells[c.coordinate] = {"type": c.data_type, "value": c.value, "format": c.number_format}
    out["sheets"].append({"title": ws.title, "maxRow": ws.max_row, "maxColumn": ws.max_column,
                          "merged": sorted(str(r) for r in ws.merged_cells.ranges), "cells": cells})
with zipfile.ZipFile(path) as z:
    out["formulas"] = any("<f>" in z.read(n).decode("utf-8") or "<f " in z.read(n).decode("utf-8")
                          for n in z.namelist() if n.startswith("xl/worksheets/"))
print(json.dumps(out, ensure_ascii=False))
)PY";
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(kDump), path});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        ADD_FAILURE() << "openpyxl could not read " << path.toStdString() << ": "
                      << p.readAllStandardError().toStdString();
        return {};
    }
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

// The first sheet of a workbook read back, or an empty object when it could not be read.
inline QJsonObject ReadFirstSheet(const QString& path) {
    return ReadWorkbook(path).value(QStringLiteral("sheets")).toArray().at(0).toObject();
}

} // namespace kav::test
