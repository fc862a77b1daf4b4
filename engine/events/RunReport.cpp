/*
 * Builds the one message a computation shows at its end from a RunReport filled while it ran.
 * TellRunEnd calls describeLeft first, which writes the opening text and the person lists into the
 * details. It then calls describeUnpriced and describeEmptyStandards, which each append a
 * paragraph after a blank line. The add methods put each key into at most one of the two person
 * lists. A box appears only when some text results, with a details pane only when details were
 * written.
 */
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

// The details' words on each group of persons left as they were, before their list.
const QString kWholeHistoryAdvice =
    u"以下人员已录入参加工作或2006."
    u"07以前的简历，但较早的简历还没有计算（处理为“否”），或者没有可依据的工资记录。"
    u"工资计算只计算每人最新的一条简历，算不出这些人员的工资历史，本次没有计算他们，工资记录保持原样。请"_s +
    kWholeHistoryCommand + u"，按全部简历计算其工资历史（含2006套改）。"_s;
const QString kStartOfWorkAdvice =
    u"以下人员没有参加工作或2006.07以前的简历，也没有可依据的工资记录，本次没有计算他们，工资记录保持原样。"_s +
    kNoSalaryHistoryMessage;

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
    // Standards are grouped by table and by their key up to and including the last "=", with the
    // part after it as the value. For example, keys "一级=7" and "一级=5" of one table become one line
    // ending "一级=5、7". A key without "=" gives cut -1, so its head is empty and the whole key is
    // the value.
    std::map<std::pair<QString, QString>, std::vector<QString>> groups;
    for (const auto& [standard, persons] : standards) {
        const qsizetype cut = standard.key.lastIndexOf(u"="_s);
        groups[{standard.table, standard.key.left(cut + 1)}].push_back(standard.key.mid(cut + 1));
    }
    QStringList lines;
    for (auto& [head, values] : groups) {
        // Two values are ordered by number only when both parse and differ, so "9" comes before
        // "10". Otherwise, as with "9" and "9.0" or non-numbers, plain text order decides, which
        // keeps the ordering strict.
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
    // Persons are counted once across all standards, so the number in the text is distinct
    // persons, not pairs of standard and person.
    QStringList persons;
    for (const auto& [standard, keys] : report.emptyStandards)
        for (const QString& key : keys)
            if (!persons.contains(key)) persons << key;
    QStringList lines = groupedStandardLines(report.emptyStandards);
    // With 11 grouped lines, the text keeps the first 8 and adds "……（共11项…）". The details below
    // still name every standard.
    if (lines.size() > kStandardsInText) {
        const qsizetype all = lines.size();
        lines = lines.mid(0, kStandardsInText);
        lines << u"……（共%1项，见详细信息）"_s.arg(all);
    }
    if (!text.isEmpty()) text += u"\n\n"_s;
    text += u"以下工资标准没有录入金额，%1人的工资按0计算：\n"_s.arg(persons.size()) +
            lines.join(QLatin1Char('\n')) + u"\n请在工资标准中录入金额后重新计算这些人员。"_s;
    QStringList detail;
    // The details are not grouped: each standard gets its own header line, followed by the persons
    // priced from it.
    for (const auto& [standard, keys] : report.emptyStandards) {
        detail << u"没有金额的工资标准：%1"_s.arg(standardLine(standard));
        for (const QString& key : keys)
            detail << personLine(db, key);
    }
    if (!details.isEmpty()) details += u"\n\n"_s;
    details += detail.join(QLatin1Char('\n'));
}

} // namespace

void RunReport::addWholeHistory(const QString& key) {
    // A key already in either list is ignored, so whichever add call came first decides the
    // person's group. That keeps uncomputed() free of duplicates.
    if (!wholeHistory.contains(key) && !startOfWork.contains(key)) wholeHistory << key;
}

void RunReport::addStartOfWork(const QString& key) {
    if (!wholeHistory.contains(key) && !startOfWork.contains(key)) startOfWork << key;
}

