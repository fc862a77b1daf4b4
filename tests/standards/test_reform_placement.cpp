// The reform placement's dispatch: the category chooses the table, the post comes back
// converted where the table works on levels, and anything unknown gives the empty text.

#include "GradeKey.h"
#include "ReformPlacement.h"
#include "ReformTables.h"
#include "StandardLookups.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <vector>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

using namespace kav;
using namespace Qt::StringLiterals;

namespace {
constexpr int kMin = std::numeric_limits<int>::min();
constexpr int kMax = std::numeric_limits<int>::max();
} // namespace

TEST(LookupReformPlacement, PlacesByTheCategorysTable) {
    struct Case {
        const char16_t* category;
        const char16_t* post;
        int yearsInPost;
        std::vector<int> serviceYears;
        const char16_t* expected;
        const char16_t* postAfter;
    } cases[] = {
        // Civil servants; 办事员 and 科员 do not read the years in the post.
        {u"公务员", u"办事员", 0, {-3, 0, 3}, u"27.1", u"办事员"},
        {u"公务员", u"办事员", 0, {43, 60}, u"19.10", u"办事员"},
        {u"公务员", u"科员", -5, {6}, u"26.2", u"科员"},
        {u"公务员", u"副乡科级", 0, {-1, 0, 9, 20, 43, 60}, u"", u"副乡科级"},
        {u"公务员", u"副乡科级", 1, {20}, u"22.4", u"副乡科级"},
        {u"公务员", u"副乡科级", 16, {20}, u"21.5", u"副乡科级"},
        {u"公务员", u"县处级", 3, {45}, u"14.9", u"县处级"},
        {u"公务员", u"副厅局级", 16, {48}, u"12.11", u"副厅局级"},
        {u"公务员", u"副省部级", 8, {44}, u"9.7", u"副省部级"},
        {u"公务员", u"副省部级", 8, {45, 47, 48, 70}, u"9.9", u"副省部级"},
        {u"公务员", u"三级警员", 5, {20}, u"", u"三级警员"},
        // Skilled workers of the organs.
        {u"机关技工", u"高级工", 2, {14}, u"1", u"高级工"},
        {u"机关技工", u"高级工", 2, {15}, u"2", u"高级工"},
        {u"机关技工", u"初级工", 0, {12}, u"5", u"初级工"},
        {u"机关技工", u"技师", 0, {12, 30}, u"", u"技师"},
        // General workers of the organs, whatever the post.
        {u"机关普工", u"普工", 3, {4}, u"1", u"普工"},
        {u"机关普工", u"", 3, {41}, u"16", u""},
        {u"机关普工", u"办事员", 0, {42, 100}, u"17", u"办事员"},
        // Management staff of the institutions: a post name comes back as its level.
        {u"事业管理", u"办事员", 2, {10}, u"6", u"10"},
        {u"事业管理", u"10", 2, {10}, u"6", u"10"},
        {u"事业管理", u"办事员", 0, {10}, u"", u"10"},
        {u"事业管理", u"省部级", 2, {31}, u"46", u"1"},
        {u"事业管理", u"省部级", 2, {32}, u"47", u"1"},
        {u"事业管理", u"1", 2, {31}, u"46", u"1"},
        {u"事业管理", u"1", 2, {32}, u"47", u"1"},
        {u"事业管理", u"副厅局级", 8, {26}, u"34", u"4"},
        {u"事业管理", u"副厅局级", 8, {27, 28}, u"35", u"4"},
        {u"事业管理", u"副厅局级", 8, {29}, u"36", u"4"},
        {u"事业管理", u"厅局级", 8, {33}, u"41", u"3"},
        {u"事业管理", u"厅局级", 8, {34}, u"42", u"3"},
        {u"事业管理", u"厅局级", 8, {35, 36}, u"43", u"3"},
        {u"事业管理", u"办事员", 14, {42, 43, 70}, u"29", u"10"},
        {u"事业管理", u"乡科级", 20, {42, 60}, u"37", u"7"},
        {u"事业管理", u"副乡科级", 2, {41}, u"29", u"8"},
        {u"事业管理", u"副乡科级", 2, {42, 43}, u"30", u"8"},
        // Professional staff: a group name stands for the lowest level of its group.
        {u"事业专技", u"助理级", 4, {42, 50}, u"29", u"12"},
        {u"事业专技", u"11", 4, {42, 50}, u"29", u"11"},
        {u"事业专技", u"员级", 0, {3}, u"1", u"13"},
        {u"事业专技", u"员级", 0, {4}, u"2", u"13"},
        {u"事业专技", u"1", 10, {57}, u"57", u"1"},
        {u"事业专技", u"1", 10, {59, 70}, u"58", u"1"},
        // Skilled workers of the institutions; 普工 keeps its name.
        {u"事业技工", u"普工", 0, {3}, u"1", u"普工"},
        {u"事业技工", u"普工", 25, {4}, u"2", u"普工"},
        {u"事业技工", u"初级工", 20, {40, 41}, u"28", u"5"},
        {u"事业技工", u"技师", 10, {41, 42}, u"36", u"2"},
        {u"事业技工", u"高级技师", 1, {42}, u"36", u"1"},
        {u"事业技工", u"高级技师", 4, {42}, u"37", u"1"},
        {u"事业技工", u"高级技师", 5, {41, 42, 70}, u"38", u"1"},
        {u"事业技工", u"6", 3, {20}, u"", u"6"},
        // General workers of the institutions, whatever the post.
        {u"事业普工", u"普工", 0, {-1}, u"1", u"普工"},
        {u"事业普工", u"", 9, {39}, u"25", u""},
        {u"事业普工", u"科员", -4, {40, 90}, u"26", u"科员"},
        // Not one of the seven categories.
        {u"事业单位", u"办事员", 2, {10}, u"", u"办事员"},
    };
    for (const Case& c : cases) {
        for (int s : c.serviceYears) {
            QString post = QString::fromUtf16(c.post);
            const QString placed =
                LookupReformPlacement(QString::fromUtf16(c.category), post, c.yearsInPost, s);
            const std::string where = QString::fromUtf16(c.category).toStdString() + " " +
                                      QString::fromUtf16(c.post).toStdString() + " " +
                                      std::to_string(c.yearsInPost) + "/" + std::to_string(s);
            EXPECT_EQ(placed, QString::fromUtf16(c.expected)) << where;
            EXPECT_EQ(post, QString::fromUtf16(c.postAfter)) << where;
        }
    }
}

