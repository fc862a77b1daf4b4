// The program's keyboard habits as a clerk meets them: the control that has the focus is
// marked on screen however it was reached, Enter on a focused button presses it and Enter
// elsewhere presses no button from afar, the wheel over a closed drop-down box scrolls what
// holds it, and Up or Down in a table's cell stores the cell and closes its editor.
#include "EnterMovesFocus.h"
#include "MouseWheel.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>

#include <gtest/gtest.h>

#include <functional>

using namespace kav;
using kav::test::Wheel;
using namespace Qt::StringLiterals;

namespace {

// A small form: a text box where the focus starts, then the control looked at, then a spare
// box. Enter moves from field to field as in the program's forms.
struct Form {
    explicit Form(QWidget* control) : control(control) {
        auto* v = new QVBoxLayout(&window);
        first = new QLineEdit(&window);
        v->addWidget(first);
        control->setParent(&window);
        v->addWidget(control);
        v->addWidget(new QLineEdit(&window));
        first->installEventFilter(new EnterMovesFocus(first));
        window.show();
        QApplication::setActiveWindow(&window);
        first->setFocus();
    }
    QImage look() {
        QApplication::processEvents();
        return control->grab().toImage();
    }
    QWidget window;
    QLineEdit* first = nullptr;
    QWidget* control = nullptr;
};

TEST(FocusMark, TheFocusedControlLooksDifferentHoweverItWasReached) {
    struct Case {
        const char* what;
        std::function<QWidget*()> make;
    };
    const std::vector<Case> cases = {
        {"push button", [] { return new QPushButton(QStringLiteral("保存")); }},
        {"check box", [] { return new QCheckBox(QStringLiteral("代理人员")); }},
        {"radio button", [] { return new QRadioButton(QStringLiteral("男")); }},
        {"text box", [] { return new QLineEdit(QStringLiteral("1985.07")); }},
        {"drop-down box",
         [] {
             auto* c = new QComboBox;
             c->setEditable(true);
             c->addItems({QStringLiteral("本科"), QStringLiteral("硕士")});
             return c;
         }},
    };
    const QString shots = qEnvironmentVariable("KAVLOR_SHOTS");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Form form(c.make());
        const QImage without = form.look();
        ASSERT_FALSE(form.control->hasFocus());
        // Enter from the box before it, as a clerk walks a form.
        QTest::keyClick(form.first, Qt::Key_Return);
        ASSERT_TRUE(form.control->hasFocus());
        const QImage byEnter = form.look();
        EXPECT_TRUE(byEnter != without) << "reached by Enter, not marked";
        // A click elsewhere and back with the mouse.
        form.first->setFocus(Qt::MouseFocusReason);
        EXPECT_TRUE(form.look() == without) << "the mark stays after the focus left";
        form.control->setFocus(Qt::MouseFocusReason);
        EXPECT_TRUE(form.look() != without) << "reached by the mouse, not marked";
        if (!shots.isEmpty()) {
            QImage both(without.width() * 2 + 4, without.height(), QImage::Format_ARGB32);
            both.fill(Qt::white);
            QPainter p(&both);
            p.drawImage(0, 0, without);
            p.drawImage(without.width() + 4, 0, byEnter);
            p.end();
            both.save(QDir(shots).filePath(QStringLiteral("focus_%1.png").arg(QString::fromUtf8(c.what))));
        }
    }
}

