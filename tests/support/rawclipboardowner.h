#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <utility>

// A clipboard owner written against the X protocol itself, for tests that need to
// steer the other side of a transfer: it offers exactly the targets given (and
// TARGETS), logs every request it serves, can stop itself (SIGSTOP) at a chosen
// moment, sends large data through INCR in chunks of a chosen size and can exit
// in the middle of such a transfer. It exits when another program takes the clipboard.
//
// Runs as a helper process of an X11 test binary (XvfbSession::startRawClipboardOwner).
class RawClipboardOwner
{
public:
    struct Options
    {
        QString servedLog;          // one line per request served: the target asked for
        bool stopAfterTaking = false; // stops itself as soon as it owns the clipboard
        QString stopWhenAskedFor;   // stops itself when asked for this target, before answering
        int chunkBytes = 0;         // data larger than this goes through INCR in such chunks (0: never)
        int exitAfterChunks = 0;    // exits once it has sent this many chunks of one transfer (0: never)
        QString takenAtFile;        // gets the CLOCK_MONOTONIC time (ns) at which it took the clipboard
    };

    // The helper's command-line arguments for these targets (files holding the bytes).
    static QStringList arguments(const QList<std::pair<QString, QString>> &targetFiles, const Options &options);
    // The targets asked for so far, in order, as the owner logged them.
    static QStringList servedTargets(const QString &servedLog);
    // The helper's main, given the arguments after the mode.
    static int run(const QStringList &arguments);
};
