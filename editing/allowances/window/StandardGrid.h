#pragma once
// The grid of the allowance-standard editor: month, category and post locked, the amount typed
// as digits and a point. An amount is stored in its own row when its cell or row is left and
// when the grid loses the focus; a reload forgets the row being edited.

#include "RecordGrid.h"
#include "StandardKind.h"
#include "StandardSource.h"

namespace kav {

class StandardGrid : public RecordGrid {
    Q_OBJECT
  public:
    StandardGrid(Db& db, Notifier& notifier, const allowances::StandardKind& kind, QWidget* parent = nullptr);

    // Both store what waits first and load nothing when that fails. False then, or when the
    // rows could not be read (the error shown).
    bool loadAll();
    bool loadMonth(const QString& month);

  protected:
    bool mayAddRow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    bool reload();
    void amountCellLeft(const QModelIndex& now, const QModelIndex& before);
    allowances::StandardSource* m_source;
};

} // namespace kav
