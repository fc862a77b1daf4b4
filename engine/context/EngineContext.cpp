/*
 * Keeps one Standards for the time a driver runs. KeptStandards either borrows the caller's
 * Standards after recheck() or makes its own and clears the pointer when it is destroyed.
 * WriteBack flushes a person's history between two reads of the Standards' hold. ComputeOnHistory
 * wraps the load, the work and that write-back in one transaction.
 */
#include "EngineContext.h"

namespace kav {

KeptStandards::KeptStandards(EngineContext& ctx) : m_ctx(ctx) {
    if (ctx.keptStandards) {
        ctx.keptStandards->recheck();
        return;
    }
    m_own.emplace(ctx.db);
    ctx.keptStandards = &*m_own;
}

KeptStandards::~KeptStandards() {
    // Only an owner clears the pointer, so a caller's Standards stays set.
    if (m_own) m_ctx.keptStandards = nullptr;
}

void WriteBack(EngineContext& ctx, PersonHistory& person) {
    const bool held = ctx.standards().holds();
    person.flush(ctx.db);
    ctx.standards().personRowsWritten(held);
}

void ComputeOnHistory(EngineContext& ctx, const QString& key,
                      const std::function<void(PersonHistory&)>& work) {
    const KeptStandards standards(ctx);
    Transaction tx(ctx.db);
    PersonHistory person = PersonHistory::load(ctx.db, key);
    work(person);
    WriteBack(ctx, person);
    tx.commit();
}

} // namespace kav
