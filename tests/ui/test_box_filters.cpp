/*
 * Tests the key filters on line edits. TypeInto sends each character as a text-only key press into
 * a fresh box, then counts the filter's refusals and the beeps caught through the static beep
 * hook. A table of cases checks which text survives and that each refusal beeps once. Two further
 * tests check that editing keys and a typed point that replaces a selection pass without a beep,
 * and that a month box rewrites its text when editing finishes.
 */
#include "BoxFilters.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

using namespace kav;

namespace {

struct Typed {
    QString text;
    int refusals = 0;
    int beeps = 0;
};

// Types each character as a key press into a fresh box of the given kind, after `start`.
Typed TypeInto(BoxKeyFilter* (*make)(QLineEdit*), const QString& keys, const QString& start = {}) {
    int beeps = 0;
    // The hook is static and captures the local `beeps` by reference, so it is cleared before
    // returning; otherwise a later beep would write to a variable that no longer exists.
    BoxKeyFilter::setBeep([&] { ++beeps; });
    QLineEdit box;
    BoxKeyFilter* filter = make(&box);
    box.setText(start);
    // Placing the cursor at the end makes the typed keys follow `start`.
    box.setCursorPosition(start.size());
    // Key events carrying their text, as a keyboard or an input method sends them.
    for (const QChar c : keys) {
        // The key code is 0, so the filter decides on the event's text alone.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(&box, &press);
    }
    // The counts are read before the hook is cleared.
    Typed out{box.text(), filter->refusals(), beeps};
    BoxKeyFilter::setBeep({});
    return out;
}

} // namespace

TEST(BoxFilters, RefusedKeysBeepAndAreDropped) {
    struct Case {
        const char* name;
        BoxKeyFilter* (*make)(QLineEdit*);
        QString keys;
        QString start;
        QString text;
        int refusals;
    };
    // For example, "1.2.3" in an amount box keeps 1, the point and 2, refuses the second point and
    // keeps 3, giving "1.23" with one refusal. "1,2-3" refuses the comma and the minus, giving 2
    // refusals.
    const Case cases[] = {
        {"month takes digits and points", MakeMonthBox, "1985.07", "", "1985.07", 0},
        {"a letter in a month box", MakeMonthBox, "19a85", "", "1985", 1},
        {"amount with one point", MakeAmountBox, "2680.5", "", "2680.5", 0},
        {"a second point is refused", MakeAmountBox, "1.2.3", "", "1.23", 1},
        {"a point after a stored one", MakeAmountBox, ".5", "12.", "12.5", 1},
        {"a comma or minus in an amount", MakeAmountBox, "1,2-3", "", "123", 2},
        {"full-width digits are letters here", MakeAmountBox, "１2", "", "2", 1},
        {"number box has no point", MakeNumberBox, "2.5", "", "25", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Typed t = TypeInto(c.make, c.keys, c.start);
        EXPECT_EQ(t.text, c.text);
        EXPECT_EQ(t.refusals, c.refusals);
        EXPECT_EQ(t.beeps, c.refusals);
    }
}

TEST(BoxFilters, EditingKeysAlwaysPass) {
    int beeps = 0;
    BoxKeyFilter::setBeep([&] { ++beeps; });
    QLineEdit box;
    MakeAmountBox(&box);
    box.setText("12.5");
    // Trace: backspace at position 4 removes "5", leaving "12." with the cursor at 3. Left moves
    // it to 2, and Delete removes the point, leaving "12".
    box.setCursorPosition(4);
    QTest::keyClick(&box, Qt::Key_Backspace);
    QTest::keyClick(&box, Qt::Key_Left);
    QTest::keyClick(&box, Qt::Key_Delete);
    EXPECT_EQ(box.text(), "12");
    // A point typed over the selected old point replaces it.
    box.setText("1.5");
    // The stored point is selected, so the typed point replaces it rather than becoming a second
    // one.
    box.setSelection(1, 1);
    QTest::keyClicks(&box, ".");
    EXPECT_EQ(box.text(), "1.5");
    EXPECT_EQ(beeps, 0);
    BoxKeyFilter::setBeep({});
}

TEST(BoxFilters, AMonthBoxIsNormalisedWhenLeft) {
    const struct {
        QString typed, left;
    } cases[] = {{"85.7", "1985.07"}, {"2011.7", "2011.07"}, {"1985", ""}, {"", ""}, {"1990.10", "1990.10"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        QLineEdit box;
        MakeMonthBox(&box);
        box.setText(c.typed);
        // The signal is emitted directly, so no focus change is needed for the box to be
        // normalised.
        emit box.editingFinished();
        EXPECT_EQ(box.text(), c.left);
    }
}
