#pragma once
// A retiree's pay sheet as one table of 19 rows and 9 columns: two header rows, the person's row,
// and two panels side by side (the pay before retirement on the left, the pension on the right),
// each row a label and an amount. The sheet is opened from the retiree's first stored sheet or
// made new from the retiree row and the newest salary row, and saved as one txtz row with the
// pension written into the retiree row, both in one transaction.
//
// Row 0 holds the column titles (row 1 is covered by them); column 0 is never shown.

#include "Db.h"

#include <QAbstractTableModel>
#include <QStringList>

#include <optional>

namespace kav::retirees {

class PensionPayModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    static constexpr int Rows = 19;
    static constexpr int Columns = 9;

    enum Row : int {
        PersonRow = 2,
        HeadingRow = 3,
        PercentRow = 4,  // right amount: the pension percentage
        DiscountRow = 5, // right amount: the discounted pay
        GradePayRow = 5, // left amount: the grade pay
        HigherRow = 6,   // left amount: 高出30%部分, kept in its own column too
        FirstPanelRow = 4,
        FirstFreeRow = 12,
        TotalRow = 18, // right amount: the total pension
    };
    // The person's row.
    enum PersonColumn : int {
        NameCol = 1,
        SexCol,
        BornCol,
        WorkStartCol, // 参加工作时间
        PostCol,
        PayStartCol, // 起薪时间
        UnitCol,     // 工作单位
        ApprovingCol // 批准单位
    };
    // The panels of rows 3 to 18.
    enum PanelColumn : int { LeftLabel = 1, LeftAmount = 4, RightLabel = 5, RightAmount = 8 };

    // A block of cells shown as one.
    struct Span {
        int row, column, rows, columns;
    };
    static const QList<Span>& Spans();
    // The choices of the percentage cell.
    static const QStringList& Percentages();
    // The 60 cells kept in txtz.内容: rows 4 to 18, columns 1, 4, 5 and 8.
    static bool IsPackedCell(int row, int column);
    // The discounted pay and the total: always computed from their inputs, never typed.
    static bool IsComputedCell(int row, int column);
    // The amounts of both panels a clerk types (the percentage is chosen, not typed).
    static bool IsTypedAmountCell(int row, int column);
    // 参加工作时间 and 起薪时间: months, brought into form when typed.
    static bool IsMonthCell(int row, int column);
    // Whether a clerk may type into the cell: rows 2 and 4 to 18, where a cell shows, except the
    // computed ones.
    static bool IsEditableCell(int row, int column);
    // What the packed cells cannot hold: the separator of txtz.内容.
    static bool TakesText(int row, int column, const QString& text);

    explicit PensionPayModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Opens the first stored sheet of the retiree or, when there is none, a new one: row 2 from
    // the retiree row, the pay before retirement from the newest salary row, and the next number
    // of the current year. Throws DbError.
    void open(Db& db, const QString& key, const QString& currentYear);

    QString text(int row, int column) const;
    // A clerk's edit. False, and nothing changes, for a cell that takes no typing or a text it
    // cannot hold. Months are brought into form (a text that is no month stays as typed, for
    // the save to refuse); the computed amounts follow every change of their inputs.
    bool edit(int row, int column, const QString& text);

    QString key() const { return m_key; }
    QString year() const { return m_year; }
    QString number() const { return m_number; }
    // The year and the number are typed until the sheet is first stored; false afterwards.
    bool setYear(const QString& year);
    bool setNumber(const QString& number);
    bool yearAndNumberEditable() const { return m_rowId == 0; }

    // No stored row yet.
    bool isNew() const { return m_rowId == 0; }
    // The save is offered until the sheet is saved in this opening, and again after any later
    // edit; the forms print only what is stored, so only while it is not offered.
    bool saveEnabled() const { return !m_savedThisOpening || m_changedSinceSave; }
    bool mayPrint() const { return !saveEnabled(); }
    // A clerk's edit since the sheet was opened or last saved.
    bool hasUnsavedEdits() const { return m_changedSinceSave; }

    // The retiree's category, grade and step as the sheet's stored row holds them (for a new
    // sheet: the retiree row's category, the newest salary row's grade and step).
    QString category() const { return m_category; }
    QString grade() const { return m_grade; }
    QString step() const { return m_step; }

    // The packed cells, as txtz.内容 keeps them.
    QString content() const;

    // Stores the sheet: a new one as a txtz row under the year and number, a stored one (or
    // the one stored in this opening) by updating that row; and the pension into the retiree
    // row. Gives the reason when nothing was written (checked before anything is); throws
    // DbError when the database fails, with everything rolled back.
    std::optional<QString> save(Db& db);

  signals:
    // The save became offered or not, or the year and number boxes were closed.
    void stateChanged();

  private:
    void clear();
    void layOutLabels();
    void put(int row, int column, const QString& text);
    void followChange(int row, int column);

    QString m_cells[Rows][Columns];
    QString m_key, m_year, m_number, m_category, m_grade, m_step;
    qint64 m_rowId = 0;
    bool m_savedThisOpening = false;
    bool m_changedSinceSave = false;
    bool m_loading = false;
};

} // namespace kav::retirees
