#pragma once
// The education grid of the main window: one row per degree of the selected person (xlb),
// keyed by the graduation month.

#include "PersonRecordGrid.h"

namespace kav {

class EducationGrid : public PersonRecordGrid {
    Q_OBJECT
  public:
    EducationGrid(Db& db, AppState& state, Notifier& notifier, QWidget* parent = nullptr);

  protected:
    void prepareNewRow(int row) override;
    QString deleteQuestion(int row) const override;
    void cellLeft(int row, int column) override;
};

} // namespace kav
