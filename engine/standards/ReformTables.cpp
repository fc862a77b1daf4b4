// The 2006 reform placement tables, as constant data.
//
// The organ tables (公务员, 机关技工, 机关普工) are written out range by range as they were
// published: the civil servants' rows follow no rule that would survive a misprint, and the
// workers' rows are short. The institution tables are held as their published row starts (a
// start bound b, a start value v and a last step year L) and widened by the fixed step years of
// their category, which is how the reform defined them.

#include "ReformTables.h"
#include "Vocabulary.h"

#include <QSet>

#include <array>
#include <limits>

namespace kav {
namespace {

// Bounds meaning "every number below" and "every number above"; the years in the post and the
// service years are 32-bit whole numbers, negative ones included.
constexpr int kFloor = std::numeric_limits<int>::min();
constexpr int kOpen = std::numeric_limits<int>::max();

// ---------------------------------------------------------------------------------------------
// Organ tables

// Service years up to upTo (from the previous range's upTo + 1) give value. The last range of
// every row is open at the top; unused slots stay {0, nullptr}.
struct ServiceRange {
    int upTo;
    const char16_t* value;
};

constexpr int kMaxRanges = 18;
using RangeList = std::array<ServiceRange, kMaxRanges>;

// A row applies to one post and to years in the post from yearsFrom to yearsTo inclusive.
struct OrganRow {
    const char16_t* post;
    int yearsFrom;
    int yearsTo;
    RangeList ranges;
};

// clang-format off
constexpr OrganRow kCivilServantRows[] = {
    {u"办事员", kFloor, kOpen,
     {{{3, u"27.1"}, {5, u"27.2"}, {7, u"27.3"}, {9, u"26.3"}, {12, u"26.4"}, {14, u"25.4"},
       {17, u"25.5"}, {19, u"24.5"}, {22, u"24.6"}, {24, u"23.6"}, {27, u"23.7"}, {29, u"22.7"},
       {32, u"22.8"}, {34, u"21.8"}, {37, u"21.9"}, {39, u"20.9"}, {42, u"20.10"}, {kOpen, u"19.10"}}}},
    {u"科员", kFloor, kOpen,
     {{{5, u"26.1"}, {7, u"26.2"}, {9, u"25.2"}, {12, u"25.3"}, {14, u"24.3"}, {17, u"24.4"},
       {19, u"23.4"}, {22, u"23.5"}, {24, u"22.5"}, {27, u"22.6"}, {29, u"21.6"}, {32, u"21.7"},
       {34, u"20.7"}, {37, u"20.8"}, {39, u"19.8"}, {42, u"19.9"}, {kOpen, u"18.9"}}}},
    {u"副乡科级", 1, 5,
     {{{9, u"24.1"}, {12, u"24.2"}, {14, u"23.2"}, {17, u"23.3"}, {19, u"22.3"}, {22, u"22.4"},
       {24, u"21.4"}, {27, u"21.5"}, {29, u"20.5"}, {32, u"20.6"}, {34, u"19.6"}, {37, u"19.7"},
       {39, u"18.7"}, {42, u"18.8"}, {kOpen, u"17.8"}}}},
    {u"副乡科级", 6, 10,
     {{{12, u"23.2"}, {14, u"23.3"}, {17, u"23.4"}, {19, u"22.4"}, {22, u"22.5"}, {24, u"21.5"},
       {27, u"21.6"}, {29, u"20.6"}, {32, u"20.7"}, {34, u"19.7"}, {37, u"19.8"}, {39, u"18.8"},
       {42, u"18.9"}, {kOpen, u"17.9"}}}},
    {u"副乡科级", 11, 15,
     {{{14, u"22.2"}, {17, u"22.3"}, {19, u"22.4"}, {22, u"22.5"}, {24, u"21.5"}, {27, u"21.6"},
       {29, u"20.6"}, {32, u"20.7"}, {34, u"19.7"}, {37, u"19.8"}, {39, u"18.8"}, {42, u"18.9"},
       {kOpen, u"17.9"}}}},
    {u"副乡科级", 16, kOpen,
     {{{17, u"21.3"}, {19, u"21.4"}, {22, u"21.5"}, {24, u"21.6"}, {27, u"21.7"}, {29, u"20.7"},
       {32, u"20.8"}, {34, u"19.8"}, {37, u"19.9"}, {39, u"18.9"}, {42, u"18.10"}, {kOpen, u"17.10"}}}},
    {u"乡科级", 1, 5,
     {{{12, u"22.1"}, {14, u"22.2"}, {17, u"22.3"}, {19, u"21.3"}, {22, u"21.4"}, {24, u"20.4"},
       {27, u"20.5"}, {29, u"19.5"}, {32, u"19.6"}, {34, u"18.6"}, {37, u"18.7"}, {39, u"17.7"},
       {42, u"17.8"}, {kOpen, u"16.8"}}}},
    {u"乡科级", 6, 10,
     {{{14, u"21.2"}, {17, u"21.3"}, {19, u"21.4"}, {22, u"21.5"}, {24, u"20.5"}, {27, u"20.6"},
       {29, u"19.6"}, {32, u"19.7"}, {34, u"18.7"}, {37, u"18.8"}, {39, u"17.8"}, {42, u"17.9"},
       {kOpen, u"16.9"}}}},
    {u"乡科级", 11, 15,
     {{{17, u"20.2"}, {19, u"20.3"}, {22, u"20.4"}, {24, u"20.5"}, {27, u"20.6"}, {29, u"19.6"},
       {32, u"19.7"}, {34, u"18.7"}, {37, u"18.8"}, {39, u"17.8"}, {42, u"17.9"}, {kOpen, u"16.9"}}}},
    {u"乡科级", 16, kOpen,
     {{{19, u"19.3"}, {22, u"19.4"}, {24, u"19.5"}, {27, u"19.6"}, {29, u"19.7"}, {32, u"19.8"},
       {34, u"18.8"}, {37, u"18.9"}, {39, u"17.9"}, {42, u"17.10"}, {kOpen, u"16.10"}}}},
    {u"副县处级", 1, 5,
     {{{14, u"20.1"}, {17, u"20.2"}, {19, u"20.3"}, {22, u"20.4"}, {24, u"19.4"}, {27, u"19.5"},
       {29, u"18.5"}, {32, u"18.6"}, {34, u"17.6"}, {37, u"17.7"}, {39, u"16.7"}, {42, u"16.8"},
       {kOpen, u"15.8"}}}},
    {u"副县处级", 6, 10,
     {{{17, u"19.2"}, {19, u"19.3"}, {22, u"19.4"}, {24, u"19.5"}, {27, u"19.6"}, {29, u"18.6"},
       {32, u"18.7"}, {34, u"17.7"}, {37, u"17.8"}, {39, u"16.8"}, {42, u"16.9"}, {kOpen, u"15.9"}}}},
    {u"副县处级", 11, 15,
     {{{19, u"18.2"}, {22, u"18.3"}, {24, u"18.4"}, {27, u"18.5"}, {29, u"18.6"}, {32, u"18.7"},
       {34, u"17.7"}, {37, u"17.8"}, {39, u"16.8"}, {42, u"16.9"}, {kOpen, u"15.9"}}}},
    {u"副县处级", 16, kOpen,
     {{{22, u"17.3"}, {24, u"17.4"}, {27, u"17.5"}, {29, u"17.6"}, {32, u"17.7"}, {34, u"17.8"},
       {37, u"17.9"}, {39, u"16.9"}, {42, u"16.10"}, {kOpen, u"15.10"}}}},
    {u"县处级", 1, 5,
     {{{17, u"18.1"}, {19, u"18.2"}, {22, u"18.3"}, {24, u"18.4"}, {27, u"18.5"}, {29, u"17.5"},
       {32, u"17.6"}, {34, u"16.6"}, {37, u"16.7"}, {39, u"15.7"}, {42, u"15.8"}, {44, u"14.8"},
       {kOpen, u"14.9"}}}},
    {u"县处级", 6, 10,
     {{{19, u"17.2"}, {22, u"17.3"}, {24, u"17.4"}, {27, u"17.5"}, {29, u"17.6"}, {32, u"17.7"},
       {34, u"16.7"}, {37, u"16.8"}, {39, u"15.8"}, {42, u"15.9"}, {44, u"14.9"}, {kOpen, u"14.10"}}}},
    {u"县处级", 11, 15,
     {{{22, u"16.2"}, {24, u"16.3"}, {27, u"16.4"}, {29, u"16.5"}, {32, u"16.6"}, {34, u"16.7"},
       {37, u"16.8"}, {39, u"15.8"}, {42, u"15.9"}, {44, u"14.9"}, {kOpen, u"14.10"}}}},
    {u"县处级", 16, kOpen,
     {{{24, u"15.3"}, {27, u"15.4"}, {29, u"15.5"}, {32, u"15.6"}, {34, u"15.7"}, {37, u"15.8"},
       {39, u"15.9"}, {42, u"15.10"}, {44, u"14.10"}, {kOpen, u"14.11"}}}},
    {u"副厅局级", 1, 5,
     {{{22, u"15.1"}, {24, u"15.2"}, {27, u"15.3"}, {29, u"15.4"}, {32, u"15.5"}, {34, u"15.6"},
       {37, u"15.7"}, {39, u"14.7"}, {42, u"14.8"}, {44, u"13.8"}, {47, u"13.9"}, {kOpen, u"12.9"}}}},
    {u"副厅局级", 6, 10,
     {{{24, u"14.2"}, {27, u"14.3"}, {29, u"14.4"}, {32, u"14.5"}, {34, u"14.6"}, {37, u"14.7"},
       {39, u"14.8"}, {42, u"14.9"}, {44, u"13.9"}, {47, u"13.10"}, {kOpen, u"12.10"}}}},
    {u"副厅局级", 11, 15,
     {{{27, u"13.2"}, {29, u"13.3"}, {32, u"13.4"}, {34, u"13.5"}, {37, u"13.6"}, {39, u"13.7"},
       {42, u"13.8"}, {44, u"13.9"}, {47, u"13.10"}, {kOpen, u"12.10"}}}},
    {u"副厅局级", 16, kOpen,
     {{{29, u"12.3"}, {32, u"12.4"}, {34, u"12.5"}, {37, u"12.6"}, {39, u"12.7"}, {42, u"12.8"},
       {44, u"12.9"}, {47, u"12.10"}, {kOpen, u"12.11"}}}},
    {u"厅局级", 1, 5,
     {{{24, u"13.1"}, {27, u"13.2"}, {29, u"13.3"}, {32, u"13.4"}, {34, u"13.5"}, {37, u"13.6"},
       {39, u"13.7"}, {42, u"13.8"}, {44, u"12.8"}, {47, u"12.9"}, {kOpen, u"11.9"}}}},
    {u"厅局级", 6, 10,
     {{{27, u"12.2"}, {29, u"12.3"}, {32, u"12.4"}, {34, u"12.5"}, {37, u"12.6"}, {39, u"12.7"},
       {42, u"12.8"}, {44, u"12.9"}, {47, u"12.10"}, {kOpen, u"11.10"}}}},
    {u"厅局级", 11, 15,
     {{{29, u"11.2"}, {32, u"11.3"}, {34, u"11.4"}, {37, u"11.5"}, {39, u"11.6"}, {42, u"11.7"},
       {44, u"11.8"}, {47, u"11.9"}, {kOpen, u"11.10"}}}},
    {u"厅局级", 16, kOpen,
     {{{32, u"10.3"}, {34, u"10.4"}, {37, u"10.5"}, {39, u"10.6"}, {42, u"10.7"}, {44, u"10.8"},
       {47, u"10.9"}, {kOpen, u"10.10"}}}},
    {u"副省部级", 1, 5,
     {{{29, u"10.1"}, {32, u"10.2"}, {34, u"10.3"}, {37, u"10.4"}, {39, u"10.5"}, {42, u"10.6"},
       {44, u"10.7"}, {47, u"10.8"}, {kOpen, u"10.9"}}}},
    {u"副省部级", 6, 10,
     {{{32, u"9.2"}, {34, u"9.3"}, {37, u"9.4"}, {39, u"9.5"}, {42, u"9.6"}, {44, u"9.7"},
       {kOpen, u"9.9"}}}},
    {u"副省部级", 11, 15,
     {{{34, u"8.2"}, {37, u"8.3"}, {39, u"8.4"}, {42, u"8.5"}, {44, u"8.6"}, {47, u"8.7"},
       {kOpen, u"8.8"}}}},
    {u"副省部级", 16, kOpen,
     {{{37, u"7.3"}, {39, u"7.4"}, {42, u"7.5"}, {44, u"7.6"}, {47, u"7.7"}, {kOpen, u"7.8"}}}},
    {u"省部级", 1, 5,
     {{{32, u"8.1"}, {34, u"8.2"}, {37, u"8.3"}, {39, u"8.4"}, {42, u"8.5"}, {44, u"8.6"},
       {47, u"8.7"}, {kOpen, u"8.8"}}}},
    {u"省部级", 6, 10,
     {{{34, u"7.2"}, {37, u"7.3"}, {39, u"7.4"}, {42, u"7.5"}, {44, u"7.6"}, {47, u"7.7"},
       {kOpen, u"7.8"}}}},
    {u"省部级", 11, 15,
     {{{37, u"6.2"}, {39, u"6.3"}, {42, u"6.4"}, {44, u"6.5"}, {47, u"6.6"}, {kOpen, u"6.7"}}}},
    {u"省部级", 16, kOpen,
     {{{39, u"5.3"}, {42, u"5.4"}, {44, u"5.5"}, {47, u"5.6"}, {kOpen, u"5.7"}}}},
};
// clang-format on

// clang-format off
constexpr OrganRow kGovSkilledWorkerRows[] = {
    {u"初级工", kFloor, kOpen,
     {{{4, u"1"}, {6, u"2"}, {9, u"3"}, {11, u"4"}, {14, u"5"}, {16, u"6"},
       {19, u"7"}, {21, u"8"}, {24, u"9"}, {26, u"10"}, {29, u"11"}, {31, u"12"},
       {34, u"13"}, {36, u"14"}, {39, u"15"}, {41, u"16"}, {kOpen, u"17"}}}},
    {u"中级工", 1, 4,
     {{{11, u"1"}, {14, u"2"}, {16, u"3"}, {19, u"4"}, {21, u"5"}, {24, u"6"},
       {26, u"7"}, {29, u"8"}, {31, u"9"}, {34, u"10"}, {36, u"11"}, {39, u"12"},
       {41, u"13"}, {kOpen, u"14"}}}},
    {u"中级工", 5, 8,
     {{{14, u"3"}, {16, u"4"}, {19, u"5"}, {21, u"6"}, {24, u"7"}, {26, u"8"},
       {29, u"9"}, {31, u"10"}, {34, u"11"}, {36, u"12"}, {39, u"13"}, {41, u"14"},
       {kOpen, u"15"}}}},
    {u"中级工", 9, kOpen,
     {{{16, u"5"}, {19, u"6"}, {21, u"7"}, {24, u"8"}, {26, u"9"}, {29, u"10"},
       {31, u"11"}, {34, u"12"}, {36, u"13"}, {39, u"14"}, {41, u"15"}, {kOpen, u"16"}}}},
    {u"高级工", 1, 4,
     {{{14, u"1"}, {16, u"2"}, {19, u"3"}, {21, u"4"}, {24, u"5"}, {26, u"6"},
       {29, u"7"}, {31, u"8"}, {34, u"9"}, {36, u"10"}, {39, u"11"}, {41, u"12"},
       {kOpen, u"13"}}}},
    {u"高级工", 5, 8,
     {{{16, u"3"}, {19, u"4"}, {21, u"5"}, {24, u"6"}, {26, u"7"}, {29, u"8"},
       {31, u"9"}, {34, u"10"}, {36, u"11"}, {39, u"12"}, {41, u"13"}, {kOpen, u"14"}}}},
    {u"高级工", 9, kOpen,
     {{{19, u"5"}, {21, u"6"}, {24, u"7"}, {26, u"8"}, {29, u"9"}, {31, u"10"},
       {34, u"11"}, {36, u"12"}, {39, u"13"}, {41, u"14"}, {kOpen, u"15"}}}},
    {u"技师", 1, 4,
     {{{19, u"1"}, {21, u"2"}, {24, u"3"}, {26, u"4"}, {29, u"5"}, {31, u"6"},
       {34, u"7"}, {36, u"8"}, {39, u"9"}, {41, u"10"}, {kOpen, u"11"}}}},
    {u"技师", 5, 8,
     {{{21, u"3"}, {24, u"4"}, {26, u"5"}, {29, u"6"}, {31, u"7"}, {34, u"8"},
       {36, u"9"}, {39, u"10"}, {41, u"11"}, {kOpen, u"12"}}}},
    {u"技师", 9, kOpen,
     {{{24, u"5"}, {26, u"6"}, {29, u"7"}, {31, u"8"}, {34, u"9"}, {36, u"10"},
       {39, u"11"}, {41, u"12"}, {kOpen, u"13"}}}},
    {u"高级技师", 1, 4,
     {{{24, u"1"}, {26, u"2"}, {29, u"3"}, {31, u"4"}, {34, u"5"}, {36, u"6"},
       {39, u"7"}, {41, u"8"}, {kOpen, u"9"}}}},
    {u"高级技师", 5, 8,
     {{{26, u"3"}, {29, u"4"}, {31, u"5"}, {34, u"6"}, {36, u"7"}, {39, u"8"},
       {41, u"9"}, {kOpen, u"10"}}}},
    {u"高级技师", 9, kOpen,
     {{{29, u"5"}, {31, u"6"}, {34, u"7"}, {36, u"8"}, {39, u"9"}, {41, u"10"},
       {kOpen, u"11"}}}},
};
// clang-format on

// The organs' general workers are placed exactly like a 初级工 of the skilled workers, whatever
// their post and their years in it.
constexpr const RangeList& kGovGeneralWorkerRanges = kGovSkilledWorkerRows[0].ranges;

QString RangeValue(const RangeList& ranges, int serviceYears) {
    for (const ServiceRange& range : ranges) {
        if (range.value == nullptr) break;
        if (serviceYears <= range.upTo) return QString::fromUtf16(range.value);
    }
    return QString();
}

template <std::size_t N>
QString OrganLookup(const OrganRow (&rows)[N], const QString& post, int yearsInPost, int serviceYears) {
    for (const OrganRow& row : rows) {
        if (post != QStringView(row.post)) continue;
        if (yearsInPost < row.yearsFrom || yearsInPost > row.yearsTo) continue;
        return RangeValue(row.ranges, serviceYears);
    }
    return QString();
}

// ---------------------------------------------------------------------------------------------
// Institution tables

// The years at which a scale row rises by one 薪级.
enum class StepYears {
    ZeroTwoFourOfFive,  // management and professional staff: remainder 0, 2 or 4 on division by 5
    ZeroOneThreeOfFive, // skilled workers: remainder 0, 1 or 3 on division by 5
    OneTwoOfThree,      // general workers: remainder 1 or 2 on division by 3
};

constexpr bool IsStepYear(StepYears rule, int year) {
    switch (rule) {
    case StepYears::ZeroTwoFourOfFive:
        return year % 5 == 0 || year % 5 == 2 || year % 5 == 4;
    case StepYears::ZeroOneThreeOfFive:
        return year % 5 == 0 || year % 5 == 1 || year % 5 == 3;
    case StepYears::OneTwoOfThree:
        return year % 3 == 1 || year % 3 == 2;
    }
    return false;
}

// A row serves the post levels levelLow..levelHigh and years in the post yearsFrom..yearsTo.
// Service years up to startBound give startValue; each step year above it, up to lastStepYear,
// adds one.
struct ScaleRow {
    int levelLow;
    int levelHigh;
    int yearsFrom;
    int yearsTo;
    int startBound;
    int startValue;
    int lastStepYear;
};

struct ScaleTable {
    StepYears steps;
    int levelCount;
    const ScaleRow* rows;
    std::size_t rowCount;
};

// Post names of a table and the level each stands for.
struct LevelName {
    const char16_t* name;
    int level;
};

int ScaleValue(const ScaleRow& row, StepYears rule, int serviceYears) {
    int value = row.startValue;
    const int last = serviceYears < row.lastStepYear ? serviceYears : row.lastStepYear;
    // startBound is small and positive and last is at most lastStepYear, so the loop is short
    // whatever the service years are.
    for (int year = row.startBound + 1; year <= last; ++year)
        if (IsStepYear(rule, year)) ++value;
    return value;
}

// 事业管理. Level 10 has a sixth bracket; at the other levels the fifth is open at the top.
constexpr LevelName kManagementNames[] = {
    {u"办事员", 10}, {u"科员", 9},     {u"副乡科级", 8}, {u"乡科级", 7},   {u"副县处级", 6},
    {u"县处级", 5},  {u"副厅局级", 4}, {u"厅局级", 3},   {u"副省部级", 2}, {u"省部级", 1},
};

// clang-format off
constexpr ScaleRow kManagementRows[] = {
    // levels, years in post from-to, start bound b, start value v, last step year L
    // 办事员
    {10, 10, 1, 3, 3, 1, 42},
    {10, 10, 4, 6, 6, 4, 42},
    {10, 10, 7, 9, 9, 7, 42},
    {10, 10, 10, 12, 13, 10, 42},
    {10, 10, 13, 15, 14, 12, 42},
    {10, 10, 16, kOpen, 18, 15, 42},
    // 科员
    {9, 9, 1, 3, 4, 4, 42},
    {9, 9, 4, 6, 6, 6, 42},
    {9, 9, 7, 9, 9, 9, 42},
    {9, 9, 10, 12, 13, 12, 42},
    {9, 9, 13, kOpen, 14, 14, 42},
    // 副乡科级
    {8, 8, 1, 3, 6, 8, 42},
    {8, 8, 4, 6, 8, 10, 42},
    {8, 8, 7, 9, 9, 12, 42},
    {8, 8, 10, 12, 13, 15, 42},
    {8, 8, 13, kOpen, 14, 17, 42},
    // 乡科级
    {7, 7, 1, 3, 8, 12, 42},
    {7, 7, 4, 6, 9, 14, 42},
    {7, 7, 7, 9, 11, 16, 42},
    {7, 7, 10, 12, 13, 18, 42},
    {7, 7, 13, kOpen, 14, 20, 42},
    // 副县处级
    {6, 6, 1, 3, 11, 17, 42},
    {6, 6, 4, 6, 13, 19, 42},
    {6, 6, 7, 9, 14, 21, 42},
    {6, 6, 10, 12, 16, 23, 42},
    {6, 6, 13, kOpen, 18, 25, 42},
    // 县处级
    {5, 5, 1, 3, 13, 21, 42},
    {5, 5, 4, 6, 14, 23, 42},
    {5, 5, 7, 9, 16, 25, 42},
    {5, 5, 10, 12, 18, 27, 42},
    {5, 5, 13, kOpen, 19, 29, 42},
    // 副厅局级
    {4, 4, 1, 3, 16, 26, 42},
    {4, 4, 4, 6, 18, 28, 42},
    {4, 4, 7, 9, 19, 30, 42},
    {4, 4, 10, 12, 21, 32, 42},
    {4, 4, 13, kOpen, 23, 34, 42},
    // 厅局级
    {3, 3, 1, 3, 19, 31, 42},
    {3, 3, 4, 6, 21, 33, 42},
    {3, 3, 7, 9, 23, 35, 42},
    {3, 3, 10, 12, 24, 37, 42},
    {3, 3, 13, kOpen, 26, 39, 42},
    // 副省部级
    {2, 2, 1, 3, 26, 39, 47},
    {2, 2, 4, 6, 28, 41, 47},
    {2, 2, 7, 9, 29, 43, 47},
    {2, 2, 10, 12, 31, 45, 47},
    {2, 2, 13, kOpen, 33, 47, 47},
    // 省部级
    {1, 1, 1, 3, 31, 46, 47},
    {1, 1, 4, 6, 33, 48, 47},
    {1, 1, 7, 9, 34, 50, 47},
    {1, 1, 10, 12, 36, 52, 47},
    {1, 1, 13, kOpen, 38, 54, 47},
};
// clang-format on

// 事业专技. The levels of a group share its rows; a group name stands for its lowest level.
// The first bracket of every group also takes zero and negative years in the post.
constexpr LevelName kProfessionalNames[] = {
    {u"员级", 13}, {u"助理级", 12}, {u"中级", 10}, {u"副高级", 7}, {u"正高级", 4},
};

// clang-format off
constexpr ScaleRow kProfessionalRows[] = {
    // 员级
    {13, 13, kFloor, 3, 3, 1, 42},
    {13, 13, 4, 6, 6, 4, 42},
    {13, 13, 7, 9, 9, 7, 42},
    {13, 13, 10, 12, 13, 10, 42},
    {13, 13, 13, 15, 14, 12, 42},
    {13, 13, 16, kOpen, 18, 15, 42},
    // 助理级
    {11, 12, kFloor, 2, 4, 5, 42},
    {11, 12, 3, 4, 6, 7, 42},
    {11, 12, 5, 6, 8, 9, 42},
    {11, 12, 7, 8, 9, 11, 42},
    {11, 12, 9, 10, 11, 13, 42},
    {11, 12, 11, kOpen, 13, 15, 42},
    // 中级
    {8, 10, kFloor, 2, 6, 9, 42},
    {8, 10, 3, 4, 8, 11, 42},
    {8, 10, 5, 6, 9, 13, 42},
    {8, 10, 7, 8, 11, 15, 42},
    {8, 10, 9, 10, 13, 17, 42},
    {8, 10, 11, 12, 14, 19, 42},
    {8, 10, 13, kOpen, 16, 21, 42},
    // 副高级
    {5, 7, kFloor, 2, 11, 16, 42},
    {5, 7, 3, 4, 13, 18, 42},
    {5, 7, 5, 6, 14, 20, 42},
    {5, 7, 7, 8, 16, 22, 42},
    {5, 7, 9, 10, 18, 24, 42},
    {5, 7, 11, 12, 19, 26, 42},
    {5, 7, 13, kOpen, 21, 28, 42},
    // 正高级
    {2, 4, kFloor, 2, 16, 25, 47},
    {2, 4, 3, 4, 18, 27, 47},
    {2, 4, 5, 6, 19, 29, 47},
    {2, 4, 7, 8, 21, 31, 47},
    {2, 4, 9, 10, 23, 33, 47},
    {2, 4, 11, 12, 24, 35, 47},
    {2, 4, 13, kOpen, 26, 37, 47},
    // level 1
    {1, 1, kFloor, 15, 28, 39, 59},
    {1, 1, 16, 20, 29, 41, 59},
    {1, 1, 21, kOpen, 31, 43, 59},
};
// clang-format on

// 事业技工. The first bracket of every level also takes zero and negative years in the post.
constexpr LevelName kSkilledWorkerNames[] = {
    {u"高级技师", 1}, {u"技师", 2}, {u"高级工", 3}, {u"中级工", 4}, {u"初级工", 5},
};

// clang-format off
constexpr ScaleRow kSkilledWorkerRows[] = {
    // 初级工
    {5, 5, kFloor, 3, 4, 2, 40},
    {5, 5, 4, 6, 7, 5, 40},
    {5, 5, 7, 9, 9, 7, 40},
    {5, 5, 10, 12, 10, 9, 40},
    {5, 5, 13, kOpen, 12, 11, 40},
    // 中级工
    {4, 4, kFloor, 3, 10, 8, 40},
    {4, 4, 4, 6, 12, 10, 40},
    {4, 4, 7, 9, 14, 12, 40},
    {4, 4, 10, 12, 15, 14, 40},
    {4, 4, 13, kOpen, 17, 16, 40},
    // 高级工
    {3, 3, kFloor, 3, 15, 14, 40},
    {3, 3, 4, 6, 17, 16, 40},
    {3, 3, 7, 9, 19, 18, 40},
    {3, 3, 10, 12, 20, 20, 40},
    {3, 3, 13, kOpen, 22, 22, 40},
    // 技师
    {2, 2, kFloor, 2, 20, 20, 41},
    {2, 2, 3, 4, 22, 22, 41},
    {2, 2, 5, 6, 24, 24, 41},
    {2, 2, 7, kOpen, 25, 26, 41},
    // 高级技师. The published rows stop at five years in the grade. Someone who has held the
    // grade longer is placed by the five-year row rather than left without a placement, which
    // the callers would read as 薪级 0, below what a shorter tenure gives; 技师 and every other
    // level likewise keep their last row for all longer tenures.
    {1, 1, kFloor, 2, 25, 26, 41},
    {1, 1, 3, 4, 27, 28, 41},
    {1, 1, 5, kOpen, 29, 30, 41},
};
// clang-format on

// The general workers' row, used by 事业普工 for every post and by the 普工 post of 事业技工.
constexpr ScaleRow kGeneralWorkerRow = {0, 0, kFloor, kOpen, 3, 1, 40};

const QString kLabourerPost = QStringLiteral("普工");

constexpr ScaleTable kManagementTable{StepYears::ZeroTwoFourOfFive, 10, kManagementRows,
                                      std::size(kManagementRows)};
constexpr ScaleTable kProfessionalTable{StepYears::ZeroTwoFourOfFive, 13, kProfessionalRows,
                                        std::size(kProfessionalRows)};
constexpr ScaleTable kSkilledWorkerTable{StepYears::ZeroOneThreeOfFive, 5, kSkilledWorkerRows,
                                         std::size(kSkilledWorkerRows)};

// Replaces a known post name by its level number, in place.
template <std::size_t N> void TranslatePostName(const LevelName (&names)[N], QString& post) {
    for (const LevelName& entry : names) {
        if (post == QStringView(entry.name)) {
            post = QString::number(entry.level);
            return;
        }
    }
}

// The level that a post text names exactly ("1" .. levelCount, no blanks or leading zeros),
// or 0.
int LevelOf(const ScaleTable& table, const QString& post) {
    for (int level = 1; level <= table.levelCount; ++level)
        if (post == QString::number(level)) return level;
    return 0;
}

QString ScaleLookup(const ScaleTable& table, const QString& post, int yearsInPost, int serviceYears) {
    const int level = LevelOf(table, post);
    if (level == 0) return QString();
    for (std::size_t i = 0; i < table.rowCount; ++i) {
        const ScaleRow& row = table.rows[i];
        if (level < row.levelLow || level > row.levelHigh) continue;
        if (yearsInPost < row.yearsFrom || yearsInPost > row.yearsTo) continue;
        return QString::number(ScaleValue(row, table.steps, serviceYears));
    }
    return QString();
}

} // namespace

QString LookupCivilServantPlacement(const QString& post, int yearsInPost, int serviceYears) {
    return OrganLookup(kCivilServantRows, post, yearsInPost, serviceYears);
}

QString LookupGovSkilledWorkerStep(const QString& technicalGrade, int yearsInGrade, int serviceYears) {
    return OrganLookup(kGovSkilledWorkerRows, technicalGrade, yearsInGrade, serviceYears);
}

QString LookupGovGeneralWorkerStep(const QString&, int, int serviceYears) {
    return RangeValue(kGovGeneralWorkerRanges, serviceYears);
}

QString LookupInstManagementScale(QString& post, int yearsInPost, int serviceYears) {
    TranslatePostName(kManagementNames, post);
    return ScaleLookup(kManagementTable, post, yearsInPost, serviceYears);
}

QString LookupInstProfessionalScale(QString& post, int yearsInPost, int serviceYears) {
    TranslatePostName(kProfessionalNames, post);
    return ScaleLookup(kProfessionalTable, post, yearsInPost, serviceYears);
}

QString LookupInstSkilledWorkerScale(QString& post, int yearsInPost, int serviceYears) {
    TranslatePostName(kSkilledWorkerNames, post);
    if (post == kLabourerPost)
        return QString::number(ScaleValue(kGeneralWorkerRow, StepYears::OneTwoOfThree, serviceYears));
    return ScaleLookup(kSkilledWorkerTable, post, yearsInPost, serviceYears);
}

QString LookupInstGeneralWorkerScale(const QString&, int, int serviceYears) {
    return QString::number(ScaleValue(kGeneralWorkerRow, StepYears::OneTwoOfThree, serviceYears));
}

namespace {

class GradeCollector {
  public:
    void add(const QString& category, const QString& post, const QString& grade) {
        const QString key = category + QChar(0x1f) + post + QChar(0x1f) + grade;
        if (m_seen.contains(key)) return;
        m_seen.insert(key);
        m_grades.append({category, post, grade});
    }

