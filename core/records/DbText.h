#pragma once
// The value of a text column: NULL or a text, the empty text being a text. The record rows hold
// their columns in this type so that NULL and '' stay apart from reading to writing.

#include <QString>
#include <QVariant>

#include <optional>

namespace kav::records {

class DbText {
  public:
    DbText() = default; // NULL
    // Any QString is a text; a null QString is the empty text, never NULL.
    DbText(const QString& text) : m_value(text.isNull() ? QString(QLatin1String("")) : text) {}
    DbText(const char* utf8) : DbText(QString::fromUtf8(utf8)) {}

    // An invalid QVariant is NULL; anything else reads as its text.
    static DbText fromValue(const QVariant& value) {
        if (!value.isValid() || value.isNull()) return {};
        return DbText(value.toString());
    }

    bool isNull() const { return !m_value.has_value(); }
    // The text; NULL reads as the empty text.
    QString text() const { return m_value.value_or(QString()); }
    QString trimmed() const { return text().trimmed(); }
    // The value to bind: NULL stays NULL.
    QVariant toValue() const { return m_value ? QVariant(*m_value) : QVariant(); }

    bool operator==(const DbText&) const = default;

  private:
    std::optional<QString> m_value;
};

} // namespace kav::records
