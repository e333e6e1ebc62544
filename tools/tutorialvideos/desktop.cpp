/*
 * Drives the X display through external commands run by XvfbSession::run: xdotool for keys,
 * pointer, window search and activation, xprop for window frames, ffmpeg for a one-frame
 * screenshot, plus a direct xcb connection to repaint the root window. xdotool() is the shared
 * path for commands whose failure should stop a recording, turning a nonzero exit into a
 * DesktopError that carries the arguments and the error output. windows() pairs one search with a
 * geometry query per window and can widen each rectangle by its frame; waitForWindows polls it
 * until the count matches or its deadline passes. pause keeps the Qt event loop running between
 * steps.
 */
#include "desktop.h"

#include "support/xvfbsession.h"

#include <QDeadlineTimer>
#include <QRegularExpression>
#include <QTest>

#include <xcb/xcb.h>

namespace Desktop {

QString xdotool(const QStringList &arguments)
{
    // XvfbSession::run waits for the command to end and hands back its exit code and both output
    // streams; the error output is trimmed so its trailing newline does not end up in the message.
    const XvfbSession::Output output = XvfbSession::run(QStringList{QStringLiteral("xdotool")} + arguments);
    if (output.exitCode != 0) {
        throw DesktopError{QStringLiteral("xdotool %1 failed: %2")
                               .arg(arguments.join(u' '), QString::fromLocal8Bit(output.standardError).trimmed())};
    }
    return QString::fromLocal8Bit(output.standardOutput);
}

void key(const QString &combination) { xdotool({QStringLiteral("key"), combination}); }
// keydown and keyup are separate commands, so a key can stay held across other calls until keyUp
// releases it.
void keyDown(const QString &key) { xdotool({QStringLiteral("keydown"), key}); }
void keyUp(const QString &key) { xdotool({QStringLiteral("keyup"), key}); }

void type(const QString &text, int delayMs)
{
    // The whole text is one list element, so spaces and punctuation reach xdotool as a single
    // argument.
    xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QString::number(delayMs), text});
}

void moveTo(const QPoint &point)
{
    xdotool({QStringLiteral("mousemove"), QString::number(point.x()), QString::number(point.y())});
}

void click(const QPoint &point)
{
    // The pointer moves first and the 150 ms pause lets the move show; the click command has no
    // coordinates and presses button 1 wherever the pointer is.
    moveTo(point);
    pause(150);
    xdotool({QStringLiteral("click"), QStringLiteral("1")});
}

// QTest::qWait processes events while it waits, so timers and process reads of this program keep
// running.
void pause(int ms) { QTest::qWait(ms); }

void screenshot(const QString &display, const QString &path)
{
    // XvfbSession::run is called directly, not through xdotool(), so a failed screenshot throws
    // nothing; -frames:v 1 grabs a single frame and -y overwrites `path`.
    XvfbSession::run({QStringLiteral("ffmpeg"), QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"),
                      QStringLiteral("-f"), QStringLiteral("x11grab"), QStringLiteral("-i"), display,
                      QStringLiteral("-frames:v"), QStringLiteral("1"), path});
}

void paintBackground(const QString &display, quint32 rgb)
{
    // xcb_connect returns a connection object even when it fails, which is why the drawing is
    // guarded by xcb_connection_has_error while xcb_disconnect runs in every case.
    xcb_connection_t *connection = xcb_connect(display.toLocal8Bit().constData(), nullptr);
    if (!xcb_connection_has_error(connection)) {
        // A 24-bit TrueColor screen: the pixel is the colour.
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        const uint32_t pixel = rgb;
        xcb_change_window_attributes(connection, root, XCB_CW_BACK_PIXEL, &pixel);
        // Setting the background pixel alone repaints nothing; clearing with zero width and height
        // covers the whole root window, and the flush sends both requests before disconnecting.
        xcb_clear_area(connection, 0, root, 0, 0, 0, 0);
        xcb_flush(connection);
    }
    xcb_disconnect(connection);
}

