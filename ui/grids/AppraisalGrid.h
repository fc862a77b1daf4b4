#pragma once
// The appraisal grid of the main window: one row per appraisal year of the selected person
// (khb).

#include "PersonRecordGrid.h"

namespace kav {

class AppraisalGrid : public PersonRecordGrid {
    Q_OBJECT
  public:
    AppraisalGrid(Db& db, AppState& state, Notifier& notifier, QWidget* parent = nullptr);

  protected:
    QString deleteQuestion(int row) const override;
    void cellLeft(int row, int column) override;
};

} // namespace kav
