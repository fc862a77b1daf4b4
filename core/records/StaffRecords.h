#pragma once
// Serving staff (dab): one row a person, under the person key 序号. The columns 职务类别 ..
// 合计 mirror the person's newest salary-change row (SalaryRows::syncSalarySummary).

#include "RecordTable.h"

#include <QSet>

#include <optional>
#include <utility>
#include <vector>

namespace kav::records {

struct StaffRow {
    DbText unitCode;             // 单位编号
    DbText key;                  // 序号
    DbText name;                 // 姓名
    DbText sex;                  // 性别
    DbText born;                 // 出生年月
    DbText placement;            // 高套低套原因
    DbText workStart;            // 工作时间
    DbText post;                 // 职务
    DbText category;             // 职务类别
    DbText level;                // 级别
    DbText step;                 // 档次
    DbText pay;                  // 工资
    DbText allowance;            // 津贴
    DbText total;                // 合计
    DbText unitName;             // 所属单位
    DbText reformYears;          // 套改年限
    DbText checkMark;            // 任低一职 (the data-check mark a merge leaves)
    DbText tenureYear;           // 任职时间
    DbText stepYear;             // 考核年起
    DbText formerPay;            // 原工资
    std::optional<qint64> order; // 排序 (an integer column)
    DbText changedService;       // 更改工龄
    DbText deductedYears;        // 扣减年限
    DbText acting;               // 代理否
    DbText actingConfirmed;      // 代转正时间
    DbText actingStart;          // 代工作时间
    DbText idNumber;             // 身份证号
    DbText bankAccount;          // 银行账号
};

// The columns the staff list shows of a person.
struct StaffListRow {
    QString key, name, sex, born, placement;
    DbText pay, allowance, total;
    QString checkMark, unitName;
    QString category, post; // 职务类别, 职务 (trimmed)
};

// The columns of the staff row that copy a person's salary, as the engine writes them after a
// salary row; an unset column is left as it is. The values are written as given (NULL kept).
struct SalarySummary {
    std::optional<QVariant> workStart = std::nullopt; // 工作时间
    std::optional<QVariant> category = std::nullopt;  // 职务类别
    std::optional<QVariant> post = std::nullopt;      // 职务
    std::optional<QVariant> step = std::nullopt;      // 档次
    std::optional<QVariant> level = std::nullopt;     // 级别
    std::optional<QVariant> pay = std::nullopt;       // 工资
    std::optional<QVariant> allowance = std::nullopt; // 津贴
    std::optional<QVariant> total = std::nullopt;     // 合计
};

// The personal details a clerk keeps in the person editor, as they are written: the texts
// trimmed, 性别 男/女, 代理否 是/否, 更改工龄 and 扣减年限 as number texts.
struct PersonDetailsInput {
    QString name, sex, born, placement, formerPay, changedService, deductedYears, acting, actingStart,
        actingConfirmed, idNumber, bankAccount;
};

// A person as the staff-order and transfer lists show it: the columns trimmed, the key also as
// stored (the statements that act on the person find the row by it).
struct StaffBrief {
    QString storedKey;
    QString key, name, sex, category, post, born, workStart;
};

// A person by key and name alone, as the staff-order list shows them.
struct StaffKeyName {
    QString storedKey; // 序号 as stored
    QString key;       // trimmed
    QString name;      // trimmed
};

// A unit by code and name, as a person's records carry it.
struct PersonUnit {
    QString code; // 单位编号
    QString name; // 所属单位
};

// A person as the report-to category window lists them, the texts trimmed.
struct StaffReportTo {
    QString key, name, post;
    DbText category; // 套改年限
};

// A person as the heading of a printed page names them: the key trimmed, name and sex as stored.
struct PersonHeading {
    QString key;
    DbText name, sex;
};

// Who a person brought in from a file (a sheet, a reported database) is, for the question
// whether the unit holds him already: his name, birth month and start of work, each with the
// blanks around it cut.
struct PersonIdentity {
    QString name, born, started;
    bool operator==(const PersonIdentity&) const = default;
};
inline size_t qHash(const PersonIdentity& id, size_t seed = 0) {
    return qHashMulti(seed, id.name, id.born, id.started);
}
// The identity of the values read (a NULL read as the empty text).
PersonIdentity IdentityOf(const QString& name, const QString& born, const QString& started);

class StaffRecords {
  public:
    explicit StaffRecords(Db& db) : m_db(db) {}

    // The text columns (排序 apart, which is an integer).
    static std::span<const Column<StaffRow>> Columns();

