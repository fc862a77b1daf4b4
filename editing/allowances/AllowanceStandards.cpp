/*
 * Manages the allowance standards of one kind (m_kind): a standard is the amount rows of one
 * month, paired with a document row when the kind has documents. Every database step catches
 * DbError, shows it through ShowActionError and returns nullopt or false, so callers see only a
 * result or nothing. add and remove normalise the month first and write the document and the
 * amounts inside one transaction, so a failed step leaves neither changed.
 */
#include "AllowanceStandards.h"

#include "ActionError.h"
#include "Values.h"

#include <QRegularExpression>

namespace kav::allowances {

std::optional<std::vector<StandardDocument>> AllowanceStandards::documents() {
    // Kinds without documents get an empty list, keeping nullopt for a failed read.
    if (!m_kind.hasDocuments) return std::vector<StandardDocument>{};
    try {
        return StandardDocuments(m_db).all();
    } catch (const DbError& e) {
        editing::ShowActionError(m_notifier, e);
        return std::nullopt;
    }
}

std::optional<StandardDocument> AllowanceStandards::pickMonth(const QString& month) {
    if (!m_kind.hasDocuments) return std::nullopt;
    try {
        return StandardDocuments(m_db).byMonth(month);
    } catch (const DbError& e) {
        editing::ShowActionError(m_notifier, e);
        return std::nullopt;
    }
}

std::optional<StandardDocument> AllowanceStandards::pickNumber(const QString& number) {
    if (!m_kind.hasDocuments) return std::nullopt;
    try {
        return StandardDocuments(m_db).byNumber(number);
    } catch (const DbError& e) {
        editing::ShowActionError(m_notifier, e);
        return std::nullopt;
    }
}

std::optional<std::vector<StandardRow>> AllowanceStandards::loadAll() {
    try {
        return StandardAmounts(m_db, m_kind).all();
    } catch (const DbError& e) {
        editing::ShowActionError(m_notifier, e);
        return std::nullopt;
    }
}

std::optional<std::vector<StandardRow>> AllowanceStandards::loadMonth(const QString& month) {
    try {
        // The month is only trimmed here, not passed through NormalizeYearMonth as in add and
        // remove.
        return StandardAmounts(m_db, m_kind).ofMonth(month.trimmed());
    } catch (const DbError& e) {
        editing::ShowActionError(m_notifier, e);
        return std::nullopt;
    }
}

bool AllowanceStandards::add(const QString& month, const QString& number) {
    // Trimmed before and after normalising; an empty result refuses the add.
    const QString m = NormalizeYearMonth(month.trimmed()).trimmed();
    const QString d = number.trimmed();
    // A document number is required only for kinds with documents.
    if (m.isEmpty() || (m_kind.hasDocuments && d.isEmpty())) {
        m_notifier.notice(m_kind.emptyOnAdd);
        return false;
    }
    try {
        StandardAmounts amounts(m_db, m_kind);
        // A standard is one month: rows of the month without a document would be doubled.
        const bool taken = amounts.exists(m) || (m_kind.hasDocuments && StandardDocuments(m_db).taken(m, d));
        if (!taken) {
            Transaction t(m_db);
            // The document row goes in before the amounts, both in the same transaction.
            if (m_kind.hasDocuments) StandardDocuments(m_db).insert({m, d});
            amounts.insertStandard(m);
            t.commit();
            return true;
        }
    } catch (const DbError& e) {
        editing::ShowActionError(m_notifier, e);
        return false;
    }
    // Reached when the month or the document is already taken.
    m_notifier.notice(m_kind.existsOnAdd);
    return false;
}

bool AllowanceStandards::remove(const QString& month) {
    const QString m = NormalizeYearMonth(month.trimmed()).trimmed();
    if (m.isEmpty()) {
        m_notifier.notice(QStringLiteral("请输入您要删除的标准的执行年月！"));
        return false;
    }
    // Asked before any write; declining returns false without a notice.
    if (!m_notifier.confirmDeletion(QStringLiteral("您确认删除这个标准吗?"))) return false;
    try {
        Transaction t(m_db);
        if (m_kind.hasDocuments) StandardDocuments(m_db).deleteMonth(m);
        StandardAmounts(m_db, m_kind).deleteMonth(m);
        t.commit();
    } catch (const DbError& e) {
        editing::ShowActionError(m_notifier, e);
        return false;
    }
    return true;
}

bool AllowanceStandards::IsAmountText(const QString& text) {
    // Accepts "12", "12." and ".5"; refuses "-1", "1e3" and "1.2.3". Empty text after trimming
    // also passes.
    static const QRegularExpression number(QStringLiteral("^([0-9]+(\\.[0-9]*)?|\\.[0-9]+)$"));
    const QString t = text.trimmed();
    return t.isEmpty() || number.match(t).hasMatch();
}

QString AllowanceStandards::AmountRefusal() {
    return QStringLiteral("请输入正确的金额！");
}

bool AllowanceStandards::storeAmount(const StandardRow& row) {
    // A row without month, category or post is skipped and counts as stored, so nothing is written
    // and no notice shows.
    if (row.month.trimmed().isEmpty() || row.category.trimmed().isEmpty() || row.post.trimmed().isEmpty())
        return true;
    if (!IsAmountText(row.amount)) {
        m_notifier.notice(AmountRefusal());
        return false;
    }
    try {
        StandardAmounts(m_db, m_kind)
            .setAmount(
                {row.month.trimmed(), row.category.trimmed(), row.post.trimmed(), row.amount.trimmed()});
    } catch (const DbError& e) {
        editing::ShowActionError(m_notifier, e);
        return false;
    }
    return true;
}

} // namespace kav::allowances
