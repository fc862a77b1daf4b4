// A salary row's 合计 as the two windows that edit its amounts write it: the person editor's
// hand correction and the staff list's allowance editing. Both add the nine amounts exactly and
// round once to the cent, so a row totals the same whichever window saved it last.
#include "AllowanceEditing.h"
#include "PersonFixture.h"
#include "Values.h"

using namespace kav;
using namespace kav::test;
using editing::SalaryForm;

namespace {

struct RowTotalTest : PersonEditorTest {
    qint64 onlyRowOf(const QString& key) {
        return value("select rowid from gzbd where 序号=?", {key}).toLongLong();
    }
    QString storedTotal(const QString& key) {
        return value("select 合计 from gzbd where 序号=?", {key}).toString();
    }
};

// Amounts with a third decimal, where rounding at every addition and rounding once part.
TEST_F(RowTotalTest, BothWindowsTotalARowAlike) {
    struct Case {
        const char* what;
        const char *postWage, *gradeWage, *teacherNurse;
        QStringList allowances; // 津贴补贴, 房贴, 特殊津贴1, 特殊津贴2, 特殊津贴3, 边远津贴
        const char* total;      // as shown
    };
    const Case cases[] = {
        // At every addition: 1000.00, then 1500.00.
        {"wages with thousandths", "1000.004", "500.004", "", {"", "", "", "", "", ""}, "1500.01"},
        // At every addition: 1500.33, 1500.66, 1500.99.
        {"three thirds", "1000", "500", "", {"0.333", "0.333", "0.333", "", "", ""}, "1501"},
        // At every addition each half cent gains a cent: 1200.09.
        {"half cents",
         "850.005",
         "350.005",
         "0.005",
         {"0.005", "0.005", "0.005", "0.005", "0.005", "0.005"},
         "1200.05"},
        {"two decimals agree either way",
         "1240.00",
         "690.00",
         "",
         {"1200.00", "316.00", "", "", "", ""},
         "3446"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString key = QStringLiteral("%1").arg(++n, 5, 10, QLatin1Char('0'));
        PersonBuilder(db(), key)
            .unit("1", "财政局")
            .name("王五")
            .salary("2008.01", "正常晋档",
                    {{"岗位工资", c.postWage},
                     {"薪级工资", c.gradeWage},
                     {"教护", c.teacherNurse},
                     {"合计", "0"}})
            .save();

        // The staff list's allowance editing stores the six allowances and the row's 合计.
        stafflist::AllowanceEditor allowances(db());
        ASSERT_TRUE(allowances.saveOne(allowances.load(key, onlyRowOf(key)), c.allowances).done);
        EXPECT_EQ(FormatAmount(storedTotal(key)).toStdString(), c.total) << "allowance editing";

        // The person editor shows the same row with the same 合计 and saves it unchanged.
        db().exec("update gzbd set 合计='0' where 序号=?", {key});
        ed.open(key);
        std::optional<SalaryForm> form = ed.salary().choose(0);
        ASSERT_TRUE(form.has_value());
        EXPECT_EQ(editing::SalaryFormTotal(*form).toStdString(), c.total) << "person editor's box";
        ASSERT_TRUE(ed.salary().save(*form));
        EXPECT_EQ(FormatAmount(storedTotal(key)).toStdString(), c.total) << "person editor";
    }
}

} // namespace
