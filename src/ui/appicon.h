#pragma once

#include <QIcon>
#include <QString>
#include <QWidget>
#include <optional>

class ImageCache;
class QPainter;

// The icon of an application, by the path of its bundle (its .desktop file),
// looked up through the shared cache, shown in full colour at a height of 32,
// its aspect ratio kept, with an optional tooltip.
class AppIcon : public QWidget
{
    Q_OBJECT
public:
    static constexpr int frameHeight = 32;

    AppIcon(const QString &path, const std::optional<QString> &toolTip, ImageCache &imageCache,
            QWidget *parent = nullptr);

    QString path() const { return m_path; }
    QSize sizeHint() const override;

    // The icon fitted into `rect` (aspect ratio kept, centred), rendered for the
    // painter's device pixel ratio. Rows of the history list paint with this too.
    static void paint(QPainter &painter, const QRect &rect, const QIcon &icon);
    // A tooltip that shows a name as written: another program's name must not pass as markup.
    static QString plainToolTip(const std::optional<QString> &text);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_path;
    QIcon m_icon;
};
