/*
 * Filters typing in line edits. A BoxKeyFilter checks each printable key press against its allowed
 * characters through FilterKey, refuses a second point in one-point boxes, and counts, beeps and
 * swallows each refused key. The Make functions install a filter owned by the box; the month box
 * also rewrites its text through NormalizeYearMonth when editing finishes.
 */
#include "BoxFilters.h"

#include "SqlBuild.h"
#include "Values.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

namespace kav {

namespace {

// A function-local static, so one beep, replaceable by setBeep, serves every filter.
std::function<void()>& Beep() {
    static std::function<void()> beep = [] { QApplication::beep(); };
    return beep;
}

} // namespace

void BoxKeyFilter::setBeep(std::function<void()> beep) {
    // An empty function brings back the application beep.
    Beep() = beep ? std::move(beep) : std::function<void()>([] { QApplication::beep(); });
}

BoxKeyFilter::BoxKeyFilter(QString allowed, bool onePoint, QObject* parent)
    : QObject(parent), m_allowed(std::move(allowed)), m_onePoint(onePoint) {}

bool BoxKeyFilter::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() != QEvent::KeyPress) return QObject::eventFilter(watched, e);
    auto* key = static_cast<QKeyEvent*>(e);
    // Shortcuts and keys that type nothing (arrows, Delete, Tab, Enter, backspace) pass.
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return QObject::eventFilter(watched, e);
    const QString text = key->text();
    // Control characters and DEL type nothing, so they pass unchecked.
    if (text.isEmpty() || text.at(0).unicode() < 0x20 || text.at(0).unicode() == 0x7f)
        return QObject::eventFilter(watched, e);
    bool refused = false;
    for (const QChar c : text)
        if (FilterKey(c.unicode(), m_allowed, true) == 0) refused = true;
    if (!refused && m_onePoint && text.contains(QLatin1Char('.'))) {
        if (auto* box = qobject_cast<QLineEdit*>(watched)) {
            // A point typed over a selection that holds the old point replaces it.
            QString kept = box->text();
            // Example: in "1.5" with ".5" selected, typing "." leaves "1", which has no point, so
            // the key passes.
            if (box->hasSelectedText()) kept.remove(box->selectionStart(), box->selectedText().size());
            if (kept.contains(QLatin1Char('.')) || text.count(QLatin1Char('.')) > 1) refused = true;
        }
    }
    if (!refused) return QObject::eventFilter(watched, e);
    ++m_refusals;
    Beep()();
    // Returning true consumes the key, so the box never receives it.
    return true;
}

BoxKeyFilter* MakeMonthBox(QLineEdit* box) {
    auto* filter = new BoxKeyFilter(kDigitsAndPoint, false, box);
    box->installEventFilter(filter);
    QObject::connect(box, &QLineEdit::editingFinished, box, [box] {
        const QString month = NormalizeYearMonth(box->text());
        if (month != box->text()) box->setText(month);
    });
    return filter;
}

BoxKeyFilter* MakeAmountBox(QLineEdit* box) {
    auto* filter = new BoxKeyFilter(kDigitsAndPoint, true, box);
    box->installEventFilter(filter);
    return filter;
}

BoxKeyFilter* MakeNumberBox(QLineEdit* box) {
    auto* filter = new BoxKeyFilter(kDigits, false, box);
    box->installEventFilter(filter);
    return filter;
}

} // namespace kav
