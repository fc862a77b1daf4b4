#pragma once
// The statistics window "统计报表": ticked units, one of five statistics in a grid, its export to
// a workbook, and the deletion of one unit's staff or of all data.

#include "Statistics.h"
#include "UiContext.h"

#include <QDialog>

#include <functional>
#include <optional>

class QAbstractTableModel;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QRadioButton;
class QTableView;
class QTreeWidget;
class QTreeWidgetItem;

namespace kav {

class BusyScope;
class StatModel;

class FrmSjdc : public QDialog {
    Q_OBJECT
  public:
    explicit FrmSjdc(UiContext& ctx, QWidget* parent = nullptr);
    ~FrmSjdc() override;

    // Opens the window maximised and modal.
    static void Open(UiContext& ctx, QWidget* parent);

    // The save dialog of the export; tests answer it themselves. An empty name cancels.
    std::function<QString()> chooseExportFile;

    void LoadUnitTree();
    // Ticks or unticks a node as the clerk's click does.
    void tickNode(QTreeWidgetItem* node, bool ticked);
    void clickNode(QTreeWidgetItem* node);
    void setAllUnits(bool ticked);
    void chooseStatistic(int type);
    void start();
    void exportGrid();
    void deleteUnitStaff();
    void deleteAllData();

    int tickedUnitCount() const { return m_unitFilter.size(); }
    QStringList unitFilter() const { return m_unitFilter; }
    QTreeWidget* tree() const { return m_tree; }
    QTableView* grid() const { return m_grid; }
    QAbstractTableModel* gridModel() const;
    QLabel* tickedLabel() const { return m_label4; }
    QComboBox* yearBox() const { return m_year; }
    QComboBox* reasonBox() const { return m_reason; }
    QCheckBox* allUnitsBox() const { return m_all; }
    QFrame* progressPanel() const { return m_progress; }

    static QString standingProgressText() { return QStringLiteral("正在处理数据，请稍候......"); }

  private:
    void rebuildFilter();
    void showTable(const statistics::StatTable& table);
    void fitColumns(const statistics::StatTable& table);
    // Lays out the statistic's header and fills the grid with its lines; nothing, with the error
    // shown, when a statement fails.
    std::optional<statistics::StatTable> runStatistic(statistics::StatKind kind, const QString& year,
                                                      const QString& reason);
    statistics::StatScope scope() const;
    void redrawCurrentSalaries();
    // Runs a long operation with the progress panel shown, the wait cursor and the windows kept
    // drawn, other commands held off. A failing statement's text is shown once the wait is over;
    // false then.
    bool runBusy(const std::function<void(BusyScope&)>& work);
    void showError(const QString& text);

    UiContext& m_ctx;
    int m_type = 0;
    QStringList m_unitFilter;
    bool m_ticking = false;
    QTreeWidget* m_tree = nullptr;
    QLabel* m_label4 = nullptr;
    QCheckBox* m_all = nullptr;
    QComboBox* m_year = nullptr;
    QComboBox* m_reason = nullptr;
    QList<QRadioButton*> m_options;
    QTableView* m_grid = nullptr;
    StatModel* m_model = nullptr;
    QFrame* m_progress = nullptr;
};

// Lets the main window open the statistics window.
void RegisterStatisticsWindow(UiContext& ctx);

} // namespace kav