// Enter on a focused button clicks it, once however long the key is held; Enter in a box
// only moves on.
TEST(EnterOnButton, PressesTheFocusedButtonOnly) {
    int clicks = 0;
    auto* button = new QPushButton(QStringLiteral("保存"));
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
    Form form(button);
    QTest::keyClick(form.first, Qt::Key_Return);
    ASSERT_TRUE(button->hasFocus());
    EXPECT_EQ(clicks, 0) << "Enter in the box pressed the button";
    QTest::keyClick(button, Qt::Key_Return);
    EXPECT_EQ(clicks, 1);
    QTest::keyClick(button, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(clicks, 2);
    QKeyEvent held(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(button, &held);
    EXPECT_EQ(clicks, 2) << "a held key pressed it again";
}

// In a dialog, whose push buttons Qt would make automatic defaults, Enter in a box, a check box or
// a closed drop-down box presses no button; a button the dialog names its default is pressed.
TEST(EnterInAField, PressesOnlyTheDefaultButtonTheDialogNames) {
    for (const bool named : {false, true}) {
        SCOPED_TRACE(named ? "a default named" : "no default named");
        QDialog dialog;
        auto* v = new QVBoxLayout(&dialog);
        QStringList clicked;
        for (const char* caption : {"删除", "保存"}) {
            auto* b = new QPushButton(QString::fromUtf8(caption), &dialog);
            QObject::connect(b, &QPushButton::clicked, [&clicked, b] { clicked << b->text(); });
            v->addWidget(b);
            if (named && b->text() == QStringLiteral("保存")) b->setDefault(true);
        }
        auto* box = new QLineEdit(&dialog);
        auto* check = new QCheckBox(QStringLiteral("所有单位"), &dialog);
        auto* list = new QComboBox(&dialog);
        list->addItems({QStringLiteral("甲"), QStringLiteral("乙")});
        for (QWidget* w :
             {static_cast<QWidget*>(box), static_cast<QWidget*>(check), static_cast<QWidget*>(list)})
            v->addWidget(w);
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        for (QWidget* field :
             {static_cast<QWidget*>(box), static_cast<QWidget*>(check), static_cast<QWidget*>(list)}) {
            clicked.clear();
            field->setFocus();
            QTest::keyClick(field, Qt::Key_Return);
            EXPECT_EQ(clicked, named ? QStringList({QStringLiteral("保存")}) : QStringList())
                << field->metaObject()->className();
        }
    }
}

// A drop-down box in a form taller than its window: the wheel over the closed box scrolls the
// form and leaves the box's choice alone, whether the box takes typing or not.
TEST(WheelOverAClosedList, ScrollsTheFormAndChangesNothing) {
    for (const bool editable : {false, true}) {
        SCOPED_TRACE(editable ? "open-ended list" : "list of its own items");
        QScrollArea area;
        auto* form = new QWidget;
        auto* v = new QVBoxLayout(form);
        auto* list = new QComboBox;
        list->setEditable(editable);
        list->addItems({QStringLiteral("事业技工"), QStringLiteral("事业普工"), QStringLiteral("事业专技")});
        v->addWidget(list);
        v->addSpacing(2000);
        area.setWidget(form);
        area.resize(300, 200);
        area.show();
        QApplication::setActiveWindow(&area);
        int chosen = 0;
        QObject::connect(list, &QComboBox::activated, [&chosen] { ++chosen; });
        QScrollBar* bar = area.verticalScrollBar();
        ASSERT_EQ(bar->value(), 0);
        list->setFocus();
        Wheel(list, -1);
        EXPECT_EQ(list->currentText(), QStringLiteral("事业技工"));
        EXPECT_EQ(chosen, 0);
        EXPECT_GT(bar->value(), 0) << "the form did not scroll";
        Wheel(list, 1);
        EXPECT_EQ(list->currentText(), QStringLiteral("事业技工"));
        EXPECT_EQ(chosen, 0);
    }
}

// A drop-down box of three items for the cells of a column, taking typing or not. The text of
// one that takes typing is selected on opening, as a text box's is, so typing replaces it.
class ListDelegate : public QStyledItemDelegate {
  public:
    ListDelegate(bool typing, QObject* parent) : QStyledItemDelegate(parent), m_typing(typing) {}
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override {
        auto* box = new QComboBox(parent);
        box->setEditable(m_typing);
        box->addItems({u"甲"_s, u"乙"_s, u"丙"_s});
        return box;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        QStyledItemDelegate::setEditorData(editor, index);
        if (QLineEdit* line = static_cast<QComboBox*>(editor)->lineEdit()) line->selectAll();
    }

  private:
    bool m_typing;
};

// A table of three rows in a window of its own, with a plain view and delegate as any table of
// the program has: a text column, a column of a list that takes typing, one of a list of its own
// items, and one of numbers (a spin box).
struct Table {
    enum Column { Text, TypedList, OwnList, Number };
    Table() {
        for (int r = 0; r < 3; ++r)
            model.appendRow({new QStandardItem(u"文%1"_s.arg(r)), new QStandardItem(u"乙"_s),
                             new QStandardItem(u"乙"_s), new QStandardItem});
        for (int r = 0; r < 3; ++r)
            model.setData(model.index(r, Number), 5, Qt::EditRole);
        view.setModel(&model);
        view.setItemDelegateForColumn(TypedList, new ListDelegate(true, &view));
        view.setItemDelegateForColumn(OwnList, new ListDelegate(false, &view));
        view.setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                             QAbstractItemView::AnyKeyPressed);
        view.resize(500, 200);
        view.show();
        QApplication::setActiveWindow(&view);
        (void)QTest::qWaitForWindowActive(&view);
    }
    // Opens the cell's editor with F2, as the clerk does.
    QWidget* open(int row, int column) {
        view.setFocus();
        view.setCurrentIndex(model.index(row, column));
        QTest::keyClick(&view, Qt::Key_F2);
        return view.indexWidget(model.index(row, column));
    }
    QString text(int row, int column) const { return model.index(row, column).data().toString(); }
    // Whether an editor is open in the cell.
    bool editing(int row, int column) const { return view.indexWidget(model.index(row, column)) != nullptr; }
    static void Type(const QString& text) {
        for (const QChar ch : text)
            QTest::keyClicks(QApplication::focusWidget(), QString(ch));
    }
    static void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
        QApplication::processEvents();
    }

    QStandardItemModel model;
    QTableView view;
};

