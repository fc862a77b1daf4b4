#pragma once
// Writes a province-sized database for the benchmarks: a four-level unit tree and staff across
// the seven categories, with education, yearly appraisals and career events from 1975 on.

#include "Db.h"

#include <QDate>
#include <QStringList>

namespace kav::bench {

// Person keys are five digits ("00001" .. "99999"), as the program stores and repairs them, so a
// province holds at most this many persons.
inline constexpr int kMaxPersons = 99999;

struct ProvinceShape {
    int persons = 10000;
    quint32 seed = 20061;
    QDate today = QDate(2026, 12, 1);
    // Persons of the first level-four unit (one big unit); the others are spread over the rest.
    // 0 spreads every person evenly.
    int firstUnitPersons = 0;
};

struct ProvinceSummary {
    int units = 0;
    int persons = 0;
    int education = 0;
    int appraisals = 0;
    int careerEvents = 0;
    QString bigUnitCode; // the unit that received firstUnitPersons
};

// Why a shape cannot be generated (too many persons for five-digit keys, a big unit larger than
// the province), or the empty text when it can.
QString ShapeProblem(const ProvinceShape& shape);

// The file is created with the schema and standards, then filled; it must not exist. A shape
// with a problem throws std::invalid_argument before anything is written.
ProvinceSummary GenerateProvince(const QString& path, const QString& key, const ProvinceShape& shape);

// Fills an open database that already has the schema (throws like GenerateProvince).
ProvinceSummary FillProvince(Db& db, const ProvinceShape& shape);

// Gives every person of the staff table a grade and step inside the standard tables of the
// person's category and post (公务员 within the post's range in gwyqd), and a salary history:
// the 2006 reform row and 2 to 8 later rows, some of them in the same month, with 非领导 是 or
// 否, so that no count of the statistics stays empty. Returns the number of salary rows.
int AddPayHistories(Db& db, quint32 seed);

// Retirees of one unit, each with the salary rows the pay sheet reads, a few pension changes and,
// for a share of them, a stored pay sheet. A call of its own: the province calls above produce
// the same database whether or not it is made afterwards.
struct RetireeShape {
    QString unitCode;
    QString unitName;
    int retirees = 2000;
    // Every this-many-th retiree has a stored sheet; 0 for none.
    int sheetEvery = 2;
    int changesPerRetiree = 3;
    quint32 seed = 20071;
    QString sheetYear = QStringLiteral("2026");
};

struct RetireeSummary {
    int retirees = 0;
    int sheets = 0;
    int pensionChanges = 0;
    int salaryRows = 0;
    // The retiree keys in the order written; they follow the largest key of dab and txb.
    QStringList keys;
};

RetireeSummary AddRetirees(Db& db, const RetireeShape& shape);

} // namespace kav::bench
