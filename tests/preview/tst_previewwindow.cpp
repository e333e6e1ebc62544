/*
 * Drives PreviewWindow through its slide in and slide out by setting its animation's current time
 * by hand, so geometry and opacity can be checked at exact points instead of after real timer
 * ticks. Each test builds a Fixture: a frameless history window at a known frame, the preview, a
 * WindowVisibility fed from the preview's visibilityChanged signal, and a spy that records every
 * report. show(history, gap) places the preview beside the history window and starts a slide, and
 * hide() starts the slide back. Repeated or overlapping calls are checked to leave the running
 * slide, the geometry and the reports unchanged.
 */
#include "support/previewfixture.h"

#include "preview/copybutton.h"
#include "preview/previewwindow.h"
#include "preview/snipwisecolorview.h"
#include "preview/windowvisibility.h"

#include <QAbstractAnimation>
#include <QApplication>
#include <QSignalSpy>
#include <QtTest>

namespace {

// x + width puts this frame's right edge at 700, the reference for both slide rectangles below,
// and its height 445 is the height the preview takes.
const QRect historyFrame(100, 100, 600, 445);
// Starts 30 left of the history window's right edge (gap 6, six gaps back), ends 6 right of it.
const QRect slideStart(670, 100, PreviewWindow::contentWidth, 445);
const QRect slideEnd(706, 100, PreviewWindow::contentWidth, 445);

// Members are built in declaration order, so the spy attaches to the window before the constructor
// body runs and records every report from the first show onward. The history window is shown at
// once so show() has a real frame to measure.
struct Fixture
{
    Fixture()
    {
        history.setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
        history.setGeometry(historyFrame);
        history.show();
        // Every report goes on to the WindowVisibility, so the tests can check that the state it
        // ends in agrees with the signals.
        QObject::connect(&window, &ObservableWindow::visibilityChanged, &visibility, &WindowVisibility::setVisible);
    }

    // Jumping a running animation to its total duration makes Qt stop it at the end, so whatever
    // the window does when a slide finishes runs synchronously, with no event loop or timer.
    void finishSlide() { window.animation()->setCurrentTime(window.animation()->totalDuration()); }

    QWidget history;
    PreviewWindow window;
    WindowVisibility visibility;
    QSignalSpy reports{&window, &ObservableWindow::visibilityChanged};
};

// Flattens the spy's records into the bool argument of each visibilityChanged emission, in
// emission order, so a whole sequence of reports compares in one QCOMPARE.
QList<bool> reported(const QSignalSpy &spy)
{
    QList<bool> values;
    for (const QList<QVariant> &arguments : spy)
        values << arguments.at(0).toBool();
    return values;
}

} // namespace

