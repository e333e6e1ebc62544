#pragma once

#include <QUrl>
#include <QWidget>
#include <optional>

class QMediaPlayer;
class QSlider;
class QToolButton;
class QVideoWidget;

// A tutorial video on repeat, silent, 500 by 388. It plays while it is on screen
// and pauses when it leaves (a hidden video widget would go on decoding). With
// no video, or one that cannot be played, it is a still placeholder of the same
// size and owns no player.
//
// Its mini controls (play/pause and the position) show in a slim row under the
// video while the pointer is on the looper, or while the user has paused it; the
// row keeps its place either way. They cannot lie over the picture: the video
// draws in a native window of its own, above anything the widgets paint there.
class VideoLooper : public QWidget
{
    Q_OBJECT
public:
    static constexpr int videoWidth = 500;
    static constexpr int videoHeight = 388;
    static constexpr int controlsHeight = 20;
    static constexpr int controlsGap = 2;

    explicit VideoLooper(const std::optional<QUrl> &url, QWidget *parent = nullptr);
    ~VideoLooper() override;

    // Null without a video.
    QMediaPlayer *player() const { return m_player; }
    QVideoWidget *videoWidget() const { return m_videoWidget; }
    QWidget *controls() const { return m_controls; }
    bool isLooping() const { return m_looping; }

    // The play/pause control's action: a pause by the user lasts until the user plays again.
    void togglePlayback();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void makeControls();
    void updateControls();
    void showPlaceholder();
    void restartAtEnd();

    QMediaPlayer *m_player = nullptr;
    QVideoWidget *m_videoWidget = nullptr;
    QWidget *m_controls = nullptr;
    QToolButton *m_playButton = nullptr;
    QSlider *m_position = nullptr;
    bool m_looping = false;
    bool m_pausedByUser = false;
    bool m_pointerInside = false;
};
