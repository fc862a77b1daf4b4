#include "BusyScope.h"
#include "TestDb.h"
#include "TickWatch.h"

#include <QApplication>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace kav {
namespace {

using test::TempDb;
using test::TickWatch;

// One statement that works for a while: summing a long generated series.
constexpr const char* kLongStatement = "with recursive n(i) as (select 1 union all select i + 1 from n "
                                       "where i < 3000000) select sum(i) from n";

TEST(BusyScope, WindowsKeepBeingDrawnWhileOneLongStatementRuns) {
    TempDb t;
    TickWatch without;
    t.db().scalar(QString::fromLatin1(kLongStatement));
    without.stop();
    // Without a scope nothing runs the event loop: the whole statement is one gap.
    EXPECT_LE(without.ticks(), 1);

    TickWatch watch;
    {
        BusyScope busy(&t.db());
        EXPECT_EQ(t.db().scalar(QString::fromLatin1(kLongStatement)).toLongLong(), 4500001500000LL);
    }
    watch.stop();
    EXPECT_GE(watch.ticks(), 3) << "over " << watch.elapsedMs() << " ms";
    // Redrawn every 50 ms; the bound leaves room for a busy machine.
    EXPECT_LE(watch.longestGapMs(), 250);
    // The connection no longer calls back once the scope is closed.
    EXPECT_FALSE(t.db().busyHandler());
}

TEST(BusyScope, InputToOpenWindowsIsHeldOffWhileANewWindowTakesIt) {
    TempDb t;
    QPushButton open(QStringLiteral("计算全部"));
    open.show();
    int openClicks = 0, laterClicks = 0;
    QObject::connect(&open, &QPushButton::clicked, [&] { ++openClicks; });
    {
        BusyScope busy(&t.db());
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        QTest::mouseClick(&open, Qt::LeftButton);
        QTest::keyClick(&open, Qt::Key_Space);
        // A box opened during the operation answers as usual, with the usual cursor.
        QPushButton later(QStringLiteral("确定"));
        later.show();
        QObject::connect(&later, &QPushButton::clicked, [&] { ++laterClicks; });
        {
            const BusyScope::Pause pause;
            EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::ArrowCursor);
            QTest::mouseClick(&later, Qt::LeftButton);
        }
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        // Closing an open window is refused as well.
        EXPECT_FALSE(open.close());
    }
    EXPECT_EQ(openClicks, 0);
    EXPECT_EQ(laterClicks, 1);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    QTest::mouseClick(&open, Qt::LeftButton);
    EXPECT_EQ(openClicks, 1);
}

TEST(BusyScope, NestedScopesHandBackTheOuterOnesWork) {
    TempDb t;
    QProgressBar bar;
    {
        BusyScope outer(&t.db(), &bar);
        outer.progress().setRange(4);
        outer.progress().setValue(3);
        EXPECT_EQ(bar.maximum(), 4);
        EXPECT_EQ(bar.value(), 3);
        {
            BusyScope inner(&t.db());
            EXPECT_TRUE(BusyScope::isActive());
            inner.progress().setValue(9); // no bar of its own: only keeps the windows drawn
        }
        EXPECT_EQ(bar.value(), 3);
        EXPECT_TRUE(BusyScope::isActive());
        EXPECT_TRUE(t.db().busyHandler());
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        TickWatch watch;
        t.db().scalar(QString::fromLatin1(kLongStatement));
        watch.stop();
        EXPECT_GE(watch.ticks(), 3);
    }
    EXPECT_FALSE(BusyScope::isActive());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(BusyScope, AHandlerKeptAcrossReopeningTheFile) {
    TempDb t;
    int calls = 0;
    t.db().setBusyHandler([&] { ++calls; });
    const QString path = t.db().path();
    t.db().close();
    t.db().open(path, test::kTestKey);
    t.db().scalar(QString::fromLatin1(kLongStatement));
    EXPECT_GT(calls, 0);
    t.db().setBusyHandler({});
}

} // namespace
} // namespace kav
