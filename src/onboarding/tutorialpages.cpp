/*
 * Describes the six tutorial pages as one static table and turns a row into a page. row() finds a
 * screen's entry by linear search. makePage creates a TutorialPage with the row's title, one label
 * per description in table order, the video found through BundleResources and, where the row asks
 * for it, the launch-at-login switch. The previous and next fields form the chain the root view
 * wires to the buttons.
 */
#include "onboarding/tutorialpages.h"

#include "onboarding/bundleresources.h"
#include "onboarding/pagelabels.h"
#include "ui/launchatlogintoggle.h"
#include "vocabulary/resourcenames.h"
#include "vocabulary/strings.h"

#include <QLabel>

namespace TutorialPages {

const QList<Row> &rows()
{
    using enum LaunchScreen;
    using Padding = TutorialPage::VideoPadding;
    namespace Video = ResourceNames::Video;
    // A function-local static, built on the first call and kept for the process, so the pointers
    // row() returns stay valid. Fields follow Row: screen, view name, title key, descriptions
    // (key, formatted), video, padding, toggle, previous, next.
    static const QList<Row> table{
        {startup, "StartupView", "startup_title",
         {{"startup_description_1", false}, {"startup_description_2", true}},
         Video::launch, Padding::allEdges, true, welcome, paste},
        {paste, "PasteView", "paste_title",
         {{"paste_description_1", true}, {"paste_description_2", false}},
         Video::paste, Padding::top, false, startup, formatting},
        {formatting, "FormattingView", "formatting_title", {{"formatting_description", true}},
         Video::formatting, Padding::top, false, paste, search},
        {search, "SearchView", "search_title", {{"search_description", true}},
         Video::search, Padding::allEdges, false, formatting, preview},
        {preview, "PreviewTutorialView", "preview_tutorial_title", {{"preview_tutorial_description", true}},
         Video::preview, Padding::top, false, search, settings},
        {settings, "SettingsView", "settings_title", {{"settings_description", true}},
         Video::settings, Padding::allEdges, false, preview, accessibility},
    };
    return table;
}

const Row *row(LaunchScreen screen)
{
    for (const Row &candidate : rows()) {
        if (candidate.screen == screen)
            return &candidate;
    }
    return nullptr;
}

std::optional<QUrl> videoUrl(const BundleResources &resources, QLatin1StringView name)
{
    // A missing file yields none, and the looper then paints its still placeholder instead of a
    // player.
    const std::optional<QString> path = resources.path(QString(name), QString(ResourceNames::videoExtension));
    if (!path)
        return std::nullopt;
    return QUrl::fromLocalFile(*path);
}

TutorialPage *makePage(const Row &row, const BundleResources &resources, LoginItem &loginItem)
{
    auto *page = new TutorialPage(QString::fromLatin1(row.viewName), Strings::text(row.titleKey));
    for (const Description &description : row.descriptions) {
        const QString text = Strings::text(description.key);
        QLabel *label = description.formatted ? PageLabels::formatted(text) : PageLabels::verbatim(text);
        // The description key doubles as the label's object name, so each label can be found by
        // its text key.
        label->setObjectName(QString::fromLatin1(description.key));
        page->addText(label);
    }
    page->addVideo(videoUrl(resources, row.video), row.videoPadding);
    if (row.launchAtLoginToggle)
        page->addContent(new LaunchAtLoginToggle(loginItem, Strings::text("settings_launch_at_login_description")));
    return page;
}

} // namespace TutorialPages
