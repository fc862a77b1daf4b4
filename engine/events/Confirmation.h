#pragma once
// The confirmation (转正定级) of a new hire at the end of probation. The person's history
// restarts from the hire: every salary-change row but the 新参加工作 row is discarded, and one
// 转正定级 row is written, dated the confirmation month, in the better of the 2006 reform-table
// placement for the service years up to the confirmation year and the confirmation grade by
// education, both moved by the placement code. The caller regenerates the yearly rows after it.

#include "EngineContext.h"

#include <QString>

namespace kav {

void ApplyConfirmation(EngineContext& ctx, PersonHistory& person);

} // namespace kav
