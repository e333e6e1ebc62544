/*
 * Plays one sound file at a time through a fresh QSoundEffect. play() stops the previous timeout
 * and drops the previous effect, then skips missing files and machines with no output. Otherwise
 * it starts loading and starts the load timer. onStatusChanged plays on Ready and calls fail on
 * Error, and the timer calls fail when a load never settles. fail() logs the reason and passes the
 * effect to deleteLater. This leaves m_effect empty, so later status changes do nothing.
 */
#include "platform/qt/soundeffectplayer.h"

#include "vocabulary/diagnostics.h"

#include <QFile>
#include <QFileInfo>
#include <QAudioDevice>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>

namespace {

QUrl sourceUrl(const QString &path)
{
    // ":/ding.wav" becomes "qrc:/ding.wav". Any other path is taken as a local file.
    if (path.startsWith(QLatin1String(":/")))
        return QUrl(QStringLiteral("qrc") + path);
    return QUrl::fromLocalFile(path);
}

} // namespace

SoundEffectPlayer::SoundEffectPlayer(std::function<bool()> hasAudioOutput, QObject *parent)
    : QObject(parent), m_hasAudioOutput(std::move(hasAudioOutput))
{
    if (!m_hasAudioOutput)
        m_hasAudioOutput = [] { return !QMediaDevices::audioOutputs().isEmpty(); };
    m_loadTimeout.setSingleShot(true);
    m_loadTimeout.setInterval(loadTimeoutMs);
    connect(&m_loadTimeout, &QTimer::timeout, this, [this] {
        // Integer division: 2000 ms is written as "2 s".
        fail(QStringLiteral("the file ") + m_fileName + QStringLiteral(" did not load within ")
             + QString::number(loadTimeoutMs / 1000) + QStringLiteral(" s"));
    });
}

SoundEffectPlayer::~SoundEffectPlayer() = default;

void SoundEffectPlayer::play(const QString &path, float volume)
{
    m_loadTimeout.stop();
    m_effect.reset();
    if (!QFile::exists(path) || !m_hasAudioOutput())
        return;
    m_fileName = QFileInfo(path).fileName();
    m_effect = std::make_unique<QSoundEffect>();
    // A volume of 1.5 plays at 1.0, and -0.2 plays at 0.
    m_effect->setVolume(qBound(0.0f, volume, 1.0f));
    connect(m_effect.get(), &QSoundEffect::statusChanged, this, &SoundEffectPlayer::onStatusChanged);
    m_effect->setSource(sourceUrl(path));
    m_loadTimeout.start();
    // The status is also read at once, so a Ready or Error state already reached by setSource is
    // acted on without waiting for a change.
    onStatusChanged();
}

void SoundEffectPlayer::onStatusChanged()
{
    if (!m_effect)
        return;
    switch (m_effect->status()) {
    case QSoundEffect::Ready:
        m_loadTimeout.stop();
        m_effect->play();
        break;
    case QSoundEffect::Error:
        fail(QStringLiteral("the file ") + m_fileName + QStringLiteral(" could not be decoded"));
        break;
    case QSoundEffect::Null:
    case QSoundEffect::Loading:
        break;
    }
}

// The broken effect goes at once: it would only hold its stream.
void SoundEffectPlayer::fail(const QString &reason)
{
    m_loadTimeout.stop();
    diagnostics::line(QStringLiteral("Error in playing sound file: ") + reason);
    // Deleting an effect from inside its own signal is not safe.
    if (QSoundEffect *effect = m_effect.release())
        effect->deleteLater();
}
