/*
 * Holds a retiree's pay sheet as a 19 by 9 grid of texts behind a Qt table model. open fills the
 * grid from a stored sheet or from the retiree and newest salary rows. edit is the way a clerk
 * changes cells, and through put and followChange it keeps the discounted pay and the total
 * current. save checks the grid and writes it back in one transaction. m_savedThisOpening and
 * m_changedSinceSave decide when saving or printing is offered.
 */
#include "PensionPayModel.h"

#include "GridTexts.h"
#include "PensionPay.h"
#include "PensionPayRecords.h"
#include "RetireeRecords.h"
#include "SalaryRows.h"
#include "Values.h"

namespace kav::retirees {

using namespace Qt::StringLiterals;

namespace {

// Item k of the packed text lives at row FirstPanelRow + k / 4 and column kPackedColumns[k % 4],
// so rows 4 to 18 give 15 x 4 = 60 items; k = 9 goes to row 6, LeftAmount.
constexpr int kPackedColumns[] = {PensionPayModel::LeftLabel, PensionPayModel::LeftAmount,
                                  PensionPayModel::RightLabel, PensionPayModel::RightAmount};
constexpr int kPackedCount = (PensionPayModel::TotalRow - PensionPayModel::FirstPanelRow + 1) * 4;

const QStringList& Titles() {
    static const QStringList t = {QString(), u"姓名"_s,     u"性别"_s,     u"出生年月"_s, u"参加工作时间"_s,
                                  u"职务"_s, u"起薪时间"_s, u"工作单位"_s, u"批准单位"_s};
    return t;
}

// The labels of a new sheet, rows 4 to 18: left and right.
const QList<QPair<QString, QString>>& NewLabels() {
    // Entry i labels row 4 + i, so the order must match the rows open fills from the salary row:
    // post pay on 4, grade pay on 5, 津贴 on 7, 房贴 on 8 and 教护津贴 on 11.
    static const QList<QPair<QString, QString>> l = {
        {u"职务工资(岗位工资)"_s, u"退休比例%"_s},
        {u"级别工资(薪级工资)"_s, u"打折后工资"_s},
        {u"高出30%部分"_s, u"高出30%部分"_s},
        {u"津贴"_s, u"津贴"_s},
        {u"房贴"_s, u"房贴"_s},
        {u"警衔津贴"_s, u"警衔津贴"_s},
        {u"浮动"_s, u"18号文"_s},
        {u"教护津贴"_s, u"教护津贴"_s},
        {},
        {},
        {},
        {},
        {},
        {},
        {QString(), u"合计"_s},
    };
    return l;
}

bool IsFourDigits(const QString& text) {
    if (text.size() != 4) return false;
    for (QChar c : text)
        if (c < u'0' || c > u'9') return false;
    return true;
}

// Whether a cell is covered by a block and so never shows.
bool IsCovered(int row, int column) {
    // A cell is covered when it lies inside a span but is not the span's top-left cell, which is
    // the cell that shows the block's text.
    for (const PensionPayModel::Span& s : PensionPayModel::Spans())
        if (row >= s.row && row < s.row + s.rows && column >= s.column && column < s.column + s.columns &&
            !(row == s.row && column == s.column))
            return true;
    return false;
}

} // namespace

const QList<PensionPayModel::Span>& PensionPayModel::Spans() {
    static const QList<Span> spans = [] {
        QList<Span> s;
        // Each title in row 0 reaches down over row 1, and from the heading row to the total each
        // label spans columns 1 to 3 or 5 to 7, which leaves columns 4 and 8 for the amounts.
        for (int c = 1; c < Columns; ++c)
            s.append({0, c, 2, 1});
        for (int r = HeadingRow; r <= TotalRow; ++r) {
            s.append({r, LeftLabel, 1, 3});
            s.append({r, RightLabel, 1, 3});
        }
        return s;
    }();
    return spans;
}

const QStringList& PensionPayModel::Percentages() {
    static const QStringList p = {u"50"_s, u"70"_s, u"80"_s, u"85"_s, u"90"_s, u"95"_s, u"100"_s};
    return p;
}

bool PensionPayModel::IsPackedCell(int row, int column) {
    if (row < FirstPanelRow || row > TotalRow) return false;
    return column == LeftLabel || column == LeftAmount || column == RightLabel || column == RightAmount;
}

bool PensionPayModel::IsComputedCell(int row, int column) {
    return column == RightAmount && (row == DiscountRow || row == TotalRow);
}

bool PensionPayModel::IsTypedAmountCell(int row, int column) {
    if (row < FirstPanelRow || row > TotalRow) return false;
    if (column == LeftAmount) return true;
    // Row 4's right amount is the percentage, which is picked from Percentages, so it is left out
    // together with the two computed cells.
    return column == RightAmount && row != PercentRow && !IsComputedCell(row, column);
}

bool PensionPayModel::IsMonthCell(int row, int column) {
    return row == PersonRow && (column == WorkStartCol || column == PayStartCol);
}

bool PensionPayModel::IsEditableCell(int row, int column) {
    // Column 0 and rows 0, 1 and 3 never take typing; every other column of the person row does.
    if (column < 1 || column >= Columns) return false;
    if (row == PersonRow) return true;
    return IsPackedCell(row, column) && !IsComputedCell(row, column);
}

bool PensionPayModel::TakesText(int row, int column, const QString& text) {
    // Only the packed cells refuse "$"; the person row's cells are saved into their own fields and
    // may hold it.
    return !(IsPackedCell(row, column) && text.contains(u'$'));
}

PensionPayModel::PensionPayModel(QObject* parent) : QAbstractTableModel(parent) {
    clear();
}

int PensionPayModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : Rows;
}

int PensionPayModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : Columns;
}

QVariant PensionPayModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const int r = index.row(), c = index.column();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return m_cells[r][c];
    case Qt::TextAlignmentRole:
        if (r >= FirstPanelRow && (c == LeftAmount || c == RightAmount))
            return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
        if (r >= FirstPanelRow) return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
        return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    default:
        return {};
    }
}

bool PensionPayModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole) return false;
    return edit(index.row(), index.column(), value.toString());
}

Qt::ItemFlags PensionPayModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // A covered cell stays uneditable even inside an editable column, so only a block's anchor
    // cell is edited.
    if (IsEditableCell(index.row(), index.column()) && !IsCovered(index.row(), index.column()))
        f |= Qt::ItemIsEditable;
    return f;
}

QString PensionPayModel::text(int row, int column) const {
    if (row < 0 || row >= Rows || column < 0 || column >= Columns) return {};
    return m_cells[row][column];
}

bool PensionPayModel::edit(int row, int column, const QString& text) {
    // Refuses before anything changes: a row out of range, a cell that takes no typing, a covered
    // cell, or a "$" in a packed cell.
    if (row < 0 || row >= Rows || !IsEditableCell(row, column) || IsCovered(row, column)) return false;
    if (!TakesText(row, column, text)) return false;
    // A month cell keeps what TypedMonth gives; a value equal to the current one returns true
    // without marking the sheet changed.
    const QString value = IsMonthCell(row, column) ? gridlogic::TypedMonth(text) : text;
    if (value == m_cells[row][column]) return true;
    put(row, column, value);
    // Only the first edit after a save in this opening emits, because that is when saveEnabled
    // turns from false to true; before any save it is already true.
    if (!m_changedSinceSave) {
        m_changedSinceSave = true;
        if (m_savedThisOpening) emit stateChanged();
    }
    return true;
}

bool PensionPayModel::setYear(const QString& year) {
    // Once the sheet has a stored row (m_rowId is not 0), these setters refuse.
    if (!yearAndNumberEditable()) return false;
    m_year = year;
    return true;
}

bool PensionPayModel::setNumber(const QString& number) {
    if (!yearAndNumberEditable()) return false;
    m_number = number;
    return true;
}

void PensionPayModel::clear() {
    for (auto& row : m_cells)
        for (QString& cell : row)
            cell.clear();
    for (int c = 1; c < Columns; ++c)
        m_cells[0][c] = Titles().at(c);
    m_cells[HeadingRow][LeftLabel] = u"退休前工资(元)"_s;
    m_cells[HeadingRow][RightLabel] = u"退休费(元)"_s;
    m_key.clear();
    m_year.clear();
    m_number.clear();
    m_category.clear();
    m_grade.clear();
    m_step.clear();
    m_rowId = 0;
    m_savedThisOpening = false;
    m_changedSinceSave = false;
}

void PensionPayModel::layOutLabels() {
    for (int i = 0; i < NewLabels().size(); ++i) {
        m_cells[FirstPanelRow + i][LeftLabel] = NewLabels()[i].first;
        m_cells[FirstPanelRow + i][RightLabel] = NewLabels()[i].second;
    }
}

