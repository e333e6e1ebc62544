/*
 * Tests SoundEffectPlayer against WAVE files written into a temporary directory. A missing path,
 * or an output predicate that returns false, leaves no current effect and logs nothing. Each play
 * builds a new effect, destroys the previous one at once, and caps volume at 1.0. An unplayable
 * file is logged exactly once, naming the file, and its effect is then dropped. wave() builds the
 * test bytes, writeFile() stores them, and LineCapture collects logged lines.
 */
#include "platform/qt/soundeffectplayer.h"
#include "support/linecapture.h"

#include <QPointer>
#include <QSoundEffect>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

namespace {

// A mono 16-bit WAVE file of a short tone; cut short, its header promises more than it holds.
QByteArray wave(int frames, bool truncated)
{
    QByteArray samples;
    for (int i = 0; i < frames; ++i) {
        // This is a square wave with a 40-frame period: 20 frames at +8000, then 20 at -8000, or
        // about 1102.5 Hz at 44100 Hz.
        const qint16 value = qint16((i % 40 < 20) ? 8000 : -8000);
        samples.append(reinterpret_cast<const char *>(&value), 2);
    }
    const auto u32 = [](quint32 v) {
        QByteArray b(4, '\0');
        qToLittleEndian(v, b.data());
        return b;
    };
    const auto u16 = [](quint16 v) {
        QByteArray b(2, '\0');
        qToLittleEndian(v, b.data());
        return b;
    };
    // The 36 covers the 4 bytes of "WAVE", the 24-byte fmt chunk and the 8-byte data chunk header.
    QByteArray file = "RIFF" + u32(quint32(36 + samples.size())) + "WAVE";
    // The fields are PCM format 1, one channel, 44100 Hz, a byte rate of 88200 (44100 × 2), 2-byte
    // frames and 16 bits per sample.
    file += "fmt " + u32(16) + u16(1) + u16(1) + u32(44100) + u32(88200) + u16(2) + u16(16);
    file += "data" + u32(quint32(samples.size())) + samples;
    // The full header is 44 bytes, so left(40) stops right after the "data" tag, before its length
    // and samples.
    return truncated ? file.left(40) : file;
}

QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

} // namespace

class TestSoundEffectPlayer : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

private slots:
    void aMissingFileIsSilent()
    {
        SoundEffectPlayer player([] { return true; });
        LineCapture lines;
        player.play(m_dir.filePath(QStringLiteral("absent.wav")), 0.5f);
        player.play(QStringLiteral(":/sounds/no_such_sound.wav"), 0.5f);
        // Neither path, on disk or in resources, produced an effect.
        QVERIFY(!player.currentEffect());
        // The wait gives any delayed log line time to arrive.
        QTest::qWait(50);
        QVERIFY(lines.lines().isEmpty());
    }

    void noAudioOutputPlaysNothing()
    {
        const QString path = writeFile(m_dir, QStringLiteral("tone.wav"), wave(4410, false));
        // A false predicate stands for having no audio output.
        SoundEffectPlayer player([] { return false; });
        LineCapture lines;
        player.play(path, 0.5f);
        QVERIFY(!player.currentEffect());
        QVERIFY(lines.lines().isEmpty());
    }

    // Each sound is a fresh effect; the one before stops and goes.
    void aNewSoundReplacesTheOneBefore()
    {
        const QString path = writeFile(m_dir, QStringLiteral("tone.wav"), wave(44100, false));
        SoundEffectPlayer player([] { return true; });
        LineCapture lines;
        player.play(path, 0.72f);
        const QPointer<QSoundEffect> first = player.currentEffect();
        QVERIFY(first);
        QVERIFY(qFuzzyCompare(first->volume(), 0.72f));
        QTRY_COMPARE(first->status(), QSoundEffect::Ready);

        player.play(path, 1.5f);
        // The QPointer is already null, so play() destroyed the old effect before returning.
        QVERIFY(!first);
        QVERIFY(player.currentEffect());
        // The requested 1.5 was capped to 1.0.
        QVERIFY(qFuzzyCompare(player.currentEffect()->volume(), 1.0f));
        QTRY_COMPARE(player.currentEffect()->status(), QSoundEffect::Ready);
        QVERIFY(lines.lines().isEmpty());
    }

    // Random bytes fail at once; a WAVE header over too few bytes stays loading
    // for ever without a word, so the player gives up on it after a while.
    void anUnplayableFileIsReported_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("not a wave file") << QByteArray(2000, '\x5a');
        QTest::newRow("truncated wave file") << wave(4410, true);
    }

    void anUnplayableFileIsReported()
    {
        QFETCH(QByteArray, bytes);
        const QString path = writeFile(m_dir, QStringLiteral("broken.wav"), bytes);
        SoundEffectPlayer player([] { return true; });
        LineCapture lines;
        player.play(path, 0.5f);
        // The extra 3000 ms lets the player's load timeout fire in the truncated case.
        QTRY_COMPARE_WITH_TIMEOUT(lines.linesStartingWith(QStringLiteral("Error in playing sound file: ")).size(), 1,
                                  SoundEffectPlayer::loadTimeoutMs + 3000);
        QVERIFY2(lines.lines().at(0).contains(QLatin1String("broken.wav")), qPrintable(lines.lines().at(0)));
        QTRY_VERIFY(!player.currentEffect());
        // This waits to show that no second report follows.
        QTest::qWait(100);
        QCOMPARE(lines.lines().size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestSoundEffectPlayer)
#include "tst_soundeffectplayer.moc"