// In a text box or a drop-down box of a cell, Up and Down store the cell and close its editor,
// then move as from the cell without one; where there is no row to move to, what is typed next
// starts the cell afresh instead of being added to it.
TEST(ArrowsInATableCell, StoreTheCellAndCloseItsEditor) {
    const struct {
        const char* what;
        Table::Column column;
        int row;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int rowAfter;
    } cases[] = {
        {"text, Up on the first row", Table::Text, 0, Qt::Key_Up, Qt::NoModifier, 0},
        {"text, Down on the last row", Table::Text, 2, Qt::Key_Down, Qt::NoModifier, 2},
        {"text, Down on the keypad on the last row", Table::Text, 2, Qt::Key_Down, Qt::KeypadModifier, 2},
        {"text, Down in the middle", Table::Text, 1, Qt::Key_Down, Qt::NoModifier, 2},
        {"text, Up in the middle", Table::Text, 1, Qt::Key_Up, Qt::NoModifier, 0},
        {"list taking typing, Up on the first row", Table::TypedList, 0, Qt::Key_Up, Qt::NoModifier, 0},
        {"list taking typing, Down on the last row", Table::TypedList, 2, Qt::Key_Down, Qt::NoModifier, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Table t;
        ASSERT_NE(t.open(c.row, c.column), nullptr);
        // A drop-down box that takes typing shows what is typed in its own text box.
        auto* box = qobject_cast<QComboBox*>(QApplication::focusWidget());
        QLineEdit* typedIn = box ? box->lineEdit() : qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(typedIn, nullptr);
        typedIn->selectAll();
        Table::Type(u"30"_s);
        Table::Press(c.key, c.modifiers);
        EXPECT_EQ(t.text(c.row, c.column), u"30"_s);
        EXPECT_FALSE(t.editing(c.row, c.column)) << "the cell's editor stayed open";
        EXPECT_EQ(t.view.currentIndex(), t.model.index(c.rowAfter, c.column));
        EXPECT_EQ(QApplication::focusWidget(), &t.view);
        // The next number opens the cell it lands in afresh.
        Table::Type(u"40"_s);
        Table::Press(Qt::Key_Return);
        EXPECT_EQ(t.text(c.rowAfter, c.column), u"40"_s);
        if (c.rowAfter != c.row) {
            EXPECT_EQ(t.text(c.row, c.column), u"30"_s);
        }
    }
}

// A list not shown open steps through no items: the arrow leaves the cell with its choice. A list
// shown open keeps the keys for moving in it, Alt+Down still shows a closed one, and a spin box
// keeps them for stepping its number.
TEST(ArrowsInATableCell, LeaveOpenListsAndSpinBoxesTheirOwnUse) {
    const struct {
        const char* what;
        Table::Column column;
        // Run on the open editor; what the cell's editor shows afterwards.
        std::function<QString(QWidget* editor)> act;
        QString shows; // empty: the editor is closed
        QString cell;  // the cell's text afterwards
        int rowAfter;
    } cases[] = {
        {"Down on a closed list", Table::OwnList,
         [](QWidget*) {
             Table::Press(Qt::Key_Down);
             return QString();
         },
         QString(), u"乙"_s, 2},
        {"Down in a list shown open", Table::OwnList,
         [](QWidget* editor) {
             auto* box = static_cast<QComboBox*>(editor);
             box->showPopup();
             QApplication::processEvents();
             QWidget* list = QApplication::activePopupWidget();
             if (!list) return u"no list shown"_s;
             // The key goes where the platform sends it: the open list.
             QTest::keyClick(list->windowHandle(), Qt::Key_Down);
             return box->view()->currentIndex().data().toString();
         },
         u"丙"_s, u"乙"_s, 1},
        {"Alt+Down on a closed list", Table::OwnList,
         [](QWidget* editor) {
             Table::Press(Qt::Key_Down, Qt::AltModifier);
             return static_cast<QComboBox*>(editor)->view()->isVisible() ? u"shown"_s : u"not shown"_s;
         },
         u"shown"_s, u"乙"_s, 1},
        {"Up in a spin box", Table::Number,
         [](QWidget* editor) {
             Table::Press(Qt::Key_Up);
             return QString::number(static_cast<QSpinBox*>(editor)->value());
         },
         u"6"_s, u"5"_s, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Table t;
        QWidget* editor = t.open(1, c.column);
        ASSERT_NE(editor, nullptr);
        const QPointer<QWidget> open(editor);
        const QString shows = c.act(editor);
        if (c.shows.isEmpty()) {
            EXPECT_FALSE(t.editing(1, c.column)) << "the cell's editor stayed open";
        } else {
            EXPECT_EQ(shows, c.shows);
            EXPECT_TRUE(open && t.editing(1, c.column)) << "the cell's editor was closed";
        }
        EXPECT_EQ(t.text(1, c.column), c.cell);
        EXPECT_EQ(t.view.currentIndex().row(), c.rowAfter);
        if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    }
}

} // namespace