void PensionPayModel::open(Db& db, const QString& key, const QString& currentYear) {
    beginResetModel();
    m_loading = true;
    // Done's destructor runs on every way out, the early return for a stored sheet and a thrown
    // DbError included, so endResetModel always follows beginResetModel and stateChanged is always
    // emitted.
    struct Done {
        PensionPayModel* m;
        ~Done() {
            m->m_loading = false;
            m->endResetModel();
            emit m->stateChanged();
        }
    } done{this};
    clear();
    m_key = key;

    const std::optional<std::pair<qint64, records::PensionPayRow>> stored =
        records::PensionPayRecords(db).firstOf(key);
    // A stored sheet takes all 60 packed cells, labels included, from txtz.内容; a short or damaged
    // text leaves the missing cells empty.
    if (stored) {
        const records::PensionPayRow& s = stored->second;
        m_rowId = stored->first;
        m_year = s.year.trimmed();
        m_number = s.number.trimmed();
        const QString person[] = {s.name.trimmed(),      s.sex.trimmed(),          s.born.trimmed(),
                                  s.workStart.trimmed(), s.post.trimmed(),         s.payStart.trimmed(),
                                  s.unitName.trimmed(),  s.approvingUnit.trimmed()};
        for (int c = NameCol; c <= ApprovingCol; ++c)
            m_cells[PersonRow][c] = person[c - NameCol];
        const QStringList items = UnpackPensionPayCells(s.content.trimmed(), kPackedCount);
        for (int k = 0; k < kPackedCount; ++k)
            m_cells[FirstPanelRow + k / 4][kPackedColumns[k % 4]] = items[k];
        m_category = s.category.trimmed();
        m_grade = s.grade.trimmed();
        m_step = s.step.trimmed();
        return;
    }

    // A new sheet takes the default labels and then the person row from the retiree row; the
    // retirement month becomes 起薪时间, and the approving unit has no source here and stays empty.
    layOutLabels();
    if (const std::optional<records::RetireeRow> r = records::RetireeRecords(db).find(key)) {
        const QString person[] = {r->name.trimmed(),      r->sex.trimmed(),  r->born.trimmed(),
                                  r->workStart.trimmed(), r->post.trimmed(), r->retiredMonth.trimmed(),
                                  r->unitName.trimmed()};
        for (int c = NameCol; c <= UnitCol; ++c)
            m_cells[PersonRow][c] = person[c - NameCol];
        m_category = r->category.trimmed();
    }
    if (const std::optional<records::SalaryRow> s = records::SalaryRows(db).newest(key)) {
        m_cells[PercentRow][LeftAmount] = s->postWage.trimmed();
        m_cells[GradePayRow][LeftAmount] = s->gradeWage.trimmed();
        m_cells[7][LeftAmount] = s->allowance.trimmed();
        m_cells[8][LeftAmount] = s->housing.trimmed();
        m_cells[11][LeftAmount] = s->teacherNurse.trimmed();
        m_grade = s->level.trimmed();
        m_step = s->step.trimmed();
    }
    m_year = currentYear;
    m_number = NextPensionPayNumber(db, currentYear);
}

void PensionPayModel::put(int row, int column, const QString& text) {
    m_cells[row][column] = text;
    const QModelIndex i = index(row, column);
    emit dataChanged(i, i, {Qt::DisplayRole, Qt::EditRole});
    // Each put runs followChange again: a change of the post pay updates the discounted pay, whose
    // own put then updates the total. The total's put ends the chain, because row 18 feeds neither
    // computation.
    followChange(row, column);
}

void PensionPayModel::followChange(int row, int column) {
    if (m_loading) return;
    // The discounted pay follows the post pay, the grade pay and the percentage; it stays empty
    // until a percentage is chosen.
    const bool discountInput = (column == LeftAmount && (row == PercentRow || row == GradePayRow)) ||
                               (column == RightAmount && row == PercentRow);
    if (discountInput) {
        const QString percentage = m_cells[PercentRow][RightAmount].trimmed();
        const QString pay = percentage.isEmpty()
                                ? QString()
                                : DiscountedPay(m_cells[PercentRow][LeftAmount],
                                                m_cells[GradePayRow][LeftAmount], percentage);
        // Comparing first keeps an unchanged result from emitting dataChanged or recomputing the
        // total; post pay 200, grade pay 150 and percentage 80 give 280.00.
        if (pay != m_cells[DiscountRow][RightAmount]) put(DiscountRow, RightAmount, pay);
        return;
    }
    // The total follows every amount of the right panel below the percentage.
    if (column == RightAmount && row >= DiscountRow && row < TotalRow) {
        QStringList amounts;
        // Rows 5 to 17 are summed, the discounted pay included; 280.00, 30 and 15.5 there give
        // 325.50, and a blank cell adds nothing.
        for (int r = DiscountRow; r < TotalRow; ++r)
            amounts << m_cells[r][RightAmount];
        const QString total = PensionPayTotal(amounts);
        if (total != m_cells[TotalRow][RightAmount]) put(TotalRow, RightAmount, total);
    }
}

