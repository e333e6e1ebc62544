/*
 * Loops one tutorial video in a fixed-size box, or paints a still placeholder when there is no URL
 * or playback fails. A null m_player is the placeholder state every method checks. Showing the
 * widget plays and hiding it pauses, except that a pause by the user (button or click on the
 * picture) is kept. The control strip under the picture is visible while the pointer is inside or
 * after such a pause.
 */
#include "onboarding/videolooper.h"

#include "ui/palettes.h"
#include "ui/symbols.h"
#include "vocabulary/diagnostics.h"
#include "vocabulary/resourcenames.h"
#include "vocabulary/strings.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QMediaPlayer>
#include <QPainter>
#include <QPainterPath>
#include <QSlider>
#include <QToolButton>
#include <QVideoWidget>

namespace {

constexpr int placeholderSymbolSize = 56;
constexpr int controlSymbolSize = 14;
constexpr qreal placeholderRadius = 10;

} // namespace

VideoLooper::VideoLooper(const std::optional<QUrl> &url, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("VideoLooper"));
    setFixedSize(videoWidth, videoHeight);
    if (!url || url->isEmpty())
        return;

    // With a source the widget grows by the gap and the control strip under the picture;
    // showPlaceholder shrinks it back.
    setFixedSize(videoWidth, videoHeight + controlsGap + controlsHeight);
    // No audio output: the videos are silent, and no sound server is asked for.
    m_player = new QMediaPlayer(this);
    m_player->setLoops(QMediaPlayer::Infinite);
    m_videoWidget = new QVideoWidget(this);
    m_videoWidget->setGeometry(0, 0, videoWidth, videoHeight);
    m_videoWidget->setAspectRatioMode(Qt::KeepAspectRatio);
    // Filtered so that a release on the picture reaches eventFilter, which toggles playback.
    m_videoWidget->installEventFilter(this);
    m_player->setVideoOutput(m_videoWidget);

    connect(m_player, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
        if (status == QMediaPlayer::EndOfMedia)
            restartAtEnd();
    });
    connect(m_player, &QMediaPlayer::errorOccurred, this, [this](QMediaPlayer::Error, const QString &message) {
        diagnostics::line(QStringLiteral("tutorial video cannot be played: ") + message);
        // After any player error the page keeps the placeholder for the rest of its life.
        showPlaceholder();
    });
    makeControls();
    // The source is set last, once the signals are connected and the controls exist, so early
    // status, duration or error signals find their receivers.
    m_player->setSource(*url);
}

VideoLooper::~VideoLooper() = default;

void VideoLooper::makeControls()
{
    m_controls = new QWidget(this);
    m_controls->setObjectName(QStringLiteral("VideoControls"));
    m_controls->setGeometry(0, videoHeight + controlsGap, videoWidth, controlsHeight);

    m_playButton = new QToolButton(m_controls);
    m_playButton->setObjectName(QStringLiteral("VideoPlayPauseButton"));
    m_playButton->setAutoRaise(true);
    m_playButton->setFocusPolicy(Qt::NoFocus);
    m_playButton->setIconSize(QSize(controlSymbolSize, controlSymbolSize));
    connect(m_playButton, &QToolButton::clicked, this, &VideoLooper::togglePlayback);

    m_position = new QSlider(Qt::Horizontal, m_controls);
    m_position->setObjectName(QStringLiteral("VideoPositionSlider"));
    m_position->setFocusPolicy(Qt::NoFocus);
    m_position->setRange(0, 0);
    connect(m_player, &QMediaPlayer::durationChanged, m_position,
            [this](qint64 duration) { m_position->setRange(0, int(qMin<qint64>(duration, INT_MAX))); });
    connect(m_player, &QMediaPlayer::positionChanged, m_position, [this](qint64 position) {
        // Ignored while the user drags, so the handle does not jump back under the pointer.
        if (!m_position->isSliderDown())
            m_position->setValue(int(qMin<qint64>(position, INT_MAX)));
    });
    connect(m_position, &QSlider::sliderMoved, m_player, [this](int value) { m_player->setPosition(value); });
    connect(m_player, &QMediaPlayer::playbackStateChanged, this, &VideoLooper::updateControls);

    auto *layout = new QHBoxLayout(m_controls);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(m_playButton);
    layout->addWidget(m_position, 1);
    updateControls();
}

