#pragma once
// Why a file could not be read or written, in the clerk's words.

#include <QString>

namespace kav {

// Why a file could not be read or written, in a few Chinese words ("磁盘已满"), from the system's
// error number; the system's own words where there are none of ours.
QString FileErrorReason(int error);
// The system's own words for an error number, in the program's language where the system has them.
QString SystemErrorText(int error);

} // namespace kav