TEST(LookupReformPlacement, HandsItsArgumentsUnchangedToTheChosenTable) {
    using Table = std::function<QString(QString&, int, int)>;
    const struct {
        const char16_t* category;
        Table table;
    } routes[] = {
        {u"公务员", [](QString& p, int y, int s) { return LookupCivilServantPlacement(p, y, s); }},
        {u"机关技工", [](QString& p, int y, int s) { return LookupGovSkilledWorkerStep(p, y, s); }},
        {u"机关普工", [](QString& p, int y, int s) { return LookupGovGeneralWorkerStep(p, y, s); }},
        {u"事业管理", [](QString& p, int y, int s) { return LookupInstManagementScale(p, y, s); }},
        {u"事业技工", [](QString& p, int y, int s) { return LookupInstSkilledWorkerScale(p, y, s); }},
        {u"事业专技", [](QString& p, int y, int s) { return LookupInstProfessionalScale(p, y, s); }},
        {u"事业普工", [](QString& p, int y, int s) { return LookupInstGeneralWorkerScale(p, y, s); }},
    };
    // Posts of every table, so that a category sent to the wrong table shows.
    const QStringList posts = {u"办事员"_s,   u"科员"_s, u"县处级"_s, u"省部级"_s, u"初级工"_s, u"技师"_s,
                               u"高级技师"_s, u"普工"_s, u"员级"_s,   u"中级"_s,   u"正高级"_s, u"1"_s,
                               u"5"_s,        u"10"_s,   u"13"_s,     u""_s};
    for (const auto& route : routes) {
        const QString category = QString::fromUtf16(route.category);
        for (const QString& name : posts)
            for (int years : {kMin, 0, 1, 3, 6, 12, 20})
                for (int s : {kMin, 0, 5, 12, 20, 30, 42, 50, 60, kMax}) {
                    QString viaDispatch = name;
                    QString direct = name;
                    EXPECT_EQ(LookupReformPlacement(category, viaDispatch, years, s),
                              route.table(direct, years, s))
                        << category.toStdString() << " " << name.toStdString() << " " << years << "/" << s;
                    EXPECT_EQ(viaDispatch, direct);
                }
    }
}

