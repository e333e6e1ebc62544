/*
 * Routes diagnostic lines into a list while the object lives, then puts back the sink that was set
 * before.
 */
#pragma once

#include "vocabulary/diagnostics.h"

#include <QRegularExpression>
#include <QStringList>

// Collects diagnostic lines for the lifetime of the object.
class LineCapture
{
public:
    LineCapture()
    {
        m_previous = diagnostics::setSink([this](const QString &line) { m_lines.append(line); });
    }
    ~LineCapture() { diagnostics::setSink(m_previous); }
    // A copy would put the same earlier sink back a second time when destroyed.
    LineCapture(const LineCapture &) = delete;
    LineCapture &operator=(const LineCapture &) = delete;

    const QStringList &lines() const { return m_lines; }
    // The prefix is escaped and anchored, so it matches literally and only at the start.
    QStringList linesStartingWith(const QString &prefix) const { return m_lines.filter(QRegularExpression(QStringLiteral("^") + QRegularExpression::escape(prefix))); }
    void clear() { m_lines.clear(); }

private:
    QStringList m_lines;
    diagnostics::Sink m_previous;
};
