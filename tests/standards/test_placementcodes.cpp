// Placement-reason codes: raise, cut and the 级别 shift of a lower placement.

#include "EngineFixture.h"
#include "PlacementCodes.h"
#include "TestDb.h"

#include <gtest/gtest.h>

using namespace kav;
using namespace kav::test;
using namespace Qt::StringLiterals;

// PlacementTenths keeps a count of tenths: levels() is the whole tens and steps() the remainder,
// so 18 gives 1 and 8. toText() drops a zero step, so 10 reads "1" and 0 reads "0".
TEST(PlacementTenthsTest, SplitsIntoWholeLevelsAndSteps) {
    struct Case {
        int tenths, levels, steps;
        QString text;
    };
    const Case cases[] = {
        {18, 1, 8, u"1.8"_s}, {19, 1, 9, u"1.9"_s}, {7, 0, 7, u"0.7"_s},
        {10, 1, 0, u"1"_s},   {11, 1, 1, u"1.1"_s}, {0, 0, 0, u"0"_s},
    };
    for (const auto& c : cases) {
        const PlacementTenths t{c.tenths};
        EXPECT_EQ(t.levels(), c.levels) << c.tenths;
        EXPECT_EQ(t.steps(), c.steps) << c.tenths;
        EXPECT_EQ(t.toText(), c.text) << c.tenths;
    }
}

// Positions are 1-based. Position 0, a position past the end of the string, and a character that
// is not a digit all read as 0.
TEST(PlacementCodeTest, DigitsReadZeroWhenMissingOrNotANumber) {
    EXPECT_EQ(PlacementCodeDigit(u"123456"_s, 1), 1);
    EXPECT_EQ(PlacementCodeDigit(u"123456"_s, 6), 6);
    EXPECT_EQ(PlacementCodeDigit(u"12"_s, 3), 0);
    EXPECT_EQ(PlacementCodeDigit(u"1x3"_s, 2), 0);
    EXPECT_EQ(PlacementCodeDigit(u""_s, 1), 0);
    EXPECT_EQ(PlacementCodeDigit(u"123456"_s, 0), 0);
    EXPECT_EQ(PlacementCodeDigit(u"123456"_s, 7), 0);
}

// Digit 1 gives 1 tenth at value 1 and 2 tenths from 2 up. Digit 2 gives 1 tenth at 1 or 2 and 2
// tenths from 3 up. Digit 4 gives its own value. Digit 5 depends on category: "000010" is 1 tenth
// for 事业管理 but 10 for 事业专技, 公务员 or no category. So "240000" gives 2 + 2 = 4 tenths.
TEST(PlacementCodeTest, RaiseIsTheSumOfTheFirstFiveDigitsInTenths) {
    struct Case {
        QString code, category;
        int tenths;
    };
    const Case cases[] = {
        {u"222310"_s, u"公务员"_s, 18}, // 0.2 + 0.1 + 0.2 + 0.3 + 1: one 级别 and eight steps
        {u"110100"_s, u"公务员"_s, 3},
        {u"020300"_s, u"公务员"_s, 4},
        {u"000010"_s, u"事业管理"_s, 1},
        {u"000010"_s, u"事业专技"_s, 10},
        {u"000020"_s, u"公务员"_s, 10},
        {u"000010"_s, u""_s, 10},      // without a career record digit 5 adds one 级别
        {u"240000"_s, u"公务员"_s, 4}, // digit 1 at 2 or more adds 0.2, digit 2 at 3 or more 0.2
        {u"930000"_s, u"公务员"_s, 4},
        {u"003000"_s, u"公务员"_s, 0},  // digit 3 knows one and two steps only
        {u"000400"_s, u"公务员"_s, 0},  // digit 4 knows 1 to 3
        {u"222319"_s, u"公务员"_s, 18}, // digit 6 is no raise
        {u"232310"_s, u"公务员"_s, 19}, // the largest raise
        {u"1"_s, u"公务员"_s, 1},       // missing positions read 0
        {u"a1b1c0"_s, u"公务员"_s, 2},
        {u""_s, u"公务员"_s, 0},
    };
    // Each failure message names the code and category, so a failing row in the table can be
    // found.
    for (const auto& c : cases)
        EXPECT_EQ(HighPlacementRaiseOf(c.code, c.category).tenths, c.tenths)
            << (c.code + u' ' + c.category).toStdString();
}

// Each code is "10000" followed by one digit. Digit 1 is 1 and digits 2 to 5 are 0, so no raise
// comes in and digit 6 alone, read against the category, sets the cut.
TEST(PlacementCodeTest, CutByDigitSixAndCategory) {
    const QStringList columns = {u"公务员"_s,   u"机关技工"_s, u"机关普工"_s, u"事业管理"_s,
                                 u"事业专技"_s, u"事业技工"_s, u"事业普工"_s, u""_s};
    // Tenths by digit 6 (rows 0 to 9) for each column above; the institution columns share one.
    const int expected[10][8] = {
        {0, 0, 0, 0, 0, 0, 0, 0},  {10, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 1, 1, 1, 1, 0},
        {10, 0, 0, 2, 2, 2, 2, 0}, {10, 2, 2, 2, 2, 2, 2, 0}, {0, 3, 3, 3, 3, 3, 3, 0},
        {11, 4, 0, 4, 4, 4, 4, 0}, {11, 4, 0, 4, 4, 4, 4, 0}, {11, 4, 0, 4, 4, 4, 4, 0},
        {0, 0, 0, 0, 0, 0, 0, 0},
    };
    // This checks all 80 pairs of digit and category. The empty category column stays 0 on every
    // row, and 机关普工 gets no cut for digits 6 to 8.
    for (int digit = 0; digit <= 9; ++digit)
        for (int col = 0; col < columns.size(); ++col)
            EXPECT_EQ(LowPlacementCutOf(u"10000"_s + QString::number(digit), columns[col]).tenths,
                      expected[digit][col])
                << "digit " << digit << " " << columns[col].toStdString();
}