TEST(LookupReformPlacement, OnlyTheThreeLevelTablesConvertThePost) {
    // Each of these posts is a name that some level table would translate.
    const QStringList names = {u"办事员"_s, u"省部级"_s, u"助理级"_s, u"中级"_s, u"技师"_s, u"初级工"_s};
    for (const QString& category : {u"公务员"_s, u"机关技工"_s, u"机关普工"_s, u"事业普工"_s})
        for (const QString& name : names) {
            QString post = name;
            LookupReformPlacement(category, post, 5, 25);
            EXPECT_EQ(post, name) << category.toStdString();
        }
}

TEST(LookupReformPlacement, OtherCategoriesGiveEmptyAndKeepThePost) {
    // Categories are compared whole and exactly, without trimming.
    const QStringList categories = {u"事业单位"_s, u""_s,     u" 公务员"_s,   u"公务员 "_s, u"机关"_s,
                                    u"事业"_s,     u"普工"_s, u"事业管理 "_s, u"专技"_s};
    const QStringList posts = {u"办事员"_s, u"科员"_s, u"助理级"_s, u"高级技师"_s, u"普工"_s, u"3"_s, u""_s};
    for (const QString& category : categories)
        for (const QString& name : posts)
            for (int years : {kMin, 0, 1, 10, kMax})
                for (int s : {kMin, 0, 20, 45, kMax}) {
                    QString post = name;
                    EXPECT_EQ(LookupReformPlacement(category, post, years, s), QString())
                        << "'" << category.toStdString() << "' " << name.toStdString();
                    EXPECT_EQ(post, name);
                }
}

TEST(LookupReformPlacement, AgreesWithTheStaffCategoriesAndPostLevelsOfTheLookUps) {
    // Every category the look-ups price has a reform table: a post of that category, with a
    // few years in it and a long service, is placed.
    const struct {
        vocab::StaffCategory category;
        const char16_t* post;
    } samples[] = {
        {vocab::StaffCategory::CivilServant, u"科员"},
        {vocab::StaffCategory::OrganSkilledWorker, u"技师"},
        {vocab::StaffCategory::OrganGeneralWorker, u"普工"},
        {vocab::StaffCategory::InstitutionManagement, u"科员"},
        {vocab::StaffCategory::InstitutionProfessional, u"中级"},
        {vocab::StaffCategory::InstitutionSkilledWorker, u"技师"},
        {vocab::StaffCategory::InstitutionGeneralWorker, u"普工"},
    };
    for (const auto& sample : samples) {
        QString post = QString::fromUtf16(sample.post);
        EXPECT_FALSE(LookupReformPlacement(vocab::StaffCategoryText(sample.category), post, 5, 30).isEmpty())
            << vocab::StaffCategoryText(sample.category).toStdString();
    }

    // A post name comes back as the same level that the post-level look-up gives it, so that a
    // record placed by the tables is priced at its own post.
    const struct {
        const char16_t* category;
        QStringList names;
    } levelTables[] = {
        {u"事业管理",
         {u"办事员"_s, u"科员"_s, u"副乡科级"_s, u"乡科级"_s, u"副县处级"_s, u"县处级"_s, u"副厅局级"_s,
          u"厅局级"_s, u"副省部级"_s, u"省部级"_s}},
        {u"事业专技", {u"员级"_s, u"助理级"_s, u"中级"_s, u"副高级"_s, u"正高级"_s}},
        {u"事业技工", {u"初级工"_s, u"中级工"_s, u"高级工"_s, u"技师"_s, u"高级技师"_s}},
    };
    for (const auto& table : levelTables) {
        const QString category = QString::fromUtf16(table.category);
        for (const QString& name : table.names) {
            QString post = name;
            LookupReformPlacement(category, post, 3, 20);
            EXPECT_EQ(post, GetPostLevel(category, name))
                << category.toStdString() << " " << name.toStdString();
        }
    }
}
