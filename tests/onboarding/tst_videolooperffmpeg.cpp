// The ffmpeg media backend ignores the loop count and ends the media instead:
// the looper starts it again itself.

#include "onboarding/videolooper.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMediaPlayer>
#include <QVideoFrame>
#include <QVideoSink>
#include <QVideoWidget>
#include <QtTest>

class TestVideoLooperFfmpeg : public QObject
{
    Q_OBJECT

private slots:
    void loopsWhereTheBackendWouldStop()
    {
        VideoLooper looper(QUrl::fromLocalFile(QStringLiteral(QUOBBLE_FIXTURES_DIR "/video/fixture.mp4")));
        QElapsedTimer clock;
        qint64 firstAt = -1;
        qint64 lastAt = -1;
        QObject::connect(looper.videoWidget()->videoSink(), &QVideoSink::videoFrameChanged, &looper,
                         [&](const QVideoFrame &frame) {
                             if (!frame.isValid())
                                 return;
                             if (firstAt < 0)
                                 firstAt = clock.elapsed();
                             lastAt = clock.elapsed();
                         });
        clock.start();
        looper.show();
        QTRY_VERIFY_WITH_TIMEOUT(firstAt >= 0, 30000);
        QTRY_VERIFY_WITH_TIMEOUT(lastAt - firstAt > 3000, 30000);
    }
};

int main(int argc, char **argv)
{
    // Chosen before the first player exists; the default backend is GStreamer.
    qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    QApplication app(argc, argv);
    TestVideoLooperFfmpeg test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_videolooperffmpeg.moc"
