#include "RunReport.h"

#include "records/StaffRecords.h"

#include <algorithm>
#include <vector>

namespace kav {

using namespace Qt::StringLiterals;

const QString kNoSalaryHistoryMessage =
    u"请输入参加工作信息计算一次,如果是套改前参加工作请输入套改前信息,计算后再添加简历!"_s;
const QString kUnitRunDoneMessage = u"已计算完毕！"_s;
const QString kWholeHistoryCommand =
    u"在人员编辑窗口（工具栏“人员维护”中打开该人员）的“工资记录”页中点“重新核算全部工资”"_s;

namespace {

const QString kTitle = u"提示信息"_s;

// The advice for a person whose career was typed in full before any computation: the drivers
// compute the newest event only, and only the replay of every event places the reform.
const QString kWholeHistoryAdvice =
    u"这些人员的最新简历需要依据已有的工资记录计算。如果已录入其参加工作以来的全部简历，请"_s +
    kWholeHistoryCommand +
    u"，即按全部简历计算其工资历史（含2006套改）；如果还没有录入参加工作的简历，请先录入后再计算。"_s;

// The advice for a person whose newest event was computed while older ones still wait.
const QString kOlderPendingAdvice =
    u"工资计算只计算每人最新的一条简历，这些人员较早的简历（处理为“否”）没有计算，工资历史不完整。请"_s +
    kWholeHistoryCommand + u"，按全部简历重新计算其工资历史。"_s;

// More standards than this are named in the details only.
constexpr int kStandardsInText = 8;

QString personLine(Db& db, const QString& key) {
    return key + QLatin1Char('\t') + records::StaffRecords(db).nameOf(key);
}

QString standardLine(const EmptyStandard& s) {
    return StandardTableCaption(s.table) + u" "_s + s.key;
}

// The standards in a few lines: the steps of one grade on one line ("……标准=5、6、7"), in the
// order of their numbers.
QStringList groupedStandardLines(const std::map<EmptyStandard, QStringList>& standards) {
    std::map<std::pair<QString, QString>, std::vector<QString>> groups;
    for (const auto& [standard, persons] : standards) {
        const qsizetype cut = standard.key.lastIndexOf(u"="_s);
        groups[{standard.table, standard.key.left(cut + 1)}].push_back(standard.key.mid(cut + 1));
    }
    QStringList lines;
    for (auto& [head, values] : groups) {
        std::sort(values.begin(), values.end(), [](const QString& a, const QString& b) {
            bool na = false, nb = false;
            const double x = a.toDouble(&na), y = b.toDouble(&nb);
            if (na && nb && x != y) return x < y;
            return a < b;
        });
        QStringList v(values.begin(), values.end());
        lines << StandardTableCaption(head.first) + u" "_s + head.second + v.join(u"、"_s);
    }
    return lines;
}

// The paragraph on the empty standards, and the details naming their persons.
void describeEmptyStandards(Db& db, const RunReport& report, QString& text, QString& details) {
    if (report.emptyStandards.empty()) return;
    QStringList persons;
    for (const auto& [standard, keys] : report.emptyStandards)
        for (const QString& key : keys)
            if (!persons.contains(key)) persons << key;
    QStringList lines = groupedStandardLines(report.emptyStandards);
    if (lines.size() > kStandardsInText) {
        const qsizetype all = lines.size();
        lines = lines.mid(0, kStandardsInText);
        lines << u"……（共%1项，见详细信息）"_s.arg(all);
    }
    if (!text.isEmpty()) text += u"\n\n"_s;
    text += u"以下工资标准没有录入金额，%1人的工资按0计算：\n"_s.arg(persons.size()) +
            lines.join(QLatin1Char('\n')) + u"\n请在工资标准中录入金额后重新计算这些人员。"_s;
    QStringList detail;
    for (const auto& [standard, keys] : report.emptyStandards) {
        detail << u"没有金额的工资标准：%1"_s.arg(standardLine(standard));
        for (const QString& key : keys)
            detail << personLine(db, key);
    }
    if (!details.isEmpty()) details += u"\n\n"_s;
    details += detail.join(QLatin1Char('\n'));
}

} // namespace

void RunReport::addWaiting(const QString& key) {
    olderPending.removeAll(key);
    if (!waiting.contains(key)) waiting << key;
}

void RunReport::addOlderPending(const QString& key) {
    if (!waiting.contains(key) && !olderPending.contains(key)) olderPending << key;
}

void RunReport::takeEmptyStandards(Standards& standards, const QString& key) {
    for (const EmptyStandard& s : standards.takeEmpty()) {
        QStringList& keys = emptyStandards[s];
        if (!keys.contains(key)) keys << key;
    }
}

QString StandardTableCaption(const QString& table) {
    static const std::map<QString, QString> names = {
        {u"gwyzwgz"_s, u"公务员职务工资标准"_s},
        {u"gwyjbgz"_s, u"公务员级别工资标准"_s},
        {u"jggrzw"_s, u"机关技术工人岗位工资标准"_s},
        {u"jggrgw"_s, u"机关工人技术等级工资标准"_s},
        {u"syglgw"_s, u"事业单位管理人员岗位工资标准"_s},
        {u"syzjgw"_s, u"事业单位专业技术人员岗位工资标准"_s},
        {u"syjggw"_s, u"事业单位工人岗位工资标准"_s},
        {u"sygljb"_s, u"事业单位管理人员薪级工资标准"_s},
        {u"syzjjb"_s, u"事业单位专业技术人员薪级工资标准"_s},
        {u"syjgjb"_s, u"事业单位工人薪级工资标准"_s},
    };
    const auto it = names.find(table);
    return it == names.end() ? table : it->second + u"（"_s + table + u"）"_s;
}

namespace {

// The persons of one list, one line a person, key and name apart by a tab, so the list pastes
// into a sheet; after the advice on them when there is one.
QString personList(Db& db, const QString& advice, const QStringList& keys) {
    QStringList lines;
    for (const QString& key : keys)
        lines << personLine(db, key);
    return (advice.isEmpty() ? QString() : advice + u"\n\n"_s) + lines.join(QLatin1Char('\n'));
}

} // namespace

void TellRunEnd(EngineContext& ctx, const RunReport& report, RunKind kind) {
    Db& db = ctx.db;
    QString text, details;
    const QStringList uncomputed = report.uncomputed();
    const bool advise = kind != RunKind::WholeHistory;
    if (uncomputed.size() == 1 && kind != RunKind::UnitRun) {
        const QString& key = uncomputed.first();
        const QString person = u"“%1”（%2）："_s.arg(records::StaffRecords(db).nameOf(key), key);
        if (!report.waiting.isEmpty()) {
            text = person + kNoSalaryHistoryMessage;
            if (advise) details = kWholeHistoryAdvice;
        } else {
            text =
                person + u"较早的简历（处理为“否”）没有计算，本次只计算了最新的一条简历，工资历史不完整。"_s;
            if (advise) text += u"请"_s + kWholeHistoryCommand + u"，按全部简历重新计算其工资历史。"_s;
        }
    } else if (!uncomputed.isEmpty()) {
        if (!report.waiting.isEmpty()) text = kNoSalaryHistoryMessage + u"\n\n"_s;
        QStringList counts;
        if (!report.waiting.isEmpty()) counts << u"%1人的最新简历未能计算"_s.arg(report.waiting.size());
        if (!report.olderPending.isEmpty())
            counts << u"%1人有较早的简历未计算"_s.arg(report.olderPending.size());
        if (kind == RunKind::UnitRun)
            text +=
                u"本单位共%1人：已计算%2人，"_s.arg(report.persons).arg(report.persons - uncomputed.size());
        else
            text += u"共"_s;
        text += counts.join(u"，"_s) + u"，人员名单见详细信息。"_s;
        QStringList lists;
        if (!report.waiting.isEmpty())
            lists << personList(db, advise ? kWholeHistoryAdvice : QString(), report.waiting);
        if (!report.olderPending.isEmpty())
            lists << personList(db, advise ? kOlderPendingAdvice : QString(), report.olderPending);
        details = lists.join(u"\n\n"_s);
    } else if (kind == RunKind::UnitRun) {
        text = kUnitRunDoneMessage;
    }
    describeEmptyStandards(db, report, text, details);
    if (text.isEmpty()) return;
    if (details.isEmpty())
        ctx.notifier.message(kTitle, text, MsgIcon::Warning);
    else
        ctx.notifier.detailedMessage(kTitle, text, details, MsgIcon::Warning);
}

} // namespace kav
