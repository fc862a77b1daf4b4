#include "ReportMerge.h"

#include "DatabaseBackup.h"
#include "DatabaseCopies.h"
#include "NamePlaces.h"
#include "Schema.h"
#include "records/AppraisalRecords.h"
#include "records/CareerEvents.h"
#include "records/EducationRecords.h"
#include "records/SalaryRows.h"
#include "records/StaffRecords.h"
#include "records/UnitRecords.h"

#include <QFileInfo>

namespace kav::exchange {

using namespace records;

namespace {

const QString kReform = QStringLiteral("2006套改");

// A created unit whose name another unit already bears: names link units to their children and
// staff, so two units of one name would mix them up.
struct DuplicateUnitName {
    QString name;
};

// The columns of the reform records whose difference marks a person '3'.
constexpr DbText SalaryRow::*kReformCompared[] = {&SalaryRow::level, &SalaryRow::step, &SalaryRow::postWage,
                                                  &SalaryRow::gradeWage, &SalaryRow::total};

} // namespace

ReportMerge::ReportMerge(Db& target, const QString& targetPath, const QString& key, Notifier& notifier,
                         ProgressSink* progress)
    : m_db(target), m_targetPath(targetPath), m_key(key), m_notifier(notifier), m_progress(progress) {}

QStringList ReportMerge::missingColumns() {
    QStringList missing;
    auto need = [&](const QString& table, const QStringList& columns) {
        for (const QString& c : columns)
            if (!m_source.columnExists(table, c)) missing << table + QLatin1Char('.') + c;
    };
    const QString key = QStringLiteral("序号");
    need(QStringLiteral("dwmc"),
         ColumnList(UnitRecords::Columns()).split(QLatin1Char(',')) + QStringList{QStringLiteral("排序")});
    need(QStringLiteral("dab"), StaffRecords::MergedColumns() + StaffRecords::MergedIdentityColumns() +
                                    QStringList{key, QStringLiteral("单位编号")});
    need(QStringLiteral("xlb"), EducationRecords::MergedColumns() + QStringList{key});
    need(QStringLiteral("khb"), AppraisalRecords::MergedColumns() + QStringList{key});
    need(QStringLiteral("jlb"), CareerEvents::MergedColumns() + QStringList{key});
    need(QStringLiteral("gzbd"), SalaryRows::ColumnList().split(QLatin1Char(',')));
    return missing;
}

bool ReportMerge::run(const QString& reportedPath, const QString& unitName) {
    m_counts = {};
    m_nextKey = 0;
    const QString typed = reportedPath.trimmed();
    if (typed.isEmpty()) return false;
    // The name is read once, the system's way: the file checked is the file read, and its log is
    // the one beside that file.
    const NamePlace where = WhereNameLeads(typed);
    const QString path = where.leads() ? where.place : typed;
    if (m_db.isProgramFile(path)) {
        m_notifier.notice(QStringLiteral("所选文件就是正在使用的数据库文件，不能导入！"));
        return false;
    }
    // The records go into the file the program opened: a path of it that reaches another file by
    // now (a folder on it renamed, a link moved) is refused.
    try {
        m_db.checkProgramFileAt(m_targetPath);
    } catch (const DbError& e) {
        m_notifier.notice(QStringLiteral("不能导入：") + e.clerkText());
        return false;
    }
    if (QFileInfo(path + QStringLiteral("-wal")).size() > 0) {
        m_notifier.notice(
            QStringLiteral("上报的数据文件旁边有尚未写入文件的日志，文件可能正被另一个程序使用，"
                           "请先关闭那个程序！"));
        return false;
    }
    // A window that runs the merge keeps being drawn through the connection's busy handler,
    // while the reported file is checked and read too.
    const std::function<void()> tick = m_db.busyHandler();
    // A reported file is trusted only whole: its key, its tables and every page of it.
    if (const QString why = CheckDatabaseFile(path, m_key, tick); !why.isEmpty()) {
        m_notifier.notice(QStringLiteral("上报的数据文件打不开：") + why);
        return false;
    }
    struct Closer {
        Db& db;
        // The handler belongs to this run's window alone.
        ~Closer() {
            db.close();
            db.setBusyHandler({});
        }
    } closer{m_source};
    m_source.setBusyHandler(tick);
    try {
        m_source.openReadOnly(path, m_key);
    } catch (const DbError& e) {
        m_notifier.notice(QStringLiteral("上报的数据文件打不开：") + e.clerkText());
        return false;
    }

    if (const QStringList missing = missingColumns(); !missing.isEmpty()) {
        m_notifier.detailedMessage(QStringLiteral("提示信息"), QStringLiteral("上报数据有问题,请检查!"),
                                   QStringLiteral("上报文件缺少：") + missing.join(QStringLiteral("、")),
                                   MsgIcon::Warning);
        return false;
    }

    // The records of a reported person are found by his key: persons sharing one would each take
    // them all.
    if (const auto shared = StaffRecords(m_source).sharedKeys(); !shared.empty()) {
        QStringList keys, details;
        for (const auto& [key, names] : shared) {
            keys << key;
            details << key + QStringLiteral("：") + names.join(QStringLiteral("、"));
        }
        const int shown = 20;
        const QString listed = keys.size() > shown ? keys.mid(0, shown).join(QStringLiteral("、")) +
                                                         QStringLiteral("等 %1 个编号").arg(keys.size())
                                                   : keys.join(QStringLiteral("、"));
        m_notifier.detailedMessage(
            QStringLiteral("提示信息"),
            QStringLiteral("上报文件中有几个人的人员编号相同，不能导入：%1。\n"
                           "同一个编号的记录分不清属于其中哪一个人，请上报单位改正后重新上报。")
                .arg(listed),
            details.join(QLatin1Char('\n')), MsgIcon::Warning);
        return false;
    }

    const QString name = unitName.trimmed();
    UnitRecords sourceUnits(m_source);
    const std::vector<UnitRow> tops = sourceUnits.topLevelNamed(name);
    if (tops.empty()) {
        const std::optional<QString> first = sourceUnits.firstTopLevelName();
        if (!first)
            m_notifier.notice(QStringLiteral("上报的数据文件中没有任何单位信息！"));
        else
            m_notifier.notice(QStringLiteral("一级单位名称不匹配！你上报的单位名称是：") + *first);
        return false;
    }
    const QString topCode = tops.front().code.trimmed();
    const QString topName = tops.front().name.trimmed();
    const std::optional<QString> targetTop = UnitRecords(m_db).codeNamed(topName);
    if (!targetTop) {
        m_notifier.notice(QStringLiteral("一级单位名称不匹配！你导入的单位名称是：") + topName);
        return false;
    }

    // The messages wait until the transaction is over, whichever way it ended.
    QString failure;
    QString failureDetail;
    try {
        Transaction t(m_db);
        mergeUnits(topCode, topName, *targetTop);
        // The reported file's units come in with its 排序 as they stand, an empty one included:
        // the next start repairs them with the full upgrade.
        MarkFullUpgradeNeeded(m_db);
        t.commit();
    } catch (const DuplicateUnitName& d) {
        failure = QStringLiteral("单位名称重复！");
        failureDetail = d.name;
    } catch (const DbError& e) {
        // The cause in the clerk's words (a full disk, a damaged file), the database's own text
        // after it.
        if (e.kind() == DbError::Kind::MissingColumn || e.kind() == DbError::Kind::MissingTable) {
            failure = QStringLiteral("上报数据有问题,请检查!");
            failureDetail = e.clerkText();
        } else {
            failure = QStringLiteral("导入上报数据时出错，没有导入任何数据。\n") + e.clerkText();
            failureDetail = e.text();
        }
    }
    if (!failure.isEmpty()) {
        m_counts = {};
        m_notifier.detailedMessage(QStringLiteral("提示信息"), failure, failureDetail, MsgIcon::Warning);
        return false;
    }
    m_db.checkpointIfChanged();
    m_notifier.notice(QStringLiteral("数据导入完毕，请注意数据验证标记！"));
    return true;
}

void ReportMerge::mergeUnits(const QString& topCode, const QString& topName, const QString& targetTop) {
    mergeStaff(topCode, targetTop);
    UnitRecords sourceUnits(m_source);
    for (const UnitRow& second : sourceUnits.siblings(QStringLiteral("二"), topName)) {
        const QString secondTarget = targetUnit(second, QStringLiteral("二"), topName);
        mergeStaff(second.code.trimmed(), secondTarget);
        for (const UnitRow& third : sourceUnits.siblings(QStringLiteral("三"), second.name.trimmed())) {
            const QString thirdTarget = targetUnit(third, QStringLiteral("三"), second.name.trimmed());
            mergeStaff(third.code.trimmed(), thirdTarget);
        }
    }
}

QString ReportMerge::nextPersonKey() {
    // Only the merge writes while it runs: the key after the last one given is the next unless
    // someone holds it (or the keys ran out), which asks the record layer again.
    StaffRecords staff(m_db);
    if (m_nextKey > 0 && m_nextKey <= 99999) {
        const QString candidate = QString::number(m_nextKey).rightJustified(5, QLatin1Char('0'));
        if (!staff.keyTaken(candidate)) {
            ++m_nextKey;
            return candidate;
        }
    }
    const QString key = staff.nextPersonKey();
    m_nextKey = key.toInt() + 1;
    return key;
}

QString ReportMerge::targetUnit(const UnitRow& sourceUnit, const QString& level, const QString& parentName) {
    const QString name = sourceUnit.name.trimmed();
    UnitRecords units(m_db);
    if (const std::optional<QString> found = units.childCodeNamed(name, level, parentName)) return *found;
    if (units.codeNamed(name)) throw DuplicateUnitName{name};
    UnitRow unit = sourceUnit;
    unit.code = QString::number(units.nextCode());
    units.insert(unit);
    ++m_counts.unitsCreated;
    return unit.code.text();
}

void ReportMerge::mergeStaff(const QString& sourceCode, const QString& targetCode) {
    const RecordSet persons = StaffRecords(m_source).mergeSourceOfUnit(sourceCode);
    if (persons.isEmpty()) return;
    // Persons added here join the unit's identities, so a person reported twice is matched the
    // second time.
    QHash<PersonIdentity, QString> targetPersons = StaffRecords(m_db).byIdentity(targetCode);
    if (m_progress) m_progress->setRange(persons.size());
    int done = 0;
    for (const Row& person : persons) {
        mergePerson(person, targetCode, targetPersons);
        if (m_progress) m_progress->setValue(++done);
    }
}

void ReportMerge::mergePerson(const Row& person, const QString& targetCode,
                              QHash<PersonIdentity, QString>& targetPersons) {
    const QString sourceKey = person.text(QStringLiteral("序号")).trimmed();
    const PersonIdentity id =
        IdentityOf(person.text(QStringLiteral("姓名")), person.text(QStringLiteral("出生年月")),
                   person.text(QStringLiteral("工作时间")));
    StaffRecords staff(m_db);
    const auto match = targetPersons.constFind(id);
    if (match == targetPersons.constEnd()) {
        const QString key = nextPersonKey();
        staff.insertMerged(person, key, targetCode, QStringLiteral("1"));
        copyRecords(sourceKey, key, targetCode, true);
        targetPersons.insert(id, key);
        ++m_counts.added;
        return;
    }
    const QString key = *match;
    const std::optional<SalaryRow> ours = SalaryRows(m_db).firstOfReasons(key, {kReform});
    if (!ours) {
        deleteRecords(key, false);
        staff.updateMerged(person, key, QStringLiteral("4"));
        copyRecords(sourceKey, key, targetCode, true);
        ++m_counts.noReform;
        return;
    }
    const std::optional<SalaryRow> theirs = SalaryRows(m_source).firstOfReasons(sourceKey, {kReform});
    if (!theirs) {
        ++m_counts.unmarked;
        return;
    }
    bool differ = false;
    for (DbText SalaryRow::*column : kReformCompared) {
        const DbText& a = (*ours).*column;
        const DbText& b = (*theirs).*column;
        if (a.isNull() || b.isNull()) continue; // NULL on either side is no difference
        if (a.trimmed() != b.trimmed()) differ = true;
    }
    if (differ) {
        deleteRecords(key, true);
        staff.updateMerged(person, key, QStringLiteral("3"));
        copyRecords(sourceKey, key, targetCode, false);
        ++m_counts.differ;
    } else {
        deleteRecords(key, false);
        staff.updateMerged(person, key, QStringLiteral("2"));
        copyRecords(sourceKey, key, targetCode, true);
        ++m_counts.equal;
    }
}

void ReportMerge::deleteRecords(const QString& key, bool keepReform) {
    EducationRecords(m_db).deleteAll(key);
    AppraisalRecords(m_db).deleteAll(key);
    CareerEvents(m_db).deleteAll(key);
    if (keepReform)
        SalaryRows(m_db).deleteAllBut(key, kReform);
    else
        SalaryRows(m_db).deleteAll(key);
}

void ReportMerge::copyRecords(const QString& sourceKey, const QString& key, const QString& targetCode,
                              bool withReform) {
    EducationRecords(m_db).copyFrom(m_source, sourceKey, key, targetCode);
    AppraisalRecords(m_db).copyFrom(m_source, sourceKey, key, targetCode);
    CareerEvents(m_db).copyFrom(m_source, sourceKey, key, targetCode);
    SalaryRows(m_db).copyFrom(m_source, sourceKey, key, targetCode, withReform ? QString() : kReform);
}

ReportMerge::~ReportMerge() = default;

} // namespace kav::exchange
