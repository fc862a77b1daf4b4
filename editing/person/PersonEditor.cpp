/*
 * Drives the person-editing window: the basic details plus four record tabs over one person key.
 * PersonEditor holds the key and the edit mode (1 for a person being added, 2 for a stored one,
 * copied as text into the shared state), loads and stores the details, and runs the salary
 * computations. The education, appraisal and career tabs share RecordTab, which keeps the listed
 * rows, the stored key of the chosen row and an input mode. Each of those tabs supplies the load,
 * read, tidy, missing, taken, insert, update and erase steps for its own table. The salary tab
 * instead works on row ids and only edits a row that was chosen. Every successful write sets
 * RefreshFlag for the main window.
 */
#include "PersonEditor.h"

#include "AppraisalRecords.h"
#include "CareerEvents.h"
#include "Drivers.h"
#include "EducationRecords.h"
#include "GridTexts.h"
#include "Replays.h"
#include "SalaryRows.h"
#include "SalarySums.h"
#include "StaffRecords.h"
#include "Values.h"
#include "Vocabulary.h"

namespace kav::editing {

using namespace Qt::StringLiterals;

namespace {

// Turns a tick into the vocabulary's yes or no text, which is the text written for ticked fields.
QString YesNoOf(bool ticked) {
    return ticked ? vocab::YesText() : vocab::NoText();
}
// Only the trimmed yes text counts as ticked; any other text, empty included, reads as unticked.
bool IsYes(const records::DbText& t) {
    return t.trimmed() == vocab::YesText();
}
// An empty box stays empty instead of going through NormalizeYearMonth, so missing still sees it
// as not typed.
QString TypedMonth(const QString& typed) {
    const QString t = typed.trimmed();
    return t.isEmpty() ? QString() : NormalizeYearMonth(t);
}

} // namespace

QString CompleteAppraisalYear(const QString& typed) {
    // An empty box stays empty: a year the clerk never typed is asked for, never taken as 2000.
    if (typed.trimmed().isEmpty()) return QString();
    return gridlogic::ExpandYear(typed);
}

QString SalaryFormTotal(const SalaryForm& form) {
    // Sums the nine amount boxes through RowTotal. The form's Total box is not read, so the sum
    // replaces whatever total was typed.
    const Amount total = salarysums::RowTotal({.postWage = form[SalaryForm::PostWage],
                                               .gradeWage = form[SalaryForm::GradeWage],
                                               .teacherNurse = form[SalaryForm::TeacherNurse],
                                               .subsidy = form[SalaryForm::Allowance],
                                               .housing = form[SalaryForm::Housing],
                                               .special1 = form[SalaryForm::Special1],
                                               .special2 = form[SalaryForm::Special2],
                                               .special3 = form[SalaryForm::Special3],
                                               .remote = form[SalaryForm::Remote]});
    return FormatAmount(total.toPlain());
}

QString NumberText(const QString& typed) {
    // A typed number is kept in Val's plain form, which is the form saveDetails stores and keeps.
    return Val(typed.trimmed()).toPlain();
}

// ---- the list-and-form tabs ----

template <class Form> void RecordTab<Form>::reload() {
    // The rows are dropped before reading, so with no person or a failed read the tab lists
    // nothing.
    m_rows.clear();
    if (m_editor.personKey().isEmpty()) return;
    try {
        m_rows = load();
    } catch (const DbError& e) {
        m_editor.showError(e);
    }
}

template <class Form> void RecordTab<Form>::clear() {
    m_rows.clear();
    m_selected.clear();
    m_mode = InputMode::Idle;
}

// An out-of-range row drops the choice and leaves the mode as it was.
template <class Form> std::optional<Form> RecordTab<Form>::enter(int row) {
    if (row < 0 || row >= m_rows.size()) {
        m_selected.clear();
        return std::nullopt;
    }
    // The first text of each listed row is its key (graduation month, appraisal year or change
    // month), as each tab's load puts it first.
    m_selected = m_rows[row].value(0);
    // The tab is in Update mode from here until finish, even when the read below fails.
    m_mode = InputMode::Update;
    try {
        return read(m_selected);
    } catch (const DbError& e) {
        m_editor.showError(e);
        return std::nullopt;
    }
}

// Back to Idle with nothing chosen, then listed again so the list shows what was written.
template <class Form> void RecordTab<Form>::finish() {
    m_selected.clear();
    m_mode = InputMode::Idle;
    reload();
}

template <class Form> bool RecordTab<Form>::save(const Form& typed) {
    // With no person open nothing is saved and the clerk is not told.
    if (m_editor.personKey().isEmpty()) return false;
    // The required inputs come first, in every mode: an empty form is asked for, never
    // passed over in silence.
    const Form form = tidy(typed);
    const QString need = missing(form);
    if (!need.isEmpty()) {
        m_editor.notifier().notice(need);
        return false;
    }
    // A filled form with nothing under way (typed after the last save) is what the clerk
    // typed: it goes in as a new row.
    const InputMode mode = m_mode == InputMode::Idle ? InputMode::New : m_mode;
    const QString key = keyOf(form);
    try {
        // A new row, or an edited row whose key changed, is refused when another row of the person
        // already has that key; an edit that keeps its key skips the check. For example, editing
        // the 2019 appraisal and changing its year to 2020 checks whether 2020 is taken, while
        // keeping 2019 does not.
        if ((mode == InputMode::New || key != m_selected) && taken(key)) {
            m_editor.notifier().notice(duplicateMessage());
            return false;
        }
        // An update writes over the row under the key chosen in enter, which may differ from the
        // key in the form.
        const records::Written written = mode == InputMode::New ? insert(form) : update(m_selected, form);
        if (written != records::Written::Stored) {
            // Deleted meanwhile (another window): nothing was stored, and the clerk is told so.
            m_editor.notifier().notice(records::RefusalText(written));
            return false;
        }
    } catch (const DbError& e) {
        m_editor.showError(e);
        return false;
    }
    m_editor.state().RefreshFlag = true;
    finish();
    return true;
}

template <class Form> bool RecordTab<Form>::remove() {
    if (m_editor.personKey().isEmpty()) return false;
    // With nothing chosen the clerk is asked to choose a row first.
    if (m_selected.isEmpty()) {
        m_editor.notifier().notice(u"请选择要删除的记录！"_s);
        return false;
    }
    // Declining the confirmation returns false, writes nothing and keeps the choice.
    if (!m_editor.notifier().confirmDeletion(deleteQuestion())) return false;
    try {
        erase(m_selected);
    } catch (const DbError& e) {
        m_editor.showError(e);
        return false;
    }
    // The deleted row drops out of the list, because finish lists the rows again.
    m_editor.state().RefreshFlag = true;
    finish();
    return true;
}

// The member templates are defined only in this file, so each form type used is instantiated here.
template class RecordTab<EducationForm>;
template class RecordTab<AppraisalForm>;
template class RecordTab<CareerForm>;

// ---- education ----

QList<QStringList> EducationTab::load() {
    QList<QStringList> rows;
    for (const records::EducationRow& r :
         records::EducationRecords(editor().db()).inOrder(editor().personKey()))
        rows << QStringList{r.graduated.trimmed(), r.level.trimmed(), r.years.trimmed(),
                            gridlogic::CheckText(r.counts.text())};
    return rows;
}

std::optional<EducationForm> EducationTab::read(const QString& key) {
    // Reads every row of the person and takes the first whose trimmed month equals the key; a row
    // removed since it was listed gives nullopt.
    for (const records::EducationRow& r :
         records::EducationRecords(editor().db()).inOrder(editor().personKey()))
        if (r.graduated.trimmed() == key)
            return EducationForm{key, r.level.trimmed(), r.years.trimmed(), IsYes(r.counts)};
    return std::nullopt;
}

EducationForm EducationTab::tidy(const EducationForm& t) {
    return {TypedMonth(t.month), t.level.trimmed(), t.years.trimmed(), t.counts};
}

QString EducationTab::missing(const EducationForm& f) {
    return f.month.isEmpty() || f.level.isEmpty() ? u"请输入毕业年月和学历！"_s : QString();
}

bool EducationTab::taken(const QString& key) {
    return records::EducationRecords(editor().db()).hasMonth(editor().personKey(), key);
}

QString EducationTab::duplicateMessage() {
    return u"毕业年月重复！"_s;
}

records::Written EducationTab::insert(const EducationForm& f) {
    // New rows take the unit given by unitCode and unitName, which read the person's record on
    // each call; update passes no unit.
    return records::EducationRecords(editor().db())
        .add(editor().personKey(), f.month, f.level, f.years, YesNoOf(f.counts), editor().unitCode(),
             editor().unitName());
}

records::Written EducationTab::update(const QString& storedKey, const EducationForm& f) {
    return records::EducationRecords(editor().db())
        .update(editor().personKey(), storedKey, f.month, f.level, f.years, YesNoOf(f.counts));
}

QString EducationTab::deleteQuestion() {
    return u"您确认删除该条学历记录吗?"_s;
}

void EducationTab::erase(const QString& storedKey) {
    records::EducationRecords(editor().db()).remove(editor().personKey(), storedKey);
}

// ---- appraisals ----

QList<QStringList> AppraisalTab::load() {
    QList<QStringList> rows;
    for (const records::AppraisalRow& r :
         records::AppraisalRecords(editor().db()).inOrder(editor().personKey()))
        rows << QStringList{r.year.trimmed(), r.result.trimmed()};
    return rows;
}

std::optional<AppraisalForm> AppraisalTab::read(const QString& key) {
    for (const records::AppraisalRow& r :
         records::AppraisalRecords(editor().db()).inOrder(editor().personKey()))
        if (r.year.trimmed() == key) return AppraisalForm{key, r.result.trimmed()};
    return std::nullopt;
}

AppraisalForm AppraisalTab::tidy(const AppraisalForm& t) {
    // The year is trimmed and completed by CompleteAppraisalYear before missing checks it.
    return {CompleteAppraisalYear(t.year.trimmed()), t.result.trimmed()};
}

QString AppraisalTab::missing(const AppraisalForm& f) {
    return f.year.isEmpty() || f.result.isEmpty() ? u"请输入考核年度和考核结果！"_s : QString();
}

bool AppraisalTab::taken(const QString& key) {
    return records::AppraisalRecords(editor().db()).hasYear(editor().personKey(), key);
}

QString AppraisalTab::duplicateMessage() {
    return u"考核年度重复！"_s;
}

records::Written AppraisalTab::insert(const AppraisalForm& f) {
    return records::AppraisalRecords(editor().db())
        .add(editor().personKey(), f.year, f.result, editor().unitCode(), editor().unitName());
}

records::Written AppraisalTab::update(const QString& storedKey, const AppraisalForm& f) {
    return records::AppraisalRecords(editor().db()).update(editor().personKey(), storedKey, f.year, f.result);
}

QString AppraisalTab::deleteQuestion() {
    // The question names the chosen year, taken from the selected key.
    return u"您确认删除"_s + selectedKey() + u"年的考核?"_s;
}

void AppraisalTab::erase(const QString& storedKey) {
    records::AppraisalRecords(editor().db()).remove(editor().personKey(), storedKey);
}

// ---- career events ----

QList<QStringList> CareerTab::load() {
    QList<QStringList> rows;
    for (const records::CareerEventRow& r :
         records::CareerEvents(editor().db()).inOrder(editor().personKey()))
        rows << QStringList{r.month.trimmed(),
                            r.reason.trimmed(),
                            r.category.trimmed(),
                            r.post.trimmed(),
                            gridlogic::CheckText(r.nonLeader.text()),
                            r.postGrade.trimmed(),
                            gridlogic::SpecialPostShown(r.specialPost.text())};
    return rows;
}

std::optional<CareerForm> CareerTab::read(const QString& key) {
    for (const records::CareerEventRow& r :
         records::CareerEvents(editor().db()).inOrder(editor().personKey()))
        if (r.month.trimmed() == key)
            return CareerForm{key,
                              r.reason.trimmed(),
                              r.category.trimmed(),
                              r.post.trimmed(),
                              IsYes(r.nonLeader),
                              r.postGrade.trimmed(),
                              r.specialPost.trimmed()};
    return std::nullopt;
}

CareerForm CareerTab::tidy(const CareerForm& t) {
    return {TypedMonth(t.month), t.reason.trimmed(),    t.category.trimmed(),   t.post.trimmed(),
            t.nonLeader,         t.postGrade.trimmed(), t.specialPost.trimmed()};
}

QString CareerTab::missing(const CareerForm& f) {
    // Month, reason and category are required for every change reason.
    if (f.month.isEmpty() || f.reason.isEmpty() || f.category.isEmpty())
        return u"请输入变化年月、变化原因和职务类别！"_s;
    // A new hire on probation has no post yet: the engine gives the entry post.
    if (vocab::ParseChangeReason(f.reason) != vocab::ChangeReason::NewHire && f.post.isEmpty())
        return u"职务不能为空！"_s;
    return {};
}

bool CareerTab::taken(const QString& key) {
    return records::CareerEvents(editor().db()).hasMonth(editor().personKey(), key);
}

QString CareerTab::duplicateMessage() {
    return u"变化年月重复！"_s;
}

namespace {
// CareerEventInput takes the post grade before the non-leader yes or no text, the reverse of
// CareerForm's order.
records::CareerEventInput InputOf(const CareerForm& f) {
    return {f.month, f.reason, f.category, f.post, f.postGrade, YesNoOf(f.nonLeader), f.specialPost};
}
} // namespace

records::Written CareerTab::insert(const CareerForm& f) {
    return records::CareerEvents(editor().db())
        .addEvent(editor().personKey(), InputOf(f), editor().unitCode(), editor().unitName());
}

records::Written CareerTab::update(const QString& storedKey, const CareerForm& f) {
    // The event is found under its stored month, and the month in the form may differ from it.
    return records::CareerEvents(editor().db()).rewriteEvent(editor().personKey(), storedKey, InputOf(f));
}

QString CareerTab::deleteQuestion() {
    return u"您确认删除该条简历记录吗?"_s;
}

void CareerTab::erase(const QString& storedKey) {
    records::CareerEvents(editor().db()).deleteEventAlone(editor().personKey(), storedKey);
}

// ---- salary rows ----

void SalaryTab::clear() {
    // Clears the listed rows, their ids and the choice, so choose then finds no row.
    m_rows.clear();
    m_ids.clear();
    m_chosenId.reset();
    m_month.clear();
    m_reason.clear();
}

void SalaryTab::reload() {
    // Listing again always drops the chosen row, so an edit needs choose again.
    clear();
    if (m_editor.personKey().isEmpty()) return;
    try {
        // m_ids and m_rows are filled in step: listed row i has the id m_ids[i].
        for (const auto& [id, r] : records::SalaryRows(m_editor.db()).inOrderWithIds(m_editor.personKey())) {
            m_ids.push_back(id);
            m_rows << gridlogic::SalaryRowTexts(r, gridlogic::SalaryAmounts::TotalsShown);
        }
    } catch (const DbError& e) {
        // A failed read clears again, so the ids and rows never differ in length.
        clear();
        m_editor.showError(e);
    }
}

std::optional<SalaryForm> SalaryTab::choose(int row) {
    // The previous choice is dropped first, so a failed or out-of-range choice leaves nothing
    // chosen.
    m_chosenId.reset();
    m_month.clear();
    m_reason.clear();
    if (row < 0 || row >= int(m_ids.size())) return std::nullopt;
    std::optional<records::SalaryRow> r;
    try {
        // The row is read again by id rather than rebuilt from the listed texts, so a row removed
        // meanwhile gives nullopt.
        r = records::SalaryRows(m_editor.db()).findById(m_editor.personKey(), m_ids[size_t(row)]);
    } catch (const DbError& e) {
        m_editor.showError(e);
        return std::nullopt;
    }
    if (!r) return std::nullopt;
    m_chosenId = m_ids[size_t(row)];
    // Reason and month are kept as the list shows them (columns 0 and 1). The form's month is that
    // shown text, while every other box comes from the stored row.
    m_reason = m_rows[row].value(0);
    m_month = m_rows[row].value(1);
    SalaryForm f;
    f[SalaryForm::Month] = m_month;
    f[SalaryForm::Reason] = r->reason.trimmed();
    f[SalaryForm::Category] = r->category.trimmed();
    f[SalaryForm::Post] = r->post.trimmed();
    f[SalaryForm::Level] = r->level.trimmed();
    f[SalaryForm::Step] = r->step.trimmed();
    f[SalaryForm::PostWage] = r->postWage.trimmed();
    f[SalaryForm::GradeWage] = r->gradeWage.trimmed();
    f[SalaryForm::TeacherNurse] = r->teacherNurse.trimmed();
    f[SalaryForm::Allowance] = r->allowance.trimmed();
    f[SalaryForm::Housing] = r->housing.trimmed();
    f[SalaryForm::Special1] = r->special1.trimmed();
    f[SalaryForm::Special2] = r->special2.trimmed();
    f[SalaryForm::Special3] = r->special3.trimmed();
    f[SalaryForm::Remote] = r->remote.trimmed();
    f[SalaryForm::Total] = r->total.trimmed();
    f[SalaryForm::Raise] = r->increase.trimmed();
    return f;
}

bool SalaryTab::mayEditChosen() {
    // Editing needs both a chosen id and a shown month.
    if (m_month.isEmpty() || !m_chosenId) {
        m_editor.notifier().notice(u"请选择一条要编辑的工资记录！"_s);
        return false;
    }
    return true;
}

bool SalaryTab::save(const SalaryForm& form) {
    // Saving needs a chosen row and a month and a reason in the form; only the boxes from Category
    // on are written.
    if (!m_chosenId || form[SalaryForm::Month].trimmed().isEmpty() ||
        form[SalaryForm::Reason].trimmed().isEmpty()) {
        m_editor.notifier().notice(u"请选择要编辑的工资变动记录！"_s);
        return false;
    }
    QStringList values;
    // Writes the boxes from Category to Raise in enum order, with Total replaced by the computed
    // sum. For example, a post wage of 1000, a grade wage of 500 and zero in the other seven
    // amounts store 1500 as FormatAmount writes it.
    for (int b = SalaryForm::Category; b <= SalaryForm::Raise; ++b)
        values << (b == SalaryForm::Total ? SalaryFormTotal(form) : form.boxes[size_t(b)].trimmed());
    records::Written written = records::Written::Stored;
    try {
        written = records::SalaryRows(m_editor.db()).updateChosen(m_editor.personKey(), *m_chosenId, values);
    } catch (const DbError& e) {
        m_editor.showError(e);
        return false;
    }
    // Any result other than Stored writes nothing further.
    if (written != records::Written::Stored) {
        // The person, or only the row (a replay, another window), went while the row was being
        // edited: nothing else is written in its place. A row gone is chosen again.
        m_editor.notifier().notice(written == records::Written::NoPerson ? records::RefusalText(written)
                                                                         : u"请选择要编辑的工资变动记录！"_s);
        reload();
        return false;
    }
    m_editor.state().RefreshFlag = true;
    reload();
    return true;
}

// ---- the editor ----

PersonEditor::PersonEditor(Db& db, AppState& state, Notifier& notifier, const Clock& clock)
    : m_db(db), m_state(state), m_notifier(notifier), m_clock(clock) {}

void PersonEditor::setEditMode(int mode) {
    m_editMode = mode;
    m_state.EditMode = QString::number(mode);
}

void PersonEditor::open(const QString& personKey) {
    // A blank key starts a new person instead of opening one.
    const QString key = personKey.trimmed();
    if (key.isEmpty()) {
        setEditMode(1);
        newPerson();
        return;
    }
    setEditMode(2);
    m_personKey = key;
    // The details are emptied before loading, so nothing of the person opened before remains.
    m_details = {};
    loadDetails();
    reloadLists();
}

void PersonEditor::loadDetails() {
    std::optional<records::StaffRow> r;
    try {
        r = records::StaffRecords(m_db).find(m_personKey);
    } catch (const DbError& e) {
        showError(e);
        return;
    }
    // A person deleted meanwhile opens empty, with no key to save under.
    if (!r) return;
    m_details.key = m_personKey;
    m_details.name = r->name.trimmed();
    // Only the untrimmed text 女 ticks female; any other value, empty included, reads as male.
    m_details.female = r->sex.text() == u"女"_s;
    m_details.born = r->born.trimmed();
    m_details.placement = r->placement.trimmed();
    // formerPay is taken untrimmed, unlike the fields around it.
    m_details.formerPay = r->formerPay.text();
    m_details.changedService = r->changedService.trimmed();
    m_details.deductedYears = r->deductedYears.trimmed();
    m_details.acting = r->acting.trimmed() == vocab::YesText();
    m_details.actingStart = r->actingStart.trimmed();
    m_details.actingConfirmed = r->actingConfirmed.trimmed();
    m_details.idNumber = r->idNumber.trimmed();
    m_details.bankAccount = r->bankAccount.trimmed();
}

void PersonEditor::reloadLists() {
    m_education.reload();
    m_appraisals.reload();
    m_career.reload();
    m_salary.reload();
}

bool PersonEditor::newPerson() {
    // A new person goes under the shared current unit, so a current unit must exist.
    if (m_state.CurrentUnitCode.trimmed().isEmpty()) {
        m_notifier.notice(u"请先添加单位！"_s);
        return false;
    }
    QString key;
    try {
        // The key is only proposed here; nothing is written until saveDetails adds the person in
        // mode 1.
        key = records::StaffRecords(m_db).nextPersonKey();
    } catch (const DbError& e) {
        showError(e);
        return false;
    }
    m_personKey = key;
    setEditMode(1);
    m_details = {};
    m_details.key = key;
    // The tabs are emptied rather than read from the database.
    m_education.clear();
    m_appraisals.clear();
    m_career.clear();
    m_salary.clear();
    return true;
}

bool PersonEditor::saveDetails(const PersonDetails& typed) {
    const QString key = typed.key.trimmed();
    // The key comes from the form; an empty one means no person was opened or proposed.
    if (key.isEmpty()) {
        m_notifier.notice(u"新增人员请点击增加按钮！"_s);
        return false;
    }
    if (typed.name.trimmed().isEmpty()) {
        m_notifier.notice(u"人员姓名不能为空！"_s);
        return false;
    }
    const records::PersonDetailsInput in{typed.name,
                                         typed.female ? u"女"_s : u"男"_s,
                                         typed.born,
                                         typed.placement,
                                         typed.formerPay,
                                         NumberText(typed.changedService),
                                         NumberText(typed.deductedYears),
                                         YesNoOf(typed.acting),
                                         typed.actingStart,
                                         typed.actingConfirmed,
                                         typed.idNumber,
                                         typed.bankAccount};
    bool stored = true;
    try {
        records::StaffRecords dab(m_db);
        // Mode 1 adds the person under the shared current unit; mode 2 updates and gives false
        // when the person's row is gone.
        if (m_editMode == 1)
            dab.addPerson(key, in, {m_state.CurrentUnitCode, m_state.CurrentUnitName});
        else
            stored = dab.updateDetails(key, in);
    } catch (const DbError& e) {
        showError(e);
        return false;
    }
    if (!stored) {
        // The person was deleted while the window was open: the typing is not stored anywhere,
        // and the clerk is told so as every tab of the window tells it.
        m_notifier.notice(records::RefusalText(records::Written::NoPerson));
        return false;
    }
    // Only after a stored write does the editor take the form's key and mode 2, so a refused or
    // failed save leaves the previous state.
    m_personKey = key;
    m_details = typed;
    m_details.key = key;
    m_details.changedService = in.changedService;
    m_details.deductedYears = in.deductedYears;
    setEditMode(2);
    m_state.RefreshFlag = true;
    return true;
}

bool PersonEditor::mayLeaveDetails() {
    // The other tabs open only for a person saved in mode 2 with a key.
    if (m_editMode == 2 && !m_details.key.isEmpty()) return true;
    m_notifier.notice(u"请先保存基本信息，点下一步开始其它信息录入！"_s);
    return false;
}

bool PersonEditor::compute(Compute what) {
    // With no person there is nothing to compute, and the salary list is not listed again.
    if (m_personKey.isEmpty()) return false;
    bool ran = true;
    try {
        EngineContext ctx{m_db, m_clock, m_notifier,
                          records::StaffRecords(m_db).ownUnitCodeOr(m_personKey, m_state.CurrentUnitCode),
                          nullptr};
        switch (what) {
        case Compute::Pending:
            CalcPersonSalary(ctx, m_personKey);
            break;
        case Compute::AfterReform:
            // Refused, with its box, when events up to the reform were never computed.
            ran = ReplayAfterReform(ctx, m_personKey);
            break;
        case Compute::Everything:
            ReplayAll(ctx, m_personKey);
            break;
        }
    } catch (const DbError& e) {
        showError(e);
        ran = false;
    }
    // Pending and Everything count as run unless they throw. The salary list is listed again in
    // every case, failure included.
    if (ran) m_state.RefreshFlag = true;
    m_salary.reload();
    return ran;
}

void PersonEditor::showError(const DbError& e) {
    m_notifier.message(u"提示信息"_s, e.clerkText(), MsgIcon::Critical);
}

QString PersonEditor::unitCode() {
    // Both read the person's record again on every call; rows added by the tabs take their unit
    // from these.
    return records::StaffRecords(m_db)
        .ownUnitOr(m_personKey, {m_state.CurrentUnitCode, m_state.CurrentUnitName})
        .code;
}

QString PersonEditor::unitName() {
    return records::StaffRecords(m_db)
        .ownUnitOr(m_personKey, {m_state.CurrentUnitCode, m_state.CurrentUnitName})
        .name;
}

} // namespace kav::editing
