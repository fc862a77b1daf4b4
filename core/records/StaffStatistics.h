#pragma once
// The statements of the statistics of the serving staff. Each reads the persons in scope together
// with what it counts in one statement: the rows of a table are grouped by person in one pass
// (never a query a person), so the cost of a statistic grows with the persons of the province and
// each page of the file is read about once.

#include "RecordTable.h"
#include "SalaryRows.h"

#include <QStringList>

#include <functional>
#include <vector>

namespace kav::records {

// The persons a statistic covers: everybody, or the staff of the listed units.
struct StatisticScope {
    bool all = false;
    QStringList unitCodes; // 单位编号, any number
};

// The staff columns the statistics read of a person.
struct StaffFacts {
    QString key; // 序号
    DbText name, sex, born, workStart, category, post, level, step, idNumber, bankAccount;
};

// Which salary row is a person's in a list: the newest, or the newest of a year.
struct SalaryChoice {
    bool ofYear = false;
    QString year;   // compared with the first four characters of 执行年月
    QString reason; // compared with 变化原因 exactly; empty: every reason
};

// Persons of the grade and step counts that agree in everything the counts look at.
struct GradeStepGroup {
    enum class Leader { NoSalaryRow, Leader, NonLeader };
    DbText category, post, level, step;
    Leader leader = Leader::NoSalaryRow; // from 非领导 of the newest salary row: "否" is a leader
    qint64 persons = 0;
};

// What the service-year counts read of a person; each month trimmed, empty when there is none.
struct ServiceFacts {
    QString key;
    DbText name, category, post, level;
    QVariant deductedYears; // 扣减年限 as stored
    // The first 新参加工作 career row with a month.
    QString newHireMonth;
    // The first career row with a month whose 职务 is the staff row's and whose reason is neither
    // 奖励 nor 浮转固.
    QString postStartMonth;
    // The first 转正定级 salary row with a month.
    QString confirmationMonth;
};

// A post of the civil servants' grade ranges (gwyqd): 级别起 and 级别止 as stored.
struct CivilGradeRange {
    QString post;
    QString gradeFrom, gradeTo;
};

class StaffStatistics {
  public:
    explicit StaffStatistics(Db& db) : m_db(db) {}

    // The persons of the scope in the order of 排序 (then as entered), each with the chosen salary
    // row, or nullptr when the person has none.
    void eachWithSalary(const StatisticScope& scope, const SalaryChoice& choice,
                        const std::function<void(const StaffFacts&, const SalaryRow*)>& visit);
    // The same persons without their salary rows.
    void eachPerson(const StatisticScope& scope, const std::function<void(const StaffFacts&)>& visit);
    // The persons of the scope counted by 职务类别, 职务, 级别, 档次 (NULL and the empty text kept
    // apart) and the leader mark of their newest salary row.
    std::vector<GradeStepGroup> gradeStepGroups(const StatisticScope& scope);
    // The persons of the scope in the order of 排序 (then as entered) with their service months.
    void eachWithServiceMonths(const StatisticScope& scope,
                               const std::function<void(const ServiceFacts&)>& visit);
    // The statement behind eachWithServiceMonths() and the values it binds (the scope's units
    // are bound by a table prepareScope() fills).
    static QString ServiceMonthsStatement(const StatisticScope& scope);
    static QVariantList ServiceMonthsValues();
    // The 学制 of every education row of the scope's persons that counts (套改学年 是), a person's
    // rows together in the order of graduation.
    void eachCountedSchooling(const StatisticScope& scope,
                              const std::function<void(const QString& key, const QVariant& years)>& visit);

    // The posts of a standard table, read whole in the order of 编号.
    enum class PostList {
        CivilPosts,        // gwyzwgz.职务
        OrganGrades,       // jggrzw.技术等级
        ManagementPosts,   // syglgw.岗位
        ProfessionalPosts, // syzjgw.岗位
        WorkerPosts,       // syjggw.岗位
    };
    QStringList posts(PostList list);
    std::vector<CivilGradeRange> civilGradeRanges();

  private:
    // The ticked units go into a temporary table of this connection, one bound value a unit, so
    // any number of them is fine and no code ever becomes statement text.
    void prepareScope(const StatisticScope& scope);

    Db& m_db;
};

} // namespace kav::records
