#pragma once

#include <QObject>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

// The real program under recording, started with QUOBBLE_QA=1 so its
// diagnostics say when it is ready and when it stored an entry (never what).
class ProgramSession : public QObject
{
    Q_OBJECT
public:
    explicit ProgramSession(const QString &binary, QObject *parent = nullptr);
    ~ProgramSession() override;

    // `waitUntilReady`: waits for the "ready" line (a first launch, which only
    // shows Getting Started, never writes it).
    bool start(bool waitUntilReady, QString *error);
    bool isRunning() const { return m_process.state() != QProcess::NotRunning; }
    // Waits (running the event loop) for a diagnostics line after the ones seen so far.
    bool waitForLine(const QRegularExpression &pattern, int timeoutMs, QString *error);
    // SIGTERM (the program quits cleanly), then SIGKILL after 10 s.
    void stop();

private:
    void readLines();

    QString m_binary;
    QProcess m_process;
    QStringList m_lines;
    qsizetype m_seen = 0;
    QByteArray m_partial;
};
