/*
 * Checks the fixed table between X11 keycodes and virtual key positions in both directions, with
 * no display needed. It covers keys with no position and the round trip for every keycode. It also
 * checks how XTestEventPoster turns modifier flags into the keysyms it presses. A key maps by its
 * position, not by the character the layout gives it.
 */
#include "platform/keys/x11keypositions.h"
#include "platform/x11/xtesteventposter.h"

#include <QtTest>

#include <X11/keysym.h>

class TestX11KeyPositions : public QObject
{
    Q_OBJECT

private slots:
    void positions_data()
    {
        QTest::addColumn<int>("x11KeyCode");
        QTest::addColumn<int>("virtualKeyCode");
        QTest::newRow("v on a US layout") << 55 << 9;
        // The table is keyed by position, so the keycode for Dvorak's v gets the virtual code of
        // the key at that spot.
        QTest::newRow("v on Dvorak: the period position") << 60 << 47;
        QTest::newRow("Return") << 36 << 36;
        QTest::newRow("left Alt is the left Option key") << 64 << 58;
        QTest::newRow("right Alt") << 108 << 61;
        QTest::newRow("left Super is Command") << 133 << 55;
    }

    void positions()
    {
        QFETCH(int, x11KeyCode);
        QFETCH(int, virtualKeyCode);
        QCOMPARE(X11KeyPositions::virtualKeyCode(x11KeyCode), std::optional<quint16>(quint16(virtualKeyCode)));
        QCOMPARE(X11KeyPositions::x11KeyCode(quint16(virtualKeyCode)), std::optional<int>(x11KeyCode));
    }

    void unknownKeysHaveNoPosition()
    {
        QCOMPARE(X11KeyPositions::virtualKeyCode(0), std::nullopt);
        QCOMPARE(X11KeyPositions::virtualKeyCode(255), std::nullopt);
        QCOMPARE(X11KeyPositions::x11KeyCode(0x3F), std::nullopt); // the Fn key
    }

    void everyPositionTranslatesBothWays()
    {
        int known = 0;
        // X11 keycodes run from 8 to 255; each one that has a position must map back to the same
        // keycode.
        for (int x11 = 8; x11 < 256; ++x11) {
            if (const auto code = X11KeyPositions::virtualKeyCode(x11)) {
                ++known;
                QCOMPARE(X11KeyPositions::x11KeyCode(*code), std::optional<int>(x11));
            }
        }
        // Requiring more than 60 known keycodes stops the round-trip check from passing on an
        // almost empty table.
        QVERIFY(known > 60);
    }

    void modifierKeys_data()
    {
        QTest::addColumn<quint64>("flags");
        QTest::addColumn<QList<unsigned long>>("keysyms");
        QTest::newRow("left Command") << quint64(0x100008) << QList<unsigned long>{XK_Control_L};
        QTest::newRow("Command without device bit") << quint64(0x100000) << QList<unsigned long>{XK_Control_L};
        QTest::newRow("right Command") << quint64(0x100010) << QList<unsigned long>{XK_Control_R};
        // Command and Control both go to Control keysyms here, and the expected list holds
        // Control_L just once.
        QTest::newRow("Command and Control press Ctrl once")
            << quint64(0x140009) << QList<unsigned long>{XK_Control_L};
        QTest::newRow("Shift and Option")
            << quint64(0xA0022) << QList<unsigned long>{XK_Shift_L, XK_Alt_L};
        QTest::newRow("none") << quint64(0) << QList<unsigned long>{};
    }

    void modifierKeys()
    {
        QFETCH(quint64, flags);
        QFETCH(QList<unsigned long>, keysyms);
        QCOMPARE(XTestEventPoster::modifierKeysyms(flags), keysyms);
    }
};

QTEST_GUILESS_MAIN(TestX11KeyPositions)
#include "tst_x11keypositions.moc"
