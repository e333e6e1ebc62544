#pragma once

#include <QString>
#include <QStringView>
#include <QWidget>
#include <optional>

class LinkButton;
class SelectableTextView;
class Settings;
class SettingsWindowOpening;

// An entry's whole text, selectable. While the setting "hideLongTextPreview" is
// on (read at each build, not followed), a text of more than `characterLimit`
// user-perceived characters is cut to that many, its last lines fade out, and a
// banner below says the rest is hidden, with a link to the Appearance settings.
// Only the shown part is laid out; the count and the cut stop at the limit.
class FadingTextView : public QWidget
{
    Q_OBJECT
public:
    static constexpr qsizetype defaultCharacterLimit = 25000;

    FadingTextView(qsizetype characterLimit, const QString &text, int width, const Settings &settings,
                   SettingsWindowOpening &settingsWindow, QWidget *parent = nullptr);

    bool isCut() const { return m_link != nullptr; }
    SelectableTextView *textView() const { return m_text; }
    // The banner's link; null when the text is shown whole.
    LinkButton *appearanceLink() const { return m_link; }

    // Where a text longer than `limit` characters is cut (a code-unit index at a
    // character boundary); none when it has no more than `limit` characters.
    static std::optional<qsizetype> cutIndex(QStringView text, qsizetype limit);

private:
    QWidget *makeBanner(int width);

    SettingsWindowOpening &m_settingsWindow;
    SelectableTextView *m_text = nullptr;
    LinkButton *m_link = nullptr;
};
