// The program's message boxes: whatever the text, the box fits the screen, its first sentence
// shown and every line of the text kept behind its details.
#include "BoxNotifier.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

using namespace kav;

namespace {

struct SeenBox {
    bool shown = false;
    QSize size;
    QString text;
    QString details;
};

// Shows a box through the notifier and looks at it as it stands on the screen, then closes it.
SeenBox Show(const std::function<void(BoxNotifier&)>& show) {
    SeenBox seen;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        seen.shown = box->isVisible();
        seen.size = box->frameGeometry().size().expandedTo(box->sizeHint());
        seen.text = box->text();
        seen.details = box->detailedText();
        box->done(0);
    });
    BoxNotifier notifier;
    show(notifier);
    return seen;
}

} // namespace

TEST(BoxNotifier, EveryBoxFitsTheScreenAndKeepsTheWholeTextInItsDetails) {
    const QRect screen = QApplication::primaryScreen()->availableGeometry();
    QStringList problems;
    for (int page = 1; page <= 100; ++page)
        problems << QStringLiteral("*** in database main ***\nPage %1: btreeInitPage() returns error code 11")
                        .arg(page * 37);
    const QString sentence =
        QStringLiteral("所选文件不能用来恢复数据。文件 /media/u/jbk.mdb 已损坏（完整性检查没有通过）。");
    const QString lines = sentence + QLatin1Char('\n') + problems.join(QLatin1Char('\n'));
    // One line with no break in it, as a long list of names joined together.
    const QString oneLine = sentence + QStringLiteral("张三、").repeated(800);

    struct Case {
        const char* what;
        QString text;
        std::function<void(BoxNotifier&, const QString&)> show;
        QString extraDetails;
    };
    const std::vector<Case> cases = {
        {"a hundred lines", lines,
         [](BoxNotifier& n, const QString& t) { n.message("提示信息", t, MsgIcon::Warning); }},
        {"one very long line", oneLine,
         [](BoxNotifier& n, const QString& t) { n.message("提示信息", t, MsgIcon::Warning); }},
        {"a question", lines, [](BoxNotifier& n, const QString& t) { n.confirm(t); }},
        {"with details of its own", lines,
         [](BoxNotifier& n, const QString& t) {
             n.detailedMessage("提示信息", t, "另附的说明", MsgIcon::Warning);
         },
         "另附的说明"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SeenBox box = Show([&](BoxNotifier& n) { c.show(n, c.text); });
        ASSERT_TRUE(box.shown);
        EXPECT_LE(box.size.height(), screen.height());
        EXPECT_LE(box.size.width(), screen.width());
        EXPECT_TRUE(box.text.startsWith(sentence)) << box.text.toStdString();
        EXPECT_TRUE(box.details.contains(c.text)) << "every line can still be read and copied";
        if (!c.extraDetails.isEmpty()) EXPECT_TRUE(box.details.contains(c.extraDetails));
    }

    // A short text is shown whole, with no details.
    const SeenBox shortBox = Show(
        [&](BoxNotifier& n) { n.message("提示信息", QStringLiteral("导出数据完毕！"), MsgIcon::Warning); });
    ASSERT_TRUE(shortBox.shown);
    EXPECT_EQ(shortBox.text, QStringLiteral("导出数据完毕！"));
    EXPECT_TRUE(shortBox.details.isEmpty());
}

// A question opens with the answer chosen that its kind asks for, and Enter gives that answer:
// the confirmation of a deletion that cannot be undone opens with 取消, so an Enter typed on
// from before deletes nothing.
TEST(BoxNotifier, EnterGivesTheAnswerTheQuestionOpensWith) {
    struct Case {
        const char* what;
        std::function<bool(BoxNotifier&)> ask;
        QMessageBox::StandardButton chosen;
        bool answer;
    };
    const std::vector<Case> cases = {
        {"confirmation", [](BoxNotifier& n) { return n.confirm(QStringLiteral("您确认退出吗?")); },
         QMessageBox::Ok, true},
        {"deletion",
         [](BoxNotifier& n) {
             return n.confirmDeletion(QStringLiteral("您确认删除财政局所有数据吗，请注意删除后无法恢复！"));
         },
         QMessageBox::Cancel, false},
        {"giving up an edit",
         [](BoxNotifier& n) {
             return n.ask(QStringLiteral("提示信息"), QStringLiteral("是否放弃修改？"),
                          MsgButtons::YesNoDefaultNo, MsgIcon::Question);
         },
         QMessageBox::No, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QAbstractButton* focused = nullptr;
        QAbstractButton* expected = nullptr;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            expected = box->button(c.chosen);
            focused = qobject_cast<QAbstractButton*>(box->focusWidget());
            QTest::keyClick(box->focusWidget() ? box->focusWidget() : box, Qt::Key_Return);
            // A box Enter did not close is closed here, with no answer.
            if (box->isVisible()) box->done(-1);
        });
        BoxNotifier notifier;
        const bool answer = c.ask(notifier);
        ASSERT_NE(expected, nullptr);
        EXPECT_EQ(focused, expected) << (focused ? focused->text().toStdString() : std::string("nothing"));
        EXPECT_EQ(answer, c.answer);
    }
}

TEST(BoxNotifier, EnterClosesTheBoxAfterItsDetailsAreShown) {
    // The details button is pressed with the mouse, then Enter is pressed where the focus is.
    bool detailsShown = false, okFocused = false, closedByEnter = false;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        box->activateWindow();
        if (!QTest::qWaitForWindowActive(box)) {
            box->done(0);
            return;
        }
        QAbstractButton* details = nullptr;
        for (QAbstractButton* b : box->findChildren<QAbstractButton*>())
            if (box->buttonRole(b) == QMessageBox::ActionRole) details = b;
        if (!details) {
            box->done(0);
            return;
        }
        QTest::mouseClick(details, Qt::LeftButton);
        const auto* text = box->findChild<QTextEdit*>();
        detailsShown = text && text->isVisible();
        QWidget* focused = QApplication::focusWidget();
        okFocused = focused && focused == box->button(QMessageBox::Ok);
        QTest::keyClick(focused ? focused : box, Qt::Key_Return);
        closedByEnter = !box->isVisible();
        if (!closedByEnter) box->done(0);
    });
    BoxNotifier notifier;
    notifier.detailedMessage("提示信息", "本单位共3人：已计算2人，1人没有计算。", "00004\t赵六",
                             MsgIcon::Warning);
    EXPECT_TRUE(detailsShown);
    EXPECT_TRUE(okFocused);
    EXPECT_TRUE(closedByEnter);
}
