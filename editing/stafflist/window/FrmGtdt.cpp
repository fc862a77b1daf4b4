/*
 * Shows the placement-reason code as ticked boxes, at most one per group. It is filled from the
 * DialogValue handed in, and a rebuilt code is written back to DialogValue on close. Each box's
 * number in its group is its position in m_boxes, set by the order make() is called. That order
 * must match the caption arrays and kPlacementGroupSizes, so that box() finds a box for every
 * digit PlacementTicksOf accepts.
 */
#include "FrmGtdt.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace kav {

namespace {

// The captions of each group's boxes, in the order of their numbers.
const char* const kGroup1[] = {"原浮转固1档,高定1档1薪级(乡镇机关浮转固除外)",
                               "原浮转固2档,高定2档2薪级(乡镇机关浮转固除外)"};
const char* const kGroup2[] = {"省级先进", "省级劳模", "全国先进", "全国劳模"};
const char* const kGroup3[] = {"人事部、省政府选拔专家原高定1档，现高定1薪级",
                               "人事部、省政府选拔专家原高定2档，现高定2薪级"};
const char* const kGroup4[] = {"全国赛取得名次，高定1个薪级", "成绩津贴310元及以上，高定2个薪级",
                               "世界冠军，高定3个薪级"};
const char* const kGroup5[] = {
    "省政府直属副厅机构、省厅管理的二级机构,其局长按厅局级副职、副局长按县处级正职套改，高定1个级别",
    "武汉市机关局长按厅局级副职、副局长按县处级正职套改，高定1个级别"};
const char* const kGroup6[] = {"降级:低定1级(公务员)",
                               "降职：低定1级（事业专技管理）",
                               "撤职：低定1级（公务员）、2薪级（事业专技管理）",
                               "劳动教养：低定1级（公务员）、2档（机关工人）、2薪级（事业）",
                               "开除留用：低定3档（机关工人）、3薪级（事业）",
                               "管制",
                               "局役",
                               "缓刑"};

QLabel* Note(const char* text, QWidget* parent) {
    auto* l = new QLabel(QString::fromUtf8(text), parent);
    l->setStyleSheet(QStringLiteral("color:#1f4e9c;"));
    l->setWordWrap(true);
    return l;
}

} // namespace

FrmGtdt::FrmGtdt(UiContext& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx) {
    setWindowTitle(QStringLiteral("高套低套"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);

    // Appends the box to its group, so its number is its position plus one. Ticking a box unticks
    // the group's others; unticking does nothing more.
    auto make = [this](int group, QWidget* parent, const char* caption) {
        auto* b = new QCheckBox(QString::fromUtf8(caption), parent);
        m_boxes[size_t(group - 1)].push_back(b);
        connect(b, &QCheckBox::toggled, this, [this, group, b](bool on) {
            if (on) ticked(group, b);
        });
        return b;
    };

    auto* high = new QGroupBox(QStringLiteral("高套工资"), this);
    auto* hl = new QGridLayout(high);
    int row = 0;
    for (const char* c : kGroup1)
        hl->addWidget(make(1, high, c), row++, 0, 1, 4);
    // Group 2's four boxes share one row, numbered 1 to 4 from left.
    for (int i = 0; i < 4; ++i)
        hl->addWidget(make(2, high, kGroup2[i]), row, i);
    ++row;
    hl->addWidget(Note("93工改以来高定档次,保持荣誉,高定1档或1薪级", high), row, 0, 1, 2);
    hl->addWidget(Note("93工改以来高定档次,保持荣誉,高定2档或2薪级", high), row++, 2, 1, 2);
    for (const char* c : kGroup3)
        hl->addWidget(make(3, high, c), row++, 0, 1, 4);
    for (const char* c : kGroup4)
        hl->addWidget(make(4, high, c), row++, 0, 1, 4);
    for (const char* c : kGroup5)
        hl->addWidget(make(5, high, c), row++, 0, 1, 4);

    auto* low = new QGroupBox(QStringLiteral("低套原因"), this);
    auto* ll = new QGridLayout(low);
    for (int i = 0; i < 5; ++i)
        ll->addWidget(make(6, low, kGroup6[i]), i, 0, 1, 3);
    // Group 6's last three reasons sit side by side on row 5, but they stay numbers 6 to 8.
    for (int i = 5; i < 8; ++i)
        ll->addWidget(make(6, low, kGroup6[i]), 5, i - 5);
    ll->addWidget(Note("低定1档1级（公务员）、4档（机关工人）、4级（事业）", low), 6, 0, 1, 3);

    auto* v = new QVBoxLayout(this);
    v->addWidget(high);
    v->addWidget(low);
    v->setSizeConstraint(QLayout::SetFixedSize);

    // The code handed in chooses the boxes; a digit beyond its group chooses none (and is kept).
    m_handedIn = ctx.state.DialogValue.trimmed();
    const stafflist::PlacementTicks ticks = stafflist::PlacementTicksOf(m_handedIn);
    for (int k = 0; k < stafflist::kPlacementGroups; ++k)
        if (const int d = ticks[size_t(k)]; d > 0) box(k + 1, d)->setChecked(true);
}

QCheckBox* FrmGtdt::box(int group, int number) const {
    if (group < 1 || group > stafflist::kPlacementGroups) return nullptr;
    const auto& boxes = m_boxes[size_t(group - 1)];
    return number >= 1 && number <= int(boxes.size()) ? boxes[size_t(number - 1)] : nullptr;
}

// Blocking the other box's signal keeps its unticking from running ticked again. A group can still
// end with no box ticked.
void FrmGtdt::ticked(int group, QCheckBox* chosen) {
    for (QCheckBox* b : m_boxes[size_t(group - 1)])
        if (b != chosen && b->isChecked()) {
            const QSignalBlocker block(b);
            b->setChecked(false);
        }
}

QString FrmGtdt::code() const {
    stafflist::PlacementTicks ticks{};
    for (int k = 0; k < stafflist::kPlacementGroups; ++k) {
        const auto& boxes = m_boxes[size_t(k)];
        // At most one box per group is ticked, so its position gives the group's digit. A group
        // with none stays 0.
        for (size_t i = 0; i < boxes.size(); ++i)
            if (boxes[i]->isChecked()) ticks[size_t(k)] = int(i) + 1;
    }
    // Unchanged ticks give back m_handedIn, the trimmed code handed in. A changed code keeps
    // unshown digits, such as a 3 in group 1.
    return stafflist::PlacementCodeAfter(m_handedIn, ticks);
}

// DialogValue is written whether the dialog is accepted or rejected.
void FrmGtdt::done(int result) {
    // However the dialog closes, the opener finds the chosen code in DialogValue.
    m_ctx.state.DialogValue = code();
    QDialog::done(result);
}

} // namespace kav
