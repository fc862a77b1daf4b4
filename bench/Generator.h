#pragma once
// Writes a province-sized database for the benchmarks: a four-level unit tree and staff across
// the seven categories, with education, yearly appraisals and career events from 1975 on.

#include "Db.h"

#include <QDate>

namespace kav::bench {

struct ProvinceShape {
    int persons = 10000;
    quint32 seed = 20061;
    QDate today = QDate(2026, 12, 1);
    // Persons of the first level-four unit (a big unit for the grid benchmark); 0 spreads evenly.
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

// The file is created with the schema and standards, then filled; it must not exist.
ProvinceSummary GenerateProvince(const QString& path, const QString& key, const ProvinceShape& shape);

// Fills an open database that already has the schema.
ProvinceSummary FillProvince(Db& db, const ProvinceShape& shape);

} // namespace kav::bench
