#pragma once
// 多选打印显示窗口: the records of the individual report for the chosen reasons and months, one
// page on view, and the ticked pages printed one each.

#include "IndividualReport.h"
#include "UiContext.h"

#include <QDialog>

class QCheckBox;
class QProgressBar;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace kav {

class FormPageView;

class PrintList : public QDialog {
    Q_OBJECT
  public:
    // The page kind comes as its own value, the reasons in box order, the months as the dialog
    // holds them.
    PrintList(UiContext& ctx, PageKind kind, const QStringList& reasons, const QString& from,
              const QString& to, QWidget* parent = nullptr);

    QTreeWidget* list() const { return m_list; }
    QCheckBox* selectAllBox() const { return m_selectAll; }
    QPushButton* printButton() const { return m_print; }
    FormPageView* pageView() const { return m_view; }
    // Shown while the ticked pages print.
    QProgressBar* progressBar() const { return m_progress; }

    // A click on an item: its page comes on view.
    void showItem(QTreeWidgetItem* item);
    // 打印: every ticked item's page in list order, one print each.
    void printTicked();

  private:
    void load();
    // Fills the record's page into the page view; false when the record is gone or its template
    // cannot be used (said in a box).
    bool showPage(qint64 rowId);

    UiContext& m_ctx;
    IndividualReport m_report;
    QStringList m_reasons;
    QString m_from, m_to;
    QTreeWidget* m_list;
    QCheckBox* m_selectAll;
    QPushButton* m_print;
    FormPageView* m_view;
    QProgressBar* m_progress;
    bool m_templateBroken = false;
};

} // namespace kav
