#pragma once
// The person editor window (人员编辑): six tabs over one person's details, education,
// appraisals, career events, salary rows and one salary row's correction. The window gathers
// the typing and shows what PersonEditor holds; every rule lives there.

#include "PersonEditor.h"
#include "UiContext.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace kav {

class RecordGrid;

class FrmRyEdit : public QDialog {
    Q_OBJECT
  public:
    enum Tab { DetailsTab, EducationTab, AppraisalTab, CareerTab, SalaryListTab, SalaryEditTab };

    // An empty key adds a new person to the current unit.
    FrmRyEdit(UiContext& ctx, const QString& personKey, QWidget* parent = nullptr);
    ~FrmRyEdit() override;

    editing::PersonEditor& editor() { return m_editor; }
    QTabWidget* tabs() const { return m_tabs; }
    // The controls by their captions' names, for tests and the help page's pictures.
    QLineEdit* detailBox(const char* name) const;
    QLineEdit* formBox(const char* name) const;
    QComboBox* formCombo(const char* name) const;
    QCheckBox* formCheck(const char* name) const;
    QPushButton* button(const QString& objectName) const;
    RecordGrid* list(Tab tab) const;
    QLineEdit* salaryBox(editing::SalaryForm::Box box) const;
    QGroupBox* actingFrame() const { return m_actingFrame; }
    QRadioButton* femaleOption() const { return m_female; }
    QCheckBox* actingCheck() const { return m_acting; }

  private:
    QWidget* buildDetails();
    QWidget* buildEducation();
    QWidget* buildAppraisals();
    QWidget* buildCareer();
    QWidget* buildSalaryList();
    QWidget* buildSalaryEdit();
    // A list that only shows; checkColumn (1 onward, 0 for none) is drawn as a check box; its
    // captions take one or two lines.
    RecordGrid* makeList(const QList<std::pair<QString, double>>& columns, int markerWidth,
                         int checkColumn = 0, int headerLines = 1);
    QLineEdit* box(const char* name, QWidget* parent);
    void watchEnter(QWidget* w);

    void showDetails();
    editing::PersonDetails typedDetails() const;
    void saveDetails();
    void startNewPerson();
    void choosePlacement();
    void tabChanged(int index);

    void fillList(Tab tab);
    void fillLists();
    // The focus into a page's first field: the month or year box on tabs 1 to 3.
    void focusPage(Tab tab);
    // After a save or delete of tab 1, 2 or 3: the form emptied, the list read again and the
    // focus back in the form.
    void formDone(Tab tab);
    void clearEducationForm();
    void clearAppraisalForm();
    void clearCareerForm();
    void showEducationForm(const editing::EducationForm& f);
    void showAppraisalForm(const editing::AppraisalForm& f);
    void showCareerForm(const editing::CareerForm& f);
    editing::EducationForm typedEducation() const;
    editing::AppraisalForm typedAppraisal() const;
    editing::CareerForm typedCareer() const;
    void categoryChosen();

    void chooseSalaryRow(int row);
    void showSalaryForm(const editing::SalaryForm& f);
    editing::SalaryForm typedSalary() const;
    void updateSalaryTotal();
    void saveSalary();
    void compute(editing::PersonEditor::Compute what);

    UiContext& m_ctx;
    editing::PersonEditor m_editor;
    QTabWidget* m_tabs = nullptr;
    int m_shownTab = 0;
    bool m_revertingTab = false;
    QHash<QString, QLineEdit*> m_boxes;
    QHash<QString, QComboBox*> m_combos;
    QHash<QString, QCheckBox*> m_checks;
    QRadioButton* m_male = nullptr;
    QRadioButton* m_female = nullptr;
    QCheckBox* m_acting = nullptr;
    QGroupBox* m_actingFrame = nullptr;
    QList<RecordGrid*> m_lists;
    std::array<QLineEdit*, editing::SalaryForm::Count> m_salaryBoxes{};
    QPushButton* m_salarySave = nullptr;
    bool m_fillingSalary = false;
};

} // namespace kav
