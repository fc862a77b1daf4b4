// The program's keyboard habits as a clerk meets them: the control that has the focus is
// marked on screen however it was reached, Enter on a focused button presses it and Enter
// elsewhere presses no button from afar, and the wheel over a closed drop-down box scrolls what
// holds it.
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
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>

#include <gtest/gtest.h>

using namespace kav;
using kav::test::Wheel;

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

} // namespace