namespace {

// _NET_FRAME_EXTENTS (left, right, top, bottom) of a managed window; zeros without one.
QList<int> frameExtents(const QString &window)
{
    const XvfbSession::Output output =
        XvfbSession::run({QStringLiteral("xprop"), QStringLiteral("-id"), window, QStringLiteral("_NET_FRAME_EXTENTS")});
    // Static, so the pattern is compiled once; it expects xprop's "= left, right, top, bottom"
    // output, and any other output, or a failed run, yields the zeros that leave a rectangle
    // unchanged.
    static const QRegularExpression values(QStringLiteral("=\\s*(\\d+),\\s*(\\d+),\\s*(\\d+),\\s*(\\d+)"));
    const QRegularExpressionMatch match = values.match(QString::fromLocal8Bit(output.standardOutput));
    if (output.exitCode != 0 || !match.hasMatch())
        return {0, 0, 0, 0};
    return {match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt(), match.captured(4).toInt()};
}

} // namespace

Match ofClass(const QString &pattern) { return {QStringLiteral("--class"), pattern}; }
Match named(const QString &pattern) { return {QStringLiteral("--name"), pattern}; }

QList<QRect> windows(const Match &match, Frames frames, int minimumSize)
{
    // search fails (exit 1) when nothing matches.
    const XvfbSession::Output found = XvfbSession::run(
        {QStringLiteral("xdotool"), QStringLiteral("search"), QStringLiteral("--onlyvisible"), match.option,
         match.pattern});
    QList<QRect> result;
    // Each output line is one window id; the exit code of the search is not checked, since an
    // empty output already gives an empty result.
    for (const QString &window : QString::fromLocal8Bit(found.standardOutput).split(u'\n', Qt::SkipEmptyParts)) {
        const XvfbSession::Output shell = XvfbSession::run(
            {QStringLiteral("xdotool"), QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window});
        if (shell.exitCode != 0)
            continue; // gone meanwhile
        QRect rect;
        for (const QString &line : QString::fromLocal8Bit(shell.standardOutput).split(u'\n')) {
            // Everything after the first '=' is the value; lines with other keys match none of the
            // four prefixes and are skipped.
            const QString value = line.section(u'=', 1);
            if (line.startsWith(QStringLiteral("X=")))
                rect.moveLeft(value.toInt());
            else if (line.startsWith(QStringLiteral("Y=")))
                rect.moveTop(value.toInt());
            else if (line.startsWith(QStringLiteral("WIDTH=")))
                rect.setWidth(value.toInt());
            else if (line.startsWith(QStringLiteral("HEIGHT=")))
                rect.setHeight(value.toInt());
        }
        // With the default of 100, a 24 by 24 tray icon is dropped, while a 400 by 300 window is
        // kept.
        if (rect.width() < minimumSize || rect.height() < minimumSize)
            continue;
        if (frames == Frames::Left) {
            result.append(rect);
            continue;
        }
        const QList<int> frame = frameExtents(window);
        // The order is left, right, top, bottom, so indices 0 and 2 move the top-left corner out
        // and 1 and 3 the bottom-right; a 400x300 window at (100,100) with extents 4, 4, 24, 4
        // becomes 408x328 at (96,76).
        result.append(rect.adjusted(-frame[0], -frame[2], frame[1], frame[3]));
    }
    return result;
}

QList<QRect> waitForWindows(const Match &match, qsizetype count, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    QList<QRect> found;
    while (true) {
        // Uses the defaults of windows(): frames included, windows smaller than 100 px left out.
        found = windows(match);
        // Only an exact count ends the wait: too many windows keep it polling, and a count of 0
        // waits until none is left.
        if (found.size() == count)
            return found;
        // The deadline is checked after a search, so even a zero timeout searches once.
        if (deadline.hasExpired())
            break;
        pause(100);
    }
    throw DesktopError{QStringLiteral("%1 window(s) %2 %3 shown, waited for %4")
                           .arg(found.size())
                           .arg(match.option, match.pattern)
                           .arg(count)};
}

void activate(const Match &match)
{
    // The first --sync makes the search wait until a matching window exists; windowactivate
    // applies to the windows found, and its own --sync waits until one is active.
    xdotool({QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"), match.option,
             match.pattern, QStringLiteral("windowactivate"), QStringLiteral("--sync")});
}

QRect united(const QList<QRect> &rects)
{
    // A default QRect is null and uniting with a null rectangle gives the other one, so the first
    // rectangle starts the union; an empty list returns a null rectangle.
    QRect result;
    for (const QRect &rect : rects)
        result |= rect;
    return result;
}

} // namespace Desktop
