#pragma once
// One page of a sheet drawn as it prints, the whole page at the size of the view: the page view
// of the list of individual reports. It only shows; nothing in it can be edited.

#include "Form.h"

#include <QWidget>

namespace kav {

class FormPageView : public QWidget {
    Q_OBJECT
  public:
    explicit FormPageView(QWidget* parent = nullptr);
    void setForm(const Form& sheet);
    const Form& sheet() const { return m_sheet; }
    bool hasPage() const { return m_hasPage; }
    QSize sizeHint() const override;
    // Where the paper stands in the view: as large as the view allows, whole, centred.
    QRectF paperRect() const;

  protected:
    void paintEvent(QPaintEvent* e) override;

  private:
    Form m_sheet;
    bool m_hasPage = false;
};

} // namespace kav
