#pragma once
// The person editor without its widgets: one serving person's details (dab), education (xlb),
// appraisals (khb), career events (jlb) and salary-change rows (gzbd), and the commands that
// compute the salary. The window shows what this holds and hands the clerk's typing back; every
// rule about what is stored, and every message, lives here so it is tested headless.
//
// Messages go through the notifier, always after the action's transaction has ended.

#include "AppState.h"
#include "Clock.h"
#include "Db.h"
#include "Notifier.h"
#include "RecordTable.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <vector>

namespace kav::editing {

// The input mode of a list-and-form tab: nothing under way, a new row, a change of the chosen row.
enum class InputMode { Idle = 0, New = 1, Update = 2 };

// Tab 0, as the boxes hold it. key is the key box (empty when there is no person to save).
struct PersonDetails {
    QString key;
    QString name;
    bool female = false;
    QString born, placement, formerPay, changedService, deductedYears;
    bool acting = false;
    QString actingStart, actingConfirmed, idNumber, bankAccount;
};

struct EducationForm {
    QString month, level, years;
    bool counts = false;
    bool operator==(const EducationForm&) const = default;
};
struct AppraisalForm {
    QString year, result;
    bool operator==(const AppraisalForm&) const = default;
};
struct CareerForm {
    QString month, reason, category, post;
    bool nonLeader = false;
    QString postGrade, specialPost;
    bool operator==(const CareerForm&) const = default;
};

// Tab 5: the boxes of one salary-change row, 执行年月 and 变化原因 (not editable) first.
struct SalaryForm {
    enum Box {
        Month,
        Reason,
        Category,
        Post,
        Level,
        Step,
        PostWage,
        GradeWage,
        TeacherNurse,
        Allowance,
        Housing,
        Special1,
        Special2,
        Special3,
        Remote,
        Total,
        Raise,
        Count
    };
    std::array<QString, Count> boxes;
    QString& operator[](Box b) { return boxes[size_t(b)]; }
    const QString& operator[](Box b) const { return boxes[size_t(b)]; }
};

// 考核年度 as the box completes it when left: 8 -> 2008, 96 -> 1996, 150 -> ''; an empty box
// stays empty.
QString CompleteAppraisalYear(const QString& typed);
// 合计 of tab 5: 岗位工资, 薪级工资 and the seven allowances, summed to two decimals, shown
// without needless decimals (2680.50 shows 2680.5).
QString SalaryFormTotal(const SalaryForm& form);
// A number box's value as it is stored: its leading number as plain text, 0 when it has none.
QString NumberText(const QString& typed);

class PersonEditor;

// What the three list-and-form tabs share: the list, the mode, the key of the chosen row and
// the save and delete rules. Form is the tab's form; the key is the form's month or year.
template <class Form> class RecordTab {
  public:
    explicit RecordTab(PersonEditor& editor) : m_editor(editor) {}
    virtual ~RecordTab() = default;

    InputMode mode() const { return m_mode; }
    QString selectedKey() const { return m_selected; }
    // The list's rows as shown, column 1 onward.
    const QList<QStringList>& rows() const { return m_rows; }

    // Showing the tab, and 新增: a new row is under way (the window empties the form).
    void begin() { m_mode = InputMode::New; }
    // Reads the list again; a failing read is shown and leaves the list empty.
    void reload();
    void clear();
    // Entering a list row (0-based; anything out of range is the header). The form to show, or
    // nothing when the form stays as it is.
    std::optional<Form> enter(int row);
    // 保存: true when the form was stored: the window then empties it; the list has been
    // reloaded. False after a message (an empty form included): the form, mode and chosen row
    // stay for the clerk to correct.
    bool save(const Form& typed);
    // 删除: true when the row was deleted (form emptied, list reloaded).
    bool remove();

  protected:
    PersonEditor& editor() { return m_editor; }
    virtual QList<QStringList> load() = 0;
    virtual std::optional<Form> read(const QString& key) = 0;
    // The form as it is stored: months and years in form, texts trimmed.
    virtual Form tidy(const Form& typed) = 0;
    // The message for a missing required input, or empty.
    virtual QString missing(const Form& form) = 0;
    virtual QString keyOf(const Form& form) = 0;
    virtual bool taken(const QString& key) = 0;
    virtual QString duplicateMessage() = 0;
    // What the write came to: a person or row deleted meanwhile stores nothing.
    virtual records::Written insert(const Form& form) = 0;
    virtual records::Written update(const QString& storedKey, const Form& form) = 0;
    virtual QString deleteQuestion() = 0;
    virtual void erase(const QString& storedKey) = 0;

  private:
    void finish();
    PersonEditor& m_editor;
    InputMode m_mode = InputMode::Idle;
    QString m_selected;
    QList<QStringList> m_rows;
};

class EducationTab : public RecordTab<EducationForm> {
  public:
    using RecordTab::RecordTab;

