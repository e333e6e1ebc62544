/*
 * Tests for VideoLooper, the looping tutorial video, both alone and on the tour's pages. A missing
 * or unplayable file leaves a fixed-size still placeholder with no player. A playable one plays
 * silently, wraps around, pauses while hidden and keeps a user pause until the next toggle.
 * FrameWatch counts valid frames at the looper's video sink with elapsed times, so wrapping can be
 * measured. The last cases check that leaving a page, or finishing the tour, pauses its video, and
 * that a page built again starts from zero.
 */
#include "onboarding/tutorialpage.h"
#include "onboarding/videolooper.h"
#include "support/onboardingfixture.h"
#include "ui/iconbutton.h"

#include <QElapsedTimer>
#include <QMediaPlayer>
#include <QPointer>
#include <QVideoFrame>
#include <QVideoSink>
#include <QVideoWidget>
#include <QtTest>

namespace {

// The path joins the build-defined fixtures folder with the file name at compile time.
const QString fixtureVideo = QStringLiteral(QUOBBLE_FIXTURES_DIR "/video/fixture.mp4");

// The first frame took up to 1.2 s on a quiet machine; this one may be busy.
constexpr int mediaTimeout = 30000;

// Counts the frames that reach a looper's video sink and when the last one came.
struct FrameWatch
{
    // The connection is tied to the context member, so it ends when the watch is destroyed. The
    // watch must be built after the looper has its video widget.
    explicit FrameWatch(VideoLooper &looper)
    {
        clock.start();
        QObject::connect(looper.videoWidget()->videoSink(), &QVideoSink::videoFrameChanged, &context,
                         [this](const QVideoFrame &frame) {
                             // Invalid frames are skipped, so an empty frame sent on stop or reset
                             // is not counted.
                             if (!frame.isValid())
                                 return;
                             ++frames;
                             if (firstAt < 0)
                                 firstAt = clock.elapsed();
                             lastAt = clock.elapsed();
                         });
    }
    QObject context;
    QElapsedTimer clock;
    int frames = 0;
    // A value of -1 means no frame has arrived yet. firstAt is set once and lastAt on every frame.
    qint64 firstAt = -1;
    qint64 lastAt = -1;
};

// This returns null for a page that is not a TutorialPage, or when the cast fails.
VideoLooper *videoOf(QWidget *page)
{
    auto *tutorial = qobject_cast<TutorialPage *>(page);
    return tutorial ? tutorial->video() : nullptr;
}

} // namespace

