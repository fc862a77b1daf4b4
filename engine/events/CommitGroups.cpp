/*
 * Each group is a Transaction held in an optional. personDone() replaces it once it is older than
 * everyMs, and finish() commits it, counts it and leaves nothing open.
 */
#include "CommitGroups.h"

namespace kav {

CommitGroups::CommitGroups(Db& db, qint64 everyMs) : m_db(db), m_everyMs(everyMs) {
    m_group.emplace(m_db);
    m_age.start();
}

CommitGroups::~CommitGroups() = default;

void CommitGroups::personDone() {
    if (!m_group || m_age.elapsed() < m_everyMs) return;
    finish();
    m_group.emplace(m_db);
    m_age.start();
}

void CommitGroups::finish() {
    if (!m_group) return;
    m_group->commit();
    m_group.reset();
    ++m_commits;
}

} // namespace kav
