#include "BoxNotifier.h"

#include "BusyScope.h"

#include <QApplication>
#include <QMessageBox>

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

} // namespace

void BoxNotifier::message(const QString& title, const QString& text, MsgIcon icon) {
    const BusyScope::Pause pause;
    QMessageBox box(toIcon(icon), title, text, QMessageBox::Ok, owner());
    box.exec();
}

void BoxNotifier::detailedMessage(const QString& title, const QString& text, const QString& details,
                                  MsgIcon icon) {
    const BusyScope::Pause pause;
    QMessageBox box(toIcon(icon), title, text, QMessageBox::Ok, owner());
    // Behind the details button, in a read-only text the operator can select and copy.
    box.setDetailedText(details);
    box.exec();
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
    }
    const BusyScope::Pause pause;
    QMessageBox box(toIcon(icon), title, text, b, owner());
    box.setDefaultButton(preset);
    return box.exec() == yes;
}

} // namespace kav
