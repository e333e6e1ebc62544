#pragma once

#include <QString>
#include <QWidget>

class AppIcon;
class ClipboardItemViewModel;
class ElidedLabel;
class ImageCache;

// The head of the preview: the source application's icon and name, the entry's
// size summary, its age and how often it was pasted, over a faint divider.
// The icon shows only for an entry with a source application, the name only
// when the application's name is known.
class PreviewHeaderView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int padding = 16;
    // The divider runs this far below the header's content.
    static constexpr int dividerOffset = 10;

    PreviewHeaderView(const ClipboardItemViewModel &viewModel, const QString &age, ImageCache &imageCache,
                      QWidget *parent = nullptr);

    AppIcon *appIcon() const { return m_icon; }
    ElidedLabel *appName() const { return m_name; }
    ElidedLabel *subtitle() const { return m_subtitle; }
    ElidedLabel *age() const { return m_age; }
    ElidedLabel *pasteCount() const { return m_pasteCount; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    AppIcon *m_icon = nullptr;
    ElidedLabel *m_name = nullptr;
    ElidedLabel *m_subtitle = nullptr;
    ElidedLabel *m_age = nullptr;
    ElidedLabel *m_pasteCount = nullptr;
};
