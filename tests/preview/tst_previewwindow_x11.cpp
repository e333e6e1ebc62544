// The preview window on a real X server with a window manager (icewm): it stays
// below the history window, tells the window manager it takes no keyboard input,
// and still takes clicks.

#include "support/previewfixture.h"
#include "support/xvfbsession.h"

#include "platform/x11/x11display.h"
#include "preview/copybutton.h"
#include "preview/previewwindow.h"
#include "preview/snipwisecolorview.h"

#include <QAbstractAnimation>
#include <QtTest>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace {

// All X requests go through the running Qt application's connection, so they see the windows Qt
// created.
xcb_connection_t *qtConnection()
{
    return X11Display::applicationConnection();
}

// Interns with only_if_exists set to 0, so the server creates the atom if needed, and a missing
// reply yields XCB_ATOM_NONE. The reply is released with std::free, which also accepts null.
xcb_atom_t internAtom(xcb_connection_t *c, const char *name)
{
    xcb_intern_atom_reply_t *reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

// Reads up to 1024 32-bit units of the property and keeps them only when the format is 32. The
// value length is in bytes, hence the division by 4. Any other format, or no reply, gives an empty
// list.
QList<quint32> cardinals(xcb_window_t window, const char *property, xcb_atom_t type)
{
    xcb_connection_t *c = qtConnection();
    QList<quint32> values;
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, internAtom(c, property), type, 0, 1024), nullptr);
    if (reply && reply->format == 32) {
        const auto *data = static_cast<const quint32 *>(xcb_get_property_value(reply));
        for (int i = 0; i < xcb_get_property_value_length(reply) / 4; ++i)
            values << data[i];
    }
    std::free(reply);
    return values;
}

// The root window of the first screen in the connection's setup.
xcb_window_t root()
{
    return xcb_setup_roots_iterator(xcb_get_setup(qtConnection())).data->root;
}

// Bottom to top, as the window manager stacks its clients.
QList<quint32> stacking()
{
    return cardinals(root(), "_NET_CLIENT_LIST_STACKING", XCB_ATOM_WINDOW);
}

// Translates the window's origin into root coordinates, which gives the position the server holds
// after any move by the window manager. Returns (-1, -1) when there is no reply.
QPoint serverPosition(xcb_window_t window)
{
    xcb_connection_t *c = qtConnection();
    xcb_translate_coordinates_reply_t *reply =
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, window, root(), 0, 0), nullptr);
    const QPoint position = reply ? QPoint(reply->dst_x, reply->dst_y) : QPoint(-1, -1);
    std::free(reply);
    return position;
}

} // namespace

class tst_PreviewWindowX11 : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { PreviewFixture::dropOpacityWarnings(); }

    void staysBelowTheHistoryWindowAndTakesClicks()
    {
        // The history window asks to stay on top, so the preview is checked against a window that
        // requests to be above.
        QWidget history(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        history.setGeometry(100, 100, 600, 445);
        history.show();
        QVERIFY(QTest::qWaitForWindowExposed(&history));

        PreviewFixture::BoardClipboard clipboard;
        PreviewWindow window;
        auto *panel = new SnipwiseColorView(RGBColor(1, 0.5, 0), clipboard);
        window.setContentView(panel);
        window.show(&history, 6);
        // Finishes the slide at once, so the window sits at its settled place: 706 is the history
        // window's right edge 700 plus the gap 6.
        window.animation()->setCurrentTime(window.animation()->totalDuration());
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.geometry(), QRect(706, 100, PreviewWindow::contentWidth, 445));

        const auto historyId = quint32(history.winId());
        const auto previewId = quint32(window.winId());
        // The window manager lists its clients asynchronously, so both ids are waited for before
        // they are compared.
        QTRY_VERIFY(stacking().contains(previewId) && stacking().contains(historyId));
        // The list runs bottom to top, so a lower index for the preview means it is below the
        // history window. The message describes the failure.
        QVERIFY2(stacking().indexOf(previewId) < stacking().indexOf(historyId), "the preview is above the history");

        // WM_HINTS: flags, input; the input hint set and false.
        const QList<quint32> hints = cardinals(quint32(window.winId()), "WM_HINTS", internAtom(qtConnection(), "WM_HINTS"));
        QVERIFY(hints.size() >= 2);
        // Bit 0 of the flags field is the ICCCM input hint.
        QVERIFY(hints.at(0) & 1u);
        QCOMPARE(hints.at(1), 0u);

        // Where the server has the window, once the window manager has placed it.
        QTRY_COMPARE(serverPosition(previewId), QPoint(706, 100));
        // The centre of copy button 2 in the preview's own coordinates, which is what xdotool's
        // --window form expects.
        const QPoint centre = panel->copyButton(2)->mapTo(&window, panel->copyButton(2)->rect().center());
        // The click comes from outside Qt through xdotool, with --sync waiting for the pointer
        // move to finish, so it travels the same X path as a user's click. The earlier wait for
        // the server position makes the coordinates land on the button.
        const XvfbSession::Output clicked = XvfbSession::run(
            {QStringLiteral("xdotool"), QStringLiteral("mousemove"), QStringLiteral("--window"),
             QString::number(previewId), QStringLiteral("--sync"), QString::number(centre.x()),
             QString::number(centre.y()), QStringLiteral("click"), QStringLiteral("1")});
        QCOMPARE(clicked.exitCode, 0);
        QTRY_COMPARE(clipboard.board.publications(), 1);
        // Row 2 is the HSL form. RGBColor(1, 0.5, 0) has red full, green half and blue none,
        // giving hue 30, saturation 100% and lightness 50%.
        QCOMPARE(clipboard.board.stringForType(0, PasteboardType::string), QStringLiteral("hsl(30, 100%, 50%)"));
        // The click must not make the preview the active window.
        QVERIFY(!window.isActiveWindow());
    }
};

QUOBBLE_X11_TEST_MAIN(tst_PreviewWindowX11)
#include "tst_previewwindow_x11.moc"