    std::optional<StaffRow> find(const QString& key);
    bool exists(const QString& key);
    // The trimmed name; empty without a staff row.
    QString nameOf(const QString& key);
    // The person's own unit as stored, or nothing without a staff row.
    std::optional<PersonUnit> ownUnit(const QString& key);
    // The unit a new record of the person belongs to: the person's own, so that a record added
    // while another unit is selected (after a name search) still belongs there; the fallback
    // when the staff row is missing.
    PersonUnit ownUnitOr(const QString& key, const PersonUnit& fallback);
    // The person's 单位编号 trimmed, or the fallback when it is empty or the row is missing.
    QString ownUnitCodeOr(const QString& key, const QString& fallbackCode);

    // The next five-digit person key, shared by serving and retired staff: one above the largest,
    // or, once 99999 is taken, the lowest key nobody holds. Raises DbError with the clerk's
    // message when every key is taken.
    QString nextPersonKey();

    // Whether a serving or a retired person holds the key.
    bool keyTaken(const QString& key);

    // The persons the unit (its code, blanks cut) holds, by identity, each with its key (blanks
    // cut); where several share an identity, the lowest key. A person whose name, birth month or
    // start of work is NULL is no one's match: what a file brings in is never NULL there. The
    // one rule by which the imports and the merge tell a person the unit holds already.
    QHash<PersonIdentity, QString> byIdentity(const QString& unitCode);

    // ---- the merge of a reported file ----
    // The columns a merge takes over from a reported person onto a person the unit holds; a new
    // person takes the identity columns (姓名, 性别, 出生年月, 所属单位) besides.
    static const QStringList& MergedColumns();
    static const QStringList& MergedIdentityColumns();
    // The persons of a reported file's unit (its code, blanks cut) in the file's order: 序号 and
    // both lists of merged columns, as stored.
    RecordSet mergeSourceOfUnit(const QString& unitCode);
    // The person keys (blanks cut) that more than one staff row holds, in their order, each with
    // the names of those persons in the order of their rows: a reported file's records follow the
    // key, so they could not be told apart.
    std::vector<std::pair<QString, QStringList>> sharedKeys();
    // Writes a reported person (a row of mergeSourceOfUnit) as a new person under the key and
    // unit, or over the person with the key; 排序 takes the key's number, 任低一职 the mark.
    void insertMerged(const Row& person, const QString& key, const QString& unitCode, const QString& mark);
    void updateMerged(const Row& person, const QString& key, const QString& mark);

    // The staff rows of a unit in the order of their keys: the order of the computing runs.
    std::vector<StaffRow> inUnitByKey(const QString& unitCode);
    // The years the yearly progression keeps in the staff row: 任职时间 and 考核年起.
    void setTenureYear(const QString& key, const QString& year);
    void setStepYear(const QString& key, const QString& year);
    // Writes the set columns of the summary, as the builders write values (trailing blanks cut).
    void writeSalarySummary(const QString& key, const SalarySummary& summary);
    // Writes the given columns of the person's row (named from Columns() only), in that order:
    // the engine's write-back of a person's history.
    void writeColumns(const QString& key,
                      const std::vector<std::pair<const Column<StaffRow>*, QVariant>>& columns);

    // The staff list of a unit by 排序. Persons without a place in the order first take their
    // key's value as their place (written only when there are such persons), so the list is
    // stable from then on.
    std::vector<StaffListRow> listUnit(const QString& unitCode);
    // The persons of the unit holding the post (NULL read as empty), by 排序.
    std::vector<StaffListRow> listPost(const QString& unitCode, const QString& post);
    // The persons of every unit whose name holds the text literally (% and _ included).
    std::vector<StaffListRow> searchName(const QString& text);

    // The persons of a unit by 排序 and then key: the staff-order list.
    std::vector<StaffKeyName> keyNamesByOrder(const QString& unitCode);
    // Its statement (one value: the unit code), read from an index alone.
    static QString KeyNamesByOrderStatement();
    // The persons of a unit by 排序 as stored (the staff list's own order).
    std::vector<StaffBrief> briefsOfUnit(const QString& unitCode);
    // The persons of a unit holding the post (trimmed, NULL read as empty), by key.
    std::vector<StaffBrief> briefsOfPost(const QString& unitCode, const QString& post);
    // The persons of every unit whose name holds the text literally (% and _ included).
    std::vector<StaffBrief> briefsByName(const QString& text);
    // Numbers the persons 1, 2, 3 .. in the order of the stored keys given; one transaction.
    void setOrder(const QStringList& storedKeys);
    // Puts the persons and all their records (dab, jlb, khb, gzbd, xlb) under the unit; one
    // transaction. 排序 stays as it is.
    void moveToUnit(const QStringList& storedKeys, const PersonUnit& unit);

