#include "BoxNotifier.h"

#include "BusyScope.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace kav {

namespace {

QMessageBox::Icon toIcon(MsgIcon icon) {
    switch (icon) {
    case MsgIcon::Information:
        return QMessageBox::Information;
    case MsgIcon::Warning:
        return QMessageBox::Warning;
    case MsgIcon::Critical:
        return QMessageBox::Critical;
    case MsgIcon::Question:
        return QMessageBox::Question;
    case MsgIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

// A box belongs to the window the operator works in, so it stays above it (the login window
// is kept above everything else).
QWidget* owner() {
    if (QWidget* w = QApplication::activeModalWidget()) return w;
    return QApplication::activeWindow();
}

// A box grows with its text and has no scroll bar: a long text would push it, buttons and all,
// past the bottom of the screen. It shows its first lines, cut at a line's end, at most these
// many lines and characters; the whole text then stands first in its details, where every line
// can be read and copied.
constexpr int kShownLines = 10;
constexpr int kShownCharacters = 400;

struct BoxText {
    QString shown;
    QString details;
};

BoxText fitted(const QString& text, const QString& details) {
    const QStringList lines = text.split(QLatin1Char('\n'));
    if (lines.size() <= kShownLines && text.size() <= kShownCharacters) return {text, details};
    QStringList shown;
    qsizetype used = 0;
    for (const QString& line : lines) {
        if (shown.size() == kShownLines || used + line.size() > kShownCharacters) break;
        shown << line;
        used += line.size() + 1;
    }
    // A first line too long of itself ends at its last full stop within the limit, if it has one.
    if (shown.isEmpty()) {
        const QString head = lines.first().left(kShownCharacters);
        const qsizetype stop = head.lastIndexOf(QChar(u'。'));
        shown << (stop > 0 ? head.left(stop + 1) : head);
    }
    while (!shown.isEmpty() && shown.last().trimmed().isEmpty())
        shown.removeLast();
    shown << QStringLiteral("……");
    return {shown.join(QLatin1Char('\n')),
            details.isEmpty() ? text : text + QStringLiteral("\n\n") + details};
}

int showBox(MsgIcon icon, const QString& title, const QString& text, const QString& details,
            QMessageBox::StandardButtons buttons, QMessageBox::StandardButton preset) {
    const BusyScope::Pause pause;
    const BoxText fit = fitted(text, details);
    QMessageBox box(toIcon(icon), title, fit.shown, buttons, owner());
    // Behind the details button, in a read-only text the operator can select and copy.
    if (!fit.details.isEmpty()) {
        box.setDetailedText(fit.details);
        // The details button keeps the focus once pressed, and Enter would press it again: the
        // focus goes back to the box's default button, so that Enter closes the box.
        for (QAbstractButton* b : box.findChildren<QAbstractButton*>())
            if (box.buttonRole(b) == QMessageBox::ActionRole)
                QObject::connect(b, &QAbstractButton::clicked, &box, [&box] {
                    if (QPushButton* d = box.defaultButton()) d->setFocus(Qt::OtherFocusReason);
                });
    }
    box.setDefaultButton(preset);
    return box.exec();
}

} // namespace

void BoxNotifier::message(const QString& title, const QString& text, MsgIcon icon) {
    showBox(icon, title, text, {}, QMessageBox::Ok, QMessageBox::Ok);
}

void BoxNotifier::detailedMessage(const QString& title, const QString& text, const QString& details,
                                  MsgIcon icon) {
    showBox(icon, title, text, details, QMessageBox::Ok, QMessageBox::Ok);
}

bool BoxNotifier::ask(const QString& title, const QString& text, MsgButtons buttons, MsgIcon icon) {
    QMessageBox::StandardButtons b = QMessageBox::Ok | QMessageBox::Cancel;
    QMessageBox::StandardButton yes = QMessageBox::Ok;
    QMessageBox::StandardButton preset = QMessageBox::Ok;
    if (buttons == MsgButtons::YesNo || buttons == MsgButtons::YesNoDefaultNo) {
        b = QMessageBox::Yes | QMessageBox::No;
        yes = QMessageBox::Yes;
        preset = buttons == MsgButtons::YesNo ? QMessageBox::Yes : QMessageBox::No;
    } else if (buttons == MsgButtons::Ok) {
        b = QMessageBox::Ok;
    } else if (buttons == MsgButtons::OkCancelDefaultCancel) {
        preset = QMessageBox::Cancel;
    }
    return showBox(icon, title, text, {}, b, preset) == yes;
}

} // namespace kav
