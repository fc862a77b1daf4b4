/*
 * Builds the modal data-exchange window: one tab for the staff import, one for backing up the
 * database file, one for restoring it, and a merge panel that is never shown. The constructor
 * reads the unit once from DialogValue, before the pages that display its name are built. Backup,
 * restore and merge each choose a file through a replaceable function. Each then paints its label
 * and runs under a BusyScope; restore and merge raise RefreshFlag when they succeed. Closing
 * always raises RefreshFlag, reopens the database if it is closed, and clears DialogValue.
 */
#include "FrmSjdr.h"

#include "BusyScope.h"
#include "FileDialogs.h"
#include "ReportMerge.h"
#include "records/UnitRecords.h"

#include <QApplication>
#include <QDateTime>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace kav {

namespace {

// Makes a push button whose object name is set as given, so it can be found by that name.
QPushButton* button(const QString& text, const QString& name, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    return b;
}

// Every progress label starts hidden, in blue, with the standing text; showProgress later replaces
// the text and shows it.
QLabel* progressLabel(const QString& name, QWidget* parent) {
    auto* l = new QLabel(FrmSjdr::standingProgressText(), parent);
    l->setObjectName(name);
    l->setStyleSheet(QStringLiteral("color: #0000c0;"));
    l->hide();
    return l;
}

} // namespace