  protected:
    QList<QStringList> load() override;
    std::optional<EducationForm> read(const QString& key) override;
    EducationForm tidy(const EducationForm& typed) override;
    QString missing(const EducationForm& form) override;
    QString keyOf(const EducationForm& form) override { return form.month; }
    bool taken(const QString& key) override;
    QString duplicateMessage() override;
    records::Written insert(const EducationForm& form) override;
    records::Written update(const QString& storedKey, const EducationForm& form) override;
    QString deleteQuestion() override;
    void erase(const QString& storedKey) override;
};

class AppraisalTab : public RecordTab<AppraisalForm> {
  public:
    using RecordTab::RecordTab;

  protected:
    QList<QStringList> load() override;
    std::optional<AppraisalForm> read(const QString& key) override;
    AppraisalForm tidy(const AppraisalForm& typed) override;
    QString missing(const AppraisalForm& form) override;
    QString keyOf(const AppraisalForm& form) override { return form.year; }
    bool taken(const QString& key) override;
    QString duplicateMessage() override;
    records::Written insert(const AppraisalForm& form) override;
    records::Written update(const QString& storedKey, const AppraisalForm& form) override;
    QString deleteQuestion() override;
    void erase(const QString& storedKey) override;
};

class CareerTab : public RecordTab<CareerForm> {
  public:
    using RecordTab::RecordTab;

  protected:
    QList<QStringList> load() override;
    std::optional<CareerForm> read(const QString& key) override;
    CareerForm tidy(const CareerForm& typed) override;
    QString missing(const CareerForm& form) override;
    QString keyOf(const CareerForm& form) override { return form.month; }
    bool taken(const QString& key) override;
    QString duplicateMessage() override;
    records::Written insert(const CareerForm& form) override;
    records::Written update(const QString& storedKey, const CareerForm& form) override;
    QString deleteQuestion() override;
    void erase(const QString& storedKey) override;
};

// Tabs 4 and 5: the salary-change rows and the hand correction of one of them.
class SalaryTab {
  public:
    explicit SalaryTab(PersonEditor& editor) : m_editor(editor) {}

    // The rows oldest first, the current salary last, as shown (column 1 onward).
    const QList<QStringList>& rows() const { return m_rows; }
    void reload();
    void clear();

    // Choosing a row (0-based; anything else ends the choice). The form of the row, or nothing
    // when no row is chosen or it has gone (the boxes then stay as they are).
    std::optional<SalaryForm> choose(int row);
    bool hasChoice() const { return m_chosenId.has_value(); }
    QString chosenMonth() const { return m_month; }
    QString chosenReason() const { return m_reason; }
    // 编辑单条工资: whether tab 5 may open; says why not.
    bool mayEditChosen();
    // " 保 存": writes the fifteen columns (合计 summed again) into the chosen row and the
    // person's current salary into the staff row, as one action. True when written; the
    // choice ends and the list is reloaded. A row that has gone meanwhile is said and the list
    // reloaded, nothing written.
    bool save(const SalaryForm& form);

  private:
    PersonEditor& m_editor;
    QList<QStringList> m_rows;
    std::vector<qint64> m_ids;
    std::optional<qint64> m_chosenId;
    QString m_month, m_reason;
};

class PersonEditor {
  public:
    PersonEditor(Db& db, AppState& state, Notifier& notifier, const Clock& clock);

    // Opens on a stored person (all lists loaded), or on a new one when the key is empty.
    void open(const QString& personKey);
    // 新增人员: a fresh key in the current unit, empty boxes and lists. False, with nothing
    // changed, when no unit is chosen.
    bool newPerson();
    // 保存/下一步: stores tab 0. True when stored (tab 1 is next).
    bool saveDetails(const PersonDetails& typed);
    // Whether the clerk may leave tab 0 for another tab; says why not.
    bool mayLeaveDetails();

    const PersonDetails& details() const { return m_details; }
    QString personKey() const { return m_personKey; }
    // 1 adding, 2 editing.
    int editMode() const { return m_editMode; }

    // The compute commands; each shows an engine failure (the engine has rolled the person
    // back), reloads the salary list and says whether it ran.
    enum class Compute { Pending, AfterReform, Everything };
    bool compute(Compute what);

    EducationTab& education() { return m_education; }
    AppraisalTab& appraisals() { return m_appraisals; }
    CareerTab& career() { return m_career; }
    SalaryTab& salary() { return m_salary; }

    Db& db() { return m_db; }
    AppState& state() { return m_state; }
    Notifier& notifier() { return m_notifier; }
    // A failing statement, shown as the main window shows one.
    void showError(const DbError& e);
    // The unit a new record of the person belongs to: the person's own.
    QString unitCode();
    QString unitName();

  private:
    void setEditMode(int mode);
    void loadDetails();
    void reloadLists();

    Db& m_db;
    AppState& m_state;
    Notifier& m_notifier;
    const Clock& m_clock;
    QString m_personKey;
    int m_editMode = 1;
    PersonDetails m_details;
    EducationTab m_education{*this};
    AppraisalTab m_appraisals{*this};
    CareerTab m_career{*this};
    SalaryTab m_salary{*this};
};

} // namespace kav::editing