void RunReport::takeEmptyStandards(Standards& standards, const QString& key) {
    for (const EmptyStandard& s : standards.takeEmpty()) {
        // Each standard taken is recorded against this key once, however often the look-ups met it
        // for the same person.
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
    // An unknown table is shown as its bare name, without the parentheses.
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

QString personName(Db& db, const QString& key) {
    return u"“%1”（%2）"_s.arg(records::StaffRecords(db).nameOf(key), key);
}

// The persons a run left as they were: what the run did, then what to do for each group.
void describeLeft(Db& db, const RunReport& report, RunKind kind, QString& text, QString& details) {
    const QStringList left = report.uncomputed();
    if (left.isEmpty()) return;
    // A single-person run gets one sentence naming the person. The history advice is used whenever
    // wholeHistory is non-empty, otherwise the start-of-work advice.
    if (left.size() == 1 && kind == RunKind::OnePerson) {
        const QString& key = left.first();
        if (!report.wholeHistory.isEmpty())
            text =
                personName(db, key) +
                u"没有计算，工资记录保持原样：较早的简历还没有计算（处理为“否”），或者没有可依据的工资记录，"
                u"只计算最新的一条简历算不出其工资历史。请"_s +
                kWholeHistoryCommand + u"，按全部简历计算其工资历史。"_s;
        else
            text = personName(db, key) + u"没有计算：没有参加工作的简历，也没有可依据的工资记录。"_s +
                   kNoSalaryHistoryMessage;
        return;
    }
    // Here the two lists are not told apart, and a lone person is named in the text with no
    // details.
    if (kind == RunKind::WholeHistory) {
        // A replay or an import computed every event: only a post change that found no salary
        // row to price from is left waiting, the rest of the person's rows are written.
        if (left.size() == 1) {
            text = personName(db, left.first()) + u"："_s + kNoSalaryHistoryMessage;
        } else {
            text =
                u"共%1人的最新简历没有可依据的工资记录，未能计算，人员名单见详细信息。"_s.arg(left.size()) +
                kNoSalaryHistoryMessage;
            details = personList(db, QString(), left);
        }
        return;
    }
    QStringList lines;
    // Computed persons are derived as persons minus left; for example, 20 persons with 3 left
    // reads "已计算17人".
    if (kind == RunKind::UnitRun)
        lines << u"本单位共%1人：已计算%2人，%3人没有计算，其工资记录保持原样。"_s.arg(report.persons)
                     .arg(report.persons - left.size())
                     .arg(left.size());
    else
        lines << u"共%1人没有计算，其工资记录保持原样。"_s.arg(left.size());
    if (!report.wholeHistory.isEmpty())
        lines << u"其中%1人要按全部简历计算：请"_s.arg(report.wholeHistory.size()) + kWholeHistoryCommand +
                     u"。"_s;
    if (!report.startOfWork.isEmpty())
        lines << u"其中%1人没有参加工作的简历："_s.arg(report.startOfWork.size()) + kNoSalaryHistoryMessage;
    lines << u"人员名单见详细信息。"_s;
    text = lines.join(QLatin1Char('\n'));
    QStringList lists;
    // Each group's list follows its advice, and the groups are separated by a blank line.
    if (!report.wholeHistory.isEmpty()) lists << personList(db, kWholeHistoryAdvice, report.wholeHistory);
    if (!report.startOfWork.isEmpty()) lists << personList(db, kStartOfWorkAdvice, report.startOfWork);
    details = lists.join(u"\n\n"_s);
}

// The events a replay marked done without pricing them, and why.
void describeUnpriced(Db& db, const RunReport& report, QString& text) {
    if (report.unpriced.empty()) return;
    QStringList lines;
    QString person;
    bool reformMonth = false, noMonth = false;
    for (const RunReport::UnpricedEvent& e : report.unpriced) {
        // A header is written each time the key differs from the previous entry's. Entries of one
        // person stay together because a replay pushes them while that person runs.
        if (e.key != person) {
            person = e.key;
            lines << personName(db, e.key) + u"的以下简历已标记为已处理（处理为“是”），但没有计算工资："_s;
        }
        lines << (e.month.isEmpty() ? u"（无年月）"_s : e.month) + u" "_s + e.reason;
        (e.inReformMonth ? reformMonth : noMonth) = true;
    }
    // The explanations follow once, after all persons, and only for the kinds of event that
    // occurred.
    if (reformMonth)
        lines << u"2006套改工资按2006.07以前的简历计算，2006.07的简历（参加工作除外）不另行计算工资。"_s;
    if (noMonth) lines << u"年月不是“年.月”的简历排不进工资历史，不计算工资。"_s;
    if (!text.isEmpty()) text += u"\n\n"_s;
    text += lines.join(QLatin1Char('\n'));
}

} // namespace

void TellRunEnd(EngineContext& ctx, const RunReport& report, RunKind kind) {
    Db& db = ctx.db;
    QString text, details;
    describeLeft(db, report, kind, text, details);
    // A unit run always ends in a box: the done message is used when nothing was left, and the
    // unpriced and empty-standard paragraphs may still follow it.
    if (kind == RunKind::UnitRun && text.isEmpty()) text = kUnitRunDoneMessage;
    describeUnpriced(db, report, text);
    describeEmptyStandards(db, report, text, details);
    // OnePerson and WholeHistory runs with nothing to report show no box at all.
    if (text.isEmpty()) return;
    if (details.isEmpty())
        ctx.notifier.message(kTitle, text, MsgIcon::Warning);
    else
        ctx.notifier.detailedMessage(kTitle, text, details, MsgIcon::Warning);
}

} // namespace kav
