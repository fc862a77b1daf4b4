// Writes a generated province database: kavlor_generate FILE [PERSONS] [KEY] [--unit N] [--typed]
#include "ClerkState.h"
#include "Generator.h"
#include "Settings.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>
#include <stdexcept>

namespace {

// A whole non-negative number, or -1.
int count(const QString& text) {
    // Text that is not a whole number or is negative gives -1, so "abc", "12x" and "-5" all give
    // -1 and "300" gives 300; the caller treats -1 as bad input.
    bool ok = false;
    const int n = text.toInt(&ok);
    return ok && n >= 0 ? n : -1;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Writes a generated province database."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("the database file to create"));
    parser.addPositionalArgument(
        QStringLiteral("PERSONS"),
        QStringLiteral("persons in the province (default 10000, at most %1)").arg(kav::bench::kMaxPersons),
        QStringLiteral("[PERSONS]"));
    parser.addPositionalArgument(QStringLiteral("KEY"),
                                 QStringLiteral("the database key (default: the built-in one)"),
                                 QStringLiteral("[KEY]"));
    const QCommandLineOption unit(
        QStringLiteral("unit"),
        QStringLiteral("puts N of the persons into one unit (the first section); the "
                       "others are spread over the remaining units"),
        QStringLiteral("N"));
    parser.addOption(unit);
    const QCommandLineOption typed(
        QStringLiteral("typed"),
        QStringLiteral("leaves every career as typed, never computed: every event waiting and no salary "
                       "row (by default each person's older events are computed and the newest waits, as "
                       "a clerk leaves them, and one person in fifty is left as typed)"));
    parser.addOption(typed);
    parser.process(app);

    const QStringList args = parser.positionalArguments();
    // The file is required and at most FILE, PERSONS and KEY are taken, so zero or four or more
    // positionals print the help and exit with 2.
    if (args.isEmpty() || args.size() > 3) {
        std::fprintf(stderr, "%s", qPrintable(parser.helpText()));
        return 2;
    }
    kav::bench::ProvinceShape shape;
    // Without a PERSONS argument the shape keeps its default count; a bad one becomes -1 here and
    // is rejected just below.
    if (args.size() > 1) shape.persons = count(args.at(1));
    if (parser.isSet(unit)) shape.firstUnitPersons = count(parser.value(unit));
    // This runs before ShapeProblem so a non-number gets its own message rather than whatever the
    // shape check says about -1.
    if (shape.persons < 0 || shape.firstUnitPersons < 0) {
        std::fprintf(stderr, "PERSONS and N must be whole numbers\n");
        return 2;
    }
    // Any non-empty text from ShapeProblem is printed as the reason and the run stops with 2
    // before any file is written.
    if (const QString problem = kav::bench::ShapeProblem(shape); !problem.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(problem));
        return 2;
    }
    const QString key = args.size() > 2 ? args.at(2) : kav::Settings::defaultDatabasePassword();
    try {
        // Errors while generating or reopening the file arrive as exceptions and end the run with
        // 1 through the catch below.
        const auto s = kav::bench::GenerateProvince(args.at(0), key, shape);
        std::printf("units %d, persons %d, education %d, appraisals %d, career events %d\n", s.units,
                    s.persons, s.education, s.appraisals, s.careerEvents);
        // Unless --typed is given, the just-written file is reopened with the same key and passed
        // on with the shape's today.
        if (!parser.isSet(typed)) {
            kav::Db db;
            db.open(args.at(0), key);
            const auto c = kav::bench::LeaveAsAClerkLeavesIt(db, {.today = shape.today});
            db.close();
            std::printf(
                "older events computed for %d persons (%d salary rows), the newest waiting; %d careers "
                "left as typed, %d persons with one event waiting\n",
                c.computed, c.salaryRows, c.typedWhole, c.newestOnly);
        }
        // The big unit is only reported when --unit asked for a non-zero count.
        if (shape.firstUnitPersons > 0)
            std::printf("unit %s holds %d persons\n", qPrintable(s.bigUnitCode), shape.firstUnitPersons);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
