/*
 * Sends diagnostic lines through one replaceable sink that starts as a standard-output writer; the
 * fatal paths skip the sink and write to standard output directly.
 */
#include "vocabulary/diagnostics.h"

#include <cstdio>
#include <cstdlib>

namespace diagnostics {
namespace {

void writeStdout(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

Sink &currentSink()
{
    static Sink sink = writeStdout;
    return sink;
}

} // namespace

void line(const QString &text)
{
    currentSink()(text);
}

Sink setSink(Sink sink)
{
    // The old sink is moved out first so it can be returned; an empty sink restores the
    // standard-output writer.
    Sink previous = std::move(currentSink());
    currentSink() = sink ? std::move(sink) : Sink(writeStdout);
    return previous;
}

void fatalError(const QString &message)
{
    // Uses writeStdout, not the sink, so the message still reaches standard output while a test
    // sink is installed.
    writeStdout(message);
    std::abort();
}

void fatalExit(const QString &message)
{
    writeStdout(message);
    std::exit(EXIT_FAILURE);
}

} // namespace diagnostics
