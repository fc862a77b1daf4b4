// Another program on a database file, as the sqlcipher shell or a backup tool would be: it opens
// the file with its key, reads how many units it holds, prints the number and closes it.
// Usage: kavlor_db_reader <file> <key>

#include "Db.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) return 2;
    try {
        kav::Db db;
        db.open(args.at(1), args.at(2));
        std::printf("%d\n", db.scalar(QStringLiteral("select count(*) from dwmc")).toInt());
        db.close();
    } catch (const kav::DbError& e) {
        std::fprintf(stderr, "%s\n", e.text().toUtf8().constData());
        return 1;
    }
    return 0;
}
