#pragma once
// What a record grid asks of the records behind it: the rows to show, the check of a row the
// clerk leaves, its store and its delete. The grid widget knows no table; a source knows no
// widget, so every rule about what may be stored is tested without a window.

#include "Db.h"
#include "RecordTable.h"

#include <QStringList>

#include <vector>

namespace kav::gridlogic {

// A row's mark, kept apart from its text: loaded or saved ("U"), edited since ("E"), new and not
// yet stored ("N"); None is the placeholder row of an empty list.
enum class RowMark { None, Loaded, Edited, New };

// One row as the grid holds it: the texts indexed by column (column 0, the marker column, is
// unused) and the texts as they were loaded or last stored.
struct RowTexts {
    QStringList cells;
    QStringList stored;
    RowMark mark = RowMark::None;

    QString text(int column) const { return cells.value(column); }
    QString storedText(int column) const { return stored.value(column); }
};

// The answer of a row check. A refusal carries the text the clerk is shown, as a warning box
// without a title or as the usual notice, and may name a cell to empty (a key that is taken).
struct Verdict {
    enum class Kind { Pass, Warning, Notice };
    Kind kind = Kind::Pass;
    QString text;
    int clearColumn = -1;

    bool passed() const { return kind == Kind::Pass; }
    static Verdict pass() { return {}; }
    static Verdict warning(const QString& text) { return {Kind::Warning, text, -1}; }
    static Verdict notice(const QString& text, int clearColumn = -1) {
        return {Kind::Notice, text, clearColumn};
    }
};

// The refusal of a store that wrote nothing, as the clerk is told it; a pass when it was stored.
inline Verdict StoreVerdict(records::Written written) {
    if (written == records::Written::Stored) return Verdict::pass();
    return Verdict::notice(records::RefusalText(written));
}

// One row a load hands over: the texts of columns 1 onward, and the data-check mark of the
// record (the view colours rows by it; empty for none).
struct LoadedRow {
    QStringList cells;
    QString checkMark;
};

class GridSource {
  public:
    virtual ~GridSource() = default;
    // The rows to show, in the grid's order. Throws DbError.
    virtual std::vector<LoadedRow> load() = 0;
    // The check run when a row is left. Throws DbError when the records cannot be read.
    virtual Verdict check(const RowTexts&) { return Verdict::pass(); }
    // Stores the row: an update for Edited, an insert for New. A refusal when nothing could be
    // written (the row keeps waiting, and the clerk is told why). Throws DbError.
    virtual Verdict store(const RowTexts&) { return Verdict::pass(); }
    // Deletes the record of the row; a row that holds none deletes nothing. Throws DbError.
    virtual void remove(const RowTexts&) {}
};

} // namespace kav::gridlogic
