#pragma once
// Career events (jlb): one row an event of a person's career. The newest event is the one the
// engine prices; 处理 turns from 否 to 是 once it has.

#include "RecordTable.h"

#include <optional>
#include <vector>

namespace kav::records {

struct CareerEventRow {
    DbText key;         // 序号
    DbText month;       // 变化年月
    DbText reason;      // 变化原因
    DbText category;    // 职务类别
    DbText post;        // 职务
    DbText postGrade;   // 岗位等级
    DbText nonLeader;   // 非领导
    DbText specialPost; // 特殊岗位
    DbText unitCode;    // 单位编号
    DbText unitName;    // 所属单位
    DbText processed;   // 处理
};

// What a clerk enters for an event; stored trimmed.
struct CareerEventInput {
    QString month, reason, category, post, postGrade, nonLeader, specialPost;
};

// An event with the rowid that names it when it has no month.
struct NumberedCareerEvent {
    qint64 rowId = 0;
    CareerEventRow row;
};

class CareerEvents {
  public:
    explicit CareerEvents(Db& db) : m_db(db) {}

    static std::span<const Column<CareerEventRow>> Columns();
    static QString ColumnList();
    // The order of a person's rows (the statements' ORDER BY and rows held in memory): by the
    // trimmed 变化年月 (NULL as the empty text), then as entered.
    static const RowOrder<CareerEventRow>& Order();

    // The person's events from oldest to newest: by the trimmed 变化年月, then as entered.
    std::vector<CareerEventRow> inOrder(const QString& key);
    // The same order, each event with its rowid. storedColumns, when given and events were read,
    // receives the number of columns the table holds (a table may hold more than the row knows).
    std::vector<NumberedCareerEvent> inOrderNumbered(const QString& key, int* storedColumns = nullptr);
    // The newest event of that order, read alone.
    std::optional<CareerEventRow> newest(const QString& key);
    // The two newest, newest first (fewer when the person has fewer).
    std::vector<CareerEventRow> newestTwo(const QString& key);
    // The oldest event whose reason, trimmed, is the given one.
    std::optional<CareerEventRow> firstOfReason(const QString& key, const QString& reason);

    // The duplicate guard: whether the person has an event at the month (compared trimmed; an
    // empty month is never taken).
    bool hasMonth(const QString& key, const QString& month);

    // Stores a new event of a person with its unit, waiting to be priced (处理 否). A new hire
    // also sets the staff row's 工作时间, and every event its 职务类别; one transaction.
    Written addEvent(const QString& key, const CareerEventInput& in, const QString& unitCode,
                     const QString& unitName);
    // Rewrites the event stored under the month: everything but the month and 处理, so editing an
    // event does not queue it again; the staff row's 职务类别 follows. One transaction.
    Written updateEvent(const QString& key, const QString& storedMonth, const CareerEventInput& in);
    // The same with the month rewritten too, for an editor that names the event apart from its
    // month; 处理 stays, and the staff row's 职务类别 follows. One transaction.
    Written rewriteEvent(const QString& key, const QString& storedMonth, const CareerEventInput& in);
    // Deletes the event stored under the month. The wait for the next step cannot start after
    // the person's last event: a 考核年起 later than the newest remaining event's year (or any,
    // without events) is emptied. One transaction.
    void deleteEvent(const QString& key, const QString& storedMonth);
    // The same for an event named by its rowid: an event stored without a month has no other
    // name, and deleting it is how it goes.
    void deleteEventByRowId(const QString& key, qint64 rowId);
    // Deletes the event stored under the month and nothing else: the staff row and the salary
    // rows stay as they are until the person is computed again (the person editor's delete).
    void deleteEventAlone(const QString& key, const QString& storedMonth);

    // Marks the events of the month as priced; a month stored with blanks or as NULL is matched
    // by its trimmed text.
    void markProcessed(const QString& key, const QString& month);

    void insert(const CareerEventRow& row);

    // ---- the engine's write-back of a person's history, events named by their identity (rowid)
    void deleteAll(const QString& key);
    void deleteById(const QString& key, qint64 id);
    // Writes the given columns of the event with that identity, bound as insert() binds them.
    void updateColumnsById(const QString& key, qint64 id, const CareerEventRow& row,
                           const std::vector<const Column<CareerEventRow>*>& columns);
    void setProcessedById(const QString& key, qint64 id, const DbText& processed);
    // The replays' scratch copy of a person's events (tempjl): emptied, then these events.
    void copyIntoScratch(const std::vector<CareerEventRow>& events);
    // The columns a merge of a reported file takes over (序号 and 单位编号 it writes itself).
    static const QStringList& MergedColumns();
    // Copies the person's rows of a reported file under the key and unit given, as stored,
    // oldest first by the month as stored.
    void copyFrom(Db& source, const QString& sourceKey, const QString& key, const QString& unitCode);

  private:
    // Every saved event gives the person its category, also when it is not the newest.
    void followCategory(const QString& key, const QString& category);
    void clearStepYearAfterLastEvent(const QString& key);
    Db& m_db;
};

} // namespace kav::records
