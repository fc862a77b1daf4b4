#pragma once
// Commits the persons of a long run together. Each person is still computed in a transaction of
// its own, which inside the group is a savepoint: a person that fails rolls back alone, and a
// person is either as before or fully computed in the file whenever the run stops. The group
// is committed when it is a quarter of a second old and at the end, so a run over many persons
// waits for the disk once a group instead of once a person.

#include "Db.h"

#include <QElapsedTimer>

#include <optional>

namespace kav {

class CommitGroups {
  public:
    // Opens the first group. `every` is how old a group may grow before personDone() commits it.
    explicit CommitGroups(Db& db, qint64 everyMs = 250);
    // Without finish(), the open group is rolled back (the persons since the last commit are as
    // they were before the run).
    ~CommitGroups();
    CommitGroups(const CommitGroups&) = delete;
    CommitGroups& operator=(const CommitGroups&) = delete;

    // Called after each person's own transaction has committed: commits the group when it is old
    // enough and opens the next.
    void personDone();
    // Commits what is open; nothing is open afterwards.
    void finish();
    // The number of commits so far.
    int commits() const { return m_commits; }

  private:
    Db& m_db;
    qint64 m_everyMs;
    std::optional<Transaction> m_group;
    QElapsedTimer m_age;
    int m_commits = 0;
};

// Runs `work` for each of `count` persons inside commit groups; when a person fails, the group
// holding the persons before it is committed and the error passes on, so those persons keep their
// results as they would with a commit a person.
template <class Work> void InCommitGroups(Db& db, int count, Work&& work) {
    CommitGroups groups(db);
    for (int i = 0; i < count; ++i) {
        try {
            work(i);
        } catch (...) {
            try {
                groups.finish();
            } catch (const DbError&) {
                // The first error is the one to tell; the persons of the group are as before.
            }
            throw;
        }
        groups.personDone();
    }
    groups.finish();
}

} // namespace kav
