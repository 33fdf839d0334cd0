#pragma once

#include <QApplication>

// The stand-alone program's application object: an exception that leaves an event handler
// reaches the application-wide handler instead of ending the program.
class TLumoQtApplication : public QApplication {
public:
    TLumoQtApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};
