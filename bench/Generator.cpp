/*
 * Builds synthetic province databases for the benchmarks. GenerateProvince makes a new file with
 * the schema, indexes and standards script, then hands it to FillProvince, which writes the unit
 * tree and each person's record, education, yearly appraisals and career events in one
 * transaction. AddPayHistories then gives every person in dab a post, grade, step and salary rows,
 * reading the posts from the standard tables, so it runs after those tables and dab are filled.
 * AddRetirees appends retirees whose keys follow the highest key already used. Each function takes
 * its own seed, so the same shape and seed give the same data.
 */
#include "Generator.h"

#include "Schema.h"
#include "SqlBuild.h"
#include "Values.h"

#include <QFile>
#include <QRandomGenerator>

#include <random>
#include <stdexcept>

namespace kav::bench {

namespace {

// weight is a relative share; the seven weights sum to 100, so the share equals a percentage.
// institution selects the 事业 pay system, the appraisal wording and the reason given for a rise.
struct Category {
    QString name;
    int weight;
    QStringList posts; // in rising order
    bool institution;
};

// A function-local static, built once on first use; the Category pointers taken in FillProvince
// stay valid for the whole run.
const std::vector<Category>& categories() {
    static const std::vector<Category> c = {
        {QStringLiteral("公务员"),
         35,
         {"办事员", "科员", "副乡科级", "乡科级", "副县处级", "县处级", "副厅局级"},
         false},
        {QStringLiteral("机关技工"), 5, {"初级工", "中级工", "高级工", "技师", "高级技师"}, false},
        {QStringLiteral("机关普工"), 3, {"普工"}, false},
        {QStringLiteral("事业管理"),
         10,
         {"办事员", "科员", "副乡科级", "乡科级", "副县处级", "县处级"},
         true},
        {QStringLiteral("事业专技"), 35, {"员级", "助理级", "中级", "副高级", "正高级"}, true},
        {QStringLiteral("事业技工"), 8, {"初级工", "中级工", "高级工", "技师", "高级技师"}, true},
        {QStringLiteral("事业普工"), 4, {"普工"}, true},
    };
    return c;
}

// Indexed by the education level chosen in FillProvince, which caps the index at the last entry.
const QStringList kEducation = {"初中", "高中", "中专", "专科", "本科", "硕士", "博士"};
// One entry per 事业专技 post, in the same order as that category's posts.
const QString kProfessionalLevels[] = {"13", "12", "10", "7", "4"};

void requireSound(const ProvinceShape& shape) {
    const QString problem = ShapeProblem(shape);
    if (!problem.isEmpty()) throw std::invalid_argument(problem.toStdString());
}

} // namespace

// Returns an empty string when the shape is sound, otherwise the first problem found. persons is
// checked first because the bound on firstUnitPersons depends on it.
QString ShapeProblem(const ProvinceShape& shape) {
    if (shape.persons < 0 || shape.persons > kMaxPersons)
        return QStringLiteral("the number of persons must lie between 0 and %1 (five-digit keys)")
            .arg(kMaxPersons);
    if (shape.firstUnitPersons < 0 || shape.firstUnitPersons > shape.persons)
        return QStringLiteral("the big unit's persons must lie between 0 and the number of persons (%1)")
            .arg(shape.persons);
    return QString();
}

ProvinceSummary GenerateProvince(const QString& path, const QString& key, const ProvinceShape& shape) {
    requireSound(shape);
    QFile standards(QStringLiteral(":/kavlor/standards.sql"));
    // The resource is opened before the database is created, so a missing resource throws before
    // any file is made.
    if (!standards.open(QIODevice::ReadOnly)) throw DbError(DbError::Kind::Other, "standards.sql");
    Db db;
    db.create(path, key);
    db.execScript(SchemaScript());
    db.execScript(IndexScript());
    db.execScript(QString::fromUtf8(standards.readAll()));
    ProvinceSummary s = FillProvince(db, shape);
    db.close();
    return s;
}

ProvinceSummary FillProvince(Db& db, const ProvinceShape& shape) {
    requireSound(shape);
    std::mt19937 rng(shape.seed);
    // Both bounds are inclusive: pick(0, 1) gives 0 or 1.
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    ProvinceSummary sum;
    Transaction tx(db);

    // The unit tree: one province office, ten bureaus, five offices each, four sections each.
    struct Unit {
        QString code, name;
        bool institution;
    };
    std::vector<Unit> leaves;
    int code = 0;
    // Codes are handed out as 1, 2, 3 … in call order, and the parent is stored by name. The tree
    // has 1 + 10 + 50 + 200 = 261 units. Each call also draws one random value for 转正高定, so
    // changing the tree changes every value drawn after it.
    auto addUnit = [&](const QString& name, const char* level, const QString& parent, int order, bool inst) {
        ++code;
        db.exec(QStringLiteral("insert into dwmc (编号,单位名称,层次,单位性质,经费来源,转正高定,边远津贴类别,"
                               "可否浮动工资,上级单位,排序) values (?,?,?,?,?,?,?,?,?,?)"),
                {QString::number(code), name, QString::fromUtf8(level),
                 inst ? QStringLiteral("事业工资") : QStringLiteral("机关工资"), QStringLiteral("财政全额"),
                 QString::number(pick(0, 1)), QStringLiteral("一类"), QStringLiteral("否"), parent, order});
        ++sum.units;
        return QString::number(code);
    };
    addUnit(QStringLiteral("省人事厅"), "一", QString(), 1, false);
    for (int b = 1; b <= 10; ++b) {
        const QString bureau = QStringLiteral("第%1局").arg(b);
        addUnit(bureau, "二", QStringLiteral("省人事厅"), b, false);
        for (int o = 1; o <= 5; ++o) {
            const QString office = QStringLiteral("%1第%2处").arg(bureau).arg(o);
            addUnit(office, "三", bureau, o, false);
            for (int s = 1; s <= 4; ++s) {
                // Sections 2 and 4 of each office are institutions (中心); sections 1 and 3 are 科.
                const bool inst = (s % 2) == 0;
                const QString leaf = QStringLiteral("%1%2%3")
                                         .arg(office)
                                         .arg(inst ? QStringLiteral("中心") : QStringLiteral("科"))
                                         .arg(s);
                leaves.push_back({addUnit(leaf, "四", office, s, inst), leaf, inst});
            }
        }
    }
    // The first leaf written, 第1局第1处科1, always has code 4, after the province office, the bureau
    // and the office.
    sum.bigUnitCode = leaves.front().code;

    int totalWeight = 0;
    for (const Category& c : categories())
        totalWeight += c.weight;
    const int thisYear = shape.today.year();
    const QString thisMonth = MakeMonth(thisYear, shape.today.month());

    for (int p = 1; p <= shape.persons; ++p) {
        // Persons 1 to firstUnitPersons go to the big unit. Everyone else draws from the leaves
        // after it, so the big unit ends with exactly firstUnitPersons people. When
        // firstUnitPersons is 0, every leaf can be drawn.
        const Unit& unit =
            (shape.firstUnitPersons > 0 && p <= shape.firstUnitPersons)
                ? leaves.front()
                : leaves[size_t(pick(shape.firstUnitPersons > 0 ? 1 : 0, int(leaves.size()) - 1))];
        // Category by weight, matching the unit's pay system where it can.
        int w = pick(1, totalWeight);
        const Category* cat = &categories().front();
        for (const Category& c : categories()) {
            if (w <= c.weight) {
                cat = &c;
                break;
            }
            w -= c.weight;
        }
        // The person number padded to five digits: 7 becomes "00007". ShapeProblem's limit keeps
        // the number within five digits.
        const QString key = QStringLiteral("%1").arg(p, 5, 10, QLatin1Char('0'));
        const int startYear = pick(1975, std::min(thisYear - 1, 2024));
        const int birthYear = startYear - pick(18, 25);
        // Work starts in January one time in twelve and in July otherwise.
        const QString start = MakeMonth(startYear, pick(1, 12) == 1 ? 1 : 7);
        // pick(1, 5), plus one a tenth of the time, capped at the last index. The level therefore
        // runs from 高中 to 博士 and is never 初中.
        const int edu = std::min(int(kEducation.size()) - 1, pick(1, 5) + (pick(0, 9) == 0 ? 1 : 0));
        const QString name = QStringLiteral("职工%1").arg(p);

        db.exec(QStringLiteral(
                    "insert into dab (单位编号,序号,姓名,性别,出生年月,工作时间,职务类别,职务,所属单位,"
                    "套改年限,排序,代理否) values (?,?,?,?,?,?,?,?,?,?,?,?)"),
                {unit.code, key, name, pick(0, 1) ? QStringLiteral("男") : QStringLiteral("女"),
                 MakeMonth(birthYear, pick(1, 12)), start, cat->name, cat->posts.front(), unit.name,
                 QStringLiteral("2"), p, QStringLiteral("否")});

        // Education: the degree before work began, sometimes a further one later.
        db.exec(QStringLiteral("insert into xlb (序号,毕业年月,学历,学制,套改学年,所属单位,单位编号) "
                               "values (?,?,?,?,?,?,?)"),
                {key, MakeMonth(startYear, 7), kEducation[edu], QString::number(pick(2, 4)),
                 pick(0, 1) ? QStringLiteral("是") : QStringLiteral("否"), unit.name, unit.code});
        ++sum.education;
        // The later degree's range, startYear + 2 to thisYear − 1, is never empty here, because
        // startYear + 4 < thisYear.
        if (pick(0, 4) == 0 && startYear + 4 < thisYear) {
            db.exec(QStringLiteral("insert into xlb (序号,毕业年月,学历,学制,套改学年,所属单位,单位编号) "
                                   "values (?,?,?,?,?,?,?)"),
                    {key, MakeMonth(pick(startYear + 2, thisYear - 1), 7),
                     kEducation[std::min(edu + 1, int(kEducation.size()) - 1)], QStringLiteral("3"),
                     QStringLiteral("否"), unit.name, unit.code});
            ++sum.education;
        }
        // Yearly appraisals.
        for (int y = startYear; y < thisYear; ++y) {
            const int r = pick(0, 19);
            const QString result = cat->institution ? (r == 0   ? QStringLiteral("优秀")
                                                       : r == 1 ? QStringLiteral("基本合格")
                                                                : QStringLiteral("合格"))
                                                    : (r == 0   ? QStringLiteral("优秀")
                                                       : r == 1 ? QStringLiteral("基本称职")
                                                                : QStringLiteral("称职"));
            db.exec(QStringLiteral(
                        "insert into khb (序号,考核年度,考核结果,所属单位,单位编号) values (?,?,?,?,?)"),
                    {key, QString::number(y), result, unit.name, unit.code});
            ++sum.appraisals;
        }
        // Career events: the start of work, then a rise every five to eight years.
        int postIndex = 0;
        QString month = start;
        auto addEvent = [&](const QString& m, const QString& reason) {
            const QString post = cat->posts[postIndex];
            // A professional's post grade is the lowest level of the post: the start of its band.
            const QString level = cat->name == QStringLiteral("事业专技")
                                      ? kProfessionalLevels[std::min(postIndex, 4)]
                                      : QString();
            db.exec(QStringLiteral(
                        "insert into jlb (序号,变化年月,变化原因,职务类别,职务,岗位等级,非领导,特殊岗位,"
                        "单位编号,所属单位,处理) values (?,?,?,?,?,?,?,?,?,?,?)"),
                    {key, m, reason, cat->name, post, level, QStringLiteral("否"), QStringLiteral("否"),
                     unit.code, unit.name, QStringLiteral("否")});
            ++sum.careerEvents;
        };
        addEvent(month, QStringLiteral("新参加工作"));
        // Each step adds 5 to 8 whole years. The event is written only if that month is before
        // this month and a higher post remains. For example, a start in 1990.07 followed by a draw
        // of 6 gives a rise in 1996.07. Every event is written with 处理 否.
        for (;;) {
            month = AddMonths(month, 12 * pick(5, 8));
            if (month >= thisMonth || postIndex + 1 >= cat->posts.size()) break;
            ++postIndex;
            addEvent(month, cat->institution ? QStringLiteral("聘用岗位") : QStringLiteral("职务变动"));
        }
        ++sum.persons;
    }
    // The units and all persons are committed together at the end.
    tx.commit();
    return sum;
}

int AddPayHistories(Db& db, quint32 seed) {
    QRandomGenerator rng(seed);
    // Inclusive bounds, as in FillProvince: bounded(n) gives 0 to n − 1.
    const auto pick = [&](int low, int high) { return low + int(rng.bounded(high - low + 1)); };
    // The posts of each category as the standard tables list them, with the grade ranges of
    // the civil servants.
    struct Post {
        QString name;
        int gradeLow = 0, gradeHigh = 0;
    };
    const auto posts = [&](const QString& sql) {
        std::vector<Post> out;
        for (const Row& r : db.query(sql))
            out.push_back({r.text(QStringLiteral("p")), int(Val(r.text(QStringLiteral("lo"))).wholePart()),
                           int(Val(r.text(QStringLiteral("hi"))).wholePart())});
        return out;
    };
    const std::vector<Post> civil =
        posts(QStringLiteral("select 职务 as p, 级别止 as lo, 级别起 as hi from gwyqd"));
    const std::vector<Post> organ =
        posts(QStringLiteral("select 技术等级 as p, 0 as lo, 0 as hi from jggrzw"));
    const std::vector<Post> manage = posts(QStringLiteral("select 岗位 as p, 0 as lo, 0 as hi from syglgw"));
    const std::vector<Post> prof = posts(QStringLiteral("select 岗位 as p, 0 as lo, 0 as hi from syzjgw"));
    const std::vector<Post> worker = posts(QStringLiteral("select 岗位 as p, 0 as lo, 0 as hi from syjggw"));

    // Read whole before the transaction, because the loop updates the same rows.
    const RecordSet staff =
        db.query(QStringLiteral("select 序号, 单位编号, 所属单位, 职务类别 from dab order by rowid"));
    int rows = 0;
    Transaction t(db);
    for (const Row& person : staff) {
        const QString key = person.text(QStringLiteral("序号"));
        const QString category = person.text(QStringLiteral("职务类别"));
        QString post, level;
        // The highest step drawn; 40 applies to 事业技工 and the fallback branch.
        int steps = 40;
        if (category == QStringLiteral("公务员")) {
            const Post& p = civil[size_t(pick(0, int(civil.size()) - 1))];
            post = p.name;
            // std::max keeps the range non-empty: when the high value read is below the low one,
            // the grade is the low one.
            level = QString::number(pick(p.gradeLow, std::max(p.gradeLow, p.gradeHigh)));
            steps = 14;
        } else if (category == QStringLiteral("机关技工") || category == QStringLiteral("机关普工")) {
            post = category == QStringLiteral("机关普工")
                       ? QString()
                       : organ[size_t(pick(0, int(organ.size()) - 1))].name;
            steps = 19;
        } else if (category == QStringLiteral("事业管理")) {
            post = manage[size_t(pick(0, int(manage.size()) - 1))].name;
            steps = 65;
        } else if (category == QStringLiteral("事业专技")) {
            level = prof[size_t(pick(0, int(prof.size()) - 1))].name;
            post = QStringLiteral("专业技术人员");
            steps = 65;
        } else if (category == QStringLiteral("事业技工")) {
            post = worker[size_t(pick(0, int(worker.size()) - 1))].name;
        } else {
            post = QStringLiteral("普工");
        }
        const QString step = QString::number(pick(1, steps));
        db.exec(QStringLiteral("update dab set 职务=?, 级别=?, 档次=? where 序号=?"),
                {post, level, step, key});
        // Each person gets later + 1 rows, so 3 to 9.
        const int later = pick(2, 8);
        Amount scale = Amount::fromInt(pick(300, 900));
        for (int i = 0; i <= later; ++i) {
            // Every third row shares the month of the row before it: the larger total is current.
            const int year = 2006 + (i - i / 3);
            const QString month = i == 0 ? QStringLiteral("2006.07") : QStringLiteral("%1.01").arg(year);
            scale += Amount::fromCents(pick(1000, 5000));
            const Amount postWage = Amount::fromInt(pick(400, 1500));
            // The 31050 cents are the 310.50 written as 津贴补贴, so the total is the sum of the three
            // pay columns.
            const Amount total = postWage + scale + Amount::fromCents(31050);
            db.exec(QStringLiteral(
                        "insert into gzbd (序号,单位编号,所属单位,变化原因,执行年月,职务类别,职务,非领导,"
                        "级别,档次,岗位工资,薪级工资,津贴补贴,房贴,合计,月增资) "
                        "values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                    {key, person.value(QStringLiteral("单位编号")), person.value(QStringLiteral("所属单位")),
                     i == 0 ? QStringLiteral("2006套改") : QStringLiteral("正常晋档"), month, category, post,
                     pick(0, 2) ? QStringLiteral("否") : QStringLiteral("是"), level, step,
                     postWage.toFixed2(), scale.toFixed2(), QStringLiteral("310.50"), QStringLiteral("12.25"),
                     total.toFixed2(), QStringLiteral("37.00")});
            ++rows;
        }
    }
    t.commit();
    return rows;
}

RetireeSummary AddRetirees(Db& db, const RetireeShape& shape) {
    QRandomGenerator rng(shape.seed);
    const auto pick = [&](int low, int high) { return low + int(rng.bounded(high - low + 1)); };
    RetireeSummary sum;
    // The first new key is one past the highest numeric key in either dab or txb. For example,
    // with dab up to 10000 and txb below that, the keys start at 10001.
    const int first =
        std::max(int(Val(NzText(db.scalar(QStringLiteral("select max(cast(val(序号) as integer)) from dab"))))
                         .wholePart()),
                 int(Val(NzText(db.scalar(QStringLiteral("select max(cast(val(序号) as integer)) from txb"))))
                         .wholePart())) +
        1;
    // Checked before anything is written, so too large a batch adds no rows.
    if (first + shape.retirees - 1 > kMaxPersons)
        throw std::invalid_argument("too many retirees for five-digit keys");
    const QStringList categories = {QStringLiteral("公务员"), QStringLiteral("事业管理"),
                                    QStringLiteral("事业专技"), QStringLiteral("机关技工")};
    const QStringList posts = {QStringLiteral("科员"), QStringLiteral("乡科级"), QStringLiteral("中级"),
                               QStringLiteral("高级工")};
    Transaction t(db);
    for (int i = 0; i < shape.retirees; ++i) {
        const QString key = QStringLiteral("%1").arg(first + i, 5, 10, QLatin1Char('0'));
        // c indexes both categories and posts, keeping each category with its own post.
        const int c = pick(0, int(categories.size()) - 1);
        const int bornYear = pick(1930, 1966);
        const QString retired = MakeMonth(bornYear + 60, pick(1, 12));
        const Amount postWage = Amount::fromInt(pick(400, 1500));
        const Amount gradeWage = Amount::fromInt(pick(300, 1200));
        const Amount allowance = Amount::fromCents(pick(30000, 120000));
        const Amount total = postWage + gradeWage + allowance;
        db.exec(QStringLiteral(
                    "insert into txb (序号,单位编号,所属单位,姓名,性别,出生年月,工作时间,职务类别,职务,"
                    "离退前工资,离退津贴,工资,合计,离退类别,离退时间) "
                    "values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                {key, shape.unitCode, shape.unitName, QStringLiteral("退休%1").arg(i + 1),
                 pick(0, 1) ? QStringLiteral("男") : QStringLiteral("女"), MakeMonth(bornYear, pick(1, 12)),
                 MakeMonth(bornYear + 20, pick(1, 12)), categories[c], posts[c], total.toFixed2(), QString(),
                 QString(), QString(), QStringLiteral("退休"), retired});
        ++sum.retirees;
        sum.keys << key;
        // Two salary rows, dated January at ages 58 and 59; the first has a post wage 50 lower.
        for (int r = 0; r < 2; ++r) {
            const Amount rowPost = r == 0 ? postWage - Amount::fromInt(50) : postWage;
            db.exec(QStringLiteral(
                        "insert into gzbd (序号,单位编号,所属单位,变化原因,执行年月,职务类别,职务,级别,档次,"
                        "岗位工资,薪级工资,教护,房贴,津贴补贴,合计) values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                    {key, shape.unitCode, shape.unitName, QStringLiteral("正常晋档"),
                     MakeMonth(bornYear + 58 + r, 1), categories[c], posts[c], QString::number(pick(10, 26)),
                     QString::number(pick(1, 14)), rowPost.toFixed2(), gradeWage.toFixed2(), QString(),
                     QStringLiteral("40.00"), allowance.toFixed2(),
                     (rowPost + gradeWage + allowance).toFixed2()});
            ++sum.salaryRows;
        }
        for (int k = 0; k < shape.changesPerRetiree; ++k) {
            const Amount raise = Amount::fromCents(pick(2000, 9000));
            db.exec(QStringLiteral(
                        "insert into txbd (序号,变化年月,原退休费,增加退休费,现退休费,原津补贴,增加津贴,"
                        "现津补贴,合计) values (?,?,?,?,?,?,?,?,?)"),
                    {key, MakeMonth(bornYear + 61 + k, 7), total.toFixed2(), raise.toFixed2(),
                     (total + raise).toFixed2(), QStringLiteral("300.00"), QStringLiteral("20.00"),
                     QStringLiteral("320.00"), (total + raise).toFixed2()});
            ++sum.pensionChanges;
        }
        // Sheets go to retirees 0, sheetEvery, 2 × sheetEvery and so on; a sheetEvery of 0 gives
        // no sheets.
        if (shape.sheetEvery > 0 && i % shape.sheetEvery == 0) {
            QString content;
            // 60 fields, each ended by '$'. Only fields 1, 5, 9 and so on hold a number, 15 in
            // all. 编号 is the running sheet count padded to four digits, starting at "0001".
            for (int k = 0; k < 60; ++k)
                content += (k % 4 == 1 ? QString::number(pick(0, 900)) : QString()) + QLatin1Char('$');
            ++sum.sheets;
            db.exec(QStringLiteral(
                        "insert into txtz (年份,编号,姓名,性别,出生年月,工作时间,职务,职务类别,级别,档次,"
                        "起薪时间,内容,序号,所属单位,批准单位) values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                    {shape.sheetYear, QStringLiteral("%1").arg(sum.sheets, 4, 10, QLatin1Char('0')),
                     QStringLiteral("退休%1").arg(i + 1), QStringLiteral("男"), MakeMonth(bornYear, 1),
                     MakeMonth(bornYear + 20, 1), posts[c], categories[c], QStringLiteral("20"),
                     QStringLiteral("3"), retired, content, key, shape.unitName, QString()});
        }
    }
    t.commit();
    return sum;
}

} // namespace kav::bench