    template <std::size_t N> void addOrganRows(const QString& category, const OrganRow (&rows)[N]) {
        for (const OrganRow& row : rows)
            addRanges(category, QString::fromUtf16(row.post), row.ranges);
    }

    void addRanges(const QString& category, const QString& post, const RangeList& ranges) {
        for (const ServiceRange& range : ranges) {
            if (range.value == nullptr) break;
            add(category, post, QString::fromUtf16(range.value));
        }
    }

    // Every 薪级 a row takes, from its start value up to the value it keeps from its last step
    // year on.
    void addScaleRow(const QString& category, const QString& post, const ScaleRow& row, StepYears rule) {
        const int top = ScaleValue(row, rule, row.lastStepYear);
        for (int value = row.startValue; value <= top; ++value)
            add(category, post, QString::number(value));
    }

    void addScaleTable(const QString& category, const ScaleTable& table) {
        for (int level = 1; level <= table.levelCount; ++level)
            for (std::size_t i = 0; i < table.rowCount; ++i) {
                const ScaleRow& row = table.rows[i];
                if (level >= row.levelLow && level <= row.levelHigh)
                    addScaleRow(category, QString::number(level), row, table.steps);
            }
    }

    QList<ReformGrade> grades() const { return m_grades; }

  private:
    QSet<QString> m_seen;
    QList<ReformGrade> m_grades;
};

} // namespace

QList<ReformGrade> ReformTableGrades() {
    GradeCollector collector;
    collector.addOrganRows(vocab::StaffCategoryText(vocab::StaffCategory::CivilServant), kCivilServantRows);
    collector.addOrganRows(vocab::StaffCategoryText(vocab::StaffCategory::OrganSkilledWorker),
                           kGovSkilledWorkerRows);
    collector.addRanges(vocab::StaffCategoryText(vocab::StaffCategory::OrganGeneralWorker), kLabourerPost,
                        kGovGeneralWorkerRanges);
    collector.addScaleTable(vocab::StaffCategoryText(vocab::StaffCategory::InstitutionManagement),
                            kManagementTable);
    collector.addScaleTable(vocab::StaffCategoryText(vocab::StaffCategory::InstitutionSkilledWorker),
                            kSkilledWorkerTable);
    collector.addScaleRow(vocab::StaffCategoryText(vocab::StaffCategory::InstitutionSkilledWorker),
                          kLabourerPost, kGeneralWorkerRow, StepYears::OneTwoOfThree);
    collector.addScaleTable(vocab::StaffCategoryText(vocab::StaffCategory::InstitutionProfessional),
                            kProfessionalTable);
    collector.addScaleRow(vocab::StaffCategoryText(vocab::StaffCategory::InstitutionGeneralWorker),
                          kLabourerPost, kGeneralWorkerRow, StepYears::OneTwoOfThree);
    return collector.grades();
}

} // namespace kav
