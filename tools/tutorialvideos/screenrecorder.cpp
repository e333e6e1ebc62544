/*
 * Captures the whole X screen into a lossless raw file with an ffmpeg child process, then cuts
 * clips from it. start launches the capture and returns once ffmpeg reports its first frames,
 * starting a clock; seconds() then gives the current position in the recording, the timeline that
 * a Shot's seconds refer to. stop asks ffmpeg to finish the file, and encode builds one filter
 * graph that trims, crops and scales each shot and joins them into an H.264 clip. The intended
 * order is start, then seconds() during the recording, then stop, then encode for each clip from
 * the same raw file.
 */
#include "screenrecorder.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QRegularExpression>

namespace {

// Used both as the capture rate and to turn reported frame counts into seconds.
constexpr int framesPerSecond = 25;

// Times are passed to ffmpeg with three decimals, so 1.5 becomes "1.500".
QString number(double value) { return QString::number(value, 'f', 3); }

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
        // terminate first, then kill after 5 s if ffmpeg is still running.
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
    // MultilineOption lets ^ and $ match at each line of the accumulated text; the loop keeps the
    // last match, which is the newest frame count.
    static const QRegularExpression framesLine(QStringLiteral("^frame=(\\d+)$"), QRegularExpression::MultilineOption);
    QByteArray progress;
    const QDeadlineTimer deadline(20000);
    while (!deadline.hasExpired()) {
        if (m_ffmpeg.state() == QProcess::NotRunning) {
            *error = QStringLiteral("ffmpeg ended: ") + QString::fromLocal8Bit(m_ffmpeg.readAllStandardError());
            return false;
        }
        m_ffmpeg.waitForReadyRead(100);
        // Output is accumulated, as a progress line can arrive split over two reads.
        progress += m_ffmpeg.readAllStandardOutput();
        qsizetype frames = 0;
        for (auto it = framesLine.globalMatch(QString::fromLatin1(progress)); it.hasNext();)
            frames = it.next().captured(1).toLongLong();
        if (frames > 0) {
            // The progress line comes after its frames: the recording is that much older.
            m_clock.start();
            // A first report of frame=3 gives 3 / 25 = 0.12 s, so seconds() is 0.12 plus the time
            // since this point.
            m_startSeconds = frames / double(framesPerSecond);
            return true;
        }
    }
    *error = QStringLiteral("ffmpeg records no frames");
    return false;
}

double ScreenRecorder::seconds() const
{
    // 0 before start and again after stop, which invalidates the clock.
    return m_clock.isValid() ? m_startSeconds + m_clock.elapsed() / 1000.0 : 0;
}

bool ScreenRecorder::stop(QString *error)
{
    // "q" on standard input asks ffmpeg to stop and finish the file; closing the channel sends end
    // of input.
    m_ffmpeg.write("q");
    m_ffmpeg.closeWriteChannel();
    const QDeadlineTimer deadline(120000);
    while (m_ffmpeg.state() != QProcess::NotRunning && !deadline.hasExpired()) {
        m_ffmpeg.waitForFinished(100);
        // Progress lines keep coming until ffmpeg ends; reading them discards them so they do not
        // pile up.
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
    // concat needs at least one input, so an empty clip is rejected before ffmpeg runs.
    if (clip.shots.isEmpty()) {
        *error = QStringLiteral("a clip without shots");
        return false;
    }
    // Each shot: its part of the recording, its region, scaled; then one after the other.
    QStringList parts;
    QString joined;
    for (qsizetype i = 0; i < clip.shots.size(); ++i) {
        const ScreenRecorder::Shot &shot = clip.shots[i];
        // Each shot lasts until the next one starts, the last until maximumSeconds: shots at 2.0
        // and 5.5 with a maximum of 9 give the parts 2 to 5.5 and 5.5 to 9.
        const double end = i + 1 < clip.shots.size() ? clip.shots[i + 1].seconds : clip.maximumSeconds;
        const QRect r = shot.region;
        // setpts restarts each part's timestamps at zero so concat can join them; crop takes
        // width:height:x:y, every part is scaled to the clip's size, and setsar=1 gives all parts
        // the same square pixels.
        parts.append(QStringLiteral("[0:v]trim=start=%1:end=%2,setpts=PTS-STARTPTS,crop=%3:%4:%5:%6,"
                                    "scale=%7:%8:flags=lanczos,setsar=1[s%9]")
                         .arg(number(shot.seconds), number(end))
                         .arg(r.width())
                         .arg(r.height())
                         .arg(r.x())
                         .arg(r.y())
                         .arg(clip.size.width())
                         .arg(clip.size.height())
                         .arg(i));
        // The labels [s0][s1]... feed concat in shot order.
        joined += QStringLiteral("[s%1]").arg(i);
    }
    // n is the number of shots; yuv420p is the pixel format the H.264 output is written in.
    parts.append(joined + QStringLiteral("concat=n=%1:v=1:a=0,format=yuv420p[clip]").arg(clip.shots.size()));
    QProcess ffmpeg;
    ffmpeg.setProcessChannelMode(QProcess::MergedChannels);
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {QStringLiteral("-hide_banner"), QStringLiteral("-nostdin"), QStringLiteral("-loglevel"),
                  QStringLiteral("error"), QStringLiteral("-i"), m_rawPath, QStringLiteral("-filter_complex"),
                  parts.join(u';'), QStringLiteral("-map"), QStringLiteral("[clip]"), QStringLiteral("-t"),
                  number(clip.maximumSeconds), QStringLiteral("-c:v"),
                  QStringLiteral("libx264"), QStringLiteral("-preset"), QStringLiteral("slow"),
                  QStringLiteral("-tune"), QStringLiteral("animation"), QStringLiteral("-crf"), QStringLiteral("24"),
                  QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), QStringLiteral("-an"),
                  QStringLiteral("-movflags"), QStringLiteral("+faststart"), QStringLiteral("-map_metadata"),
                  QStringLiteral("-1"), QStringLiteral("-fflags"), QStringLiteral("+bitexact"), QStringLiteral("-y"),
                  outputPath});
    // Waits up to ten minutes; a timeout, a crash or a nonzero exit reports ffmpeg's merged
    // output.
    if (!ffmpeg.waitForFinished(600000) || ffmpeg.exitStatus() != QProcess::NormalExit || ffmpeg.exitCode() != 0) {
        *error = QStringLiteral("encoding %1 failed: %2").arg(outputPath, QString::fromLocal8Bit(ffmpeg.readAll()));
        return false;
    }
    return true;
}
