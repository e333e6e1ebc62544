/*
 * Builds the skeleton every tutorial page shares. The constructor stacks the title column, a
 * content box, a stretch and the navigation row. The add methods append to the content box in call
 * order, so a page's content reads top to bottom in the order its builder calls them.
 * makeNavigationRow centres two fixed-width buttons between equal stretches.
 */
#include "onboarding/tutorialpage.h"

#include "onboarding/pagelabels.h"
#include "onboarding/videolooper.h"
#include "ui/iconbutton.h"
#include "vocabulary/resourcenames.h"
#include "vocabulary/strings.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

QWidget *makeNavigationRow(IconButton *left, IconButton *right)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(TutorialPage::navigationSpacing);
    layout->addStretch(1);
    // Both buttons get the same fixed width, so the pair stays symmetric about the centre whatever
    // their labels say.
    for (IconButton *button : {left, right}) {
        button->setFixedWidth(TutorialPage::navigationButtonWidth);
        layout->addWidget(button);
    }
    layout->addStretch(1);
    return row;
}

TutorialPage::TutorialPage(const QString &viewName, const QString &title, int spacing, QWidget *parent)
    : QWidget(parent)
    , m_title(PageLabels::title(title))
    , m_content(new QVBoxLayout)
    , m_previous(new IconButton(QString(ResourceNames::Symbol::arrowLeftCircle), Strings::text("previous_literal")))
    , m_continue(new IconButton(QString(ResourceNames::Symbol::arrowRightCircle), Strings::text("continue_literal")))
{
    setObjectName(viewName);
    setAccessibleName(viewName);
    m_title->setObjectName(QStringLiteral("TitleText"));
    m_previous->setObjectName(QStringLiteral("PreviousButton"));
    m_continue->setObjectName(QStringLiteral("ContinueButton"));

    m_content->setContentsMargins(0, 0, 0, 0);
    m_content->setSpacing(spacing);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, defaultPadding, 0, defaultPadding);
    layout->setSpacing(6);
    layout->addWidget(PageLabels::column(m_title, maximumPageWidth));
    layout->addSpacing(titleBottomPadding);
    layout->addLayout(m_content);
    // This stretch takes the spare height below the content, which keeps the navigation row at the
    // bottom edge however short the content is.
    layout->addStretch(1);
    layout->addWidget(makeNavigationRow(m_previous, m_continue));
}

void TutorialPage::addContent(QWidget *widget)
{
    m_content->addWidget(widget, 0, Qt::AlignHCenter);
}

void TutorialPage::addText(QLabel *label)
{
    m_content->addWidget(PageLabels::column(label, maximumPageWidth));
}

void TutorialPage::addContentSpacing(int spacing)
{
    m_content->addSpacing(spacing);
}

void TutorialPage::addVideo(const std::optional<QUrl> &url, VideoPadding padding)
{
    m_video = new VideoLooper(url);
    auto *frame = new QWidget;
    auto *layout = new QVBoxLayout(frame);
    // Worked margins (left, top, right, bottom): allEdges gives 8, 8, 8, 8; top gives 0, 8, 0, 0;
    // none gives 0, 0, 0, 0.
    const int edge = padding == VideoPadding::allEdges ? defaultPadding : 0;
    const int top = padding == VideoPadding::none ? 0 : defaultPadding;
    layout->setContentsMargins(edge, top, edge, edge);
    layout->addWidget(m_video, 0, Qt::AlignHCenter);
    m_content->addWidget(frame, 0, Qt::AlignHCenter);
}
