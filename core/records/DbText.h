#pragma once
// The value of a text column: NULL or a text, the empty text being a text. The record rows hold
// their columns in this type so that NULL and '' stay apart from reading to writing.

#include <QString>
#include <QVariant>

namespace kav::records {

class DbText {
  public:
    DbText() = default; // NULL
    // Any QString is a text; a null QString is the empty text, never NULL.
    DbText(const QString& text)
        : m_text(text.isNull() ? QString(QLatin1String("")) : text), m_isNull(false) {}
    DbText(const char* utf8) : DbText(QString::fromUtf8(utf8)) {}

    // An invalid QVariant is NULL; anything else reads as its text.
    static DbText fromValue(const QVariant& value) {
        if (!value.isValid() || value.isNull()) return {};
        return DbText(value.toString());
    }

    bool isNull() const { return m_isNull; }
    // The text; NULL reads as the empty text. The reference lives as long as this value.
    const QString& text() const { return m_text; }
    QString trimmed() const { return m_text.trimmed(); }
    // The value to bind: NULL stays NULL.
    QVariant toValue() const { return m_isNull ? QVariant() : QVariant(m_text); }

    bool operator==(const DbText&) const = default;

  private:
    QString m_text; // a null QString while NULL, never null otherwise
    bool m_isNull = true;
};

} // namespace kav::records
