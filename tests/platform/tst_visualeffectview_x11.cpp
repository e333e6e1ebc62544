/*
 * Checks under Xvfb, with no window manager, that the X11 compositor probe follows ownership of
 * the _NET_WM_CM_S0 selection, and that a VisualEffectView window without a compositor has its
 * corners cut away by the server. Raw XCB requests go through Qt's own connection, and each change
 * is followed by a round trip so the probe and the screen grab see it.
 */
#include "support/xvfbsession.h"

#include "platform/x11/x11compositorprobe.h"
#include "platform/memory/memorycompositorprobe.h"
#include "ui/palettes.h"
#include "ui/visualeffectview.h"

#include <QScreen>
#include <QVBoxLayout>
#include <QtGui/qguiapplication_platform.h>
#include <QtTest>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace {

xcb_connection_t *qtConnection()
{
    // Null when Qt runs on a platform other than X11; the caller's QVERIFY catches that.
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t internAtom(xcb_connection_t *c, const char *name)
{
    // With only_if_exists 0 the server creates the atom if it is new; a failed request gives a
    // null reply and so XCB_ATOM_NONE.
    xcb_intern_atom_reply_t *reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

void roundTrip(xcb_connection_t *c)
{
    // The server answers GetInputFocus only after handling every earlier request on this
    // connection, so other clients then see those changes; the reply is thrown away.
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

} // namespace

class tst_VisualEffectViewX11 : public QObject
{
    Q_OBJECT

private slots:
    void probeSeesTheCompositorSelection()
    {
        X11CompositorProbe probe;
        QVERIFY(!probe.isCompositing()); // a bare Xvfb runs none

        // A compositing manager announces itself by owning _NET_WM_CM_S0.
        xcb_connection_t *c = qtConnection();
        QVERIFY(c);
        const xcb_window_t owner = xcb_generate_id(c);
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        // An input-only 1x1 child of the root, never mapped, is enough to own a selection.
        xcb_create_window(c, XCB_COPY_FROM_PARENT, owner, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                          XCB_COPY_FROM_PARENT, 0, nullptr);
        const xcb_atom_t selection = internAtom(c, "_NET_WM_CM_S0");
        xcb_set_selection_owner(c, owner, selection, XCB_CURRENT_TIME);
        roundTrip(c);
        QVERIFY(probe.isCompositing());

        xcb_set_selection_owner(c, XCB_WINDOW_NONE, selection, XCB_CURRENT_TIME);
        xcb_destroy_window(c, owner);
        roundTrip(c);
        QVERIFY(!probe.isCompositing());
    }

    // Without a compositor the server itself cuts the corners: they show what is behind.
    void cornersAreCutByTheServer()
    {
        QWidget wallpaper;
        wallpaper.setWindowFlags(Qt::FramelessWindowHint);
        QPalette green;
        green.setColor(QPalette::Window, QColor(0, 160, 0));
        wallpaper.setPalette(green);
        wallpaper.setAutoFillBackground(true);
        wallpaper.setGeometry(0, 0, 400, 300);
        wallpaper.show();
        QVERIFY(QTest::qWaitForWindowExposed(&wallpaper));

        QWidget window;
        window.setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        // The default probe asks the bare server, which runs no compositor, so the window is not
        // made translucent.
        VisualEffectView::prepareWindow(&window, X11CompositorProbe());
        QVERIFY(!window.testAttribute(Qt::WA_TranslucentBackground));
        window.setPalette(Palettes::light());
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new VisualEffectView);
        // With no window manager the window stays at (50,50), so the grab below covers exactly its
        // 200x120 pixels.
        window.setGeometry(50, 50, 200, 120);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        const QColor windowColor = Palettes::light().color(QPalette::Window);
        QImage shot;
        // Polls until the centre shows the palette colour, meaning the view has been painted,
        // before the corners are read.
        QVERIFY(QTest::qWaitFor([&] {
            shot = window.screen()->grabWindow(0, 50, 50, 200, 120).toImage();
            return QColor(shot.pixel(100, 60)) == windowColor;
        }));
        // (0,0) and (199,119) are the window's own corners in grab coordinates; green there means
        // the wallpaper shows through where the corners were cut.
        QCOMPARE(QColor(shot.pixel(0, 0)), QColor(0, 160, 0));
        QCOMPARE(QColor(shot.pixel(199, 119)), QColor(0, 160, 0));
        QCOMPARE(QColor(shot.pixel(100, 60)), windowColor);
    }
};

namespace {
// No window manager: windows sit where they are put, undecorated.
XvfbSession::Options bareServer()
{
    XvfbSession::Options options;
    options.windowManager = false;
    return options;
}
} // namespace

QUOBBLE_X11_TEST_MAIN_WITH(tst_VisualEffectViewX11, bareServer())
#include "tst_visualeffectview_x11.moc"
