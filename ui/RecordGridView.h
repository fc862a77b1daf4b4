#pragma once
// The record grid's view: a table that offers each key to the grid's editing pattern before its
// own handling, and a header whose captions wrap over one or two lines.

#include "ColumnLayout.h"

#include <QTableView>

#include <functional>

namespace kav {

class RecordGridDelegate;

class RecordGridView : public QTableView {
    Q_OBJECT
  public:
    explicit RecordGridView(QWidget* parent = nullptr);

    // Asked first for every key pressed without modifiers; true when it was handled.
    void setKeyHandler(std::function<bool(int key)> handler) { m_keyHandler = std::move(handler); }
    void setGridDelegate(RecordGridDelegate* delegate);
    void setHeaderLines(int lines);
    int headerLines() const;

    // Writes what is typed in the open editor to the model.
    void commitOpenEditor();
    // Closes the open editor without taking its text.
    void dropOpenEditor();

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    // F4 and Alt+Down on a drop-down cell open its editor with the list shown, as the two keys
    // do in an open drop-down box; false when the current cell has no list to show.
    bool showListOfCurrentCell();

    RecordGridDelegate* m_delegate = nullptr;
    std::function<bool(int)> m_keyHandler;
};

} // namespace kav
