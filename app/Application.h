#pragma once
// The program's application object. An error thrown out of the handling of one event stops
// there: Qt's own frames are not made to be unwound through, and an error nothing catches would
// end the program. It is told instead, through the report the program hands over, once the
// event loop comes round again.

#include <QApplication>

#include <functional>

namespace kav {

class Application : public QApplication {
  public:
    Application(int& argc, char** argv);

    // How an error that reached the application object is told; without one it goes to the log.
    void setFailureReport(std::function<void(const QString&)> report);

    bool notify(QObject* receiver, QEvent* event) override;

  private:
    void failed(const QString& text);

    std::function<void(const QString&)> m_report;
};

} // namespace kav
