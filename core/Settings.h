#pragma once
// kavlor.ini beside the program.

#include <QString>

namespace kav {

class Settings {
  public:
    // The file kavlor.ini in the given folder (the program folder).
    explicit Settings(const QString& folder);

    QString databasePassword() const;
    QString defaultAdminPassword() const;
    QString upgradePageUrl() const;
    QString firstUnitName() const;

    static QString defaultDatabasePassword();

    // The folder the clerk last picked a file of a kind in ("exchange", "sheets" …); empty when
    // none was kept.
    QString lastFolder(const QString& kind) const;
    void setLastFolder(const QString& kind, const QString& folder);

    QString filePath() const { return m_path; }

  private:
    QString value(const QString& key, const QString& fallback) const;
    QString m_path;
};

} // namespace kav
