#include "screenrecorder.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QRegularExpression>

namespace {

constexpr int framesPerSecond = 25;

// Seconds a pan from one region to the next takes.
constexpr double panSeconds = 0.6;

QString number(double value) { return QString::number(value, 'f', 3); }

// A crop coordinate over time: still between shots, eased from one shot's
// value to the next over panSeconds after each shot starts.
QString moving(const QList<ScreenRecorder::Shot> &shots, int (QRect::*coordinate)() const)
{
    QString expression = QString::number((shots.constLast().region.*coordinate)());
    for (qsizetype i = shots.size() - 2; i >= 0; --i) {
        const int from = (shots[i].region.*coordinate)();
        const int to = (shots[i + 1].region.*coordinate)();
        const QString start = number(shots[i + 1].seconds);
        if (from == to) {
            expression = QStringLiteral("if(lt(t,%1),%2,%3)").arg(start).arg(from).arg(expression);
            continue;
        }
        // Smoothstep p*p*(3-2p) with p the share of the pan done.
        const QString p = QStringLiteral("((t-%1)/%2)").arg(start, number(panSeconds));
        expression = QStringLiteral("if(lt(t,%1),%2,if(lt(t,%1+%3),%2+(%4)*%5*%5*(3-2*%5),%6))")
                         .arg(start)
                         .arg(from)
                         .arg(number(panSeconds))
                         .arg(to - from)
                         .arg(p, expression);
    }
    return expression;
}

} // namespace

ScreenRecorder::ScreenRecorder(const QString &display, const QSize &screen, const QString &rawPath, bool pointer)
    : m_display(display)
    , m_screen(screen)
    , m_rawPath(rawPath)
    , m_pointer(pointer)
{
}

ScreenRecorder::~ScreenRecorder()
{
    if (m_ffmpeg.state() != QProcess::NotRunning) {
        m_ffmpeg.terminate();
        if (!m_ffmpeg.waitForFinished(5000)) {
            m_ffmpeg.kill();
            m_ffmpeg.waitForFinished();
        }
    }
}

bool ScreenRecorder::start(QString *error)
{
    QFile::remove(m_rawPath);
    // Lossless and fast, so the capture keeps up on a busy machine; the clip is
    // encoded from it afterwards.
    m_ffmpeg.setProcessChannelMode(QProcess::SeparateChannels);
    m_ffmpeg.start(QStringLiteral("ffmpeg"),
                   {QStringLiteral("-hide_banner"), QStringLiteral("-nostats"), QStringLiteral("-loglevel"),
                    QStringLiteral("error"), QStringLiteral("-progress"), QStringLiteral("pipe:1"),
                    QStringLiteral("-stats_period"), QStringLiteral("0.1"), QStringLiteral("-f"),
                    QStringLiteral("x11grab"), QStringLiteral("-framerate"), QString::number(framesPerSecond),
                    QStringLiteral("-video_size"),
                    QStringLiteral("%1x%2").arg(m_screen.width()).arg(m_screen.height()),
                    QStringLiteral("-draw_mouse"), m_pointer ? QStringLiteral("1") : QStringLiteral("0"), QStringLiteral("-i"),
                    m_display + QStringLiteral("+0,0"), QStringLiteral("-c:v"), QStringLiteral("libx264rgb"),
                    QStringLiteral("-preset"), QStringLiteral("ultrafast"), QStringLiteral("-qp"), QStringLiteral("0"),
                    QStringLiteral("-y"), m_rawPath});
    if (!m_ffmpeg.waitForStarted(10000)) {
        *error = QStringLiteral("ffmpeg does not start: ") + m_ffmpeg.errorString();
        return false;
    }
    static const QRegularExpression framesLine(QStringLiteral("^frame=(\\d+)$"), QRegularExpression::MultilineOption);
    QByteArray progress;
    const QDeadlineTimer deadline(20000);
    while (!deadline.hasExpired()) {
        if (m_ffmpeg.state() == QProcess::NotRunning) {
            *error = QStringLiteral("ffmpeg ended: ") + QString::fromLocal8Bit(m_ffmpeg.readAllStandardError());
            return false;
        }
        m_ffmpeg.waitForReadyRead(100);
        progress += m_ffmpeg.readAllStandardOutput();
        qsizetype frames = 0;
        for (auto it = framesLine.globalMatch(QString::fromLatin1(progress)); it.hasNext();)
            frames = it.next().captured(1).toLongLong();
        if (frames > 0) {
            // The progress line comes after its frames: the recording is that much older.
            m_clock.start();
            m_startSeconds = frames / double(framesPerSecond);
            return true;
        }
    }
    *error = QStringLiteral("ffmpeg records no frames");
    return false;
}