void VideoLooper::updateControls()
{
    if (!m_controls)
        return;
    const bool playing = m_player && m_player->playbackState() == QMediaPlayer::PlayingState;
    const QString symbol = QString(playing ? ResourceNames::Symbol::pauseFill : ResourceNames::Symbol::playFill);
    m_playButton->setIcon(QIcon(Symbols::tinted(symbol, QSize(controlSymbolSize, controlSymbolSize),
                                                devicePixelRatioF(), Palettes::secondaryText(palette()))));
    m_playButton->setToolTip(Strings::text(playing ? "video_pause_button_help" : "video_play_button_help"));
    // Example: playing with the pointer outside hides the strip, while a user pause with the
    // pointer outside keeps it, so the play button stays reachable.
    m_controls->setVisible(m_pointerInside || m_pausedByUser);
}

void VideoLooper::togglePlayback()
{
    if (!m_player)
        return;
    if (m_player->playbackState() == QMediaPlayer::PlayingState) {
        // Recorded so showEvent does not resume a video the user paused when the page appears
        // again.
        m_pausedByUser = true;
        m_player->pause();
    } else {
        m_pausedByUser = false;
        m_player->play();
    }
    updateControls();
}

bool VideoLooper::eventFilter(QObject *watched, QEvent *event)
{
    // A click on the picture plays or pauses, as on most players.
    if (watched == m_videoWidget && event->type() == QEvent::MouseButtonRelease)
        togglePlayback();
    return QWidget::eventFilter(watched, event);
}

void VideoLooper::enterEvent(QEnterEvent *event)
{
    m_pointerInside = true;
    updateControls();
    QWidget::enterEvent(event);
}

void VideoLooper::leaveEvent(QEvent *event)
{
    m_pointerInside = false;
    updateControls();
    QWidget::leaveEvent(event);
}

void VideoLooper::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // m_looping is on only while shown, so restartAtEnd ignores an end of media that arrives after
    // a hide.
    m_looping = true;
    if (m_player && !m_pausedByUser)
        m_player->play();
}

void VideoLooper::hideEvent(QHideEvent *event)
{
    // Off screen the player would go on decoding: stop looping, then pause.
    m_looping = false;
    if (m_player)
        m_player->pause();
    QWidget::hideEvent(event);
}

void VideoLooper::restartAtEnd()
{
    // Backends that ignore the loop count end the media instead of wrapping.
    if (!m_looping || !m_player)
        return;
    m_player->setPosition(0);
    m_player->play();
}

void VideoLooper::showPlaceholder()
{
    if (!m_player)
        return;
    // m_player is cleared first, so every method treats the widget as a placeholder from here on,
    // and the disconnect keeps late player signals from calling back in.
    QMediaPlayer *player = std::exchange(m_player, nullptr);
    player->disconnect(this);
    player->stop();
    player->setVideoOutput(nullptr);
    // This is a deleteLater rather than a delete, because this method runs from the player's own
    // errorOccurred signal.
    player->deleteLater();
    delete std::exchange(m_controls, nullptr);
    m_videoWidget->hide();
    // The video widget is hidden now so it does not cover the placeholder, and it is deleted on a
    // later turn.
    std::exchange(m_videoWidget, nullptr)->deleteLater();
    setFixedSize(videoWidth, videoHeight);
    update();
}

void VideoLooper::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        updateControls(); // the symbol follows the scheme
}

void VideoLooper::paintEvent(QPaintEvent *)
{
    // With a player the video widget covers the picture area, so nothing is painted underneath.
    if (m_player)
        return;
    // The still placeholder: a quiet panel with a film frame in the middle.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette &colors = palette();
    QColor fill = Palettes::secondaryText(colors);
    fill.setAlphaF(0.08f);
    QColor edge = Palettes::secondaryText(colors);
    edge.setAlphaF(0.18f);
    QPainterPath panel;
    // The rectangle is inset by half a pixel so the 1-pixel border lies fully inside the widget
    // instead of being clipped.
    panel.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), placeholderRadius, placeholderRadius);
    painter.fillPath(panel, fill);
    painter.setPen(QPen(edge, 1));
    painter.drawPath(panel);
    // The symbol is centred; for a box 500 wide, x = (500 - 56) / 2 = 222.
    const QRectF symbol((width() - placeholderSymbolSize) / 2.0, (height() - placeholderSymbolSize) / 2.0,
                        placeholderSymbolSize, placeholderSymbolSize);
    Symbols::paint(painter, symbol, QString(ResourceNames::Symbol::playRectangle), Palettes::tertiaryText(colors));
}