    // The whole staff rows of a unit by 排序.
    std::vector<StaffRow> unitRows(const QString& unitCode);
    // The staff of a unit born in or before the threshold month ('YYYY.MM', compared as text; a
    // missing birth month counts as the empty text, which sorts first), of one category when it
    // is not empty; by key.
    std::vector<StaffRow> dueToRetire(const QString& unitCode, const QString& threshold,
                                      const QString& category);

    // Stores a person a clerk added in the staff list: the typed columns, the unit, and an empty
    // 考核年起.
    void addFromList(const StaffListRow& person, const PersonUnit& unit);
    // Stores a new person from the person editor in the unit given: the details, 套改前工资 as
    // 原工资 and as 合计 (the only salary the person has until one is computed), and empty 工资,
    // 津贴 and 考核年起. The career events set 工作时间 and 职务类别, the engine the rest.
    void addPerson(const QString& key, const PersonDetailsInput& in, const PersonUnit& unit);
    // Rewrites the details of a stored person (套改前工资 into 原工资 only: 合计 is the engine's by
    // now). False when the person has no staff row any more.
    bool updateDetails(const QString& key, const PersonDetailsInput& in);
    // Writes what a clerk may change of a stored person in the list: 性别, 出生年月, 高套低套原因.
    // The salary columns belong to the engine. False when no staff row holds the key (the person
    // was deleted meanwhile): nothing was written.
    bool updateFromList(const QString& storedKey, const QString& sex, const QString& born,
                        const QString& placement);

    // Deletes the person and every record held under the key, as one transaction.
    void deletePerson(const QString& key);
    // Deletes the staff of one unit (its own persons, not those of units below it) with their
    // records and any retiree row under their keys, as one transaction.
    void deleteUnitStaff(const QString& unitCode);
    // Deletes the serving staff of one unit and the records held under their keys; the rows of
    // other persons that carry the unit's code, and retirees, stay. Runs in the caller's
    // transaction, the staff rows last since they name the persons.
    void deleteServingStaffOf(const QString& unitCode);
    // The copies of a unit's name in the staff rows and the person records (所属单位) that equal
    // the old name, trimmed, take the new one.
    void renameUnitCopies(const QString& oldName, const QString& newName);
    // Empties the data-check mark (任低一职) of the staff of one unit.
    void clearCheckMarks(const QString& unitCode);
    // Empties the staff and record tables (dab, jlb, xlb, khb, gzbd), as one transaction.
    void deleteAllStaff();
    // Empties the staff and record tables, then the retirees, the units, the pension changes and
    // the pay sheets (dab, jlb, xlb, khb, gzbd, txb, dwmc, txbd, txtz): one transaction of plain
    // deletes, all or nothing. It opens no savepoint, which would copy every page the deletes free
    // aside for its rollback and double their cost.
    void deleteAllData();
    // Moves a person's records from one key to another in every person table; one transaction.
    void changeKey(const QString& from, const QString& to);

    // The keys of the staff rows (NULL keys left out).
    QSet<QString> keys();
    // Every key under which any person table holds a row, also one without a staff row.
    QSet<QString> keysWithRecords();
    // The key of the first staff row as the table gives it, untouched; nothing when there is
    // no staff row. An old file's keys all have the length of this one.
    std::optional<QString> firstKey();

    void insert(const StaffRow& row);

    // ---- the report-to category (套改年限: '1' 报组织部, '2' 报人事局, '3' 报人事代理) ----
    // Staff of the unit without a category (NULL, not the empty text) are reported to the
    // personnel bureau ('2').
    void defaultReportTo(const QString& unitCode);
    // The unit's staff in stored order.
    std::vector<StaffReportTo> reportToList(const QString& unitCode);
    // Sets the category of every person named, as one transaction.
    void setReportTo(const QStringList& keys, const QString& category);
    // The unit's staff by 排序, then as entered.
    std::vector<PersonHeading> headingsByOrder(const QString& unitCode);

  private:
    std::vector<StaffRow> rows(const QString& sql, const QVariantList& values);
    std::vector<StaffListRow> list(const QString& sql, const QVariantList& values);
    std::vector<StaffBrief> briefs(const QString& sql, const QVariantList& values);
    Db& m_db;
};

} // namespace kav::records
