#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QProcess>
#include <QRect>
#include <QSize>
#include <QString>

// Records the whole screen of an X display with ffmpeg's x11grab, losslessly,
// and encodes a clip from it: shot after shot, a region of the screen scaled to
// the clip's size.
class ScreenRecorder
{
public:
    // Where the clip looks from a moment of the recording on (a cut).
    struct Shot
    {
        double seconds = 0;
        QRect region;
    };

    struct Clip
    {
        QSize size;
        double maximumSeconds = 15;
        QList<Shot> shots;
    };

    // `pointer`: whether the mouse pointer is drawn (videos that click show it).
    ScreenRecorder(const QString &display, const QSize &screen, const QString &rawPath, bool pointer);
    ~ScreenRecorder();
    ScreenRecorder(const ScreenRecorder &) = delete;
    ScreenRecorder &operator=(const ScreenRecorder &) = delete;

    // Starts ffmpeg and waits until frames arrive.
    bool start(QString *error);
    // Seconds of the recording so far (0 before the first frame).
    double seconds() const;
    // Lets ffmpeg finish the file ("q" on its input).
    bool stop(QString *error);

    // Encodes `clip` from the recording: H.264 yuv420p, no audio, the index at
    // the front so a player starts at once.
    bool encode(const Clip &clip, const QString &outputPath, QString *error) const;

private:
    QString m_display;
    QSize m_screen;
    QString m_rawPath;
    bool m_pointer;
    QProcess m_ffmpeg;
    QElapsedTimer m_clock;
    double m_startSeconds = 0;
};
