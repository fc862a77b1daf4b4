#pragma once
// The record grid's delegate: an editor by the column's kind (line, month, year, drop-down
// list), the pencil of the active row, and the cell button. It learns what a cell is from the
// index alone, and reports a choice and a button press as signals.

#include <QPointer>
#include <QStyledItemDelegate>

namespace kav {

class RecordGridDelegate : public QStyledItemDelegate {
    Q_OBJECT
  public:
    explicit RecordGridDelegate(QObject* parent = nullptr);

    static constexpr int ButtonWidth = 18;

    void setDrawsPencil(bool draws) { m_drawsPencil = draws; }
    // The editor open now, if any.
    QWidget* openEditor() const { return m_editor; }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void destroyEditor(QWidget* editor, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

  signals:
    // An item of a drop-down list was chosen (and already written to the model).
    void choiceMade(const QModelIndex& index);
    // The enabled button of a cell was pressed.
    void buttonPressed(const QModelIndex& index);

  protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

  private:
    bool m_drawsPencil = false;
    mutable QPointer<QWidget> m_editor;
};

} // namespace kav
