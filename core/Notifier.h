#pragma once
// Every message box goes through a notifier: the program shows real boxes, tests record the
// messages and answer the questions from a queue.

#include <QList>
#include <QString>

namespace kav {

enum class MsgIcon { None, Information, Warning, Critical, Question };
// YesNoDefaultNo: a question whose Yes throws the clerk's work away; Enter answers No.
// OkCancelDefaultCancel: the confirmation of what cannot be undone; Enter answers Cancel.
enum class MsgButtons { Ok, OkCancel, YesNo, YesNoDefaultNo, OkCancelDefaultCancel };

class Notifier {
  public:
    virtual ~Notifier() = default;
    virtual void message(const QString& title, const QString& text, MsgIcon icon) = 0;
    // True for OK or Yes.
    virtual bool ask(const QString& title, const QString& text, MsgButtons buttons = MsgButtons::OkCancel,
                     MsgIcon icon = MsgIcon::Question) = 0;

    // A message with a longer text the operator can open and copy, such as a list of persons.
    // A notifier that has no place for it shows it below the text.
    virtual void detailedMessage(const QString& title, const QString& text, const QString& details,
                                 MsgIcon icon) {
        message(title, details.isEmpty() ? text : text + QStringLiteral("\n\n") + details, icon);
    }

    // The usual notice: "提示信息" with the warning icon.
    void notice(const QString& text) { message(QStringLiteral("提示信息"), text, MsgIcon::Warning); }
    // The usual confirmation: "操作确认", question icon, OK and Cancel.
    bool confirm(const QString& text) { return ask(QStringLiteral("操作确认"), text); }
    // The confirmation of a deletion that cannot be undone: as confirm, the box opening with
    // 取消 chosen, so that an Enter typed on from before deletes nothing.
    bool confirmDeletion(const QString& text) {
        return ask(QStringLiteral("操作确认"), text, MsgButtons::OkCancelDefaultCancel);
    }
};

class RecordingNotifier : public Notifier {
  public:
    struct Entry {
        QString title;
        QString text;
        MsgIcon icon = MsgIcon::None;
        bool question = false;
        MsgButtons buttons = MsgButtons::Ok;
        QString details;
    };
    void message(const QString& title, const QString& text, MsgIcon icon) override {
        entries.append({title, text, icon, false, MsgButtons::Ok, {}});
    }
    void detailedMessage(const QString& title, const QString& text, const QString& details,
                         MsgIcon icon) override {
        entries.append({title, text, icon, false, MsgButtons::Ok, details});
    }
    bool ask(const QString& title, const QString& text, MsgButtons buttons, MsgIcon icon) override {
        entries.append({title, text, icon, true, buttons, {}});
        if (!answers.isEmpty()) return answers.takeFirst();
        // Enter presses the button a box opens with.
        if (answersAsEnter)
            return buttons != MsgButtons::YesNoDefaultNo && buttons != MsgButtons::OkCancelDefaultCancel;
        return defaultAnswer;
    }
    QStringList texts() const {
        QStringList out;
        for (const Entry& e : entries)
            out << e.text;
        return out;
    }
    void clear() { entries.clear(); }

    QList<Entry> entries;
    QList<bool> answers;
    bool defaultAnswer = true;
    // Once `answers` is used up, every question is answered as Enter answers a box, not with
    // defaultAnswer.
    bool answersAsEnter = false;
};

} // namespace kav
