/*
 * Checks the vocabulary's text parsers, post lists and rounding helpers against fixed
 * expectations. Each stored category text must parse back to itself, and exact parsing rejects
 * surrounding blanks unless the Trimmed variant is used. Every duty-filter post must belong to
 * some category's post list.
 */
#include "Values.h"
#include "Vocabulary.h"

#include <gtest/gtest.h>

using namespace kav;
using namespace kav::vocab;

TEST(Vocabulary, StoredTextsParseBackAndBlanksOnlyWhereTrimmed) {
    for (const QString& text : StaffCategoryTexts()) {
        EXPECT_EQ(StaffCategoryText(ParseStaffCategory(text)), text);
        // A single trailing space already makes the exact parser give Unknown.
        EXPECT_EQ(ParseStaffCategory(text + " "), StaffCategory::Unknown);
        EXPECT_EQ(ParseStaffCategoryTrimmed(" " + text + " "), ParseStaffCategory(text));
    }
    struct Case {
        const char* text;
        ChangeReason reason;
    } cases[] = {
        {" 新参加工作 ", ChangeReason::NewHire}, {"拘役、缓刑", ChangeReason::Detention},
        {"高定固2", ChangeReason::HighFixed2},   {"聘用岗位", ChangeReason::PostChange},
        {"", ChangeReason::PostChange},          {"奖励 ", ChangeReason::Award},
    };
    // Change reasons are expected to parse after trimming, and an empty text maps to PostChange
    // rather than to an unknown value.
    for (const Case& c : cases)
        EXPECT_EQ(ParseChangeReason(QString::fromUtf8(c.text)), c.reason) << c.text;
    EXPECT_EQ(ParseSalaryReason(" 正常晋级"), SalaryReason::GradePromotion);
    // A change-reason text is not a salary reason, so the parser gives an empty result.
    EXPECT_FALSE(ParseSalaryReason("奖励"));
}

TEST(Vocabulary, EachCategoryOffersItsOwnPosts) {
    EXPECT_EQ(PostsOf(StaffCategory::CivilServant).size(), 17);
    EXPECT_EQ(PostsOf(StaffCategory::InstitutionManagement).last(), "省部级");
    EXPECT_EQ(PostsOf(StaffCategory::OrganSkilledWorker), PostsOf(StaffCategory::InstitutionSkilledWorker));
    EXPECT_EQ(PostsOf(StaffCategory::InstitutionGeneralWorker), QStringList{"普工"});
    EXPECT_TRUE(PostsOf(StaffCategory::Unknown).isEmpty());
    // Every post the staff list filters by is a post some category offers.
    for (const QString& post : DutyFilterPosts().mid(1)) {
        bool offered = false;
        for (const QString& c : StaffCategoryTexts())
            offered |= PostsOf(ParseStaffCategory(c)).contains(post);
        EXPECT_TRUE(offered) << post.toStdString();
    }
}

TEST(Rounding, CeilingsAreExact) {
    struct Case {
        const char* value;
        int ceil;
        int tenPercent;
    } cases[] = {
        {"223.5", 224, 23},  {"224", 224, 23},       {"-1.5", -1, 0},    {"", 0, 0},
        {"2230", 2230, 223}, {"2230.01", 2231, 224}, {"0.000001", 1, 1},
    };
    // For example, 2230.01 ceils to 2231 and its ten percent, 223.001, to 224; -1.5 ceils to -1
    // and -0.15 to 0; an empty text counts as 0.
    for (const Case& c : cases) {
        EXPECT_EQ(rounding::CeilInt(QString::fromUtf8(c.value)), c.ceil) << c.value;
        EXPECT_EQ(rounding::CeilIntPercent(Val(QString::fromUtf8(c.value)), 10), c.tenPercent) << c.value;
    }
    // The three modes differ only at a half: 0.125 goes up to 0.13, and 2.5 goes to 2 half-even
    // but to 3 half-up.
    EXPECT_EQ(rounding::HalfUpCents(Val(QString("0.125"))).toPlain(), "0.13");
    EXPECT_EQ(rounding::HalfEvenWhole(Val(QString("2.5"))).toPlain(), "2");
    EXPECT_EQ(rounding::HalfUpWhole(Val(QString("2.5"))).toPlain(), "3");
}
