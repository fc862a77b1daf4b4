#pragma once
// The retiree grid of the retirees window: the retirees of a unit, of one post within it, or of
// every unit by name. The row the clerk enters selects the retiree whose pension changes the
// lower list shows.

#include "AppState.h"
#include "RecordGrid.h"
#include "RetireeSource.h"

namespace kav {

class RetireeGrid : public RecordGrid {
    Q_OBJECT
  public:
    RetireeGrid(Db& db, AppState& state, Notifier& notifier, QWidget* parent = nullptr);

    // Each saves the pending row first; when that fails the grid stays as it is and the result
    // is false. The first listed retiree becomes the selected one; an empty list selects nobody.
    bool loadUnit(const QString& unitCode);
    bool filterPost(const QString& post);
    // An empty text does nothing.
    bool searchName(const QString& text);
    // Reads the listing shown (the unit, the post or the name search) again, the selected
    // retiree staying selected while still listed.
    bool reload();

    QString unitCode() const;
    // The stored key and the name of the selected retiree (empty for none or a new row).
    QString selectedKey() const { return m_selectedKey; }
    QString selectedName() const;
    // The rows as shown, for the export.
    std::vector<gridlogic::LoadedRow> shownRows() const;

  signals:
    void retireeSelected(const QString& key);
    // A retiree was deleted: the unit's list is to be shown again.
    void reloadRequested();

  protected:
    void rowStored(int row, RowMark mark) override;
    bool mayAddRow() override;
    void prepareNewRow(int row) override;
    QString deleteQuestion(int row) const override;
    void reloadAfterDelete() override;
    void cellLeft(int row, int column) override;
    void enterRow(int row) override;
    QStringList listItems(int row, int column) const override;

  private:
    void list(retirees::RetireeSource::Listing listing, const QString& argument);
    void select(const QString& key);

    retirees::RetireeSource* m_source;
    QString m_selectedKey;
};

} // namespace kav
