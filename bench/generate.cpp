// Writes a generated province database: kavlor_generate FILE [PERSONS] [KEY]
#include "Generator.h"
#include "Settings.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: kavlor_generate FILE [PERSONS] [KEY]\n");
        return 2;
    }
    kav::bench::ProvinceShape shape;
    if (argc > 2) shape.persons = std::atoi(argv[2]);
    const QString key = argc > 3 ? QString::fromLocal8Bit(argv[3]) : kav::Settings::defaultDatabasePassword();
    try {
        const auto s = kav::bench::GenerateProvince(QString::fromLocal8Bit(argv[1]), key, shape);
        std::printf("units %d, persons %d, education %d, appraisals %d, career events %d\n", s.units, s.persons,
                    s.education, s.appraisals, s.careerEvents);
    } catch (const kav::DbError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
