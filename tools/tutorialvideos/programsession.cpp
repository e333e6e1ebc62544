/*
 * Runs the program under recording as a child QProcess with QUOBBLE_QA set, and collects its
 * merged output as complete lines. waitForLine only looks at lines after a cursor, m_seen, so each
 * line matches at most once and waits are answered in output order. start clears the lines and the
 * cursor before launching; stop asks the process to end and kills it if it does not, and the
 * destructor calls stop.
 */
#include "programsession.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcessEnvironment>

ProgramSession::ProgramSession(const QString &binary, QObject *parent)
    : QObject(parent)
    , m_binary(binary)
{
    // Diagnostics lines go to one of the two; read them as one stream.
    m_process.setProcessChannelMode(QProcess::MergedChannels);
}

void ProgramSession::readLines()
{
    // m_partial holds a trailing unfinished line until its newline arrives in a later read.
    m_partial += m_process.readAllStandardOutput();
    qsizetype end;
    while ((end = m_partial.indexOf('\n')) >= 0) {
        // The newline itself is removed; each stored line is decoded as UTF-8.
        m_lines.append(QString::fromUtf8(m_partial.left(end)));
        m_partial.remove(0, end + 1);
    }
}

ProgramSession::~ProgramSession() { stop(); }

bool ProgramSession::start(bool waitUntilReady, QString *error)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QUOBBLE_QA"), QStringLiteral("1"));
    m_process.setProcessEnvironment(environment);
    // Cleared so that lines from an earlier run can never answer a wait.
    m_lines.clear();
    m_seen = 0;
    m_process.start(m_binary, {});
    if (!m_process.waitForStarted(10000)) {
        *error = m_binary + QStringLiteral(" does not start: ") + m_process.errorString();
        return false;
    }
    // Without waitUntilReady, a started process counts as success.
    return !waitUntilReady || waitForLine(QRegularExpression(QStringLiteral("^ready t=")), 30000, error);
}

bool ProgramSession::waitForLine(const QRegularExpression &pattern, int timeoutMs, QString *error)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (true) {
        readLines();
        for (; m_seen < m_lines.size(); ++m_seen) {
            if (pattern.match(m_lines[m_seen]).hasMatch()) {
                // The explicit increment steps past the matching line, because returning skips the
                // loop's own increment; the next wait starts after it.
                ++m_seen;
                return true;
            }
        }
        // Once the process has ended, no further lines can come, so waiting on would only run out
        // the deadline.
        if (deadline.hasExpired() || m_process.state() == QProcess::NotRunning)
            break;
        // The diagnostics are read here, not from a signal: this may run inside
        // another wait of the event loop.
        m_process.waitForReadyRead(50);
        readLines();
        // Other objects in this process get up to 50 ms of event handling on each round.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    *error = QStringLiteral("no diagnostics line matching \"%1\"%2; last lines:\n%3")
                 .arg(pattern.pattern(),
                      m_process.state() == QProcess::NotRunning ? QStringLiteral(" (the program ended)") : QString(),
                      m_lines.mid(std::max<qsizetype>(0, m_lines.size() - 8)).join(u'\n'));
    return false;
}

void ProgramSession::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    if (!m_process.waitForFinished(10000)) {
        m_process.kill();
        // After a kill, the wait uses QProcess's default timeout.
        m_process.waitForFinished();
    }
}