class TestVideoLooper : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QApplication::setStyle(QStringLiteral("Fusion")); }

    // With no URL there is no player and no video widget, but the looper still takes the video
    // size. A pixel near the left edge must differ from the centre pixel, so something is drawn.
    void missingVideoIsAStillPlaceholder()
    {
        VideoLooper looper(std::nullopt);
        looper.show();
        QVERIFY(QTest::qWaitForWindowExposed(&looper));
        QCOMPARE(looper.size(), QSize(VideoLooper::videoWidth, VideoLooper::videoHeight));
        QCOMPARE(looper.player(), nullptr);
        QCOMPARE(looper.videoWidget(), nullptr);
        QCOMPARE(looper.findChildren<QMediaPlayer *>().size(), 0);
        // The placeholder draws something: a panel and a symbol, not an empty hole.
        const QImage image = looper.grab().toImage();
        QVERIFY(image.pixel(2, image.height() / 2) != image.pixel(image.width() / 2, image.height() / 2));
    }

    // 4096 bytes of 'x' are not a playable file. Once playback fails, the looper drops its player,
    // which can take a while, and keeps its size.
    void unplayableVideoBecomesThePlaceholder()
    {
        QTemporaryDir folder;
        const QString broken = folder.filePath(QStringLiteral("broken.mp4"));
        QFile file(broken);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, 'x'));
        file.close();
        VideoLooper looper(QUrl::fromLocalFile(broken));
        looper.show();
        QTRY_VERIFY_WITH_TIMEOUT(looper.player() == nullptr, mediaTimeout);
        QCOMPARE(looper.size(), QSize(VideoLooper::videoWidth, VideoLooper::videoHeight));
    }

    // The player has no audio output, so it is silent, and its video widget is exactly the video
    // size.
    void loopsSilentlyWhileShown()
    {
        VideoLooper looper(QUrl::fromLocalFile(fixtureVideo));
        QVERIFY(looper.player());
        QCOMPARE(looper.player()->audioOutput(), nullptr);
        QCOMPARE(looper.videoWidget()->size(), QSize(VideoLooper::videoWidth, VideoLooper::videoHeight));
        FrameWatch watch(looper);
        looper.show();
        QTRY_VERIFY_WITH_TIMEOUT(watch.frames > 0, mediaTimeout);
        // The fixture lasts one second: frames three seconds after the first mean it wrapped twice.
        QTRY_VERIFY_WITH_TIMEOUT(watch.lastAt - watch.firstAt > 3000, mediaTimeout);
        QCOMPARE(looper.player()->playbackState(), QMediaPlayer::PlayingState);
    }

    // Hiding pauses playback and clears isLooping. Showing plays again at once, without waiting
    // for a frame.
    void hidingPausesShowingPlays()
    {
        VideoLooper looper(QUrl::fromLocalFile(fixtureVideo));
        FrameWatch watch(looper);
        looper.show();
        QTRY_VERIFY_WITH_TIMEOUT(watch.frames > 0, mediaTimeout);
        looper.hide();
        QCOMPARE(looper.player()->playbackState(), QMediaPlayer::PausedState);
        QVERIFY(!looper.isLooping());
        looper.show();
        QCOMPARE(looper.player()->playbackState(), QMediaPlayer::PlayingState);
    }

    // A user pause shows the controls and survives hide and show. Only togglePlayback resumes.
    void pauseByTheUserLastsUntilPlay()
    {
        VideoLooper looper(QUrl::fromLocalFile(fixtureVideo));
        looper.show();
        QTRY_COMPARE_WITH_TIMEOUT(looper.player()->playbackState(), QMediaPlayer::PlayingState, mediaTimeout);
        looper.togglePlayback();
        QCOMPARE(looper.player()->playbackState(), QMediaPlayer::PausedState);
        QVERIFY(looper.controls()->isVisibleTo(&looper));
        // Hiding and showing the window does not override the user's pause.
        looper.hide();
        looper.show();
        QCOMPARE(looper.player()->playbackState(), QMediaPlayer::PausedState);
        looper.togglePlayback();
        QCOMPARE(looper.player()->playbackState(), QMediaPlayer::PlayingState);
    }

    // The page's player must pass 200 ms first, so the later check that the new player is at 0
    // shows a fresh start rather than no progress.
    void leavingAPagePausesItsVideoAndComingBackStartsAtZero()
    {
        FixtureVideos videos;
        GettingStartedFixture flow({.resourceFolders = {videos.path()}});
        flow.view->setCurrentScreen(LaunchScreen::paste);
        flow.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&flow.window));

        QPointer<VideoLooper> first = videoOf(flow.view->currentPage());
        QVERIFY(first && first->player());
        QPointer<QMediaPlayer> firstPlayer = first->player();
        QTRY_VERIFY_WITH_TIMEOUT(firstPlayer->position() > 200, mediaTimeout);

        qobject_cast<TutorialPage *>(flow.view->currentPage())->previousButton()->click();
        QCOMPARE(flow.view->currentScreen(), LaunchScreen::startup);
        // Left: paused at once, and gone with its page on a later turn.
        QVERIFY(!firstPlayer || firstPlayer->playbackState() != QMediaPlayer::PlayingState);
        QTRY_VERIFY(!first);

        qobject_cast<TutorialPage *>(flow.view->currentPage())->continueButton()->click();
        QCOMPARE(flow.view->currentScreen(), LaunchScreen::paste);
        // The paste page is built again with a new looper, so its player starts from position 0.
        VideoLooper *again = videoOf(flow.view->currentPage());
        QVERIFY(again && again->player());
        QCOMPARE(again->player()->position(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(again->player()->playbackState(), QMediaPlayer::PlayingState, mediaTimeout);
    }

    // Finishing hides the tour window and pauses the accessibility page's video. The page and its
    // looper still exist, so the pointer is read directly.
    void finishingPausesTheAccessibilityVideo()
    {
        FixtureVideos videos;
        GettingStartedFixture flow({.resourceFolders = {videos.path()}});
        flow.view->setCurrentScreen(LaunchScreen::accessibility);
        flow.window.show();
        VideoLooper *looper = videoOf(flow.view->currentPage());
        QVERIFY(looper && looper->player());
        QTRY_COMPARE_WITH_TIMEOUT(looper->player()->playbackState(), QMediaPlayer::PlayingState, mediaTimeout);
        flow.view->finishGettingStarted();
        QVERIFY(!flow.window.isVisible());
        QCOMPARE(looper->player()->playbackState(), QMediaPlayer::PausedState);
    }
};

QTEST_MAIN(TestVideoLooper)
#include "tst_videolooper.moc"
