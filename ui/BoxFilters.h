#pragma once
// The input rules of the editing windows' boxes: typed characters go through FilterKey and a
// refused one beeps and is dropped; month boxes are normalised when left; amount boxes take
// one point only, so no "1.2.3" is ever stored.

#include <QObject>
#include <QString>

#include <functional>

class QLineEdit;

namespace kav {

class BoxKeyFilter : public QObject {
  public:
    // allowed: the characters a clerk may type; backspace, the arrows, Delete, Tab, Enter and
    // the Ctrl shortcuts always pass. onePoint: a second "." is refused like a letter.
    BoxKeyFilter(QString allowed, bool onePoint, QObject* parent);

    // How many keys were refused since the box was made; each one beeped.
    int refusals() const { return m_refusals; }

    // The sound of a refused key; tests replace it.
    static void setBeep(std::function<void()> beep);

  protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

  private:
    QString m_allowed;
    bool m_onePoint;
    int m_refusals = 0;
};

inline const QString kDigits = QStringLiteral("0123456789");
inline const QString kDigitsAndPoint = QStringLiteral("0123456789.");

// Digits and a point; the text is normalised to a month (or emptied) when the box is left.
BoxKeyFilter* MakeMonthBox(QLineEdit* box);
// Digits and one point.
BoxKeyFilter* MakeAmountBox(QLineEdit* box);
// Digits only.
BoxKeyFilter* MakeNumberBox(QLineEdit* box);

} // namespace kav
