#pragma once
// 高套低套: the reasons a person was placed above or below the standard placement, one at most
// in each of six groups. The code comes in through DialogValue and goes back the same way when
// the dialog closes: unchanged while the clerk changed no choice, and with every digit the boxes
// cannot show kept.

#include "PlacementCode.h"
#include "UiContext.h"

#include <QDialog>

#include <array>
#include <vector>

class QCheckBox;

namespace kav {

class FrmGtdt : public QDialog {
    Q_OBJECT
  public:
    explicit FrmGtdt(UiContext& ctx, QWidget* parent = nullptr);

    // Box number (1 onward) of group (1 to 6); null beyond the group.
    QCheckBox* box(int group, int number) const;
    // The code to store for what is ticked now ('' for no reason).
    QString code() const;

    void done(int result) override;

  private:
    void ticked(int group, QCheckBox* box);

    UiContext& m_ctx;
    // The code handed in, trimmed.
    QString m_handedIn;
    std::array<std::vector<QCheckBox*>, stafflist::kPlacementGroups> m_boxes;
};

} // namespace kav