double ScreenRecorder::seconds() const
{
    return m_clock.isValid() ? m_startSeconds + m_clock.elapsed() / 1000.0 : 0;
}

bool ScreenRecorder::stop(QString *error)
{
    m_ffmpeg.write("q");
    m_ffmpeg.closeWriteChannel();
    const QDeadlineTimer deadline(120000);
    while (m_ffmpeg.state() != QProcess::NotRunning && !deadline.hasExpired()) {
        m_ffmpeg.waitForFinished(100);
        m_ffmpeg.readAllStandardOutput();
    }
    m_clock.invalidate();
    if (m_ffmpeg.state() != QProcess::NotRunning) {
        *error = QStringLiteral("ffmpeg does not finish the recording");
        return false;
    }
    if (m_ffmpeg.exitStatus() != QProcess::NormalExit || m_ffmpeg.exitCode() != 0) {
        *error = QStringLiteral("ffmpeg failed: ") + QString::fromLocal8Bit(m_ffmpeg.readAllStandardError());
        return false;
    }
    return true;
}

bool ScreenRecorder::encode(const Clip &clip, const QString &outputPath, QString *error) const
{
    if (clip.shots.isEmpty()) {
        *error = QStringLiteral("a clip without shots");
        return false;
    }
    const QRect first = clip.shots.constFirst().region;
    const QString filter =
        QStringLiteral("crop=w=%1:h=%2:x='%3':y='%4',scale=%5:%6:flags=lanczos,setsar=1,format=yuv420p")
            .arg(first.width())
            .arg(first.height())
            .arg(moving(clip.shots, &QRect::x), moving(clip.shots, &QRect::y))
            .arg(clip.size.width())
            .arg(clip.size.height());
    QProcess ffmpeg;
    ffmpeg.setProcessChannelMode(QProcess::MergedChannels);
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {QStringLiteral("-hide_banner"), QStringLiteral("-nostdin"), QStringLiteral("-loglevel"),
                  QStringLiteral("error"), QStringLiteral("-i"), m_rawPath, QStringLiteral("-t"),
                  number(clip.maximumSeconds), QStringLiteral("-vf"), filter, QStringLiteral("-c:v"),
                  QStringLiteral("libx264"), QStringLiteral("-preset"), QStringLiteral("slow"),
                  QStringLiteral("-tune"), QStringLiteral("animation"), QStringLiteral("-crf"), QStringLiteral("24"),
                  QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), QStringLiteral("-an"),
                  QStringLiteral("-movflags"), QStringLiteral("+faststart"), QStringLiteral("-map_metadata"),
                  QStringLiteral("-1"), QStringLiteral("-fflags"), QStringLiteral("+bitexact"), QStringLiteral("-y"),
                  outputPath});
    if (!ffmpeg.waitForFinished(600000) || ffmpeg.exitStatus() != QProcess::NormalExit || ffmpeg.exitCode() != 0) {
        *error = QStringLiteral("encoding %1 failed: %2").arg(outputPath, QString::fromLocal8Bit(ffmpeg.readAll()));
        return false;
    }
    return true;
}