class tst_PreviewWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { PreviewFixture::dropOpacityWarnings(); }

    void aParentlessToolWindowThatTakesNoFocus()
    {
        PreviewWindow window;
        QVERIFY(!window.parentWidget());
        QVERIFY(window.isWindow());
        const Qt::WindowFlags flags = window.windowFlags();
        // Masking with WindowType_Mask isolates the window type, so this demands exactly Qt::Tool
        // and not some other type that shares its bits.
        QCOMPARE(flags & Qt::WindowType_Mask, Qt::Tool);
        QVERIFY(flags.testFlag(Qt::FramelessWindowHint));
        QVERIFY(flags.testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(flags.testFlag(Qt::WindowDoesNotAcceptFocus));
        QVERIFY(window.testAttribute(Qt::WA_ShowWithoutActivating));
        // A freshly built window already has the fixed content width before any show.
        QCOMPARE(window.width(), PreviewWindow::contentWidth);
        QVERIFY(!window.isAnimating());
    }

    void slidesInBesideTheHistoryWindow()
    {
        Fixture fixture;
        fixture.window.show(&fixture.history, 6);
        QVERIFY(fixture.window.isVisible());
        QVERIFY(fixture.window.isAnimating());
        QCOMPARE(fixture.window.geometry(), slideStart);
        QCOMPARE(fixture.window.windowOpacity(), 0.0);
        // The visible report comes at the start of the slide, while the window is still
        // transparent, and finishing the slide adds no second report.
        QCOMPARE(reported(fixture.reports), QList<bool>{true});
        QVERIFY(fixture.visibility.isVisible());
        QCOMPARE(fixture.window.animation()->totalDuration(), PreviewWindow::slideInDuration);

        fixture.finishSlide();
        QVERIFY(!fixture.window.isAnimating());
        QCOMPARE(fixture.window.geometry(), slideEnd);
        QCOMPARE(fixture.window.windowOpacity(), 1.0);
        QCOMPARE(reported(fixture.reports), QList<bool>{true});
    }

    void takesTheHistoryWindowsHeight()
    {
        Fixture fixture;
        // The right edge is 50 + 500 = 550, so the slide ends at 556 and starts 36 further left at
        // 520. The start keeps height 445 and the end takes the history window's height of 600.
        fixture.history.setGeometry(50, 60, 500, 600);
        fixture.window.show(&fixture.history, 6);
        QCOMPARE(fixture.window.geometry(), QRect(520, 60, PreviewWindow::contentWidth, 445));
        fixture.finishSlide();
        QCOMPARE(fixture.window.geometry(), QRect(556, 60, PreviewWindow::contentWidth, 600));
    }

    void showWhileVisibleOrSlidingChangesNothing()
    {
        Fixture fixture;
        fixture.window.show(&fixture.history, 6);
        // Freezes the slide at 100 ms, so a second show can be checked not to restart it or move
        // the window.
        fixture.window.animation()->setCurrentTime(100);
        const QRect midway = fixture.window.geometry();
        fixture.window.show(&fixture.history, 6);
        QCOMPARE(fixture.window.animation()->currentTime(), 100);
        QCOMPARE(fixture.window.geometry(), midway);
        fixture.finishSlide();
        // Once the slide has settled, show neither starts a new slide nor emits another true
        // report.
        fixture.window.show(&fixture.history, 6);
        QVERIFY(!fixture.window.isAnimating());
        QCOMPARE(fixture.window.geometry(), slideEnd);
        QCOMPARE(reported(fixture.reports), QList<bool>{true});
    }

    void slidesOutAndPutsItselfAway()
    {
        Fixture fixture;
        fixture.window.hide(); // hidden: nothing
        QVERIFY(!fixture.window.isAnimating());
        fixture.window.show(&fixture.history, 6);
        fixture.finishSlide();

        // From the settled state, hide starts a slide out with its own duration, and the window
        // stays visible while it runs.
        fixture.window.hide();
        QVERIFY(fixture.window.isAnimating());
        QVERIFY(fixture.window.isVisible());
        QCOMPARE(fixture.window.animation()->totalDuration(), PreviewWindow::slideOutDuration);
        fixture.window.animation()->setCurrentTime(100);
        fixture.window.hide(); // sliding out: nothing
        QCOMPARE(fixture.window.animation()->currentTime(), 100);
        fixture.window.show(&fixture.history, 6); // sliding out: nothing; it ends hidden
        fixture.finishSlide();
        QVERIFY(!fixture.window.isVisible());
        QVERIFY(!fixture.window.isAnimating());
        // The slide out moves the window left by its full content width from slideEnd, and opacity
        // is back at 1.0 once it is hidden.
        QCOMPARE(fixture.window.geometry(), slideEnd.translated(-PreviewWindow::contentWidth, 0));
        QCOMPARE(fixture.window.windowOpacity(), 1.0);
        // Exactly one false report across the whole sequence, despite the repeated hide and show
        // calls.
        QCOMPARE(reported(fixture.reports), (QList<bool>{true, false}));
        QVERIFY(!fixture.visibility.isVisible());

        // The next show starts clean.
        fixture.window.show(&fixture.history, 6);
        QCOMPARE(fixture.window.geometry(), slideStart);
        QCOMPARE(fixture.window.windowOpacity(), 0.0);
        QVERIFY(fixture.window.isAnimating());
    }

    void hideDuringTheSlideInIsHonoured()
    {
        Fixture fixture;
        fixture.window.show(&fixture.history, 6);
        // Half of slideInDuration must land strictly between the start and end positions and
        // opacities, which the two checks below confirm before the window turns back.
        fixture.window.animation()->setCurrentTime(PreviewWindow::slideInDuration / 2);
        const QRect midway = fixture.window.geometry();
        const qreal opacity = fixture.window.windowOpacity();
        QVERIFY(midway.x() > slideStart.x() && midway.x() < slideEnd.x());
        QVERIFY(opacity > 0 && opacity < 1);

        // Hiding mid-slide replaces the slide in with a slide out of slideOutDuration.
        fixture.window.hide();
        QVERIFY(fixture.window.isAnimating());
        QCOMPARE(fixture.window.animation()->totalDuration(), PreviewWindow::slideOutDuration);
        QCOMPARE(fixture.window.geometry(), midway); // turns back from where it was
        fixture.finishSlide();
        QVERIFY(!fixture.window.isVisible());
        QVERIFY(!fixture.window.isAnimating());
        QCOMPARE(fixture.window.windowOpacity(), 1.0);
        // The slide out covers one content width from wherever it turned back, so its end depends
        // on the midway point and not on slideEnd.
        QCOMPARE(fixture.window.geometry(), midway.translated(-midway.width(), 0));
        QCOMPARE(reported(fixture.reports), (QList<bool>{true, false}));
    }

    void putAwayAtOnceDuringASlide_data()
    {
        // One row interrupts the slide in and the other the slide out, each at 50 ms.
        QTest::addColumn<bool>("slidingOut");
        QTest::newRow("sliding in") << false;
        QTest::newRow("sliding out") << true;
    }

    void putAwayAtOnceDuringASlide()
    {
        QFETCH(bool, slidingOut);
        Fixture fixture;
        fixture.window.show(&fixture.history, 6);
        if (slidingOut) {
            fixture.finishSlide();
            fixture.window.hide();
        }
        fixture.window.animation()->setCurrentTime(50);
        fixture.window.QWidget::hide(); // settings or About opening
        // Calling the base QWidget::hide skips PreviewWindow's own hide and takes the window down
        // at once. The checks require that the running slide is stopped, opacity is restored and a
        // false report is still sent.
        QVERIFY(!fixture.window.isVisible());
        QVERIFY(!fixture.window.isAnimating());
        QCOMPARE(fixture.window.animation()->state(), QAbstractAnimation::Stopped);
        QCOMPARE(fixture.window.windowOpacity(), 1.0);
        QCOMPARE(reported(fixture.reports), (QList<bool>{true, false}));
        // Nothing left to run: later, it is still hidden.
        QTest::qWait(PreviewWindow::slideInDuration + 50);
        // Waiting longer than a slide confirms that the stopped animation does not show the window
        // again or send another report.
        QVERIFY(!fixture.window.isVisible());
        QCOMPARE(reported(fixture.reports), (QList<bool>{true, false}));

        fixture.window.show(&fixture.history, 6);
        // A show after an abrupt hide still begins from slideStart.
        QCOMPARE(fixture.window.geometry(), slideStart);
    }

    void slidesOnItsOwn()
    {
        Fixture fixture;
        fixture.window.show(&fixture.history, 6);
        // QTRY_VERIFY spins the event loop, so here the animation advances on its own timers
        // rather than through setCurrentTime.
        QTRY_VERIFY(!fixture.window.isAnimating());
        QCOMPARE(fixture.window.geometry(), slideEnd);
        fixture.window.hide();
        QTRY_VERIFY(!fixture.window.isVisible());
        QVERIFY(!fixture.window.isAnimating());
    }

    void copyButtonsTakeClicks()
    {
        Fixture fixture;
        PreviewFixture::BoardClipboard clipboard;
        auto *panel = new SnipwiseColorView(RGBColor(0, 0, 0), clipboard);
        fixture.window.setContentView(panel);
        fixture.window.show(&fixture.history, 6);
        fixture.finishSlide();
        // The click needs an exposed window, so the slide is finished and exposure awaited first.
        // Copy button 0 of a colour panel copies the hex form, #000000 for black.
        QVERIFY(QTest::qWaitForWindowExposed(&fixture.window));
        QTest::mouseClick(panel->copyButton(0), Qt::LeftButton);
        QCOMPARE(clipboard.board.stringForType(0, PasteboardType::string), QStringLiteral("#000000"));
    }
};

QTEST_MAIN(tst_PreviewWindow)
#include "tst_previewwindow.moc"
