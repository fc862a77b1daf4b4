#pragma once
// The common ground of the grids that show one person's records (education, appraisals,
// career events, salary history): the person they show, their reload, the refusal of Down
// when no stored person is selected, and the unit a new record belongs to.

#include "AppState.h"
#include "RecordGrid.h"

namespace kav {

class PersonRecordGrid : public RecordGrid {
    Q_OBJECT
  public:
    PersonRecordGrid(Db& db, AppState& state, Notifier& notifier, const QString& noPersonMessage,
                     QWidget* parent = nullptr);

    // Shows the records of a person (empty key: no person). A pending edit is saved first;
    // when that save fails the grid keeps its rows and the result is false. When the records
    // cannot be read the error is shown and the grid shows none (it reads them again before a
    // record is added).
    bool loadPerson(const QString& key);
    // Loads the same person again.
    bool reload() { return loadPerson(m_personKey); }
    QString personKey() const { return m_personKey; }

  protected:
    // The rows of the current person, in the grid's order.
    virtual QList<GridRow> queryRows() = 0;

    bool mayAddRow() override;
    void reloadAfterDelete() override;

    AppState& state() const { return m_state; }
    // The person's own unit (单位编号, 所属单位) from the staff table, so that a record added
    // while another unit is selected (after a name search) still belongs to the person's
    // unit; the current unit when the staff row is missing.
    std::pair<QString, QString> personUnit();
    // Runs the grid's query and shows its rows; false (the error shown, no rows) when the
    // query fails.
    bool fill();
    // The check of a new row's key: a key the person already has in the table is refused with
    // "无效的数据请检查！" and the cell is emptied. The table and its key column come from the
    // grid's fixed names.
    bool newKeyIsFree(int row, int column, const QString& table, const QString& keyColumn);

  private:
    AppState& m_state;
    QString m_noPersonMessage;
    QString m_personKey;
    bool m_loadFailed = false;
};

// "是" when a check-box cell is ticked, else "否".
QString YesNo(const QString& checkText);
// "1" for a stored "是", else "0".
QString CheckText(const QString& yesNo);
// 特殊岗位 as the grids show it: "是" and "教护" as "教护", "特教" and "农林水" as stored,
// anything else empty.
QString SpecialPostShown(const QString& stored);

} // namespace kav
