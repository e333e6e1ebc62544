/*
 * Shows a text preview that may be cut. When the hide-long-text setting is on and the text runs
 * past characterLimit, the text view gets only the part before the cut, and a banner below
 * explains this and links to the appearance settings. cutIndex puts the cut at the start of a
 * character, and makeBanner builds the banner and connects its link to the settings window.
 */
#include "preview/fadingtextview.h"

#include "core/settings.h"
#include "preview/linkbutton.h"
#include "preview/selectabletextview.h"
#include "preview/settingswindowopening.h"
#include "ui/symbolview.h"
#include "vocabulary/graphemes.h"
#include "vocabulary/strings.h"

#include <QLabel>
#include <QFontMetrics>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Centred lines of at most `maximumWidth`, as tall as the wrapped text.
QLabel *secondaryLabel(const QString &text, int pixelSize, int maximumWidth)
{
    auto *label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setForegroundRole(QPalette::PlaceholderText);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    label->setFont(font);
    const QFontMetrics metrics(font);
    // Narrower than maximumWidth when the text fits on one line, with 2 pixels to spare; the
    // height then follows from word wrap at that width.
    const int width = std::min(maximumWidth, metrics.horizontalAdvance(text) + 2);
    label->setFixedSize(width, label->heightForWidth(width));
    return label;
}

} // namespace

FadingTextView::FadingTextView(qsizetype characterLimit, const QString &text, int width, const Settings &settings,
                               SettingsWindowOpening &settingsWindow, QWidget *parent)
    : QWidget(parent), m_settingsWindow(settingsWindow)
{
    setObjectName(QStringLiteral("FadingTextView"));
    setAccessibleName(objectName());
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    std::optional<qsizetype> cut;
    // The setting is read once, at construction; changing it later does not recut this view.
    if (settings.get(SettingsKeys::hideLongTextPreview))
        cut = cutIndex(text, characterLimit);
    // The text view gets only the part before the cut and is told whether a cut was made.
    m_text = new SelectableTextView(cut ? text.left(*cut) : text, width, cut.has_value());
    layout->addWidget(m_text, 0, Qt::AlignLeft | Qt::AlignTop);
    if (cut)
        layout->addWidget(makeBanner(width), 0, Qt::AlignHCenter);
}

std::optional<qsizetype> FadingTextView::cutIndex(QStringView text, qsizetype limit)
{
    // Example: with a limit of 100, text of 100 code units is never cut, since it cannot hold more
    // than 100 characters.
    if (text.size() <= limit)
        return std::nullopt; // a character has at least one code unit
    // Where the character after the limit starts; the end of the text when there is none.
    const qsizetype start = Graphemes::startOf(text, limit);
    // Text of 5 code units forming 3 characters, with a limit of 3: the character after the limit
    // would start at 5, the end, so nothing is cut.
    if (start >= text.size())
        return std::nullopt;
    return start;
}

QWidget *FadingTextView::makeBanner(int width)
{
    auto *banner = new QWidget;
    banner->setObjectName(QStringLiteral("FadingTextViewBanner"));
    auto *layout = new QVBoxLayout(banner);
    layout->setContentsMargins(0, 16, 0, 16);
    layout->setSpacing(0);
    layout->addWidget(new SymbolView(QStringLiteral("eye.slash"), 40, QPalette::PlaceholderText), 0, Qt::AlignHCenter);
    layout->addSpacing(20);
    layout->addWidget(secondaryLabel(Strings::text("preview_text_hidden_text"), 16, 256), 0, Qt::AlignHCenter);
    layout->addSpacing(12);
    layout->addWidget(secondaryLabel(Strings::text("preview_text_hidden_disable_button"), 11, width), 0,
                      Qt::AlignHCenter);
    m_link = new LinkButton(Strings::text("preview_appearance_settings_button"));
    m_link->setObjectName(QStringLiteral("AppearanceSettingsLink"));
    QFont font = m_link->font();
    font.setPixelSize(11);
    m_link->setFont(font);
    // m_settingsWindow is a reference, so the object it names must outlive this view while the
    // link can be clicked.
    connect(m_link, &LinkButton::clicked, this, [this] { m_settingsWindow.showSettingsWindow(true); });
    layout->addWidget(m_link, 0, Qt::AlignHCenter);
    return banner;
}
