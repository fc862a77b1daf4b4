#pragma once
// 打印表格: the print dialog of the current unit. The clerk picks the report-to category, the
// months and the change reasons (seeing each reason's count), the form, and prints directly or
// through the list of pages.

#include "IndividualReport.h"
#include "UiContext.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace kav {

class FrmPrint : public QDialog {
    Q_OBJECT
  public:
    explicit FrmPrint(UiContext& ctx, QWidget* parent = nullptr);

    // How a modal window opened from here runs; tests replace it to look at the window instead.
    std::function<void(QDialog&)> runModal = [](QDialog& d) { d.exec(); };

    QRadioButton* categoryOption(int i) const { return m_options[i]; }
    QPushButton* categoriesButton() const { return m_categories; }
    QLineEdit* fromBox() const { return m_from; }
    QLineEdit* toBox() const { return m_to; }
    QPushButton* queryButton() const { return m_query; }
    QCheckBox* reasonBox(int i) const { return m_reasons[i]; }
    QLabel* countLabel(int i) const { return m_counts[i]; }
    QPushButton* selectAllButton() const { return m_selectAll; }
    QPushButton* clearButton() const { return m_clear; }
    QComboBox* kindBox() const { return m_kind; }
    QCheckBox* directBox() const { return m_direct; }
    QLabel* perPageLabel() const { return m_perPageLabel; }
    QComboBox* perPageBox() const { return m_perPage; }
    QPushButton* printButton() const { return m_printButton; }
    // Shown while a print runs.
    QProgressBar* progressBar() const { return m_progress; }

    QString reportClass() const { return m_reportClass; }
    QString reportKey() const { return m_reportKey; }
    QString paySystem() const { return m_paySystem; }
    QString fromMonth() const { return m_fromMonth; }
    QString toMonth() const { return m_toMonth; }

    // A month box left: both boxes normalised as the dialog keeps them.
    void leaveFromBox();
    void leaveToBox();
    // 查询
    void QueryReasonCounts();
    // 打印: the printer check, then PrintReport.
    void print();
    void PrintReport();

  protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

  private:
    void storeMonths();
    void tickRule(int box);
    void kindPicked(int index);
    void openCategories();
    QString chosenCategory() const;
    QStringList tickedReasons() const;
    void printIndividualReport(PageKind kind);
    void printUnitDetail(PageKind kind);
    void printReviewSheet(PageKind kind);
    void printHistory(PageKind kind);
    // Builds each sheet in turn, the next only after the one before has been printed or its
    // preview closed; `fill` returns false for a sheet that has nothing to show. The sheets
    // printed directly are one print.
    void printForms(int count, const std::function<bool(int, Form&)>& fill);
    // What a print of the chosen form of this unit is called: the PDF file's proposed name.
    QString printName() const;

    UiContext& m_ctx;
    QString m_reportClass = QStringLiteral("2");
    QString m_reportKey, m_paySystem, m_fromMonth, m_toMonth;
    QRadioButton* m_options[3];
    QPushButton* m_categories;
    QLineEdit* m_from;
    QLineEdit* m_to;
    QPushButton* m_query;
    QCheckBox* m_reasons[18];
    QLabel* m_counts[18];
    QPushButton* m_selectAll;
    QPushButton* m_clear;
    QComboBox* m_kind;
    QCheckBox* m_direct;
    QLabel* m_perPageLabel;
    QComboBox* m_perPage;
    QPushButton* m_printButton;
    QProgressBar* m_progress;
};

} // namespace kav
