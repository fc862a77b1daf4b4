/*
 * Builds the staff-import page: a layout choice between organ and institution sheets, a unit box,
 * and an open button that runs the import. The unit code comes from DialogValue through setUnit
 * and is kept only when the unit exists. startImport first has the importer check the unit, then
 * asks for a file and runs the import under a BusyScope. Each row's progress is emitted as
 * rowImported. Its messages go through a notifier that hides the bar before any box appears.
 */
#include "SheetImportPage.h"

#include "BusyScope.h"
#include "FileDialogs.h"
#include "ProgressSteps.h"
#include "records/UnitRecords.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace kav {

using namespace Qt::StringLiterals;

SheetImportPage::SheetImportPage(UiContext& ctx, QWidget* parent) : QWidget(parent), m_ctx(ctx) {
    setObjectName(u"SheetImportPage"_s);
    chooseFile = [this] {
        return AskForFile(this, FilePlacesOf(m_ctx), {FileKind::Sheet, u"打开表格"_s, u"*.xls"_s});
    };

    auto* root = new QVBoxLayout(this);
    auto* frame1 = new QGroupBox(u"因表格差异请导入前选择"_s, this);
    frame1->setObjectName(u"Frame1"_s);
    auto* f1 = new QHBoxLayout(frame1);
    m_organ = new QRadioButton(u"机关单位数据"_s, frame1);
    m_organ->setObjectName(u"Option1_0"_s);
    m_organ->setChecked(true);
    m_institution = new QRadioButton(u"事业单位数据"_s, frame1);
    m_institution->setObjectName(u"Option1_1"_s);
    m_open = new QPushButton(u"打开表格"_s, frame1);
    m_open->setObjectName(u"Command1"_s);
    f1->addWidget(m_organ);
    f1->addWidget(m_institution);
    f1->addStretch();
    f1->addWidget(m_open);
    root->addWidget(frame1);

    auto* frame2 = new QGroupBox(u"新建单位编辑"_s, this);
    frame2->setObjectName(u"Frame2"_s);
    auto* f2 = new QHBoxLayout(frame2);
    f2->addWidget(new QLabel(u"单位名称"_s, frame2));
    m_text1 = new QLineEdit(frame2);
    m_text1->setObjectName(u"Text1"_s);
    f2->addWidget(m_text1, 1);
    root->addWidget(frame2);

    m_bar = new QProgressBar(this);
    m_bar->setObjectName(u"PB1"_s);
    m_bar->hide();
    root->addWidget(m_bar);
    m_label5 = new QLabel(u"正在处理数据，请稍候......"_s, this);
    m_label5->setObjectName(u"Label5"_s);
    m_label5->hide();
    root->addWidget(m_label5);
    root->addStretch();

    connect(m_open, &QPushButton::clicked, this, &SheetImportPage::startImport);
    // Reads DialogValue while it still holds the unit; the exchange window clears it on close.
    setUnit(m_ctx.state.DialogValue);
}

void SheetImportPage::setUnit(const QString& unitCode) {
    // An empty code skips the lookup. An unknown code clears both the code and the box, so
    // unitReady later gets a blank name.
    const std::optional<QString> name =
        unitCode.isEmpty() ? std::nullopt : records::UnitRecords(m_ctx.db).nameOf(unitCode);
    m_unitCode = name ? unitCode : QString();
    m_text1->setText(name ? name->trimmed() : QString());
}

namespace {

// Passes every box on, but takes the progress bar down first: the end message of an import must
// not stand over a bar that still shows the run.
class ProgressEndingNotifier : public Notifier {
  public:
    ProgressEndingNotifier(Notifier& inner, std::function<void()> endProgress)
        : m_inner(inner), m_endProgress(std::move(endProgress)) {}
    void message(const QString& title, const QString& text, MsgIcon icon) override {
        // Called before every kind of box, including questions, so no box ever stands over a live
        // bar.
        m_endProgress();
        m_inner.message(title, text, icon);
    }
    void detailedMessage(const QString& title, const QString& text, const QString& details,
                         MsgIcon icon) override {
        m_endProgress();
        m_inner.detailedMessage(title, text, details, icon);
    }
    bool ask(const QString& title, const QString& text, MsgButtons buttons, MsgIcon icon) override {
        m_endProgress();
        return m_inner.ask(title, text, buttons, icon);
    }

  private:
    Notifier& m_inner;
    std::function<void()> m_endProgress;
};

} // namespace

void SheetImportPage::startImport() {
    // Built first, so the notices from unitReady and from the run both pass through it.
    ProgressEndingNotifier notifier(m_ctx.notifier, [this] {
        m_bar->hide();
        m_label5->hide();
    });
    exchange::StaffSheetImport import(m_ctx.db, notifier);
    // A false answer stops here, before any file is asked for.
    if (!import.unitReady(m_text1->text(), m_unitCode)) return;
    const QString path = chooseFile ? chooseFile() : QString();
    if (path.isEmpty()) return;
    // Reading and writing a sheet of thousands of rows takes seconds: the wait cursor, the bar,
    // and the window drawn meanwhile.
    m_bar->setValue(0);
    m_bar->show();
    m_label5->show();
    m_open->setEnabled(false);
    // Lives until the function returns, so the bar is hidden and the button re-enabled while the
    // wait is still held.
    BusyScope busy(&m_ctx.db, m_bar);
    ProgressSteps progress(busy.progress(), [this](int row) { emit rowImported(row); });
    import.setProgress(&progress);
    const auto layout =
        m_organ->isChecked() ? exchange::StaffSheetLayout::Organ : exchange::StaffSheetLayout::Institution;
    m_last = import.run(path, layout, m_text1->text(), m_unitCode);
    m_open->setEnabled(true);
    m_bar->hide();
    m_label5->hide();
    // RefreshFlag is raised only when at least one row was written; a run that wrote nothing
    // leaves the other windows as they are.
    if (m_last.imported > 0) m_ctx.state.RefreshFlag = true;
}

} // namespace kav
