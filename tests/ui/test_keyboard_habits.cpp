// The program's keyboard habits as a clerk meets them: the control that has the focus is
// marked on screen however it was reached, and Enter on a focused button presses it.
#include "EnterMovesFocus.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace kav;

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

} // namespace
