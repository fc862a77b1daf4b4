#include "ClerkState.h"

#include "EngineContext.h"
#include "Replays.h"
#include "Vocabulary.h"
#include "records/CareerEvents.h"

#include <QElapsedTimer>

#include <optional>

namespace kav::bench {

namespace {

// What the replays have to tell (the empty standards of the organ technicians) is of no use here.
class Silent : public Notifier {
  public:
    void message(const QString&, const QString&, MsgIcon) override {}
    bool ask(const QString&, const QString&, MsgButtons, MsgIcon) override { return true; }
};

} // namespace

ClerkSummary LeaveAsAClerkLeavesIt(Db& db, const ClerkState& state) {
    ClerkSummary sum;
    const FixedClock clock(state.today);
    Silent notifier;
    Standards standards(db);
    EngineContext ctx{db, clock, notifier, QString(), nullptr, &standards};
    records::CareerEvents career(db);
    const RecordSet staff = db.query(QStringLiteral("select 序号, 单位编号 from dab order by 序号"));
    const int rowsBefore = db.scalar(QStringLiteral("select count(*) from gzbd")).toInt();
    // Committed now and then: one transaction over a province would hold its whole log.
    std::optional<Transaction> tx;
    QElapsedTimer age;
    int n = 0;
    for (const Row& person : staff) {
        const QString key = person.text(QStringLiteral("序号")).trimmed();
        const bool typedWhole = state.typedWholeEvery > 0 && ++n % state.typedWholeEvery == 0;
        std::vector<records::NumberedCareerEvent> events = career.inOrderNumbered(key);
        if (events.size() < 2) {
            sum.newestOnly += events.size() == 1;
            continue;
        }
        if (typedWhole) {
            ++sum.typedWhole;
            continue;
        }
        if (!tx || age.elapsed() > 2000) {
            if (tx) tx->commit();
            tx.emplace(db);
            age.start();
        }
        // The newest is typed after the others were computed: it goes back waiting. These are a
        // person's rows, written as the engine writes them: the standards' answers still hold.
        records::CareerEventRow newest = events.back().row;
        bool held = standards.holds();
        career.deleteById(key, events.back().rowId);
        standards.personRowsWritten(held);
        ctx.CurrentUnitCode = person.text(QStringLiteral("单位编号"));
        ReplayAll(ctx, key);
        newest.processed = vocab::NoText();
        held = standards.holds();
        career.insert(newest);
        standards.personRowsWritten(held);
        ++sum.computed;
    }
    if (tx) tx->commit();
    sum.salaryRows = db.scalar(QStringLiteral("select count(*) from gzbd")).toInt() - rowsBefore;
    return sum;
}

} // namespace kav::bench
