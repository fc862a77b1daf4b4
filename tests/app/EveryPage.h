#pragma once
// The pages of a window's tab strips, each looked at in turn as a clerk turns to it.

#include <QString>
#include <QTabWidget>
#include <QWidget>

#include <functional>

namespace kav::test {

// The name `look` is given for the pages the window shows as it stands.
inline const QString kPagesShown = QStringLiteral("first");

// Calls `look` on the pages the window shows as it stands, then on every other enabled page of
// each tab strip in view, one page at a time (`settle` runs after each turn), and turns each strip
// back to the page it showed.
inline void OnEveryPage(QWidget* window, const std::function<void()>& settle,
                        const std::function<void(const QString& page)>& look) {
    look(kPagesShown);
    for (QTabWidget* tabs : window->findChildren<QTabWidget*>()) {
        if (!tabs->isVisibleTo(window)) continue;
        const int was = tabs->currentIndex();
        for (int i = 0; i < tabs->count(); ++i) {
            if (i == was || !tabs->isTabEnabled(i)) continue;
            tabs->setCurrentIndex(i);
            settle();
            look(tabs->tabText(i));
        }
        tabs->setCurrentIndex(was);
        settle();
    }
}

} // namespace kav::test