// ---------------------------------------------------------------------------------------------
// Read from the person's records

TEST(PlacementPersonTest, RaiseAndCutUseTheNewestCareerCategory) {
    // code is passed as a QVariant so that a NULL column value can be stored next to empty and
    // padded strings.
    struct Case {
        const char* name;
        QVariant code;          // invalid: no staff record
        QStringList categories; // career records in month order
        int raise, cut;
    };
    const Case cases[] = {
        {"公务员 higher", u"222310"_s, {u"公务员"_s}, 18, 0},
        {"事业管理 bureau head", u"000010"_s, {u"公务员"_s, u"事业管理"_s}, 1, 0},
        {"事业专技 bureau head", u"000010"_s, {u"事业管理"_s, u"事业专技"_s}, 10, 0},
        {"机关普工 000006", u"000006"_s, {u"机关普工"_s}, 0, 0},
        {"机关技工 000006", u"000006"_s, {u"机关技工"_s}, 0, 4},
        {"公务员 000006", u"000006"_s, {u"公务员"_s}, 0, 11},
        {"公务员 000002", u"000002"_s, {u"公务员"_s}, 0, 0},
        {"事业技工 000002", u"000002"_s, {u"事业技工"_s}, 0, 1},
        {"blank category", u"000003"_s, {u" 公务员 "_s}, 0, 10},
        {"no career record", u"000013"_s, {}, 10, 0},
        {"empty code", u""_s, {u"公务员"_s}, 0, 0},
        {"NULL code", QVariant(), {u"公务员"_s}, 0, 0},
        {"code with blanks", u" 000001 "_s, {u"公务员"_s}, 0, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDb t;
        PersonBuilder p(t.db(), u"00001"_s);
        // Each date is one higher than the one before, so the last category listed is the newest
        // record. The 事业管理 case then gives a raise of 1 tenth, not the 10 that 公务员 would give.
        int month = 2001;
        for (const QString& category : c.categories)
            p.career(QString::number(month++) + u".01"_s, u"职务变动"_s, category, u"科员"_s);
        // The code goes into the 高套低套原因 column of the staff record. Cases with padding spaces, "
        // 000001 " and " 公务员 ", still give a cut of 10, so the values are read trimmed.
        p.staff({{u"高套低套原因"_s, c.code}}).save();
        EXPECT_EQ(Ask(t.db(), u"00001"_s, GetHighPlacementRaise).tenths, c.raise);
        EXPECT_EQ(Ask(t.db(), u"00001"_s, GetLowPlacementCut).tenths, c.cut);
    }
}

// The person has a career record but no staff record, so there is no code to read and both results
// must be zero.
TEST(PlacementPersonTest, WithoutStaffRecordNeitherRaiseNorCut) {
    TempDb t;
    PersonBuilder(t.db(), u"00001"_s).career(u"2001.01"_s, u"职务变动"_s, u"公务员"_s, u"科员"_s);
    EXPECT_TRUE(Ask(t.db(), u"00001"_s, GetHighPlacementRaise).isZero());
    EXPECT_TRUE(Ask(t.db(), u"00001"_s, GetLowPlacementCut).isZero());
}

// Demotion reasons add to the shift from the code. "000001" gives 1 alone and 2 with 撤职. A raise
// code such as "100001" and code "000005" give 0 even with 撤职. Without a staff record, two
// demotions still shift only 1.
TEST(PlacementPersonTest, GradeShiftByCodeAndDemotions) {
    struct Case {
        const char* name;
        bool staffRecord;
        QVariant code;
        QStringList reasons; // career records
        int shift;
    };
    const Case cases[] = {
        {"000001 with 撤职", true, u"000001"_s, {u"新参加工作"_s, u"撤职"_s}, 2},
        {"000001 alone", true, u"000001"_s, {u"新参加工作"_s}, 1},
        {"000008 with 降级降职", true, u"000008"_s, {u"降级降职"_s}, 2},
        {"000005 开除留用", true, u"000005"_s, {u"撤职"_s}, 0},
        {"000009 unknown reason", true, u"000009"_s, {}, 0},
        {"empty code with 劳动教养", true, u""_s, {u"劳动教养"_s}, 1},
        {"NULL code without demotion", true, QVariant(), {u"职务变动"_s}, 0},
        {"higher placement", true, u"100001"_s, {u"撤职"_s}, 0},
        {"no staff record, demoted", false, QVariant(), {u"撤职"_s, u"降级降职"_s}, 1},
        {"no staff record", false, QVariant(), {u"职务变动"_s}, 0},
        {"留用察看 is no demotion here", true, u"000002"_s, {u"留用察看"_s}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDb t;
        PersonBuilder p(t.db(), u"00001"_s);
        // Years count up from 2001, so each reason gets its own later date in the order it is
        // listed.
        int year = 2001;
        for (const QString& reason : c.reasons)
            p.career(QString::number(year++) + u".01"_s, reason, u"公务员"_s, u"科员"_s);
        // Cases without a staff record check that the shift is read from career reasons alone.
        if (c.staffRecord) p.staff({{u"高套低套原因"_s, c.code}}).save();
        EXPECT_EQ(Ask(t.db(), u"00001"_s, GetLowPlacementGradeShift), c.shift);
    }
}
