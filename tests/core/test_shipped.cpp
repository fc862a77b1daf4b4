// The shipped database file made by the build.
#include "Db.h"
#include "Settings.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace kav;

// Opens the database file the build produces at KAVLOR_SHIPPED_DB_PATH with the default password
// and checks a few stored standard values, 65 rows in sygljb and no rows in dab; any other
// password must make open throw DbError.
TEST(ShippedDatabase, OpensWithTheDefaultPasswordAndHoldsTheStandards) {
    const QString path = QStringLiteral(KAVLOR_SHIPPED_DB_PATH);
    ASSERT_TRUE(QFile::exists(path)) << path.toStdString();
    Db db;
    db.open(path, Settings::defaultDatabasePassword());
    EXPECT_EQ(db.scalar("select 工资 from gwyjbgz where 级别='27' and 档次='1'").toString(), "290");
    EXPECT_EQ(db.scalar("select 非领导 from gwyzwgz where 职务='科员'").toString(), "380");
    EXPECT_EQ(db.scalar("select count(*) from sygljb").toInt(), 65);
    EXPECT_EQ(db.scalar("select count(*) from dab").toInt(), 0);
    db.close();
    Db wrong;
    EXPECT_THROW(wrong.open(path, "not the password"), DbError);
}
