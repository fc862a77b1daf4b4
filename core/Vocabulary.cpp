/*
 * Maps the stored Chinese words of staff categories, reasons, appraisals, education levels, posts
 * and marks to enums and to the fixed lists the dialogs show. Three constant tables pair each enum
 * value with its text. The parsers scan these tables and trim only when the exact text misses.
 * textOf turns a table into QStrings once, so text lookups hand out implicitly shared copies of
 * those strings. The other lists are function-local statics built on the first call and returned
 * by reference, valid for the rest of the run.
 */
#include "Vocabulary.h"

#include <array>
#include <tuple>
#include <type_traits>
#include <utility>

namespace kav::vocab {

namespace {

using namespace Qt::StringLiterals;

// The names are views whose lengths are known when the program is built: they are compared with
// stored texts millions of times in a run, without measuring them first.

constexpr std::array<std::pair<StaffCategory, QStringView>, 7> kCategories{{
    {StaffCategory::CivilServant, u"公务员"},
    {StaffCategory::OrganSkilledWorker, u"机关技工"},
    {StaffCategory::OrganGeneralWorker, u"机关普工"},
    {StaffCategory::InstitutionManagement, u"事业管理"},
    {StaffCategory::InstitutionProfessional, u"事业专技"},
    {StaffCategory::InstitutionSkilledWorker, u"事业技工"},
    {StaffCategory::InstitutionGeneralWorker, u"事业普工"},
}};

// In the order the dispatch tests them; PostChange is what none of them matches.
constexpr std::array<std::pair<ChangeReason, QStringView>, 11> kChangeReasons{{
    {ChangeReason::NewHire, u"新参加工作"},
    {ChangeReason::Confirmation, u"转正定级"},
    {ChangeReason::Detention, u"拘役、缓刑"},
    {ChangeReason::LabourReeducation, u"劳动教养"},
    {ChangeReason::Demotion, u"降级降职"},
    {ChangeReason::RemovalFromPost, u"撤职"},
    {ChangeReason::KeptOnProbation, u"留用察看"},
    {ChangeReason::Award, u"奖励"},
    {ChangeReason::HighFixed1, u"高定固1"},
    {ChangeReason::HighFixed2, u"高定固2"},
    {ChangeReason::FloatToFixed, u"浮转固"},
}};

// This table has no fallback row like PostChange in kChangeReasons: a text outside it parses to no
// reason at all.
constexpr std::array<std::pair<SalaryReason, QStringView>, 11> kSalaryReasons{{
    {SalaryReason::GradePromotion, u"正常晋级"},
    {SalaryReason::StepRaise, u"正常晋档"},
    {SalaryReason::Confirmation, u"转正定级"},
    {SalaryReason::ApprenticeSecondYear, u"学徒第二年"},
    {SalaryReason::Regrade, u"转定级"},
    {SalaryReason::Allowance, u"津贴补贴"},
    {SalaryReason::Reform, u"2006套改"},
    {SalaryReason::NewHire, u"新参加工作"},
    {SalaryReason::PostChange, u"职务变动"},
    {SalaryReason::Hired, u"聘用岗位"},
    {SalaryReason::PostMove, u"岗位变动"},
}};

// The text of a name of one of the lists above, made once: every caller gets a shared copy,
// never a new text (the engine asks for them millions of times in a run). Null when not listed.
template <const auto& names, class E> const QString* textOf(E wanted) {
    // One array exists per instantiation of names and E and is built on the first call; C++ runs
    // this static initialisation once even when threads race to it.
    static const auto texts = [] {
        // The array length comes from the table's own type, so a row added to a table gets its
        // text without any change here.
        std::array<QString, std::tuple_size_v<std::remove_cvref_t<decltype(names)>>> t;
        for (size_t i = 0; i < t.size(); ++i)
            t[i] = names[i].second.toString();
        return t;
    }();
    // A linear scan over at most eleven entries; the returned pointer stays valid for the whole
    // run because texts is static.
    for (size_t i = 0; i < texts.size(); ++i)
        if (names[i].first == wanted) return &texts[i];
    return nullptr;
}

} // namespace

// Compares against the views without building a QString per name; the table order decides nothing
// because the seven names all differ.
StaffCategory ParseStaffCategory(const QString& text) {
    for (const auto& [category, name] : kCategories)
        if (text == QStringView(name)) return category;
    return StaffCategory::Unknown;
}

StaffCategory ParseStaffCategoryTrimmed(const QString& text) {
    // Most stored texts are a name as it stands: trimmed only when not (no name has blanks).
    const StaffCategory exact = ParseStaffCategory(text);
    // A trimmed copy is made only on a miss: " 公务员 " misses the exact scan, then trims to 公务员 and
    // gives CivilServant; "干部" gives Unknown both times.
    return exact != StaffCategory::Unknown ? exact : ParseStaffCategory(text.trimmed());
}

QString StaffCategoryText(StaffCategory category) {
    const QString* text = textOf<kCategories>(category);
    return text ? *text : QString();
}

// Built once from kCategories, so the drop-down order follows the table, and the list has no entry
// for Unknown.
const QStringList& StaffCategoryTexts() {
    static const QStringList texts = [] {
        QStringList l;
        for (const auto& c : kCategories)
            l << c.second.toString();
        return l;
    }();
    return texts;
}

bool IsKnown(StaffCategory c) {
    return c != StaffCategory::Unknown;
}

bool IsCivilServant(StaffCategory c) {
    return c == StaffCategory::CivilServant;
}

bool IsOrganWorker(StaffCategory c) {
    return c == StaffCategory::OrganSkilledWorker || c == StaffCategory::OrganGeneralWorker;
}

bool IsInstitution(StaffCategory c) {
    return c == StaffCategory::InstitutionManagement || c == StaffCategory::InstitutionProfessional ||
           c == StaffCategory::InstitutionSkilledWorker || c == StaffCategory::InstitutionGeneralWorker;
}

bool IsSkilledWorker(StaffCategory c) {
    return c == StaffCategory::OrganSkilledWorker || c == StaffCategory::InstitutionSkilledWorker;
}

bool IsGeneralWorker(StaffCategory c) {
    return c == StaffCategory::OrganGeneralWorker || c == StaffCategory::InstitutionGeneralWorker;
}

ChangeReason ParseChangeReason(const QString& text) {
    // A name as it stands is found without trimming first (no name has blanks around it).
    for (const auto& [reason, name] : kChangeReasons)
        if (text == name) return reason;
    // QStringView::trimmed only narrows the view, so the second scan costs no new string.
    const QStringView t = QStringView(text).trimmed();
    // Equal sizes mean trimming cut nothing, so the exact scan above has already failed for this
    // text and a second scan would fail too: "调动" gives PostChange here, while " 撤职 " goes on and
    // gives RemovalFromPost.
    if (t.size() == text.size()) return ChangeReason::PostChange;
    for (const auto& [reason, name] : kChangeReasons)
        if (t == name) return reason;
    return ChangeReason::PostChange;
}

QString ChangeReasonText(ChangeReason reason) {
    const QString* text = textOf<kChangeReasons>(reason);
    // PostChange has no row in kChangeReasons, so textOf returns null for it and the fallback
    // supplies 职务变动.
    return text ? *text : u"职务变动"_s;
}

// Includes 职务变动 and 聘用岗位, which ParseChangeReason both reads as PostChange. It leaves out 高定固1 and
// 高定固2, which are still parsed when they appear in stored rows.
const QStringList& CareerReasonTexts() {
    static const QStringList list = {u"新参加工作"_s, u"职务变动"_s, u"转正定级"_s, u"聘用岗位"_s,
                                     u"拘役、缓刑"_s, u"劳动教养"_s, u"降级降职"_s, u"撤职"_s,
                                     u"留用察看"_s,   u"奖励"_s,     u"浮转固"_s};
    return list;
}

QString SalaryReasonText(SalaryReason reason) {
    const QString* text = textOf<kSalaryReasons>(reason);
    return text ? *text : QString();
}

std::optional<SalaryReason> ParseSalaryReason(const QString& text) {
    // A name as it stands is found without trimming first (no name has blanks around it).
    for (const auto& [reason, name] : kSalaryReasons)
        if (text == name) return reason;
    const QStringView t = QStringView(text).trimmed();
    // As in ParseChangeReason, a text that trimming leaves unchanged has already failed the exact
    // scan; here the miss yields no value instead of a default.
    if (t.size() == text.size()) return std::nullopt;
    for (const auto& [reason, name] : kSalaryReasons)
        if (t == name) return reason;
    return std::nullopt;
}

const QStringList& PostRecordReasonTexts() {
    static const QStringList list = {u"职务变动"_s, u"聘用岗位"_s, u"岗位变动"_s, u"转正定级"_s,
                                     u"2006套改"_s};
    return list;
}

// Built from the text functions, not from literals, so each entry is spelled as the tables spell
// it; ChangeReasonText(PostChange) gives 职务变动 through its fallback.
const QStringList& SalaryRowReasonTexts() {
    static const QStringList list = {
        ChangeReasonText(ChangeReason::NewHire),
        SalaryReasonText(SalaryReason::ApprenticeSecondYear),
        ChangeReasonText(ChangeReason::Confirmation),
        ChangeReasonText(ChangeReason::PostChange),
        SalaryReasonText(SalaryReason::Hired),
        SalaryReasonText(SalaryReason::Allowance),
        SalaryReasonText(SalaryReason::StepRaise),
        SalaryReasonText(SalaryReason::GradePromotion),
        SalaryReasonText(SalaryReason::Reform),
        ChangeReasonText(ChangeReason::Detention),
        ChangeReasonText(ChangeReason::LabourReeducation),
        ChangeReasonText(ChangeReason::Demotion),
        ChangeReasonText(ChangeReason::RemovalFromPost),
        ChangeReasonText(ChangeReason::KeptOnProbation),
        ChangeReasonText(ChangeReason::Award),
        SalaryReasonText(SalaryReason::Regrade),
        SalaryReasonText(SalaryReason::PostMove),
        ChangeReasonText(ChangeReason::FloatToFixed),
    };
    return list;
}

const QStringList& AppraisalResultTexts() {
    static const QStringList list = {u"优秀"_s,     u"不称职"_s,   u"不合格"_s, u"基本称职"_s,
                                     u"基本合格"_s, u"不定等次"_s, u"称职"_s,   u"合格"_s};
    return list;
}

// 不称职, 不合格 and 不定等次 are weak here and also failed in IsFailedStartYearAppraisal, so one result can
// pass both tests; an empty result is neither weak nor passed.
bool IsWeakAppraisal(const QString& result) {
    static const QStringList weak = {u"不称职"_s, u"不合格"_s, u"不定等次"_s, u"基本称职"_s, u"基本合格"_s};
    return weak.contains(result.trimmed());
}

bool IsPassedAppraisal(const QString& result) {
    static const QStringList passed = {u"优秀"_s, u"称职"_s, u"合格"_s};
    return passed.contains(result.trimmed());
}

bool IsFailedStartYearAppraisal(const QString& result) {
    static const QStringList failed = {u"不合格"_s, u"不称职"_s, u"不定等次"_s};
    return failed.contains(result.trimmed());
}

QString UndeterminedAppraisalText() {
    return u"不定等次"_s;
}

const QStringList& EducationLevelTexts() {
    static const QStringList list = {u"初中"_s,   u"高中"_s,     u"中专"_s, u"专科"_s, u"本科"_s,
                                     u"双学士"_s, u"研究生班"_s, u"硕士"_s, u"博士"_s};
    return list;
}

QString LowestEducationText() {
    return u"初中"_s;
}

const QStringList& CivilServantPosts() {
    static const QStringList list = {
        u"办事员"_s,   u"科员"_s,     u"副乡科级"_s, u"乡科级"_s,   u"副县处级"_s, u"县处级"_s,
        u"副厅局级"_s, u"厅局级"_s,   u"副省部级"_s, u"省部级"_s,   u"三级警员"_s, u"二级警员"_s,
        u"一级警员"_s, u"四级警长"_s, u"三级警长"_s, u"二级警长"_s, u"一级警长"_s};
    return list;
}

// The switch names every enumerator and has no default, so compilers that warn on unhandled enum
// values will flag any new category here.
QStringList PostsOf(StaffCategory category) {
    switch (category) {
    case StaffCategory::CivilServant:
        return CivilServantPosts();
    case StaffCategory::InstitutionManagement:
        // Management posts are the administrative ranks without the police ranks.
        return CivilServantPosts().mid(0, 10);
    case StaffCategory::OrganSkilledWorker:
    case StaffCategory::InstitutionSkilledWorker:
        return {u"初级工"_s, u"中级工"_s, u"高级工"_s, u"技师"_s, u"高级技师"_s};
    case StaffCategory::InstitutionProfessional:
        return {u"员级"_s, u"助理级"_s, u"中级"_s, u"副高级"_s, u"正高级"_s};
    case StaffCategory::OrganGeneralWorker:
    case StaffCategory::InstitutionGeneralWorker:
        return {u"普工"_s};
    // Unknown leaves the switch and gets the empty list below.
    case StaffCategory::Unknown:
        break;
    }
    return {};
}

// Index 0 is the empty "no filter" entry. Then come the administrative ranks up to 厅局级 only, the
// skilled, professional and general worker posts, and the seven police ranks last: 27 entries in
// all.
const QStringList& DutyFilterPosts() {
    static const QStringList list = {
        QString(),     u"办事员"_s,   u"科员"_s,     u"副乡科级"_s, u"乡科级"_s,   u"副县处级"_s,
        u"县处级"_s,   u"副厅局级"_s, u"厅局级"_s,   u"初级工"_s,   u"中级工"_s,   u"高级工"_s,
        u"技师"_s,     u"高级技师"_s, u"员级"_s,     u"助理级"_s,   u"中级"_s,     u"副高级"_s,
        u"正高级"_s,   u"普工"_s,     u"三级警员"_s, u"二级警员"_s, u"一级警员"_s, u"四级警长"_s,
        u"三级警长"_s, u"二级警长"_s, u"一级警长"_s};
    return list;
}

// For a civil servant, the first ten posts (办事员 to 省部级) plus 国家副职 and 国家正职 give twelve; every
// other category gets exactly its serving list.
QStringList RetireePostsOf(StaffCategory category) {
    if (category == StaffCategory::CivilServant)
        return CivilServantPosts().mid(0, 10) + QStringList{u"国家副职"_s, u"国家正职"_s};
    return PostsOf(category);
}

const QStringList& RetireeFilterPosts() {
    // The first twenty entries end at 普工, so the retiree filter keeps the empty entry and every
    // rank except the seven police ranks at the end.
    static const QStringList list = DutyFilterPosts().mid(0, 20);
    return list;
}

const QStringList& RetirementKindTexts() {
    static const QStringList list = {u"离休"_s, u"退休"_s, u"退职"_s};
    return list;
}

const QStringList& SpecialPostTexts() {
    static const QStringList list = {u"否"_s, u"教护"_s, u"特教"_s, u"农林水"_s};
    return list;
}

QString YesText() {
    return u"是"_s;
}
QString NoText() {
    return u"否"_s;
}
// Trims before comparing, so " 否 " is pending, while "否否" or an empty mark is not.
bool IsPendingMark(const QString& processed) {
    return processed.trimmed() == NoText();
}
QString RetiredText() {
    return u"退休"_s;
}

} // namespace kav::vocab
