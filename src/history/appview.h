#pragma once

#include <QWidget>

class ClipboardView;
class ClipboardViewModel;
class ImageCache;
class PreviewToggling;
class QLineEdit;
class SearchBarView;
class SearchViewModel;
class Settings;
class VisualEffectView;

// The history window's content: the search row over the list, on one rounded
// backdrop, in the colour scheme the user chose. The window manager builds it
// once, hosts it in the history window (readied with
// VisualEffectView::prepareWindow before its first show) and shows and hides it.
//
// Each time it is shown it activates its window and puts the caret in the
// search field (so typing searches at once), and the search icon is read again.
// Ctrl+P, like the preview button, toggles the preview window.
class AppView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int defaultWidth = 600;
    static constexpr int defaultHeight = 445;

    struct Collaborators
    {
        ClipboardViewModel &clipboardViewModel;
        SearchViewModel &searchViewModel;
        Settings &settings;
        ImageCache &imageCache;
        PreviewToggling &previewToggling;
    };

    explicit AppView(const Collaborators &collaborators, QWidget *parent = nullptr);

    SearchBarView *searchBar() const { return m_searchBar; }
    ClipboardView *clipboardView() const { return m_clipboardView; }
    VisualEffectView *backdrop() const { return m_backdrop; }
    QLineEdit *searchField() const;

    QSize sizeHint() const override { return {defaultWidth, defaultHeight}; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void appear();

    VisualEffectView *m_backdrop;
    SearchBarView *m_searchBar;
    ClipboardView *m_clipboardView;
};
