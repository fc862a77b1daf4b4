/*
 * Keeps operator accounts in the czy table: code, name, password hash and rights. Passwords are
 * checked with CheckPassword, whose answer is No, a match, or a match asking for YesReplace; logIn
 * then rewrites that row's hash to the current HashPassword form. Names may repeat, so lookups
 * walk the namesakes in rowid order and act on the first whose hash accepts the password, naming
 * that row afterwards by its old hash.
 */
#include "OperatorRecords.h"

#include "Passwords.h"
#include "SqlBuild.h"

#include <array>

namespace kav::records {

namespace {

using namespace Qt::StringLiterals;
using R = OperatorRow;

constexpr std::array<Column<R>, 4> kColumns{{
    {u"编号", &R::code},
    {u"姓名", &R::name},
    {u"密码", &R::password},
    {u"权限", &R::rights},
}};

} // namespace

std::span<const Column<OperatorRow>> OperatorRecords::Columns() {
    return kColumns;
}

QStringList OperatorRecords::names() {
    QStringList list;
    // Rowid order lists operators as entered; names are trimmed for display.
    for (const Row& r : m_db.query(u"select 姓名 from czy order by rowid"_s))
        list << r.text(u"姓名"_s).trimmed();
    return list;
}

void OperatorRecords::ensureAdministrator(const QString& password) {
    // Seeds an administrator only while the table is empty, with code 01 and empty rights.
    if (m_db.scalar(u"select 1 from czy limit 1"_s).isValid()) return;
    OperatorRow admin;
    admin.code = u"01"_s;
    admin.name = u"管理员"_s;
    admin.password = HashPassword(password);
    admin.rights = u""_s;
    insert(admin);
}

std::optional<QString> OperatorRecords::matchingHash(const QString& name, const QString& password) {
    // Returns the stored hash text of the first namesake whose hash accepts the password, so the
    // caller can name that exact row.
    for (const Row& r : m_db.query(u"select 密码 from czy where 姓名 = ? order by rowid"_s, {name}))
        if (CheckPassword(password, r.text(u"密码"_s)) != PasswordMatch::No) return r.text(u"密码"_s);
    return std::nullopt;
}

bool OperatorRecords::replaceHash(const QString& name, const QString& oldHash, const QString& newHash) {
    // Matching the old hash as well limits the rewrite to that namesake's row; it reports false
    // when the hash no longer matches.
    m_db.exec(u"update czy set 密码 = ? where 姓名 = ? and 密码 = ?"_s, {newHash, name, oldHash});
    return m_db.changes() > 0;
}

std::optional<QString> OperatorRecords::logIn(const QString& name, const QString& password) {
    // Each namesake is tried in rowid order; the first whose hash accepts the password logs in
    // under its stored name.
    for (const Row& r : m_db.query(u"select 姓名, 密码 from czy where 姓名 = ? order by rowid"_s, {name})) {
        const QString stored = r.text(u"密码"_s);
        const PasswordMatch match = CheckPassword(password, stored);
        if (match == PasswordMatch::No) continue;
        // An operator of an earlier installation (or of a weaker hash) gets the current form
        // now; the row is named by its old text, so a namesake keeps his own.
        if (match == PasswordMatch::YesReplace) replaceHash(name, stored, HashPassword(password));
        return r.text(u"姓名"_s);
    }
    return std::nullopt;
}

bool OperatorRecords::changePassword(const QString& name, const QString& oldPassword,
                                     const QString& newPassword) {
    // The hash found for the old password names the row whose password is replaced.
    const std::optional<QString> stored = matchingHash(name, oldPassword);
    if (!stored) return false;
    replaceHash(name, *stored, HashPassword(newPassword));
    return true;
}

void OperatorRecords::insert(const OperatorRow& row) {
    m_db.exec(BuildInsertSql(u"czy"_s, records::ColumnList(Columns()), RowValues(row, Columns())));
}

} // namespace kav::records