QString PensionPayModel::content() const {
    QStringList items;
    for (int k = 0; k < kPackedCount; ++k)
        items << m_cells[FirstPanelRow + k / 4][kPackedColumns[k % 4]];
    return PackPensionPayCells(items);
}

std::optional<QString> PensionPayModel::save(Db& db) {
    const QString year = m_year.trimmed();
    const QString number = m_number.trimmed();
    // Every check runs before any database write, so a refusal leaves the database and the model
    // as they were; the returned text is the message to show.
    if (!IsFourDigits(year)) return u"年份应为四位数字，请检查！"_s;
    if (number.isEmpty()) return u"请输入编号！"_s;
    const QString workStart = m_cells[PersonRow][WorkStartCol].trimmed();
    // An empty month is accepted; a typed one must be in month form, because edit keeps a text
    // that is no month as it was typed.
    if (!workStart.isEmpty() && !gridlogic::IsMonthInForm(workStart))
        return u"参加工作时间“%1”不是有效的年月，请检查！"_s.arg(workStart);
    const QString payStart = m_cells[PersonRow][PayStartCol].trimmed();
    if (!payStart.isEmpty() && !gridlogic::IsMonthInForm(payStart))
        return u"起薪时间“%1”不是有效的年月，请检查！"_s.arg(payStart);

    records::RetireeRecords retirees(db);
    const std::optional<records::RetireeRow> retiree = retirees.find(m_key);
    if (!retiree) return u"离退休人员表中没有序号为“%1”的人员，不能保存！"_s.arg(m_key);

    records::PensionPayRow row;
    row.name = m_cells[PersonRow][NameCol].trimmed();
    row.sex = m_cells[PersonRow][SexCol].trimmed();
    row.born = m_cells[PersonRow][BornCol].trimmed();
    row.workStart = workStart;
    row.post = m_cells[PersonRow][PostCol].trimmed();
    row.payStart = payStart;
    row.higherPart = m_cells[HigherRow][LeftAmount].trimmed();
    row.unitName = m_cells[PersonRow][UnitCol].trimmed();
    row.approvingUnit = m_cells[PersonRow][ApprovingCol].trimmed();
    row.content = content();

    const QString discounted = m_cells[DiscountRow][RightAmount].trimmed();
    const QString total = m_cells[TotalRow][RightAmount].trimmed();
    // The allowance is what the total exceeds the discounted pay by: 325.50 over 280.00 gives
    // 45.50.
    const QString allowance = PensionAmountText(Val(total) - Val(discounted));

    records::PensionPayRecords sheets(db);
    qint64 rowId = m_rowId;
    QString category = m_category;
    {
        Transaction t(db);
        // A new sheet first checks that its year and number are free, then takes year, number,
        // key, category, grade and step; an update passes the row without those fields.
        if (rowId == 0) {
            if (sheets.exists(year, number)) return u"离退休人员的编号重复,请检查！"_s;
            row.year = year;
            row.number = number;
            row.key = m_key;
            category = retiree->category.trimmed();
            row.category = category;
            row.grade = m_grade;
            row.step = m_step;
            rowId = sheets.insert(row);
        } else {
            sheets.updateEdited(rowId, row);
        }
        // The retiree row's pension is written in the same transaction as the sheet, so a failure
        // writes neither.
        retirees.setPension(m_key, discounted, allowance, total);
        t.commit();
    }
    // The model changes only after the commit, so a thrown DbError leaves it as it was, still new
    // if it was new.
    m_rowId = rowId;
    m_year = year;
    m_number = number;
    m_category = category;
    m_savedThisOpening = true;
    m_changedSinceSave = false;
    emit stateChanged();
    return std::nullopt;
}

} // namespace kav::retirees
