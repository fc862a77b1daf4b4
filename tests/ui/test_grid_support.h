#pragma once
// Driving a record grid as a clerk does: a window with the grid and another field to take the
// focus, typing into cells, choosing from lists, keys and clicks.

#include "RecordGrid.h"
#include "TestDb.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>

namespace kav::test {

class GridHost {
  public:
    GridHost() {
        auto* layout = new QVBoxLayout(&window);
        elsewhere = new QLineEdit(&window);
        layout->addWidget(elsewhere);
        window.resize(1000, 520);
    }
    void add(QWidget* grid) { window.layout()->addWidget(grid); }
    void show() {
        window.show();
        window.activateWindow();
        (void)QTest::qWaitForWindowActive(&window);
    }
    // The clerk clicks into another field of the window.
    void leaveGrid() {
        elsewhere->setFocus(Qt::MouseFocusReason);
        QApplication::processEvents();
    }

    QWidget window;
    QLineEdit* elsewhere = nullptr;
};

inline QWidget* FocusOf(RecordGrid& g) {
    QWidget* w = QApplication::focusWidget();
    return w ? w : g.view();
}

inline void Press(RecordGrid& g, int key) {
    QTest::keyClick(FocusOf(g), Qt::Key(key));
    QApplication::processEvents();
}

// Sends text as typed characters, so that non-Latin text reaches the cell as well.
inline void SendText(RecordGrid& g, const QString& text) {
    for (QChar ch : text) {
        QWidget* w = FocusOf(g);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(FocusOf(g), &release);
    }
    QApplication::processEvents();
}

// Moves to a cell as the clerk would (leaving a row runs its check) and types over it.
inline void Type(RecordGrid& g, int row, int column, const QString& text) {
    g.view()->setFocus(Qt::MouseFocusReason);
    g.moveTo(row, column);
    if (text.isEmpty()) {
        QTest::keyClick(g.view(), Qt::Key_F2);
        if (auto* line = qobject_cast<QLineEdit*>(QApplication::focusWidget())) line->clear();
        return;
    }
    SendText(g, text);
}

// Opens the drop-down list of a cell and chooses an item.
inline bool Choose(RecordGrid& g, int row, int column, const QString& item) {
    g.view()->setFocus(Qt::MouseFocusReason);
    g.moveTo(row, column);
    QTest::keyClick(g.view(), Qt::Key_F2);
    auto* combo = qobject_cast<QComboBox*>(QApplication::focusWidget());
    if (!combo) return false;
    const int i = combo->findText(item);
    if (i < 0) return false;
    combo->setCurrentIndex(i);
    emit combo->activated(i);
    QApplication::processEvents();
    return true;
}

// The items the drop-down list of a cell offers.
inline QStringList ListOf(RecordGrid& g, int row, int column) {
    g.view()->setFocus(Qt::MouseFocusReason);
    g.moveTo(row, column);
    QTest::keyClick(g.view(), Qt::Key_F2);
    QStringList items;
    if (auto* combo = qobject_cast<QComboBox*>(QApplication::focusWidget())) {
        for (int i = 0; i < combo->count(); ++i)
            items << combo->itemText(i);
        QTest::keyClick(combo, Qt::Key_Escape);
    }
    return items;
}

inline void Click(RecordGrid& g, int row, int column) {
    const QModelIndex i = g.model()->index(row, column);
    QTest::mouseClick(g.view()->viewport(), Qt::LeftButton, {}, g.view()->visualRect(i).center());
    QApplication::processEvents();
}

// The rows of a query as texts, one "a|b|c" per row.
inline QStringList Rows(Db& db, const QString& sql, const QVariantList& values = {}) {
    QStringList out;
    for (const Row& r : db.query(sql, values)) {
        QStringList cells;
        for (int i = 0; i < r.size(); ++i)
            cells << (r.at(i).isValid() ? r.at(i).toString() : QStringLiteral("<null>"));
        out << cells.join('|');
    }
    return out;
}

inline QStringList GridTexts(const RecordGrid& g, int column) {
    QStringList out;
    for (int r = 0; r < g.rowCount(); ++r)
        out << g.text(r, column);
    return out;
}

} // namespace kav::test
