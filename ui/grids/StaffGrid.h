#pragma once
// The staff grid of the main window: the serving staff of the current unit (dab), of one duty
// within it, or the result of a name search over all units. The row the clerk enters selects
// the person whose records the four record grids show.

#include "AppState.h"
#include "RecordGrid.h"
#include "StaffSource.h"

#include <functional>

namespace kav {

class StaffGrid : public RecordGrid {
    Q_OBJECT
  public:
    StaffGrid(Db& db, AppState& state, Notifier& notifier, QWidget* parent = nullptr);

    // The staff of a unit, in their order, amounts formatted and rows coloured by their
    // data-check mark; the person keepKey names stays the current one when listed, else the
    // first person becomes it. A pending edit is saved first; when that fails the grid stays
    // as it is and the result is false.
    bool loadUnit(const QString& unitCode, const QString& keepKey = QString());
    // The persons of the loaded unit with the given duty (the empty duty: persons without one).
    bool setDutyFilter(const QString& duty);
    // The persons over all units whose name contains the text. An empty text does nothing.
    bool searchName(const QString& text);
    // Shows the same list again (unit, duty or search) and keeps the current person when it
    // is still listed.
    bool reload();

    QString unitCode() const;
    QString currentPersonKey() const { return m_personKey; }
    QString currentPersonName() const;
    bool isNameSearchActive() const { return m_nameSearchActive; }
    // A unit chosen in the tree ends the name search.
    void endNameSearch() { m_nameSearchActive = false; }

    // Asked before another person is selected; false keeps the current one. The window makes
    // sure here that the record grids can follow (their pending edits stored or given up).
    void setPersonChangeGuard(std::function<bool()> guard) { m_personChangeGuard = std::move(guard); }
    // Forgets the pending edit of a person whose records were deleted elsewhere, so that the
    // reload does not store the row again.
    void forgetPendingRowOf(const QString& key);

    // Asks and deletes the person of the active row with all the person's records, then
    // reloads the unit (the pop-up menu's 删除 does the same as the Delete key).
    void deleteCurrentPerson();

    // The cell button of 高套低套 opens the placement dialog once that dialog exists; until
    // then the button is drawn disabled.
    void setPlacementDialogAvailable(bool available);
    int placementRow() const { return m_placementRow; }
    // Writes the code the placement dialog returned into the row whose button was pressed;
    // the row is stored when it is left or the grid loses the focus.
    void applyPlacementResult(const QString& code);

  signals:
    // The person whose records the other grids show (empty: none).
    void currentPersonChanged(const QString& key);
    // The unit whose tree node should be highlighted while a name search is shown.
    void personUnitShown(const QString& unitName);
    // The placement dialog should open for the row (DialogTag and DialogValue are set).
    void placementRequested(int row);

  protected:
    void rowStored(int row, RowMark mark) override;
    bool mayAddRow() override;
    void prepareNewRow(int row) override;
    QString deleteQuestion(int row) const override;
    void reloadAfterDelete() override;
    void cellLeft(int row, int column) override;
    void enterRow(int row) override;
    void buttonPressed(int row, int column) override;
    void upKeyHandled() override;
    bool rowChangeAllowed() override;

  private:
    void list(gridlogic::StaffSource::Listing listing, const QString& argument, const QString& keepKey);
    void selectPerson(const QString& key);

    gridlogic::StaffSource* m_source;
    AppState& m_state;
    QString m_personKey;
    bool m_nameSearchActive = false;
    int m_placementRow = -1;
    std::function<bool()> m_personChangeGuard;
};

} // namespace kav
