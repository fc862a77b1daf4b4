#pragma once
// Merge of a database file reported by a unit below (上报文件) into this database.
//
// One unit subtree of the reported file comes in: units are matched by name level by level and
// created where missing, persons are matched by name, birth month and start of work within their
// unit and take over their records from the reported file. Each person handled gets a data-check
// mark in dab.任低一职 telling how the 2006 reform records compare:
//   '1' added, '2' both hold one and they agree, '3' they differ (ours kept), '4' none here.
// The reported file is opened read-only and checked (key, tables, every column read, no person
// key held twice) before anything is written; the whole merge is one transaction.

#include "Db.h"
#include "Notifier.h"
#include "ProgressSink.h"
#include "records/StaffRecords.h"
#include "records/UnitRecords.h"

#include <QHash>
#include <QString>

namespace kav::exchange {

struct MergeCounts {
    int added = 0;    // '1'
    int equal = 0;    // '2'
    int differ = 0;   // '3'
    int noReform = 0; // '4'
    int unmarked = 0; // reform record here but none reported: left alone
    int unitsCreated = 0;
};

class ReportMerge {
  public:
    // `target` is the program's connection to `targetPath`; `key` opens the reported file too.
    ReportMerge(Db& target, const QString& targetPath, const QString& key, Notifier& notifier,
                ProgressSink* progress = nullptr);
    ~ReportMerge();

    // Merges the unit named `unitName` (level 一 in the reported file) with its units below.
    // True when merged and reported done; every refusal or failure shows its message and leaves
    // this database as it was.
    bool run(const QString& reportedPath, const QString& unitName);

    const MergeCounts& counts() const { return m_counts; }

  private:
    // The missing columns of the reported file among those the merge reads ("表.列").
    QStringList missingColumns();
    void mergeUnits(const QString& topCode, const QString& topName, const QString& targetTop);
    QString targetUnit(const records::UnitRow& sourceUnit, const QString& level, const QString& parentName);
    void mergeStaff(const QString& sourceCode, const QString& targetCode);
    void mergePerson(const Row& person, const QString& targetCode,
                     QHash<records::PersonIdentity, QString>& targetPersons);
    void copyRecords(const QString& sourceKey, const QString& key, const QString& targetCode,
                     bool withReform);
    void deleteRecords(const QString& key, bool keepReform);
    QString nextPersonKey();

    Db& m_db;
    QString m_targetPath;
    QString m_key;
    Notifier& m_notifier;
    ProgressSink* m_progress;
    Db m_source;
    MergeCounts m_counts;
    int m_nextKey = 0;
};

} // namespace kav::exchange
