#pragma once
// The career grid of the main window: the career events of the selected person (jlb), keyed
// by the month of the change. Saving an event also keeps the person's 工作时间 and 职务类别 in
// the staff row in step.

#include "PersonRecordGrid.h"

namespace kav {

class CareerGrid : public PersonRecordGrid {
    Q_OBJECT
  public:
    CareerGrid(Db& db, AppState& state, Notifier& notifier, QWidget* parent = nullptr);

  protected:
    void prepareNewRow(int row) override;
    QString deleteQuestion(int row) const override;
    bool holdsRecord(int row) const override;
    void cellLeft(int row, int column) override;
    void listChosen(int row, int column) override;
    QStringList listItems(int row, int column) const override;

  private:
    // The post list last filled by a choice of category; it stays for rows whose category
    // has no list of its own.
    QStringList m_posts;
};

} // namespace kav
