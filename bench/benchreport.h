#pragma once

// What every benchmark prints: the machine's load beside its figures (a busy machine
// shows), and each figure with its goal.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace BenchReport {

// "load average: 1.23 0.98 0.75", as /proc/loadavg has it (1, 5 and 15 minutes).
inline void loadAverage(const char *when)
{
    QFile file(QStringLiteral("/proc/loadavg"));
    QByteArray fields = file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray("unknown");
    const QList<QByteArray> parts = fields.split(' ');
    if (parts.size() >= 3)
        fields = parts.at(0) + ' ' + parts.at(1) + ' ' + parts.at(2);
    std::printf("load average (%s): %s\n", when, fields.constData());
    std::fflush(stdout);
}

// One line: the figure, then its goal when it has one.
inline void figure(const QString &name, double value, const char *unit, const QString &goal = {})
{
    std::printf("%s: %.3g %s%s\n", qPrintable(name), value, unit,
                goal.isEmpty() ? "" : qPrintable(QStringLiteral(" (goal ") + goal + u')'));
    std::fflush(stdout);
}

inline double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t index = std::min(values.size() - 1, size_t(p * double(values.size() - 1) + 0.5));
    return values[index];
}

} // namespace BenchReport