FrmSjdr::FrmSjdr(UiContext& ctx, QWidget* importPage, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      m_ctx(ctx) {
    setWindowTitle(QStringLiteral("数据导入导出"));
    setObjectName(QStringLiteral("frmsjdr"));
    setModal(true);

    // The window's unit is read once, as it opens.
    if (!ctx.state.DialogValue.isEmpty()) {
        if (const auto name = records::UnitRecords(ctx.db).nameOf(ctx.state.DialogValue)) {
            ExchangeUnitCode = ctx.state.DialogValue;
            ExchangeUnitName = name->trimmed();
        }
    }

    XTab4 = new QTabWidget(this);
    XTab4->setObjectName(QStringLiteral("XTab4"));
    // A page handed in is reparented to the tab widget, so the window deletes it; otherwise the
    // disabled placeholder takes page 0.
    if (importPage) {
        importPage->setParent(XTab4);
        XTab4->addTab(importPage, QStringLiteral("工改数据导入"));
    } else {
        XTab4->addTab(makeImportPlaceholder(), QStringLiteral("工改数据导入"));
    }
    XTab4->addTab(makeBackupPage(), QStringLiteral("备份/上报数据"));
    XTab4->addTab(makeRestorePage(), QStringLiteral("恢复数据"));
    XTab4->setCurrentIndex(0);
    // Built after the unit is read, because Text3 starts with ExchangeUnitName.
    makeMergePanel();

    auto* v = new QVBoxLayout(this);
    v->addWidget(XTab4);
    setFixedSize(Tw(7200), Tw(4200));

    chooseBackupFile = [this] {
        return AskForFile(
            this, FilePlacesOf(m_ctx),
            {FileKind::Exchange, QStringLiteral("备份数据"), QString(), true, QStringLiteral("jbk.mdb")});
    };
    chooseRestoreFile = [this] {
        return AskForFile(
            this, FilePlacesOf(m_ctx),
            {FileKind::Exchange, QStringLiteral("恢复数据"), QStringLiteral("jbk.mdb (*jbk.mdb)")});
    };
    chooseReportedFile = [this] {
        return AskForFile(
            this, FilePlacesOf(m_ctx),
            {FileKind::Exchange, QStringLiteral("打开文件"), QStringLiteral("jbk.mdb (jbk.mdb)")});
    };
}

FrmSjdr::~FrmSjdr() = default;

QWidget* FrmSjdr::makeImportPlaceholder() {
    // The import is not part of this window's own code: until it is handed in, its controls are
    // shown as they will stand, but disabled.
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    auto* kind = new QGroupBox(QStringLiteral("因表格差异请导入前选择"), page);
    auto* kv = new QHBoxLayout(kind);
    auto* organ = new QRadioButton(QStringLiteral("机关单位数据"), kind);
    organ->setChecked(true);
    kv->addWidget(organ);
    kv->addWidget(new QRadioButton(QStringLiteral("事业单位数据"), kind));
    kv->addStretch();
    kv->addWidget(button(QStringLiteral("打开表格"), QStringLiteral("Command1"), kind));
    kind->setEnabled(false);
    v->addWidget(kind);
    auto* unit = new QGroupBox(QStringLiteral("新建单位编辑"), page);
    auto* uh = new QHBoxLayout(unit);
    uh->addWidget(new QLabel(QStringLiteral("单位名称"), unit));
    // Text1 belongs to this placeholder page, so it dies with it when Open swaps the page out.
    Text1 = new QLineEdit(ExchangeUnitName, unit);
    Text1->setObjectName(QStringLiteral("Text1"));
    uh->addWidget(Text1, 1);
    unit->setEnabled(false);
    v->addWidget(unit);
    v->addStretch();
    return page;
}

QWidget* FrmSjdr::makeBackupPage() {
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    auto* frame = new QGroupBox(QStringLiteral("上报文件保存位置选择"), page);
    auto* g = new QHBoxLayout(frame);
    g->addWidget(new QLabel(QStringLiteral("保存路径"), frame));
    Text2 = new QLineEdit(frame);
    Text2->setObjectName(QStringLiteral("Text2"));
    g->addWidget(Text2, 1);
    backupBrowse = button(QStringLiteral("浏览.."), QStringLiteral("Command2_0"), frame);
    g->addWidget(backupBrowse);
    v->addWidget(frame);
    v->addStretch();
    Label4 = progressLabel(QStringLiteral("Label4"), page);
    v->addWidget(Label4);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    backupButton = button(QStringLiteral("开始备份"), QStringLiteral("Command3_0"), page);
    // Stays disabled until browseBackup accepts a path.
    backupButton->setEnabled(false);
    backupExit = button(QStringLiteral("退  出"), QStringLiteral("Command3_1"), page);
    buttons->addWidget(backupButton);
    buttons->addWidget(backupExit);
    v->addLayout(buttons);
    connect(backupBrowse, &QPushButton::clicked, this, &FrmSjdr::browseBackup);
    connect(backupButton, &QPushButton::clicked, this, &FrmSjdr::startBackup);
    connect(backupExit, &QPushButton::clicked, this, &QDialog::reject);
    return page;
}

QWidget* FrmSjdr::makeRestorePage() {
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    auto* frame = new QGroupBox(QStringLiteral("选择备份文件的位置"), page);
    auto* g = new QHBoxLayout(frame);
    g->addWidget(new QLabel(QStringLiteral("选择备份数据"), frame));
    Text5 = new QLineEdit(frame);
    Text5->setObjectName(QStringLiteral("Text5"));
    Text5->setReadOnly(true);
    g->addWidget(Text5, 1);
    restoreBrowse = button(QStringLiteral("浏览.."), QStringLiteral("Command2_1"), frame);
    g->addWidget(restoreBrowse);
    v->addWidget(frame);
    v->addStretch();
    Label2 = progressLabel(QStringLiteral("Label2"), page);
    v->addWidget(Label2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    restoreButton = button(QStringLiteral("开始恢复"), QStringLiteral("Command3_2"), page);
    // Stays disabled until browseRestore accepts a path, which also fills the read-only Text5.
    restoreButton->setEnabled(false);
    restoreExit = button(QStringLiteral("退  出"), QStringLiteral("Command3_3"), page);
    buttons->addWidget(restoreButton);
    buttons->addWidget(restoreExit);
    v->addLayout(buttons);
    connect(restoreBrowse, &QPushButton::clicked, this, &FrmSjdr::browseRestore);
    connect(restoreButton, &QPushButton::clicked, this, &FrmSjdr::startRestore);
    connect(restoreExit, &QPushButton::clicked, this, &QDialog::reject);
    return page;
}

void FrmSjdr::makeMergePanel() {
    // Built with the window but placed on none of its pages: the merge is not offered.
    mergePanel = new QGroupBox(QStringLiteral("注意事项(上报文件为jbk.mdb)"), this);
    mergePanel->setObjectName(QStringLiteral("mergePanel"));
    auto* v = new QVBoxLayout(mergePanel);
    for (const char* note :
         {"系统将按原数据中的组织结构,分层次导入！", "为了更方便的对照数据，请注意数据检查标记！",
          "数据检查完毕后，清除数据检查标记！"})
        v->addWidget(new QLabel(QString::fromUtf8(note), mergePanel));
    auto* unit = new QGroupBox(QStringLiteral("数据所属单位"), mergePanel);
    auto* uh = new QHBoxLayout(unit);
    uh->addWidget(new QLabel(QStringLiteral("单位名称"), unit));
    Text3 = new QLineEdit(ExchangeUnitName, unit);
    Text3->setObjectName(QStringLiteral("Text3"));
    Text3->setReadOnly(true);
    uh->addWidget(Text3, 1);
    v->addWidget(unit);
    Command4 = button(QStringLiteral("打开文件"), QStringLiteral("Command4"), mergePanel);
    v->addWidget(Command4);
    pb2 = new QProgressBar(mergePanel);
    pb2->hide();
    Label7 = progressLabel(QStringLiteral("Label7"), mergePanel);
    v->addWidget(pb2);
    v->addWidget(Label7);
    connect(Command4, &QPushButton::clicked, this, &FrmSjdr::mergeReported);
    // Hidden and on no page, so Command4 can be reached only by calling mergeReported directly.
    mergePanel->hide();
}

// Bundles the open database, its file path and its password for the backup and restore calls.
exchange::LiveDatabase FrmSjdr::live() {
    return {m_ctx.db, m_ctx.databasePath(), m_ctx.settings.databasePassword()};
}

void FrmSjdr::showProgress(QLabel* label, const QString& text) {
    label->setText(text);
    label->show();
    // User input is excluded so that the label is painted before the long call starts, while
    // clicks made meanwhile are not handled during the repaint.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void FrmSjdr::browseBackup() {
    const QString path = chooseBackupFile ? chooseBackupFile() : QString();
    // A cancel leaves Text2 and the button as they were.
    if (path.isEmpty()) return;
    Text2->setText(path);
    backupButton->setEnabled(true);
}

void FrmSjdr::browseRestore() {
    const QString path = chooseRestoreFile ? chooseRestoreFile() : QString();
    if (path.isEmpty()) return;
    Text5->setText(path);
    restoreButton->setEnabled(true);
}

void FrmSjdr::startBackup() {
    // A province's file takes seconds to copy and check: the window keeps being drawn, under
    // the wait cursor, from its first word of progress on.
    BusyScope busy(&m_ctx.db);
    showProgress(Label4, QStringLiteral("正在备份数据。。。"));
    const auto outcome = exchange::BackupDatabase(live(), Text2->text(), m_ctx.notifier);
    if (outcome == exchange::ExchangeOutcome::Done) {
        Label4->setText(QStringLiteral("备份数据完毕。。。"));
        // Disabled after success, so a second backup needs another browse first.
        backupButton->setEnabled(false);
    } else {
        // On failure the label is simply hidden; the button stays enabled for a retry.
        Label4->hide();
    }
}

void FrmSjdr::startRestore() {
    BusyScope busy(&m_ctx.db);
    showProgress(Label2, QStringLiteral("正在恢复数据。。。"));
    const auto outcome =
        exchange::RestoreDatabase(live(), Text5->text(), QDateTime::currentDateTime(), m_ctx.notifier);
    if (outcome == exchange::ExchangeOutcome::Done) {
        Label2->setText(QStringLiteral("恢复数据完毕。。。"));
        // Disabled after success, so a second restore needs another browse first.
        restoreButton->setEnabled(false);
        // Everything the other windows show came from the file that was replaced.
        m_ctx.state.RefreshFlag = true;
    } else {
        Label2->hide();
    }
}

void FrmSjdr::mergeReported() {
    const QString path = chooseReportedFile ? chooseReportedFile() : QString();
    // A path of only spaces counts as a cancel, just like an empty one.
    if (path.trimmed().isEmpty()) return;
    // Shown before the busy scope takes the bar over.
    pb2->show();
    // Each person of the file comes with his records: the wait cursor, the bar, and the window
    // drawn meanwhile.
    BusyScope busy(&m_ctx.db, pb2);
    showProgress(Label7, standingProgressText());
    exchange::ReportMerge merge(m_ctx.db, m_ctx.databasePath(), m_ctx.settings.databasePassword(),
                                m_ctx.notifier, &busy.progress());
    // Text3's unit name is what the merge gets as its unit. Command4, the bar and the label change
    // only on success.
    if (merge.run(path, Text3->text())) {
        Command4->setEnabled(false);
        pb2->hide();
        Label7->hide();
        m_ctx.state.RefreshFlag = true;
    }
}

void FrmSjdr::done(int result) {
    // Raised on every close; the restore may have replaced every table the other windows show.
    m_ctx.state.RefreshFlag = true;
    // Opened again only when closed. A failure is reported as a notice, and the window still
    // closes.
    if (!m_ctx.db.isOpen()) {
        try {
            m_ctx.db.openLocked(m_ctx.databasePath(), m_ctx.settings.databasePassword(), &m_ctx.notifier);
        } catch (const DbError& e) {
            m_ctx.notifier.notice(QStringLiteral("数据库文件不能打开：") + e.clerkText());
        }
    }
    // Cleared so the next opening does not read this unit again.
    m_ctx.state.DialogValue.clear();
    QDialog::done(result);
}

void FrmSjdr::Open(UiContext& ctx, QWidget* parent,
                   const std::function<QWidget*(UiContext&, FrmSjdr&)>& makeImportPage) {
    if (!makeImportPage) {
        // Without a factory the window keeps the disabled placeholder as page 0.
        FrmSjdr w(ctx, nullptr, parent);
        w.exec();
        return;
    }
    // The page is built for a window that exists, then handed to it.
    FrmSjdr w(ctx, nullptr, parent);
    // A null page from the factory keeps the placeholder. Otherwise the placeholder is deleted and
    // Text1 is reset to null, since it lived on that page. The new page is then put at index 0.
    if (QWidget* page = makeImportPage(ctx, w)) {
        QWidget* old = w.XTab4->widget(0);
        w.XTab4->removeTab(0);
        delete old;
        w.Text1 = nullptr;
        page->setParent(w.XTab4);
        w.XTab4->insertTab(0, page, QStringLiteral("工改数据导入"));
        w.XTab4->setCurrentIndex(0);
    }
    w.exec();
}

void RegisterExchangeWindows(UiContext& ctx) {
    // ctx is captured by reference, so it must outlive the registered function; this route always
    // opens the window without an import page.
    ctx.windows.exchange = [&ctx](QWidget* parent) { FrmSjdr::Open(ctx, parent); };
}

} // namespace kav
