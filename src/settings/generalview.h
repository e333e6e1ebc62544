#pragma once

#include "settings/settingscontainer.h"

class AlertPresenter;
class ClipboardViewModel;
class LoginItem;
class Notifications;
class QCheckBox;
class Settings;
class Updater;
class Workspace;

// The General pane: sounds, launch at login, Getting Started, updates, plain
// pasting, the history's size, persistence and clearing, and what a paste does.
// Every control writes the moment the user changes it.
class GeneralView : public SettingsContainer
{
    Q_OBJECT
public:
    struct Collaborators
    {
        Settings &settings;
        Updater &updater;
        LoginItem &loginItem;
        AlertPresenter &alerts;
        ClipboardViewModel &history;
        Notifications &notifications;
        Workspace &workspace;
    };

    static constexpr int contentWidth = 500;
    static constexpr int volumeMinimum = 10;
    static constexpr int volumeMaximum = 100;
    static constexpr int historySizes[] = {10, 50, 200, 500, 1000};

    explicit GeneralView(const Collaborators &collaborators, QWidget *parent = nullptr);

    // The clear button: asks first; Clear empties the history, anything else keeps it.
    void requestClearHistory();
    // The alert's Clear: one delete of every stored entry. Only a clear that
    // happened is announced (HistoryCleared, and with it the sound); a failed one
    // leaves everything as it was and says so in an alert of its own.
    void clearHistory();
    bool isShowingAlert() const { return m_showAlert; }

    void onAutomaticChecksChanged(bool on);
    void onAutomaticDownloadsChanged(bool on);

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QWidget *makeVolumeSlider();
    QWidget *makeLoginToggle();
    QList<QWidget *> makeUpdateToggles();
    QList<QWidget *> makeHistoryRows();
    QList<QWidget *> makePasteTargetRows();
    QWidget *markdownHint(const char *key);
    void colourClearButton();

    Settings &m_settings;
    Updater &m_updater;
    LoginItem &m_loginItem;
    AlertPresenter &m_alerts;
    ClipboardViewModel &m_history;
    Notifications &m_notifications;
    Workspace &m_workspace;

    // View state: the update toggles start from the updater's values when the
    // view is made and from then on only write.
    bool m_automaticallyChecksForUpdates;
    bool m_automaticallyDownloadsUpdates;
    bool m_showAlert = false;

    QCheckBox *m_loginToggle = nullptr;
    QWidget *m_clearButton = nullptr;
};
