#pragma once
// The only way to "today": the program uses the system clock, tests a fixed date.

#include <QDate>
#include <QString>

namespace kav {

class Clock {
  public:
    virtual ~Clock() = default;
    virtual QDate today() const = 0;
    // The current month as 'YYYY.MM' and the current year as 'YYYY'.
    QString currentMonth() const { return today().toString(QStringLiteral("yyyy.MM")); }
    QString currentYear() const { return today().toString(QStringLiteral("yyyy")); }
};

class SystemClock : public Clock {
  public:
    QDate today() const override { return QDate::currentDate(); }
};

class FixedClock : public Clock {
  public:
    explicit FixedClock(QDate date) : m_date(date) {}
    QDate today() const override { return m_date; }
    void set(QDate date) { m_date = date; }

  private:
    QDate m_date;
};

} // namespace kav
