#pragma once
// The words the records are written in: staff categories, the reasons of career events and of
// salary-change rows, appraisal results, education levels and the post lists. Each stored text
// stands here once; everything else names it through these enums and lists.
//
// The texts are stored as they are spelled here. Parsing is exact unless a function says it
// trims: a stored text may carry blanks, and where today's rules compare trimmed, so do these.

#include <QString>
#include <QStringList>

#include <optional>

namespace kav::vocab {

// The seven values of 职务类别, each priced from its own tables.
enum class StaffCategory {
    Unknown,
    CivilServant,             // 公务员
    OrganSkilledWorker,       // 机关技工
    OrganGeneralWorker,       // 机关普工
    InstitutionManagement,    // 事业管理
    InstitutionProfessional,  // 事业专技
    InstitutionSkilledWorker, // 事业技工
    InstitutionGeneralWorker, // 事业普工
};

// The category of a stored text, compared exactly; Unknown for any other text.
StaffCategory ParseStaffCategory(const QString& text);
// The same after trimming blanks.
StaffCategory ParseStaffCategoryTrimmed(const QString& text);
// The stored text of a category; empty for Unknown.
QString StaffCategoryText(StaffCategory category);
// The seven stored texts in the order of the enum (the order the drop-down lists show).
const QStringList& StaffCategoryTexts();

bool IsKnown(StaffCategory c);
bool IsCivilServant(StaffCategory c);
// 机关技工, 机关普工
bool IsOrganWorker(StaffCategory c);
// 事业管理, 事业专技, 事业技工, 事业普工
bool IsInstitution(StaffCategory c);
// 机关技工, 事业技工
bool IsSkilledWorker(StaffCategory c);
// 机关普工, 事业普工
bool IsGeneralWorker(StaffCategory c);

// The reason of a career event (jlb.变化原因) as the event engine dispatches it.
enum class ChangeReason {
    NewHire,           // 新参加工作
    Confirmation,      // 转正定级
    Detention,         // 拘役、缓刑
    LabourReeducation, // 劳动教养
    Demotion,          // 降级降职
    RemovalFromPost,   // 撤职
    KeptOnProbation,   // 留用察看
    Award,             // 奖励
    HighFixed1,        // 高定固1
    HighFixed2,        // 高定固2
    FloatToFixed,      // 浮转固
    PostChange,        // 职务变动, 聘用岗位 and every other text
};
// Compared after trimming blanks; any text without a reason of its own is a post change.
ChangeReason ParseChangeReason(const QString& text);
// The stored text; 职务变动 for PostChange.
QString ChangeReasonText(ChangeReason reason);
// The reasons a clerk picks for a career event, in the order of the list.
const QStringList& CareerReasonTexts();

// The reasons of salary-change rows (gzbd.变化原因) the engine writes or looks for, besides the
// career-event reasons a grade adjustment copies onto its row.
enum class SalaryReason {
    GradePromotion,       // 正常晋级
    StepRaise,            // 正常晋档
    Confirmation,         // 转正定级
    ApprenticeSecondYear, // 学徒第二年
    Regrade,              // 转定级
    Allowance,            // 津贴补贴
    Reform,               // 2006套改
    NewHire,              // 新参加工作
    PostChange,           // 职务变动
    Hired,                // 聘用岗位
    PostMove,             // 岗位变动
};
QString SalaryReasonText(SalaryReason reason);
// The salary reason of a stored text after trimming, or nothing.
std::optional<SalaryReason> ParseSalaryReason(const QString& text);
// The reasons that record a post: 职务变动, 聘用岗位, 岗位变动, 转正定级, 2006套改.
const QStringList& PostRecordReasonTexts();
// The eighteen reasons salary-change rows are printed and exported by, in the order of the
// dialogs' lists.
const QStringList& SalaryRowReasonTexts();

// Appraisal results (khb.考核结果), in the order of the drop-down list.
const QStringList& AppraisalResultTexts();
// Each compares trimmed. weak: 不称职, 不合格, 不定等次, 基本称职, 基本合格.
bool IsWeakAppraisal(const QString& result);
// passed: 优秀, 称职, 合格
bool IsPassedAppraisal(const QString& result);
// failed in the year work began: 不合格, 不称职, 不定等次
bool IsFailedStartYearAppraisal(const QString& result);
// 不定等次: the result of an unfinished first year.
QString UndeterminedAppraisalText();

// Education levels (xlb.学历) a clerk picks, lowest first.
const QStringList& EducationLevelTexts();
// The level assumed without any education record.
QString LowestEducationText();

// Posts: every post of a civil servant; the posts a category offers (empty for an unknown
// category); the post filter of the staff list (an empty first entry: no filter).
const QStringList& CivilServantPosts();
QStringList PostsOf(StaffCategory category);
const QStringList& DutyFilterPosts();
// The posts a retiree of a category may hold: the administrative ranks up to 国家正职 for a civil
// servant (retirees keep no police ranks), the serving lists for the others (empty for an
// unknown category). The post filter of the retiree list (an empty first entry: an empty post).
QStringList RetireePostsOf(StaffCategory category);
const QStringList& RetireeFilterPosts();
// 离退类别 as a clerk picks it.
const QStringList& RetirementKindTexts();
// 特殊岗位 as a clerk picks it.
const QStringList& SpecialPostTexts();

// The yes/no texts of the check-box columns (套改学年, 非领导) and the pending mark of 处理.
QString YesText();
QString NoText();
// Whether a career event's 处理 says it waits to be computed: only the word 否 (blanks aside);
// anything else, an empty or missing mark included, reads as computed.
bool IsPendingMark(const QString& processed);
// 离退类别 of a person moved into the retired staff.
QString RetiredText();

} // namespace kav::vocab
