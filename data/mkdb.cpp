// Makes the shipped database file: the current schema, its indexes and the salary-standard rows,
// encrypted with the default database password.
#include "Db.h"
#include "Schema.h"
#include "Settings.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Exits with 2 on a wrong argument count and with 1 on a database error.
    if (argc != 2) {
        std::fprintf(stderr, "usage: kavlor_mkdb FILE\n");
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    try {
        QFile standards(QStringLiteral(":/kavlor/standards.sql"));
        if (!standards.open(QIODevice::ReadOnly))
            throw kav::DbError(kav::DbError::Kind::Other, "standards.sql");
        kav::Db db;
        db.create(path, kav::Settings::defaultDatabasePassword());
        // One transaction around the three scripts, so a failing script leaves none of them
        // committed.
        kav::Transaction tx(db);
        db.execScript(kav::SchemaScript());
        db.execScript(kav::IndexScript());
        db.execScript(QString::fromUtf8(standards.readAll()));
        tx.commit();
        db.close();
    } catch (const kav::DbError& e) {
        std::fprintf(stderr, "kavlor_mkdb: %s\n", e.what());
        // The file is removed on any failure, including one before it was created, so no partly
        // made database is left at the path.
        QFile::remove(path);
        return 1;
    }
    return 0;
}
