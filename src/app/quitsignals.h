#pragma once

#include <QObject>

class QCoreApplication;
class QSocketNotifier;

// SIGTERM, SIGINT and SIGHUP end the program the orderly way, read from a self-pipe
// on the event loop: a quit of the running loop, so a logout or kill loses nothing.
//
// Before the application's loop runs, the only loop is a start-up alert's (the one for
// a store that cannot be opened): a quit would be lost there, so a signal ends every
// running loop instead and the start-up goes on to its failure (exit status 1).
class QuitSignals : public QObject
{
    Q_OBJECT
public:
    explicit QuitSignals(QCoreApplication &app);
    ~QuitSignals() override;

    // Runs the application's event loop; from here on a signal is a normal quit.
    int exec();

private:
    void received();

    QCoreApplication &m_app;
    QSocketNotifier *m_notifier = nullptr;
    bool m_running = false;
};
