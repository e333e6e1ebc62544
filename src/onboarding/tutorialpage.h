#pragma once

#include <QString>
#include <QUrl>
#include <QWidget>
#include <optional>

class IconButton;
class QLabel;
class QVBoxLayout;
class VideoLooper;

// The layout every tutorial page shares, from the top: the title; the content
// (descriptions, the video and any further control, centred); a flexible space;
// the previous and continue buttons side by side. Texts are at most 480 wide;
// the video, 500 wide, stands out of that column as it does in the design.
// The root view decides where the two buttons lead.
class TutorialPage : public QWidget
{
    Q_OBJECT
public:
    static constexpr int maximumPageWidth = 480;
    static constexpr int defaultPadding = 8;
    static constexpr int titleBottomPadding = 8;
    static constexpr int contentSpacing = 4;
    static constexpr int navigationSpacing = 20;
    static constexpr int navigationButtonWidth = 96;

    enum class VideoPadding { none, allEdges, top };

    // `viewName` names the page (its objectName, as tests and accessibility tools see it).
    TutorialPage(const QString &viewName, const QString &title, int spacing = contentSpacing,
                 QWidget *parent = nullptr);

    QLabel *titleLabel() const { return m_title; }
    IconButton *previousButton() const { return m_previous; }
    IconButton *continueButton() const { return m_continue; }
    // Null until addVideo().
    VideoLooper *video() const { return m_video; }

    // Appends a text to the content: as wide as the text column, centred.
    void addText(QLabel *label);
    // Appends a control to the content at its own size, centred.
    void addContent(QWidget *widget);
    void addContentSpacing(int spacing);
    // Appends the page's video in a looper (a placeholder when there is none),
    // with the default padding on the given edges.
    void addVideo(const std::optional<QUrl> &url, VideoPadding padding);

private:
    QLabel *m_title;
    QVBoxLayout *m_content;
    IconButton *m_previous;
    IconButton *m_continue;
    VideoLooper *m_video = nullptr;
};

// The navigation row of the Getting Started pages: two buttons of fixed width,
// centred, 20 apart. The welcome page's quit and start buttons share it.
QWidget *makeNavigationRow(IconButton *left, IconButton *right);
