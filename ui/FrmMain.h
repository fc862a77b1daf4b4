#pragma once
// The main window: the unit tree, the staff of the selected unit, the records of the selected
// person in a tab strip, the salary history, the toolbar, the pop-up menu on the staff list,
// the progress panel and the status bar. Every other window is opened from here.

#include "UiContext.h"
#include "UnitPanel.h"

#include <QMainWindow>
#include <QPoint>
#include <QPointer>

class QAbstractItemView;
class QAction;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace kav {

class DbError;
class RecordGrid;
struct MainGrids;

class FrmMain : public QMainWindow {
    Q_OBJECT
  public:
    // The toolbar commands by their number; the pictures stand left to right as 0, 10, 1 to 9,
    // and 11 apart at the right end.
    enum Command {
        CmdComputeUnit = 0,
        CmdStaffEditor = 1,
        CmdImportExport = 2,
        CmdStatistics = 3,
        CmdPrint = 4,
        CmdTransfer = 5,
        CmdRetirees = 6,
        CmdSettings = 7,
        CmdHelp = 8,
        CmdExit = 9,
        CmdStaffOrder = 10,
        CmdUpgrade = 11,
    };

    explicit FrmMain(UiContext& ctx, QWidget* parent = nullptr);
    ~FrmMain() override;

    // The load, run while the window is still hidden (before the login): status bar, help
    // folder, the schema upgrade, the first unit of an empty database, the duty list.
    // A failing statement raises DbError.
    void load();
    // Panel 4 of the status bar: "操作员： " and the operator.
    void showOperator();

    // Rebuilds the unit tree, selects the unit whose staff are listed (node 1 when that unit
    // is gone or none was chosen) and loads its staff; the person keepPerson names stays
    // chosen when still listed, else the first person is.
    void LoadUnitTree(const QString& keepPerson = QString());
    // A click on a node: its unit becomes the current one and its staff are listed.
    void nodeClicked(QTreeWidgetItem* node);
    void LoadStaffGrid(const QString& keepPerson = QString());
    // False when a row that could not be stored kept the list as it was.
    bool FilterStaffByPost(const QString& duty);
    void FindStaffByName(const QString& text);

    // The person the record grids show and the commands act on, as a click on the staff row
    // sets them.
    void selectPerson(const QString& key, const QString& name);
    QString selectedPersonKey() const { return m_selectedPersonKey; }
    QString selectedPersonName() const { return m_selectedPersonName; }

    void runCommand(int command);
    QAction* commandAction(int command) const;
    QMenu* popupMenu() const { return m_popup; }
    // The pop-up item with that caption, or null.
    QAction* popupAction(const QString& caption) const;

    // Pop-up commands.
    // Computes every person of the current unit (also toolbar 0); the run ends with its one box.
    void computeUnit();
    // Computes the chosen person and reloads the person's four record grids.
    void computeSelectedPerson();
    // Recomputes the chosen person's history after the 2006 reform and reloads the salary grid.
    void replaySelectedPerson();
    void deleteSelectedPerson();
    void convertSelectedToRetiree();

    // The progress panel of long runs: centred, its lower edge on the window's middle line.
    void showProgress(const QString& text, bool withBar);
    void hideProgress();
    QProgressBar* progressBar() const { return m_progressBar; }
    QFrame* progressPanel() const { return m_progressPanel; }
    QLabel* progressLabel() const { return m_progressLabel; }

    QTreeWidget* unitTree() const { return m_tree; }
    QComboBox* dutyFilter() const { return m_dutyCombo; }
    QLineEdit* nameBox() const { return m_panel->nameBox(); }
    QPushButton* nameSearchButton() const { return m_panel->searchButton(); }
    QTabWidget* recordTabs() const { return m_tabs; }
    QLabel* statusPanel(int n) const; // 1 to 4
    QWidget* staffGrid() const;
    QWidget* salaryGrid() const;
    bool nameSearchActive() const { return m_nameSearchActive; }

    // The work of an activation: reload when a window asked for it (the chosen person stays
    // chosen when still listed), forget the values handed to a closed dialog, repair retirees'
    // keys. It runs as soon as a window opened from here has closed, and again on Qt's
    // activation, which a display without a window manager never sends.
    void activated();

    static QString windowCaption() { return QStringLiteral("行政事业单位Kavlor"); }
    static QString standingProgressText() { return QStringLiteral("正在处理数据，请稍候......"); }

  protected:
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void changeEvent(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

  private:
    void buildToolbar();
    void buildSidePanel(QWidget* band);
    void buildPopup();
    void buildProgressPanel(QWidget* host);
    void wireGrids();
    void onPersonChanged(const QString& key);
    void loadRecordGrids(const QString& key);
    void selectNodeQuietly(QTreeWidgetItem* node);
    void highlightUnitOfPerson(const QString& key);
    // Stores the pending edits of every grid before a command that needs the grids; a row that
    // cannot be stored has said why, and the clerk either gives its edit up or the command
    // does not run (false).
    bool savePendingEdits();
    // The same for the record grids alone, before the staff grid selects another person.
    bool resolveRecordGrids();
    bool resolvePending(RecordGrid* grid, const QString& where);
    void showDbError(const DbError& e);
    void openHelp();
    void openSettings();
    void openSubsystemWindow(const std::function<void(QWidget*)>& open);
    void openUpgrade();
    void staffViewPressed(const QPoint& pos, Qt::MouseButton button);
    void staffViewClicked();
    QString personName(const QString& key);
    QString personUnitCode(const QString& key);
    void showEngineError(const DbError& e);

    UiContext& m_ctx;
    UnitPanel* m_panel = nullptr;
    // The panel's tree and post list, named here as the window uses them throughout.
    QTreeWidget* m_tree = nullptr;
    QComboBox* m_dutyCombo = nullptr;
    QTabWidget* m_tabs = nullptr;
    QFrame* m_progressPanel = nullptr;
    QProgressBar* m_progressBar = nullptr;
    QLabel* m_progressLabel = nullptr;
    QLabel* m_panels[4] = {};
    QMenu* m_popup = nullptr;
    QAction* m_commands[12] = {};
    MainGrids* m_grids = nullptr;
    QPointer<QAbstractItemView> m_staffView;

    QString m_selectedPersonKey;
    QString m_selectedPersonName;
    QPoint m_pressPos;
    bool m_popupRequested = false;
    bool m_nameSearchActive = false;
    bool m_loaded = false;
    bool m_closingAsked = false;
    int m_personSignals = 0;
};

} // namespace kav
