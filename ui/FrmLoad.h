#pragma once
// The splash window shown while the program opens its database file.

#include <QWidget>

namespace kav {

// A picture without a border, centred, not in the task bar.
class FrmLoad : public QWidget {
    Q_OBJECT
  public:
    explicit FrmLoad(QWidget* parent = nullptr);
};

} // namespace kav
