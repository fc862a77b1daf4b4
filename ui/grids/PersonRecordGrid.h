#pragma once
// The common ground of the grids that show one person's records (education, appraisals,
// career events, salary history): the person they show, their reload, and the refusal of Down
// when no stored person is selected.

#include "PersonGrids.h"
#include "RecordGrid.h"

namespace kav {

class PersonRecordGrid : public RecordGrid {
    Q_OBJECT
  public:
    PersonRecordGrid(std::unique_ptr<gridlogic::PersonGridSource> source, Notifier& notifier,
                     const QString& noPersonMessage, QWidget* parent = nullptr);

    // Shows the records of a person (empty key: no person). A pending edit is saved first;
    // when that save fails the grid keeps its rows and the result is false. When the records
    // cannot be read the error is shown and the grid shows none (it reads them again before a
    // record is added).
    bool loadPerson(const QString& key);
    // Loads the same person again.
    bool reload() { return loadPerson(personKey()); }
    QString personKey() const { return m_personSource->personKey(); }

  protected:
    bool mayAddRow() override;
    void reloadAfterDelete() override;
    // Reads the rows of the person through the source and shows them; false (the error shown,
    // no rows) when they cannot be read.
    bool fill();

  private:
    gridlogic::PersonGridSource* m_personSource;
    QString m_noPersonMessage;
    bool m_loadFailed = false;
};

} // namespace kav
