#pragma once
// A person editor over a fresh database with two units, the first one chosen.

#include "PersonEditor.h"
#include "TestDb.h"

namespace kav::test {

struct PersonEditorTest : ::testing::Test {
    PersonEditorTest() {
        AddUnit(t.db(), "1", "财政局");
        AddUnit(t.db(), "2", "教育局");
        state.CurrentUnitCode = "1";
        state.CurrentUnitName = "财政局";
    }
    Db& db() { return t.db(); }
    QVariant value(const QString& sql, const QVariantList& args = {}) { return db().scalar(sql, args); }
    int count(const QString& table, const QString& key = "00001") {
        return db().scalar(QStringLiteral("select count(*) from %1 where 序号=?").arg(table), {key}).toInt();
    }
    // A stored person of the other unit, as a name search finds one.
    void addOtherUnitPerson(const QString& key = "00001") {
        PersonBuilder(db(), key).unit("2", "教育局").name("王五").born("1980.01").save();
    }

    TempDb t;
    AppState state;
    RecordingNotifier notifier;
    FixedClock clock{QDate(2024, 3, 15)};
    editing::PersonEditor ed{t.db(), state, notifier, clock};
};

} // namespace kav::test
