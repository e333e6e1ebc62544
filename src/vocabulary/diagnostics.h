#pragma once

#include <QString>
#include <functional>

// Diagnostic lines: one fixed text plus the value concerned, to standard output.
// They never carry clipboard content or anything the user typed.
namespace diagnostics {

using Sink = std::function<void(const QString &line)>;

// Writes one line and flushes.
void line(const QString &text);

// Replaces where lines go (tests capture them); returns the previous sink.
Sink setSink(Sink sink);

// A broken internal rule or an unusable program: print the message and abort.
[[noreturn]] void fatalError(const QString &message);

// An unusable program whose cause the user has been told about: print and exit(EXIT_FAILURE).
[[noreturn]] void fatalExit(const QString &message);

} // namespace diagnostics
