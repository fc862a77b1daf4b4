#pragma once
// How the staff order, the transfer and the allowance standards report a statement that
// failed: the action has been rolled back by then, and the database's own text is shown.

#include "Db.h"
#include "Notifier.h"

namespace kav::editing {

inline void ShowActionError(Notifier& notifier, const DbError& error) {
    notifier.message(QStringLiteral("提示信息"), error.text(), MsgIcon::Critical);
}

} // namespace kav::editing
