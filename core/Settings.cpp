/*
 * Reads and writes kavlor.ini in the folder given at construction. Each call opens the file anew
 * through QSettings in INI format, so nothing is cached between calls, and each getter falls back
 * to its built-in default when its key is absent.
 */
#include "Settings.h"

#include <QDir>
#include <QSettings>

namespace kav {

Settings::Settings(const QString& folder) : m_path(QDir(folder).filePath(QStringLiteral("kavlor.ini"))) {}

// An absent key gives an invalid QVariant and so the fallback, but a key present with an empty
// value gives the empty string instead.
QString Settings::value(const QString& key, const QString& fallback) const {
    QSettings s(m_path, QSettings::IniFormat);
    const QVariant v = s.value(key);
    return v.isValid() ? v.toString() : fallback;
}

QString Settings::defaultDatabasePassword() {
    // Every copy of the database file (backup, restore, merge) opens with this key unless the
    // settings file gives another one.
    return QStringLiteral("［#~&=+?$7315");
}

QString Settings::databasePassword() const {
    return value(QStringLiteral("database/password"), defaultDatabasePassword());
}

QString Settings::defaultAdminPassword() const {
    return value(QStringLiteral("login/adminPassword"), QStringLiteral("904"));
}

QString Settings::upgradePageUrl() const {
    return value(QStringLiteral("upgrade/pageUrl"), QString());
}

QString Settings::firstUnitName() const {
    return value(QStringLiteral("units/firstUnitName"), QStringLiteral("本单位"));
}

QString Settings::lastFolder(const QString& kind) const {
    return value(QStringLiteral("folders/") + kind, QString());
}

// Writes under "folders/<kind>", the key lastFolder reads; QSettings writes the change to the file
// when s is destroyed at the end of the call.
void Settings::setLastFolder(const QString& kind, const QString& folder) {
    QSettings s(m_path, QSettings::IniFormat);
    s.setValue(QStringLiteral("folders/") + kind, folder);
}

} // namespace kav
