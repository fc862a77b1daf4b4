// The 2006 reform placement tables, checked against independent expressions of the same data:
// the step-year rules by which the reform built the worker and institution tables, the row
// starts as published, rows written out in full, spot values of the civil servants' rows and
// the invariants every placement table keeps.

#include "ReformTables.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSet>

#include <functional>
#include <limits>
#include <vector>

// Failure messages show texts rather than their bytes.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

using namespace kav;
using namespace Qt::StringLiterals;

namespace {

// The ends of int are fed to every lookup as years in the post and as service years, next to the
// ordinary range.
constexpr int kMin = std::numeric_limits<int>::min();
constexpr int kMax = std::numeric_limits<int>::max();
// A bracket of years in the post that has no lower or no upper end.
constexpr int kAny = kMin;
// As bracket ends kAny and kOpen only mark an open side. YearsInBracket swaps them for a finite
// run before it loops.
constexpr int kOpen = kMax;

// Years in the post worth trying inside a bracket: every year of a closed bracket, a run of
// years and the extreme value at an open end.
std::vector<int> YearsInBracket(int from, int to) {
    // Examples: (1, 3) gives 1, 2, 3. (kAny, 3) gives -3 through 3, then kMin. (16, kOpen) gives
    // 16 through 46, then kMax.
    std::vector<int> years;
    // An open lower end starts at -3, so zero and negative tenures are tried too.
    const int lo = from == kAny ? -3 : from;
    // An open upper end is walked for 30 years past the lower one, not to kMax, where the loop
    // condition y <= hi could never turn false.
    const int hi = to == kOpen ? lo + 30 : to;
    for (int y = lo; y <= hi; ++y)
        years.push_back(y);
    // The extremes are appended after the loop, not reached by it.
    if (from == kAny) years.push_back(kMin);
    if (to == kOpen) years.push_back(kMax);
    return years;
}

// Service years tried for every row: well below zero to far beyond the last step, and the
// extremes of a 32-bit number.
std::vector<int> ServiceYears() {
    // 111 values in all: three far below zero, every year from -5 to 100, and the two highest
    // ints. The run to 100 passes the last step year of every table, the latest being 59.
    std::vector<int> years{kMin, kMin + 1, -100};
    for (int s = -5; s <= 100; ++s)
        years.push_back(s);
    years.push_back(kMax - 1);
    years.push_back(kMax);
    return years;
}

// The number of years t with 1 <= t <= x whose remainder on division by modulus is one of
// residues, counted by whole cycles rather than year by year.
int CountStepYears(int x, int modulus, const std::vector<int>& residues) {
    // Zero or negative x counts nothing, so service years below one contribute no steps.
    if (x <= 0) return 0;
    // Each whole cycle holds every residue once. With x = 12, modulus 5 and residues {0, 2}, years
    // 1 to 10 give 2 * 2 = 4.
    int count = (x / modulus) * int(residues.size());
    for (int r : residues)
        if (r != 0 && r <= x % modulus) ++count;
    return count;
}

// A civil-servant key split at its dot. Both numbers stay 0 when the key does not parse, which
// later checks use to spot an empty or malformed answer.
struct CivilGrade {
    int level = 0;
    int step = 0;
};

// "19.10" gives {19, 10}. The empty text, a key without exactly one dot, or a part that is not a
// number gives {0, 0}.
CivilGrade ParseCivilGrade(const QString& key) {
    const QStringList parts = key.split(u'.');
    if (parts.size() != 2) return {};
    bool okLevel = false, okStep = false;
    CivilGrade g{parts[0].toInt(&okLevel), parts[1].toInt(&okStep)};
    if (!okLevel || !okStep) return {};
    return g;
}

// > 0 when a is the higher civil-servant grade: the smaller 级别, then the larger 档次.
int CompareCivil(const QString& a, const QString& b) {
    // Example: "20.6" against "21.7" returns 21 - 20 = 1, so 20.6 ranks higher. At equal levels,
    // "21.8" against "21.7" returns 8 - 7 = 1.
    const CivilGrade ga = ParseCivilGrade(a), gb = ParseCivilGrade(b);
    if (ga.level != gb.level) return gb.level - ga.level;
    return ga.step - gb.step;
}

// A row written out in the published notation: "≤3 1; 4 2; 5-6 3; ...; ≥42 25".
struct WrittenRange {
    // lo and hi bound a closed range of service years. ≤ widens lo to kMin and ≥ widens hi to
    // kMax.
    int lo;
    int hi;
    QString value;
};

std::vector<WrittenRange> ParseWrittenRow(const QString& text) {
    // Captures: 1 the optional ≤ or ≥, 2 the first number, 3 the optional number after a hyphen, 4
    // the value. The static local is built on the first call only.
    static const QRegularExpression rangePattern(QStringLiteral(R"(^(≤|≥)?(\d+)(?:-(\d+))?\s+(\S+)$)"));
    std::vector<WrittenRange> ranges;
    // Entries are split at semicolons and trimmed before matching, so the space after each
    // semicolon does no harm.
    for (const QString& raw : text.split(u';')) {
        const auto m = rangePattern.match(raw.trimmed());
        // ADD_FAILURE marks the test failed but lets parsing go on, so one badly written entry
        // does not hide the rest of the row.
        if (!m.hasMatch()) {
            ADD_FAILURE() << "unreadable range: " << raw.toStdString();
            continue;
        }
        const int a = m.captured(2).toInt();
        // A bare number is a one-year range: "4 2" gives lo = hi = 4 with value "2".
        WrittenRange r{a, a, m.captured(4)};
        if (m.captured(1) == u"≤")
            r.lo = kMin;
        else if (m.captured(1) == u"≥")
            r.hi = kMax;
        else if (!m.captured(3).isEmpty())
            r.hi = m.captured(3).toInt();
        ranges.push_back(r);
    }
    return ranges;
}

// The first range holding s wins, so in a row that overlapped, writing order would decide. "<gap>"
// is not of the grade form the lookups give, so a service year no range covers fails the
// comparison.
QString WrittenValue(const std::vector<WrittenRange>& ranges, int s) {
    for (const WrittenRange& r : ranges)
        if (s >= r.lo && s <= r.hi) return r.value;
    return QStringLiteral("<gap>");
}

using InOutLookup = std::function<QString(QString&, int, int)>;

// Each wrapper fits a lookup to one std::function type, so tables can be held as data. The post is
// passed by non-const reference because the institution lookups can rewrite it.
InOutLookup Management() {
    return [](QString& p, int y, int s) { return LookupInstManagementScale(p, y, s); };
}
InOutLookup Professional() {
    return [](QString& p, int y, int s) { return LookupInstProfessionalScale(p, y, s); };
}
InOutLookup InstSkilled() {
    return [](QString& p, int y, int s) { return LookupInstSkilledWorkerScale(p, y, s); };
}
InOutLookup InstGeneral() {
    return [](QString& p, int y, int s) { return LookupInstGeneralWorkerScale(p, y, s); };
}
InOutLookup Civil() {
    return [](QString& p, int y, int s) { return LookupCivilServantPlacement(p, y, s); };
}
InOutLookup OrganSkilled() {
    return [](QString& p, int y, int s) { return LookupGovSkilledWorkerStep(p, y, s); };
}
InOutLookup OrganGeneral() {
    return [](QString& p, int y, int s) { return LookupGovGeneralWorkerStep(p, y, s); };
}

// The post is copied first, so a lookup that rewrites its argument cannot touch the caller's text.
// It is used where only the returned grade matters.
QString Call(const InOutLookup& lookup, const QString& post, int years, int service) {
    QString p = post;
    return lookup(p, years, service);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Civil servants

namespace {

// Posts in rising order, which the ordering test relies on when it compares each post with the
// next. Indices 0 and 1 are the two posts without tenure brackets.
const QStringList kCivilPosts = {u"办事员"_s, u"科员"_s,     u"副乡科级"_s, u"乡科级"_s,   u"副县处级"_s,
                                 u"县处级"_s, u"副厅局级"_s, u"厅局级"_s,   u"副省部级"_s, u"省部级"_s};

// Per published row: the first range's upper bound and value, the last range's lower bound
// and value, and the values at 30 and 40 credited service years.
struct CivilRowSpots {
    const char16_t* post;
    int yearsFrom;
    int yearsTo;
    // firstUpTo is the last service year that still holds the first value. lastFrom is the first
    // service year holding the last value.
    int firstUpTo;
    const char* first;
    int lastFrom;
    const char* last;
    const char* at30;
    const char* at40;
};

const CivilRowSpots kCivilRows[] = {
    {u"办事员", kAny, kOpen, 3, "27.1", 43, "19.10", "22.8", "20.10"},
    {u"科员", kAny, kOpen, 5, "26.1", 43, "18.9", "21.7", "19.9"},
    {u"副乡科级", 1, 5, 9, "24.1", 43, "17.8", "20.6", "18.8"},
    {u"副乡科级", 6, 10, 12, "23.2", 43, "17.9", "20.7", "18.9"},
    {u"副乡科级", 11, 15, 14, "22.2", 43, "17.9", "20.7", "18.9"},
    {u"副乡科级", 16, kOpen, 17, "21.3", 43, "17.10", "20.8", "18.10"},
    {u"乡科级", 1, 5, 12, "22.1", 43, "16.8", "19.6", "17.8"},
    {u"乡科级", 6, 10, 14, "21.2", 43, "16.9", "19.7", "17.9"},
    {u"乡科级", 11, 15, 17, "20.2", 43, "16.9", "19.7", "17.9"},
    {u"乡科级", 16, kOpen, 19, "19.3", 43, "16.10", "19.8", "17.10"},
    {u"副县处级", 1, 5, 14, "20.1", 43, "15.8", "18.6", "16.8"},
    {u"副县处级", 6, 10, 17, "19.2", 43, "15.9", "18.7", "16.9"},
    {u"副县处级", 11, 15, 19, "18.2", 43, "15.9", "18.7", "16.9"},
    {u"副县处级", 16, kOpen, 22, "17.3", 43, "15.10", "17.7", "16.10"},
    {u"县处级", 1, 5, 17, "18.1", 45, "14.9", "17.6", "15.8"},
    {u"县处级", 6, 10, 19, "17.2", 45, "14.10", "17.7", "15.9"},
    {u"县处级", 11, 15, 22, "16.2", 45, "14.10", "16.6", "15.9"},
    {u"县处级", 16, kOpen, 24, "15.3", 45, "14.11", "15.6", "15.10"},
    {u"副厅局级", 1, 5, 22, "15.1", 48, "12.9", "15.5", "14.8"},
    {u"副厅局级", 6, 10, 24, "14.2", 48, "12.10", "14.5", "14.9"},
    {u"副厅局级", 11, 15, 27, "13.2", 48, "12.10", "13.4", "13.8"},
    {u"副厅局级", 16, kOpen, 29, "12.3", 48, "12.11", "12.4", "12.8"},
    {u"厅局级", 1, 5, 24, "13.1", 48, "11.9", "13.4", "13.8"},
    {u"厅局级", 6, 10, 27, "12.2", 48, "11.10", "12.4", "12.8"},
    {u"厅局级", 11, 15, 29, "11.2", 48, "11.10", "11.3", "11.7"},
    {u"厅局级", 16, kOpen, 32, "10.3", 48, "10.10", "10.3", "10.7"},
    {u"副省部级", 1, 5, 29, "10.1", 48, "10.9", "10.2", "10.6"},
    {u"副省部级", 6, 10, 32, "9.2", 45, "9.9", "9.2", "9.6"},
    {u"副省部级", 11, 15, 34, "8.2", 48, "8.8", "8.2", "8.5"},
    {u"副省部级", 16, kOpen, 37, "7.3", 48, "7.8", "7.3", "7.5"},
    {u"省部级", 1, 5, 32, "8.1", 48, "8.8", "8.1", "8.5"},
    {u"省部级", 6, 10, 34, "7.2", 48, "7.8", "7.2", "7.5"},
    {u"省部级", 11, 15, 37, "6.2", 48, "6.7", "6.2", "6.4"},
    {u"省部级", 16, kOpen, 39, "5.3", 48, "5.7", "5.3", "5.4"},
};

// The service years at which a civil servant's placement may change: 4 and 6 at the bottom
// of the scale, then every year whose remainder on division by 5 is 0 or 3, up to 48.
bool IsCivilCalendarYear(int s) {
    // The calendar years are 4, 6, 8, 10, 13, 15, 18, 20, and so on up to 43, 45 and 48. The 办事员
    // row changes at exactly 4, 6, 8, 10 and 13 in its first ranges.
    return s == 4 || s == 6 || (s >= 8 && s <= 48 && (s % 5 == 0 || s % 5 == 3));
}

} // namespace

// For every tenure in a bracket: the first value holds from kMin up to its bound and differs one
// year later. The last value holds from lastFrom to kMax and differs one year before. The two spot
// values must also match.
TEST(CivilServantTable, RowsHoldTheirPublishedValues) {
    for (const CivilRowSpots& row : kCivilRows) {
        const QString post = QString::fromUtf16(row.post);
        for (int years : YearsInBracket(row.yearsFrom, row.yearsTo)) {
            SCOPED_TRACE(post.toStdString() + " years in post " + std::to_string(years));
            const auto at = [&](int s) { return LookupCivilServantPlacement(post, years, s); };
            // kMin and negative service years still give the first value: a row has no lower edge.
            for (int s : {kMin, -3, 0, row.firstUpTo})
                EXPECT_EQ(at(s), row.first) << s;
            EXPECT_NE(at(row.firstUpTo + 1), row.first);
            EXPECT_NE(at(row.lastFrom - 1), row.last);
            for (int s : {row.lastFrom, row.lastFrom + 1, 60, 100, kMax})
                EXPECT_EQ(at(s), row.last) << s;
            EXPECT_EQ(at(30), row.at30);
            EXPECT_EQ(at(40), row.at40);
        }
    }
}

TEST(CivilServantTable, RowsWrittenOutInFull) {
    // The civil servants' rows as published, in their own notation; the placements between
    // the calendar years follow no rule that a spot check could stand in for.
    struct Case {
        const char16_t* post;
        int yearsFrom;
        int yearsTo;
        const char16_t* row;
    } cases[] = {
        {u"办事员", kAny, kOpen,
         u"≤3 27.1; 4-5 27.2; 6-7 27.3; 8-9 26.3; 10-12 26.4; 13-14 25.4; 15-17 25.5; "
         u"18-19 24.5; 20-22 24.6; 23-24 23.6; 25-27 23.7; 28-29 22.7; 30-32 22.8; "
         u"33-34 21.8; 35-37 21.9; 38-39 20.9; 40-42 20.10; ≥43 19.10"},
        {u"科员", kAny, kOpen,
         u"≤5 26.1; 6-7 26.2; 8-9 25.2; 10-12 25.3; 13-14 24.3; 15-17 24.4; 18-19 23.4; "
         u"20-22 23.5; 23-24 22.5; 25-27 22.6; 28-29 21.6; 30-32 21.7; 33-34 20.7; "
         u"35-37 20.8; 38-39 19.8; 40-42 19.9; ≥43 18.9"},
        {u"副乡科级", 1, 5,
         u"≤9 24.1; 10-12 24.2; 13-14 23.2; 15-17 23.3; 18-19 22.3; 20-22 22.4; "
         u"23-24 21.4; 25-27 21.5; 28-29 20.5; 30-32 20.6; 33-34 19.6; 35-37 19.7; "
         u"38-39 18.7; 40-42 18.8; ≥43 17.8"},
        {u"副乡科级", 6, 10,
         u"≤12 23.2; 13-14 23.3; 15-17 23.4; 18-19 22.4; 20-22 22.5; 23-24 21.5; "
         u"25-27 21.6; 28-29 20.6; 30-32 20.7; 33-34 19.7; 35-37 19.8; 38-39 18.8; "
         u"40-42 18.9; ≥43 17.9"},
        {u"副乡科级", 11, 15,
         u"≤14 22.2; 15-17 22.3; 18-19 22.4; 20-22 22.5; 23-24 21.5; 25-27 21.6; "
         u"28-29 20.6; 30-32 20.7; 33-34 19.7; 35-37 19.8; 38-39 18.8; 40-42 18.9; "
         u"≥43 17.9"},
        {u"副乡科级", 16, kOpen,
         u"≤17 21.3; 18-19 21.4; 20-22 21.5; 23-24 21.6; 25-27 21.7; 28-29 20.7; "
         u"30-32 20.8; 33-34 19.8; 35-37 19.9; 38-39 18.9; 40-42 18.10; ≥43 17.10"},
        {u"乡科级", 1, 5,
         u"≤12 22.1; 13-14 22.2; 15-17 22.3; 18-19 21.3; 20-22 21.4; 23-24 20.4; "
         u"25-27 20.5; 28-29 19.5; 30-32 19.6; 33-34 18.6; 35-37 18.7; 38-39 17.7; "
         u"40-42 17.8; ≥43 16.8"},
        {u"乡科级", 6, 10,
         u"≤14 21.2; 15-17 21.3; 18-19 21.4; 20-22 21.5; 23-24 20.5; 25-27 20.6; "
         u"28-29 19.6; 30-32 19.7; 33-34 18.7; 35-37 18.8; 38-39 17.8; 40-42 17.9; "
         u"≥43 16.9"},
        {u"乡科级", 11, 15,
         u"≤17 20.2; 18-19 20.3; 20-22 20.4; 23-24 20.5; 25-27 20.6; 28-29 19.6; "
         u"30-32 19.7; 33-34 18.7; 35-37 18.8; 38-39 17.8; 40-42 17.9; ≥43 16.9"},
        {u"乡科级", 16, kOpen,
         u"≤19 19.3; 20-22 19.4; 23-24 19.5; 25-27 19.6; 28-29 19.7; 30-32 19.8; "
         u"33-34 18.8; 35-37 18.9; 38-39 17.9; 40-42 17.10; ≥43 16.10"},
        {u"副县处级", 1, 5,
         u"≤14 20.1; 15-17 20.2; 18-19 20.3; 20-22 20.4; 23-24 19.4; 25-27 19.5; "
         u"28-29 18.5; 30-32 18.6; 33-34 17.6; 35-37 17.7; 38-39 16.7; 40-42 16.8; "
         u"≥43 15.8"},
        {u"副县处级", 6, 10,
         u"≤17 19.2; 18-19 19.3; 20-22 19.4; 23-24 19.5; 25-27 19.6; 28-29 18.6; "
         u"30-32 18.7; 33-34 17.7; 35-37 17.8; 38-39 16.8; 40-42 16.9; ≥43 15.9"},
        {u"副县处级", 11, 15,
         u"≤19 18.2; 20-22 18.3; 23-24 18.4; 25-27 18.5; 28-29 18.6; 30-32 18.7; "
         u"33-34 17.7; 35-37 17.8; 38-39 16.8; 40-42 16.9; ≥43 15.9"},
        {u"副县处级", 16, kOpen,
         u"≤22 17.3; 23-24 17.4; 25-27 17.5; 28-29 17.6; 30-32 17.7; 33-34 17.8; "
         u"35-37 17.9; 38-39 16.9; 40-42 16.10; ≥43 15.10"},
        {u"县处级", 1, 5,
         u"≤17 18.1; 18-19 18.2; 20-22 18.3; 23-24 18.4; 25-27 18.5; 28-29 17.5; "
         u"30-32 17.6; 33-34 16.6; 35-37 16.7; 38-39 15.7; 40-42 15.8; 43-44 14.8; "
         u"≥45 14.9"},
        {u"县处级", 6, 10,
         u"≤19 17.2; 20-22 17.3; 23-24 17.4; 25-27 17.5; 28-29 17.6; 30-32 17.7; "
         u"33-34 16.7; 35-37 16.8; 38-39 15.8; 40-42 15.9; 43-44 14.9; ≥45 14.10"},
        {u"县处级", 11, 15,
         u"≤22 16.2; 23-24 16.3; 25-27 16.4; 28-29 16.5; 30-32 16.6; 33-34 16.7; "
         u"35-37 16.8; 38-39 15.8; 40-42 15.9; 43-44 14.9; ≥45 14.10"},
        {u"县处级", 16, kOpen,
         u"≤24 15.3; 25-27 15.4; 28-29 15.5; 30-32 15.6; 33-34 15.7; 35-37 15.8; "
         u"38-39 15.9; 40-42 15.10; 43-44 14.10; ≥45 14.11"},
        {u"副厅局级", 1, 5,
         u"≤22 15.1; 23-24 15.2; 25-27 15.3; 28-29 15.4; 30-32 15.5; 33-34 15.6; "
         u"35-37 15.7; 38-39 14.7; 40-42 14.8; 43-44 13.8; 45-47 13.9; ≥48 12.9"},
        {u"副厅局级", 6, 10,
         u"≤24 14.2; 25-27 14.3; 28-29 14.4; 30-32 14.5; 33-34 14.6; 35-37 14.7; "
         u"38-39 14.8; 40-42 14.9; 43-44 13.9; 45-47 13.10; ≥48 12.10"},
        {u"副厅局级", 11, 15,
         u"≤27 13.2; 28-29 13.3; 30-32 13.4; 33-34 13.5; 35-37 13.6; 38-39 13.7; "
         u"40-42 13.8; 43-44 13.9; 45-47 13.10; ≥48 12.10"},
        {u"副厅局级", 16, kOpen,
         u"≤29 12.3; 30-32 12.4; 33-34 12.5; 35-37 12.6; 38-39 12.7; 40-42 12.8; "
         u"43-44 12.9; 45-47 12.10; ≥48 12.11"},
        {u"厅局级", 1, 5,
         u"≤24 13.1; 25-27 13.2; 28-29 13.3; 30-32 13.4; 33-34 13.5; 35-37 13.6; "
         u"38-39 13.7; 40-42 13.8; 43-44 12.8; 45-47 12.9; ≥48 11.9"},
        {u"厅局级", 6, 10,
         u"≤27 12.2; 28-29 12.3; 30-32 12.4; 33-34 12.5; 35-37 12.6; 38-39 12.7; "
         u"40-42 12.8; 43-44 12.9; 45-47 12.10; ≥48 11.10"},
        {u"厅局级", 11, 15,
         u"≤29 11.2; 30-32 11.3; 33-34 11.4; 35-37 11.5; 38-39 11.6; 40-42 11.7; "
         u"43-44 11.8; 45-47 11.9; ≥48 11.10"},
        {u"厅局级", 16, kOpen,
         u"≤32 10.3; 33-34 10.4; 35-37 10.5; 38-39 10.6; 40-42 10.7; 43-44 10.8; "
         u"45-47 10.9; ≥48 10.10"},
        {u"副省部级", 1, 5,
         u"≤29 10.1; 30-32 10.2; 33-34 10.3; 35-37 10.4; 38-39 10.5; 40-42 10.6; "
         u"43-44 10.7; 45-47 10.8; ≥48 10.9"},
        {u"副省部级", 6, 10, u"≤32 9.2; 33-34 9.3; 35-37 9.4; 38-39 9.5; 40-42 9.6; 43-44 9.7; ≥45 9.9"},
        {u"副省部级", 11, 15, u"≤34 8.2; 35-37 8.3; 38-39 8.4; 40-42 8.5; 43-44 8.6; 45-47 8.7; ≥48 8.8"},
        {u"副省部级", 16, kOpen, u"≤37 7.3; 38-39 7.4; 40-42 7.5; 43-44 7.6; 45-47 7.7; ≥48 7.8"},
        {u"省部级", 1, 5,
         u"≤32 8.1; 33-34 8.2; 35-37 8.3; 38-39 8.4; 40-42 8.5; 43-44 8.6; 45-47 8.7; "
         u"≥48 8.8"},
        {u"省部级", 6, 10, u"≤34 7.2; 35-37 7.3; 38-39 7.4; 40-42 7.5; 43-44 7.6; 45-47 7.7; ≥48 7.8"},
        {u"省部级", 11, 15, u"≤37 6.2; 38-39 6.3; 40-42 6.4; 43-44 6.5; 45-47 6.6; ≥48 6.7"},
        {u"省部级", 16, kOpen, u"≤39 5.3; 40-42 5.4; 43-44 5.5; 45-47 5.6; ≥48 5.7"},
    };
    // Every tenure of the bracket is compared with the written range at all 111 service years.
    // ASSERT_EQ leaves the test at the first mismatch, so one wrong row does not flood the output.
    for (const Case& c : cases) {
        const QString post = QString::fromUtf16(c.post);
        // Each row is parsed once, outside the two loops.
        const auto ranges = ParseWrittenRow(QString::fromUtf16(c.row));
        for (int years : YearsInBracket(c.yearsFrom, c.yearsTo))
            for (int s : ServiceYears())
                ASSERT_EQ(LookupCivilServantPlacement(post, years, s), WrittenValue(ranges, s))
                    << post.toStdString() << ", " << years << " years in post, " << s << " service years";
    }
}

// Each row is walked from one past its first bound to 60 service years, checking between
// neighbouring years both where the grade changes and by how much.
TEST(CivilServantTable, RowsRiseOneStepAtEachCalendarYear) {
    for (const CivilRowSpots& row : kCivilRows) {
        const QString post = QString::fromUtf16(row.post);
        // The 办事员 and 科员 rows are open below with kAny, and they do not read tenure, so 0 stands
        // in for them.
        const int years = row.yearsFrom == kAny ? 0 : row.yearsFrom;
        SCOPED_TRACE(post.toStdString() + " from " + std::to_string(years) + " years in post");
        for (int s = row.firstUpTo + 1; s <= 60; ++s) {
            const QString before = LookupCivilServantPlacement(post, years, s - 1);
            const QString now = LookupCivilServantPlacement(post, years, s);
            const CivilGrade b = ParseCivilGrade(before), n = ParseCivilGrade(now);
            // A level of 0 means the answer did not parse: the lookup gave the empty text or a
            // malformed key.
            ASSERT_GT(n.level, 0) << now.toStdString();
            // Between its first bound and its last range a row changes at every calendar year
            // and at no other.
            const bool shouldChange = IsCivilCalendarYear(s) && s <= row.lastFrom;
            EXPECT_EQ(before != now, shouldChange)
                << "at " << s << ": " << before.toStdString() << " -> " << now.toStdString();
            if (!shouldChange) continue;
            // stepUp keeps the level and adds a step, as 26.3 to 26.4 at 10. levelUp drops the
            // level number by one and keeps the step, as 27.3 to 26.3 at 8.
            const bool stepUp = n.level == b.level && n.step == b.step + 1;
            const bool levelUp = n.level == b.level - 1 && n.step == b.step;
            // Years 4 and 6 are not of remainder 3, so they take the step-up branch: 办事员 goes from
            // 27.1 to 27.2 at 4.
            if (s % 5 == 3) {
                // A year of remainder 3 brings either the next 级别 or, where a row keeps its
                // 级别, the next 档次.
                EXPECT_TRUE(stepUp || levelUp)
                    << "at " << s << ": " << before.toStdString() << " -> " << now.toStdString();
            } else if (post == u"副省部级" && years == 6 && s == 45) {
                // The one double step of the tables: 9.7 to 9.9.
                EXPECT_TRUE(n.level == b.level && n.step == b.step + 2) << now.toStdString();
            } else {
                // Remainder-0 years, and 4 and 6, must add exactly one step at the same level.
                EXPECT_TRUE(stepUp) << "at " << s << ": " << before.toStdString() << " -> "
                                    << now.toStdString();
            }
        }
    }
}

// At each service year from -5 to 70, two orderings are checked. One more year in the same post
// never gives a lower grade, and the next post up never gives a lower grade at the same tenure. A
// CompareCivil result of 0 or more means equal or higher.
TEST(CivilServantTable, NeitherLongerTenureNorHigherPostPlacesLower) {
    for (int s = -5; s <= 70; ++s) {
        for (const QString& post : kCivilPosts) {
            // Tenures 1 to 40, each against the next, cross every bracket boundary: 5 to 6, 10 to
            // 11, 15 to 16.
            for (int years = 1; years < 40; ++years) {
                const QString shorter = LookupCivilServantPlacement(post, years, s);
                const QString longer = LookupCivilServantPlacement(post, years + 1, s);
                EXPECT_GE(CompareCivil(longer, shorter), 0)
                    << post.toStdString() << " " << years << "/" << s << ": " << shorter.toStdString()
                    << " vs " << longer.toStdString();
            }
        }
        // Only neighbouring posts are compared, at tenures up to 30.
        for (int i = 0; i + 1 < kCivilPosts.size(); ++i) {
            for (int years = 1; years <= 30; ++years) {
                const QString lower = LookupCivilServantPlacement(kCivilPosts[i], years, s);
                const QString higher = LookupCivilServantPlacement(kCivilPosts[i + 1], years, s);
                EXPECT_GE(CompareCivil(higher, lower), 0)
                    << kCivilPosts[i + 1].toStdString() << " below " << kCivilPosts[i].toStdString() << " at "
                    << years << "/" << s;
            }
        }
    }
}

// Every non-empty answer in the sweep must parse to a level from 5 to 27 and a step from 1 to 11.
TEST(CivilServantTable, GradesStayWithinThePublishedScale) {
    for (const QString& post : kCivilPosts)
        for (int years = -2; years <= 40; ++years)
            for (int s = -5; s <= 70; ++s) {
                const QString key = LookupCivilServantPlacement(post, years, s);
                // Empty answers are skipped here; which posts and tenures give them is checked by
                // the next test.
                if (key.isEmpty()) continue;
                const CivilGrade g = ParseCivilGrade(key);
                EXPECT_TRUE(g.level >= 5 && g.level <= 27 && g.step >= 1 && g.step <= 11)
                    << key.toStdString();
                // Written without leading zeros, as the standard tables key them.
                EXPECT_EQ(key, QString::number(g.level) + u'.' + QString::number(g.step));
            }
}

// i starts at 2 to skip 办事员 and 科员, leaving the eight bracketed posts, whose tenures of 0 and
// below have no row.
TEST(CivilServantTable, PostsAndTenuresWithoutAnEntryGiveEmpty) {
    // The eight posts with brackets start at one year in the post.
    for (int i = 2; i < kCivilPosts.size(); ++i)
        for (int years : {kMin, -1, 0})
            for (int s : {kMin, 0, 20, 48, kMax})
                EXPECT_EQ(LookupCivilServantPlacement(kCivilPosts[i], years, s), QString())
                    << kCivilPosts[i].toStdString() << " " << years << "/" << s;
    // 办事员 and 科员 do not read the years in the post at all.
    for (int years : {kMin, -5, 0, kMax}) {
        // "27.1" at 0 and "26.2" at 6 are the first and second ranges of the written rows. They
        // must hold at every tenure, kMin and kMax included.
        EXPECT_EQ(LookupCivilServantPlacement(u"办事员"_s, years, 0), u"27.1"_s);
        EXPECT_EQ(LookupCivilServantPlacement(u"科员"_s, years, 6), u"26.2"_s);
    }
    // Posts are compared whole and exactly: police ranks, technical grades, blanks and the
    // empty text have no row.
    for (const QString& post : {u"三级警员"_s, u"一级警长"_s, u"技师"_s, u"普工"_s, QString(), u" 科员"_s,
                                u"科员 "_s, u"9"_s, u"副科级"_s})
        for (int years : {0, 1, 10, 20})
            EXPECT_EQ(LookupCivilServantPlacement(post, years, 20), QString()) << post.toStdString();
}

// ---------------------------------------------------------------------------------------------
// Organ workers

namespace {

// A worker row is fixed by its first 档次 and the last service year that still holds it: from
// there it rises at every year whose remainder on division by 5 is 0 or 2, up to 42.
struct WorkerRowStart {
    const char16_t* grade;
    int yearsFrom;
    int yearsTo;
    // first is the starting 档次. holdsUpTo is the last service year still at that 档次.
    int first;
    int holdsUpTo;
};

// Example: 中级工 with 5 to 8 years starts at 3 and holds it through 14 service years. 初级工 is open on
// both sides, so no tenure leaves it unplaced.
const WorkerRowStart kOrganSkilledRows[] = {
    {u"初级工", kAny, kOpen, 1, 4}, {u"中级工", 1, 4, 1, 11},   {u"中级工", 5, 8, 3, 14},
    {u"中级工", 9, kOpen, 5, 16},   {u"高级工", 1, 4, 1, 14},   {u"高级工", 5, 8, 3, 16},
    {u"高级工", 9, kOpen, 5, 19},   {u"技师", 1, 4, 1, 19},     {u"技师", 5, 8, 3, 21},
    {u"技师", 9, kOpen, 5, 24},     {u"高级技师", 1, 4, 1, 24}, {u"高级技师", 5, 8, 3, 26},
    {u"高级技师", 9, kOpen, 5, 29},
};

// Example: first 1 and holdsUpTo 4 at s = 12. CountStepYears(12) = 5 (years 2, 5, 7, 10, 12), less
// CountStepYears(4) = 1 (year 2), gives 1 + 4 = 5, the value the 初级工 check below expects at 12.
QString OrganWorkerStep(int first, int holdsUpTo, int s) {
    if (s <= holdsUpTo) return QString::number(first);
    // Past 42 no more steps are added, so a row stays flat from there to kMax.
    const int top = s < 42 ? s : 42;
    return QString::number(first + CountStepYears(top, 5, {0, 2}) - CountStepYears(holdsUpTo, 5, {0, 2}));
}

} // namespace

// Each row is checked across its whole bracket and all 111 service years. The first mismatch ends
// the test.
TEST(OrganWorkerTables, SkilledRowsFollowTheStepYearRule) {
    for (const WorkerRowStart& row : kOrganSkilledRows) {
        const QString grade = QString::fromUtf16(row.grade);
        for (int years : YearsInBracket(row.yearsFrom, row.yearsTo))
            for (int s : ServiceYears())
                ASSERT_EQ(LookupGovSkilledWorkerStep(grade, years, s),
                          OrganWorkerStep(row.first, row.holdsUpTo, s))
                    << grade.toStdString() << " " << years << " years in grade, " << s << " service years";
    }
}

// The bracketed grades start at one year in the grade, so tenures of 0 and below give the empty
// text.
TEST(OrganWorkerTables, SkilledGradesWithoutAnEntryGiveEmpty) {
    for (const QString& grade : {u"中级工"_s, u"高级工"_s, u"技师"_s, u"高级技师"_s})
        for (int years : {kMin, -1, 0})
            EXPECT_EQ(LookupGovSkilledWorkerStep(grade, years, 30), QString())
                << grade.toStdString() << years;
    // Grades are compared whole: a trailing blank, a number, the empty text or another category's
    // post has no row.
    for (const QString& grade : {u"普工"_s, QString(), u"技师 "_s, u"2"_s, u"科员"_s, u"高级技工"_s})
        for (int years : {0, 1, 5, 9})
            EXPECT_EQ(LookupGovSkilledWorkerStep(grade, years, 30), QString()) << grade.toStdString();
    // 初级工 is placed even at tenure 0, since its row has no lower bracket end.
    EXPECT_EQ(LookupGovSkilledWorkerStep(u"初级工"_s, 0, 12), u"5"_s);
}

// The general-worker lookup reads neither post nor tenure. Any text, the empty text and a skilled
// grade included, follows the 初级工 row: 1, held through 4 service years.
TEST(OrganWorkerTables, GeneralWorkersFollowTheFirstSkilledRowWhateverThePost) {
    for (const QString& post : {u"普工"_s, QString(), u"科员"_s, u"任何岗位"_s, u"初级工"_s})
        for (int years : {kMin, -1, 0, 3, 40, kMax})
            for (int s : ServiceYears())
                ASSERT_EQ(LookupGovGeneralWorkerStep(post, years, s), OrganWorkerStep(1, 4, s))
                    << post.toStdString() << " " << years << "/" << s;
}

// ---------------------------------------------------------------------------------------------
// Institution tables

namespace {

// A published row start: the levels it serves, its bracket of years in the post, its start
// bound b, start value v and last step year L.
struct ScaleRowStart {
    int levelLow;
    int levelHigh;
    int yearsFrom;
    int yearsTo;
    int b;
    int v;
    int last;
};

// Example: level 10 with 1 to 3 years has v = 1 up to b = 3. ScaleValue then gives 2 at 4 and 3 at
// 5, as the written-out row has "≤3 1; 4 2; 5-6 3".
const ScaleRowStart kManagementStarts[] = {
    {10, 10, 1, 3, 3, 1, 42},      {10, 10, 4, 6, 6, 4, 42},      {10, 10, 7, 9, 9, 7, 42},
    {10, 10, 10, 12, 13, 10, 42},  {10, 10, 13, 15, 14, 12, 42},  {10, 10, 16, kOpen, 18, 15, 42},
    {9, 9, 1, 3, 4, 4, 42},        {9, 9, 4, 6, 6, 6, 42},        {9, 9, 7, 9, 9, 9, 42},
    {9, 9, 10, 12, 13, 12, 42},    {9, 9, 13, kOpen, 14, 14, 42}, {8, 8, 1, 3, 6, 8, 42},
    {8, 8, 4, 6, 8, 10, 42},       {8, 8, 7, 9, 9, 12, 42},       {8, 8, 10, 12, 13, 15, 42},
    {8, 8, 13, kOpen, 14, 17, 42}, {7, 7, 1, 3, 8, 12, 42},       {7, 7, 4, 6, 9, 14, 42},
    {7, 7, 7, 9, 11, 16, 42},      {7, 7, 10, 12, 13, 18, 42},    {7, 7, 13, kOpen, 14, 20, 42},
    {6, 6, 1, 3, 11, 17, 42},      {6, 6, 4, 6, 13, 19, 42},      {6, 6, 7, 9, 14, 21, 42},
    {6, 6, 10, 12, 16, 23, 42},    {6, 6, 13, kOpen, 18, 25, 42}, {5, 5, 1, 3, 13, 21, 42},
    {5, 5, 4, 6, 14, 23, 42},      {5, 5, 7, 9, 16, 25, 42},      {5, 5, 10, 12, 18, 27, 42},
    {5, 5, 13, kOpen, 19, 29, 42}, {4, 4, 1, 3, 16, 26, 42},      {4, 4, 4, 6, 18, 28, 42},
    {4, 4, 7, 9, 19, 30, 42},      {4, 4, 10, 12, 21, 32, 42},    {4, 4, 13, kOpen, 23, 34, 42},
    {3, 3, 1, 3, 19, 31, 42},      {3, 3, 4, 6, 21, 33, 42},      {3, 3, 7, 9, 23, 35, 42},
    {3, 3, 10, 12, 24, 37, 42},    {3, 3, 13, kOpen, 26, 39, 42}, {2, 2, 1, 3, 26, 39, 47},
    {2, 2, 4, 6, 28, 41, 47},      {2, 2, 7, 9, 29, 43, 47},      {2, 2, 10, 12, 31, 45, 47},
    {2, 2, 13, kOpen, 33, 47, 47}, {1, 1, 1, 3, 31, 46, 47},      {1, 1, 4, 6, 33, 48, 47},
    {1, 1, 7, 9, 34, 50, 47},      {1, 1, 10, 12, 36, 52, 47},    {1, 1, 13, kOpen, 38, 54, 47},
};

// Here a row can serve a span of levels: {11, 12, ...} means levels 11 and 12 share it. Every
// level's first bracket is open below, so tenures of 0 and below still place. Level 1 steps
// longest, up to 59.
const ScaleRowStart kProfessionalStarts[] = {
    {13, 13, kAny, 3, 3, 1, 42},    {13, 13, 4, 6, 6, 4, 42},      {13, 13, 7, 9, 9, 7, 42},
    {13, 13, 10, 12, 13, 10, 42},   {13, 13, 13, 15, 14, 12, 42},  {13, 13, 16, kOpen, 18, 15, 42},
    {11, 12, kAny, 2, 4, 5, 42},    {11, 12, 3, 4, 6, 7, 42},      {11, 12, 5, 6, 8, 9, 42},
    {11, 12, 7, 8, 9, 11, 42},      {11, 12, 9, 10, 11, 13, 42},   {11, 12, 11, kOpen, 13, 15, 42},
    {8, 10, kAny, 2, 6, 9, 42},     {8, 10, 3, 4, 8, 11, 42},      {8, 10, 5, 6, 9, 13, 42},
    {8, 10, 7, 8, 11, 15, 42},      {8, 10, 9, 10, 13, 17, 42},    {8, 10, 11, 12, 14, 19, 42},
    {8, 10, 13, kOpen, 16, 21, 42}, {5, 7, kAny, 2, 11, 16, 42},   {5, 7, 3, 4, 13, 18, 42},
    {5, 7, 5, 6, 14, 20, 42},       {5, 7, 7, 8, 16, 22, 42},      {5, 7, 9, 10, 18, 24, 42},
    {5, 7, 11, 12, 19, 26, 42},     {5, 7, 13, kOpen, 21, 28, 42}, {2, 4, kAny, 2, 16, 25, 47},
    {2, 4, 3, 4, 18, 27, 47},       {2, 4, 5, 6, 19, 29, 47},      {2, 4, 7, 8, 21, 31, 47},
    {2, 4, 9, 10, 23, 33, 47},      {2, 4, 11, 12, 24, 35, 47},    {2, 4, 13, kOpen, 26, 37, 47},
    {1, 1, kAny, 15, 28, 39, 59},   {1, 1, 16, 20, 29, 41, 59},    {1, 1, 21, kOpen, 31, 43, 59},
};

// The 高级技师 row for five years also serves every longer tenure (see
// SkilledWorkersBeyondFiveYearsAsSeniorTechnicianKeepTheFiveYearRow).
const ScaleRowStart kInstSkilledStarts[] = {
    {5, 5, kAny, 3, 4, 2, 40},     {5, 5, 4, 6, 7, 5, 40},        {5, 5, 7, 9, 9, 7, 40},
    {5, 5, 10, 12, 10, 9, 40},     {5, 5, 13, kOpen, 12, 11, 40}, {4, 4, kAny, 3, 10, 8, 40},
    {4, 4, 4, 6, 12, 10, 40},      {4, 4, 7, 9, 14, 12, 40},      {4, 4, 10, 12, 15, 14, 40},
    {4, 4, 13, kOpen, 17, 16, 40}, {3, 3, kAny, 3, 15, 14, 40},   {3, 3, 4, 6, 17, 16, 40},
    {3, 3, 7, 9, 19, 18, 40},      {3, 3, 10, 12, 20, 20, 40},    {3, 3, 13, kOpen, 22, 22, 40},
    {2, 2, kAny, 2, 20, 20, 41},   {2, 2, 3, 4, 22, 22, 41},      {2, 2, 5, 6, 24, 24, 41},
    {2, 2, 7, kOpen, 25, 26, 41},  {1, 1, kAny, 2, 25, 26, 41},   {1, 1, 3, 4, 27, 28, 41},
    {1, 1, 5, kOpen, 29, 30, 41},
};

struct ScaleTableCase {
    const char* name;
    InOutLookup lookup;
    const ScaleRowStart* rows;
    size_t rowCount;
    // modulus and stepResidues say which service years add a 薪级. top is checked against the
    // highest value seen in the tenure sweep.
    int modulus;
    std::vector<int> stepResidues;
    int top; // the highest 薪级 the table gives
};

// Example: level 10, b = 3, v = 1, residues {0, 2, 4} of 5, at s = 4. CountStepYears(4) = 2 (years
// 2, 4), less CountStepYears(3) = 1, gives 2. Beyond last, upTo stops growing, so the value stays
// flat.
int ScaleValue(const ScaleRowStart& row, int modulus, const std::vector<int>& residues, int s) {
    if (s <= row.b) return row.v;
    const int upTo = s < row.last ? s : row.last;
    return row.v + CountStepYears(upTo, modulus, residues) - CountStepYears(row.b, modulus, residues);
}

// Management and professional rows step at remainders 0, 2, 4 of 5; skilled rows at 0, 1, 3. The
// skilled top of 38 is level 1 from 5 years: 30 + CountStepYears(41) = 25, less CountStepYears(29)
// = 17.
std::vector<ScaleTableCase> ScaleTables() {
    return {
        {"事业管理", Management(), kManagementStarts, std::size(kManagementStarts), 5, {0, 2, 4}, 60},
        {"事业专技", Professional(), kProfessionalStarts, std::size(kProfessionalStarts), 5, {0, 2, 4}, 60},
        {"事业技工", InstSkilled(), kInstSkilledStarts, std::size(kInstSkilledStarts), 5, {0, 1, 3}, 38},
    };
}

} // namespace

// Each level of a row's span is asked as its number in text, through Call, at every tenure of the
// bracket and all service years.
TEST(InstitutionTables, RowsFollowTheirStartsAndStepYears) {
    for (const ScaleTableCase& table : ScaleTables()) {
        for (size_t i = 0; i < table.rowCount; ++i) {
            const ScaleRowStart& row = table.rows[i];
            for (int level = row.levelLow; level <= row.levelHigh; ++level)
                for (int years : YearsInBracket(row.yearsFrom, row.yearsTo))
                    for (int s : ServiceYears())
                        ASSERT_EQ(Call(table.lookup, QString::number(level), years, s),
                                  QString::number(ScaleValue(row, table.modulus, table.stepResidues, s)))
                            << table.name << " level " << level << ", " << years << " years in post, " << s
                            << " service years";
        }
    }
}

TEST(InstitutionTables, GeneralWorkerRowFollowsItsStepYears) {
    // The two level fields are unused here. The row holds 1 through 3, then steps at remainders 1
    // and 2 of 3 up to 40. At s = 4: CountStepYears gives 3, less 2 for year 3, so 1 + 1 = 2, as
    // in "≤3 1; 4 2".
    const ScaleRowStart row{0, 0, kAny, kOpen, 3, 1, 40};
    // The post and tenure vary only to show that neither changes the answer.
    for (const QString& post : {u"普工"_s, QString(), u"初级工"_s, u"5"_s})
        for (int years : {kMin, 0, 7, kMax})
            for (int s : ServiceYears()) {
                const QString expected = QString::number(ScaleValue(row, 3, {1, 2}, s));
                ASSERT_EQ(LookupInstGeneralWorkerScale(post, years, s), expected) << post.toStdString() << s;
                // The 普工 post of the skilled workers is placed by the same row and keeps its name.
                QString labourer = u"普工"_s;
                // labourer is passed by reference, so the next line can check that 普工 was not
                // rewritten into a level.
                ASSERT_EQ(LookupInstSkilledWorkerScale(labourer, years, s), expected) << s;
                ASSERT_EQ(labourer, u"普工"_s);
            }
}

TEST(InstitutionTables, RowsWrittenOutInFull) {
    struct Case {
        const char* table;
        InOutLookup lookup;
        const char16_t* post;
        std::vector<int> years;
        const char16_t* row;
    } cases[] = {
        {"事业管理",
         Management(),
         u"10",
         {1, 2, 3},
         u"≤3 1; 4 2; 5-6 3; 7-8 4; 9 5; 10-11 6; 12-13 7; 14 8; 15-16 9; 17-18 10; 19 11; 20-21 12; "
         u"22-23 13; 24 14; 25-26 15; 27-28 16; 29 17; 30-31 18; 32-33 19; 34 20; 35-36 21; 37-38 22; "
         u"39 23; 40-41 24; ≥42 25"},
        {"事业管理",
         Management(),
         u"2",
         {13, 14, 30, kMax},
         u"≤33 47; 34 48; 35-36 49; 37-38 50; 39 51; 40-41 52; 42-43 53; 44 54; 45-46 55; ≥47 56"},
        {"事业专技",
         Professional(),
         u"1",
         {21, 22, 40, kMax},
         u"≤31 43; 32-33 44; 34 45; 35-36 46; 37-38 47; 39 48; 40-41 49; 42-43 50; 44 51; 45-46 52; "
         u"47-48 53; 49 54; 50-51 55; 52-53 56; 54 57; 55-56 58; 57-58 59; ≥59 60"},
        {"事业技工",
         InstSkilled(),
         u"5",
         {kMin, -1, 0, 1, 2, 3},
         u"≤4 2; 5 3; 6-7 4; 8-9 5; 10 6; 11-12 7; 13-14 8; 15 9; 16-17 10; 18-19 11; 20 12; 21-22 13; "
         u"23-24 14; 25 15; 26-27 16; 28-29 17; 30 18; 31-32 19; 33-34 20; 35 21; 36-37 22; 38-39 23; "
         u"≥40 24"},
        {"事业技工",
         InstSkilled(),
         u"2",
         {7, 8, 30, kMax},
         u"≤25 26; 26-27 27; 28-29 28; 30 29; 31-32 30; 33-34 31; 35 32; 36-37 33; 38-39 34; 40 35; ≥41 36"},
        {"事业普工",
         InstGeneral(),
         u"",
         {kMin, 0, 5, kMax},
         u"≤3 1; 4 2; 5-6 3; 7 4; 8-9 5; 10 6; 11-12 7; 13 8; 14-15 9; 16 10; 17-18 11; 19 12; 20-21 13; "
         u"22 14; 23-24 15; 25 16; 26-27 17; 28 18; 29-30 19; 31 20; 32-33 21; 34 22; 35-36 23; 37 24; "
         u"38-39 25; ≥40 26"},
        {"事业技工",
         InstSkilled(),
         u"普工",
         {kMin, 0, 5, kMax},
         u"≤3 1; 4 2; 5-6 3; 7 4; 8-9 5; 10 6; 11-12 7; 13 8; 14-15 9; 16 10; 17-18 11; 19 12; 20-21 13; "
         u"22 14; 23-24 15; 25 16; 26-27 17; 28 18; 29-30 19; 31 20; 32-33 21; 34 22; 35-36 23; 37 24; "
         u"38-39 25; ≥40 26"},
    };
    // Each written row is parsed once, then compared at every listed tenure and all service years.
    for (const Case& c : cases) {
        const auto ranges = ParseWrittenRow(QString::fromUtf16(c.row));
        for (int years : c.years)
            for (int s : ServiceYears())
                ASSERT_EQ(Call(c.lookup, QString::fromUtf16(c.post), years, s), WrittenValue(ranges, s))
                    << c.table << " " << QString::fromUtf16(c.post).toStdString() << ", " << years << "/"
                    << s;
    }
}

// For each table, levels run from 1 to the first row's levelHigh (10, 13 and 5). Tenures from -2
// to 40 are taken in order at each service year.
TEST(InstitutionTables, LongerTenureNeverPlacesLowerAndTopsAreAsPublished) {
    for (const ScaleTableCase& table : ScaleTables()) {
        int highest = 0;
        int lowest = kMax;
        const int levels = table.rows[0].levelHigh;
        for (int level = 1; level <= levels; ++level) {
            for (int s = -5; s <= 70; ++s) {
                // previous restarts at 0 for each service year, so the first non-empty value
                // always passes.
                int previous = 0;
                for (int years = -2; years <= 40; ++years) {
                    const QString value = Call(table.lookup, QString::number(level), years, s);
                    // Empty answers are skipped, so tenures before a bracket's start do not break
                    // the ordering.
                    if (value.isEmpty()) continue;
                    const int n = value.toInt();
                    EXPECT_GE(n, previous) << table.name << " level " << level << " " << years << "/" << s;
                    previous = n;
                    highest = std::max(highest, n);
                    lowest = std::min(lowest, n);
                }
            }
        }
        EXPECT_EQ(highest, table.top) << table.name;
        // The skilled table's lowest level-number row starts at 2. Its 普工 row reaches 1, but 普工 is
        // not among the level numbers asked here.
        EXPECT_EQ(lowest, table.name == std::string("事业技工") ? 2 : 1) << table.name;
    }
}

TEST(InstitutionTables, PostNamesBecomeLevelNumbers) {
    struct Case {
        const char* table;
        InOutLookup lookup;
        const char16_t* name;
        const char16_t* level;
    } cases[] = {
        {"事业管理", Management(), u"办事员", u"10"},  {"事业管理", Management(), u"科员", u"9"},
        {"事业管理", Management(), u"副乡科级", u"8"}, {"事业管理", Management(), u"乡科级", u"7"},
        {"事业管理", Management(), u"副县处级", u"6"}, {"事业管理", Management(), u"县处级", u"5"},
        {"事业管理", Management(), u"副厅局级", u"4"}, {"事业管理", Management(), u"厅局级", u"3"},
        {"事业管理", Management(), u"副省部级", u"2"}, {"事业管理", Management(), u"省部级", u"1"},
        {"事业专技", Professional(), u"员级", u"13"},  {"事业专技", Professional(), u"助理级", u"12"},
        {"事业专技", Professional(), u"中级", u"10"},  {"事业专技", Professional(), u"副高级", u"7"},
        {"事业专技", Professional(), u"正高级", u"4"}, {"事业技工", InstSkilled(), u"高级技师", u"1"},
        {"事业技工", InstSkilled(), u"技师", u"2"},    {"事业技工", InstSkilled(), u"高级工", u"3"},
        {"事业技工", InstSkilled(), u"中级工", u"4"},  {"事业技工", InstSkilled(), u"初级工", u"5"},
    };
    for (const Case& c : cases) {
        const QString level = QString::fromUtf16(c.level);
        // Tenures of 0 and -1 give no 事业管理 placement; the name is translated all the same.
        for (int years : {-1, 0, 1, 4, 12, 25})
            for (int s : {0, 10, 30, 60}) {
                QString post = QString::fromUtf16(c.name);
                // byName is taken first, because the call rewrites post into the level number that
                // the next check expects.
                const QString byName = c.lookup(post, years, s);
                EXPECT_EQ(post, level) << c.table << " " << QString::fromUtf16(c.name).toStdString();
                QString number = level;
                // Asking by the number must give the same grade as asking by the name, and must
                // leave the number as it was.
                EXPECT_EQ(byName, c.lookup(number, years, s)) << c.table << " " << level.toStdString();
                EXPECT_EQ(number, level);
            }
    }
}

TEST(InstitutionTables, UnknownPostsAndTenuresGiveEmptyAndKeepThePost) {
    struct Case {
        const char* table;
        InOutLookup lookup;
        const char16_t* post;
        int years;
    } cases[] = {
        // Not a name or level of the table; compared whole, without trimming.
        {"事业管理", Management(), u"11", 5},
        {"事业管理", Management(), u"0", 5},
        {"事业管理", Management(), u"01", 5},
        {"事业管理", Management(), u" 1", 5},
        {"事业管理", Management(), u"科员 ", 5},
        {"事业管理", Management(), u"员级", 5},
        {"事业管理", Management(), u"", 5},
        {"事业管理", Management(), u"普工", 5},
        {"事业专技", Professional(), u"14", 5},
        {"事业专技", Professional(), u"0", 5},
        {"事业专技", Professional(), u"高级", 5},
        {"事业专技", Professional(), u"办事员", 5},
        {"事业专技", Professional(), u"", 5},
        {"事业技工", InstSkilled(), u"6", 5},
        {"事业技工", InstSkilled(), u"0", 5},
        {"事业技工", InstSkilled(), u"普工 ", 5},
        {"事业技工", InstSkilled(), u"员级", 5},
        {"事业技工", InstSkilled(), u"", 5},
        // Known levels outside every bracket: 事业管理 starts at one year in the post.
        {"事业管理", Management(), u"10", 0},
        {"事业管理", Management(), u"1", -1},
        {"事业管理", Management(), u"5", kMin},
    };
    // Service years include both extremes, so neither end of a row can turn an unknown post into a
    // placement.
    for (const Case& c : cases) {
        for (int s : {kMin, 0, 20, 60, kMax}) {
            QString post = QString::fromUtf16(c.post);
            EXPECT_EQ(c.lookup(post, c.years, s), QString())
                << c.table << " '" << post.toStdString() << "' " << c.years << "/" << s;
            // A failed lookup must hand the post back as given, neither converted nor cleared.
            EXPECT_EQ(post, QString::fromUtf16(c.post));
        }
    }
}

TEST(InstitutionTables, SkilledWorkersBeyondFiveYearsAsSeniorTechnicianKeepTheFiveYearRow) {
    // The published 高级技师 rows stop at five years. A longer tenure must not lose the placement
    // (the callers would read it as 薪级 0): it keeps the five-year row, as 技师 keeps its last.
    for (int years : {6, 7, 10, 30, kMax})
        for (int s : ServiceYears()) {
            QString post = u"高级技师"_s;
            // The comparison is with level 1 at five years, the row that the rewritten post lands
            // on.
            ASSERT_EQ(LookupInstSkilledWorkerScale(post, years, s), Call(InstSkilled(), u"1"_s, 5, s))
                << years << "/" << s;
            // The number "1", asked directly, is also placed at every longer tenure.
            ASSERT_FALSE(Call(InstSkilled(), u"1"_s, years, s).isEmpty());
        }
    QString post = u"高级技师"_s;
    // 38 is the top of that row: 30 + 25 - 17 step years, reached at 41 service years.
    EXPECT_EQ(LookupInstSkilledWorkerScale(post, 6, 41), u"38"_s);
}

// ---------------------------------------------------------------------------------------------
// The enumeration of every grade the tables give

TEST(ReformTableGrades, ListsExactlyWhatTheLookupsProduce) {
    struct Probe {
        const char* category;
        InOutLookup lookup;
        QStringList posts;
    };
    const QStringList managementPosts = {u"办事员"_s,   u"科员"_s,   u"副乡科级"_s, u"乡科级"_s,
                                         u"副县处级"_s, u"县处级"_s, u"副厅局级"_s, u"厅局级"_s,
                                         u"副省部级"_s, u"省部级"_s};
    QStringList levels13;
    for (int i = 1; i <= 13; ++i)
        levels13 << QString::number(i);
    // 事业专技 is probed by its thirteen level numbers and the other tables by post names. 事业技工
    // includes 普工, which keeps its name.
    const std::vector<Probe> probes = {
        {"公务员", Civil(), kCivilPosts},
        {"机关技工", OrganSkilled(), {u"初级工"_s, u"中级工"_s, u"高级工"_s, u"技师"_s, u"高级技师"_s}},
        {"机关普工", OrganGeneral(), {u"普工"_s}},
        {"事业管理", Management(), managementPosts},
        {"事业专技", Professional(), levels13},
        {"事业技工",
         InstSkilled(),
         {u"初级工"_s, u"中级工"_s, u"高级工"_s, u"技师"_s, u"高级技师"_s, u"普工"_s}},
        {"事业普工", InstGeneral(), {u"普工"_s}},
    };
    QSet<QString> produced;
    const auto join = [](const QString& c, const QString& p, const QString& g) {
        return c + u'|' + p + u'|' + g;
    };
    // Tenures from -2 to 45 and service years from -3 to 65 run past every bracket start and last
    // step year in the tables above.
    for (const Probe& probe : probes)
        for (const QString& name : probe.posts)
            for (int years = -2; years <= 45; ++years)
                for (int s = -3; s <= 65; ++s) {
                    // The post is passed by reference, so the key records the post after
                    // conversion: 事业管理 names are listed under their level numbers.
                    QString post = name;
                    const QString grade = probe.lookup(post, years, s);
                    if (!grade.isEmpty())
                        produced.insert(join(QString::fromUtf8(probe.category), post, grade));
                }

    QSet<QString> listed;
    // A key listed twice is a failure on its own, before the sets are compared.
    for (const ReformGrade& g : ReformTableGrades()) {
        const QString key = join(g.category, g.post, g.gradeKey);
        EXPECT_FALSE(listed.contains(key)) << "listed twice: " << key.toStdString();
        listed.insert(key);
    }
    // The two loops check containment both ways, so the list must equal exactly the set of grades
    // the sweep produced.
    for (const QString& key : produced)
        EXPECT_TRUE(listed.contains(key)) << "produced but not listed: " << key.toStdString();
    for (const QString& key : listed)
        EXPECT_TRUE(produced.contains(key)) << "listed but never produced: " << key.toStdString();
    // This guards against both sets being empty, which would let the two loops pass vacuously.
    EXPECT_FALSE(listed.isEmpty());
}
