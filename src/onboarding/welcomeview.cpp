/*
 * Builds the welcome page as one vertical column: the icon with padding above and below it, the
 * message and the description stacked in a nested layout between two equal stretches, and the
 * navigation row at the bottom. The constructor connects neither button; the header's accessors
 * hand them out.
 */
#include "onboarding/welcomeview.h"

#include "onboarding/pagelabels.h"
#include "onboarding/tutorialpage.h"
#include "ui/iconbutton.h"
#include "ui/symbolview.h"
#include "vocabulary/resourcenames.h"
#include "vocabulary/strings.h"

#include <QLabel>
#include <QVBoxLayout>

// The icon starts with an empty image at the icon width; the image named by the caller is set in
// the body.
WelcomeView::WelcomeView(const QString &iconName, QWidget *parent)
    : QWidget(parent)
    , m_icon(new SymbolView(QString(), iconWidth))
    , m_message(PageLabels::title(Strings::text("welcome_message"), PageLabels::titlePixelSize))
    , m_description(PageLabels::formatted(Strings::text("welcome_description"), Qt::AlignLeft))
    , m_quit(new IconButton(QString(ResourceNames::Symbol::xmarkCircle), Strings::text("quit_string")))
    , m_start(new IconButton(QString(ResourceNames::Symbol::arrowRightCircle), Strings::text("start_literal")))
{
    setObjectName(QStringLiteral("WelcomeView"));
    // Copies the object name, so it must follow setObjectName.
    setAccessibleName(objectName());
    m_icon->setImage(iconName);
    m_icon->setObjectName(QStringLiteral("AppIconImage"));
    m_message->setObjectName(QStringLiteral("welcome_message"));
    m_description->setObjectName(QStringLiteral("welcome_description"));
    m_quit->setObjectName(QStringLiteral("QuitButton"));
    m_start->setObjectName(QStringLiteral("StartButton"));

    auto *layout = new QVBoxLayout(this);
    // The top margin plus the spacing added next put about twice the padding above the icon.
    layout->setContentsMargins(0, TutorialPage::defaultPadding, 0, TutorialPage::defaultPadding);
    layout->setSpacing(6);
    layout->addSpacing(TutorialPage::defaultPadding);
    layout->addWidget(m_icon, 0, Qt::AlignHCenter);
    layout->addSpacing(TutorialPage::defaultPadding);
    // The two equal stretches split any spare height evenly, which keeps the text block centred
    // between the icon and the buttons.
    layout->addStretch(1);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(textSpacing);
    texts->addWidget(PageLabels::column(m_message, TutorialPage::maximumPageWidth));
    texts->addWidget(PageLabels::column(m_description, TutorialPage::maximumPageWidth));
    layout->addLayout(texts);
    layout->addStretch(1);
    // The quit button goes in first and start second.
    layout->addWidget(makeNavigationRow(m_quit, m_start));
}
