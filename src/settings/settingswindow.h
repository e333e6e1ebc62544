#pragma once

#include "settings/settingspane.h"

#include <QList>
#include <QWidget>
#include <optional>

class QAction;
class QActionGroup;
class QToolBar;
class QVBoxLayout;
class SettingsBackend;

// The settings window: its panes as toolbar items over the selected pane's
// content. Built once, hidden; closing only hides it, so every pane keeps its
// state for the next opening. The window follows the selected pane's size. Its
// frame is kept under `frameKey` when it hides, and it reopens where it was left.
// It always follows the system's colours: the user's colour scheme is for the
// history and preview windows, never this one.
class SettingsWindow : public QWidget
{
    Q_OBJECT
public:
    static constexpr QLatin1StringView frameKey{"settingsWindowFrame"};

    // `frameStore` may be null: the frame is then not kept.
    explicit SettingsWindow(const QList<SettingsPane> &panes, SettingsBackend *frameStore, QWidget *parent = nullptr);
    ~SettingsWindow() override;

    // Selects the pane named (the first one when no pane has that name; with no
    // name, the pane selected last, the first one at the first opening), puts the
    // window where it was left (centred the first time) and shows it.
    void prepareToShow(const std::optional<QString> &paneIdentifier);
    // prepareToShow, then show, raise and activate.
    void showPane(const std::optional<QString> &paneIdentifier = std::nullopt);

    void selectPane(const QString &identifier);
    QString selectedPane() const;
    QStringList paneIdentifiers() const;
    QWidget *paneContent(const QString &identifier) const;
    QToolBar *toolBar() const { return m_toolBar; }

    // Toolbar symbols are drawn at this size, in the toolbar's text colour.
    static constexpr int symbolSize = 24;

protected:
    void hideEvent(QHideEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    struct Page
    {
        SettingsPane pane;
        QAction *action;
    };
    void placeWindow();
    void showSelectedPane();
    void paintSymbols();
    int indexOf(const QString &identifier) const;

    SettingsBackend *m_frameStore;
    QToolBar *m_toolBar;
    QActionGroup *m_actions;
    QVBoxLayout *m_pages;
    QList<Page> m_panes;
    int m_selected = -1;
};
