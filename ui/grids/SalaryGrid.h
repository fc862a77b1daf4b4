#pragma once
// The salary history grid of the main window: the salary-change records of the selected
// person (gzbd), oldest first, so that the last row is the current salary. The records are
// written by the engine; here they are shown and can be deleted one at a time.

#include "PersonRecordGrid.h"

namespace kav {

class SalaryGrid : public PersonRecordGrid {
    Q_OBJECT
  public:
    SalaryGrid(Db& db, AppState& state, Notifier& notifier, QWidget* parent = nullptr);

  signals:
    // A record was deleted and the person's staff row now holds another salary.
    void summaryChanged(const QString& personKey);

  protected:
    QString deleteQuestion(int row) const override;
    void reloadAfterDelete() override;
    void cellLeft(int row, int column) override;
};

} // namespace kav
