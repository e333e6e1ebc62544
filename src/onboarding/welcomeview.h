#pragma once

#include <QString>
#include <QWidget>

class IconButton;
class QLabel;
class SymbolView;

// The first page: the application's icon, a welcome and what Quobble does, and
// two buttons: quit (ends the program, writes nothing) and start (the startup page).
// The root view decides what the buttons do.
class WelcomeView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int iconWidth = 350;
    static constexpr int textSpacing = 16;

    // `iconName`: the image asset shown on top; a missing one leaves its place empty.
    explicit WelcomeView(const QString &iconName, QWidget *parent = nullptr);

    SymbolView *icon() const { return m_icon; }
    QLabel *messageLabel() const { return m_message; }
    QLabel *descriptionLabel() const { return m_description; }
    IconButton *quitButton() const { return m_quit; }
    IconButton *startButton() const { return m_start; }

private:
    SymbolView *m_icon;
    QLabel *m_message;
    QLabel *m_description;
    IconButton *m_quit;
    IconButton *m_start;
};
