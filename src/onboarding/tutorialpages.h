#pragma once

#include "onboarding/launchscreen.h"
#include "onboarding/tutorialpage.h"

#include <QLatin1StringView>
#include <QList>

class BundleResources;
class LoginItem;

// The six tutorial pages between the welcome page and the Accessibility page:
// one table, one builder. They differ only in their texts, their video, the
// edges the video is padded on, and the startup page's launch-at-login switch.
namespace TutorialPages {

struct Description
{
    const char *key;
    bool formatted; // inline Markdown rendered; otherwise shown as written
};

struct Row
{
    LaunchScreen screen;
    const char *viewName;
    const char *titleKey;
    QList<Description> descriptions;
    QLatin1StringView video;
    TutorialPage::VideoPadding videoPadding;
    bool launchAtLoginToggle;
    LaunchScreen previous;
    LaunchScreen next;
};

// In flow order: startup, paste, formatting, search, preview, settings.
const QList<Row> &rows();
// The row of a tutorial screen; null for the welcome and Accessibility pages.
const Row *row(LaunchScreen screen);

// The page of a row, its video looked up afresh. Its buttons lead nowhere yet.
TutorialPage *makePage(const Row &row, const BundleResources &resources, LoginItem &loginItem);

// The video of a page as a file URL, or none when no folder has it.
std::optional<QUrl> videoUrl(const BundleResources &resources, QLatin1StringView name);

} // namespace TutorialPages
