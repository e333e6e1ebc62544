#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

// What the videos do on the private display, through xdotool (keys, pointer,
// windows), with pauses a viewer can follow. Failures throw DesktopError.
namespace Desktop {

struct DesktopError
{
    QString message;
};

// Runs xdotool to its end; its standard output.
QString xdotool(const QStringList &arguments);

void key(const QString &combination);
void keyDown(const QString &key);
void keyUp(const QString &key);
// Types like a person: `delayMs` between keys.
void type(const QString &text, int delayMs = 160);
void moveTo(const QPoint &point);
void click(const QPoint &point);
// Paints the desktop (the root window) in one colour, so windows stand out.
void paintBackground(const QString &display, quint32 rgb);
// The whole screen as a PNG (what went wrong, when a recording fails).
void screenshot(const QString &display, const QString &path);
// Lets the program and the viewer catch up (the event loop keeps running).
void pause(int ms);

// Which windows: an xdotool search option ("--class", "--name") and its pattern.
struct Match
{
    QString option;
    QString pattern;
};
Match ofClass(const QString &pattern);
Match named(const QString &pattern);

// The visible top-level windows that match, at least `minimumSize` wide and
// high (leaves out tray icons); with the window manager's frames, or only what
// the program draws (to find a button in it).
enum class Frames { Included, Left };
QList<QRect> windows(const Match &match, Frames frames = Frames::Included, int minimumSize = 100);
// Waits until windows(...) gives `count` windows (or, with count 0, none).
QList<QRect> waitForWindows(const Match &match, qsizetype count, int timeoutMs = 15000);
// Activates the matching window and waits until it is active.
void activate(const Match &match);
// The union of rectangles.
QRect united(const QList<QRect> &rects);

} // namespace Desktop
