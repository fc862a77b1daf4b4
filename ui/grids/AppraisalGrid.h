#pragma once
// The appraisal grid of the main window: one row per appraisal year of the selected person
// (khb).

#include "PersonRecordGrid.h"

namespace kav {

class AppraisalGrid : public PersonRecordGrid {
    Q_OBJECT
public:
    AppraisalGrid(Db& db, AppState& state, Notifier& notifier, QWidget* parent = nullptr);

    static const QStringList& Results();
    // A typed year as the grid completes it: 5 -> 2005, 86 -> 1986, 150 -> empty, 30 stays.
    static QString ExpandYear(const QString& typed);

protected:
    QList<GridRow> queryRows() override;
    bool checkRow(int row) override;
    void storeRow(int row, RowMark mark) override;
    QString deleteQuestion(int row) const override;
    void deleteRecord(int row) override;
    void cellLeft(int row, int column) override;
};

} // namespace kav
