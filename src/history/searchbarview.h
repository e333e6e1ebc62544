#pragma once

#include <QWidget>

class IconButton;
class PreviewToggling;
class QLineEdit;
class SearchViewModel;
class Settings;
class SymbolView;

// The search row of the history window: the magnifier (the incognito icon while
// incognito mode is on, read again each time the row is shown), the search
// field bound both ways to the search term, and the preview button.
class SearchBarView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int iconSize = 20;
    static constexpr int fieldPixelSize = 20;
    static constexpr int fieldPadding = 16;

    SearchBarView(SearchViewModel &viewModel, Settings &settings, PreviewToggling &previewToggling,
                  QWidget *parent = nullptr);

    QLineEdit *field() const { return m_field; }
    SymbolView *searchIcon() const { return m_icon; }
    IconButton *previewButton() const { return m_previewButton; }

    // The magnifier or the incognito icon, as the setting says now.
    void refreshSearchIcon();

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    SearchViewModel &m_viewModel;
    Settings &m_settings;
    SymbolView *m_icon;
    QLineEdit *m_field;
    IconButton *m_previewButton;
};
