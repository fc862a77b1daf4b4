#pragma once
// Operators (czy): the persons who may log in. 密码 holds a password hash, never a password.

#include "RecordTable.h"

#include <optional>

namespace kav::records {

struct OperatorRow {
    DbText code;     // 编号
    DbText name;     // 姓名
    DbText password; // 密码 (the hash)
    DbText rights;   // 权限
};

class OperatorRecords {
  public:
    explicit OperatorRecords(Db& db) : m_db(db) {}

    static std::span<const Column<OperatorRow>> Columns();

    // The operators' names, trimmed, as entered.
    QStringList names();
    // A file without operators gets the administrator (编号 01, 管理员) with the password given,
    // hashed; the hash is only made when it is needed. Nothing happens when an operator exists.
    void ensureAdministrator(const QString& password);
    // The stored text of the first operator of the name whose password it is, in any form a
    // password was ever stored in (CheckPassword), or nothing; operators may share a name.
    std::optional<QString> matchingHash(const QString& name, const QString& password);
    // Replaces the hash of the operator named by name and old hash, so an operator of the same
    // name with another password keeps it. False when no row matched.
    bool replaceHash(const QString& name, const QString& oldHash, const QString& newHash);

    // A login: the name of the operator whose password it is, or nothing. A password stored in
    // an older or weaker form is replaced by the current hash on the way in.
    std::optional<QString> logIn(const QString& name, const QString& password);
    // Gives the operator of the name and old password the new password. False, with nothing
    // changed, when the old password is not the operator's.
    bool changePassword(const QString& name, const QString& oldPassword, const QString& newPassword);

    void insert(const OperatorRow& row);

  private:
    Db& m_db;
};

} // namespace kav::records
