/*
 * Builds the About page's widget tree once, in the constructor: an icon column on the left and,
 * beside it, a text column of name and version, two legal lines, a row of link buttons, a divider
 * and the support text. The buttons and the support label's link all end in openURL, which passes
 * an address to the Workspace only when webAddress accepts it as https with a host. The
 * acknowledgements button instead asks BundleResources for a local file path and opens that. The
 * small helpers at the top shape labels and layouts so the constructor can nest its calls.
 */
#include "onboarding/aboutview.h"

#include "onboarding/bundleresources.h"
#include "onboarding/pagelabels.h"
#include "platform/workspace.h"
#include "ui/colorschememodifier.h"
#include "ui/symbolview.h"
#include "vocabulary/resourcenames.h"
#include "vocabulary/strings.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Draws the label's text in the palette's placeholder role, which follows the colour scheme;
// returns the label so calls can nest.
QLabel *secondary(QLabel *label)
{
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

// One name serves as both object name and accessible name, so tests and assistive tools find the
// label the same way.
QLabel *named(QLabel *label, const QString &name)
{
    label->setObjectName(name);
    label->setAccessibleName(name);
    return label;
}

// No margins, so only the spacing given here separates the rows of a nested column.
QVBoxLayout *stack(int spacing)
{
    auto *layout = new QVBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

} // namespace

AboutView::AboutView(Settings &settings, Workspace &workspace, const BundleResources &resources,
                     const Configuration &configuration, QWidget *parent)
    : QWidget(parent)
    , m_workspace(workspace)
    , m_resources(resources)
    , m_configuration(configuration)
    , m_icon(new SymbolView(QString(), iconWidth))
{
    setObjectName(QStringLiteral("AboutView"));
    setAccessibleName(objectName());
    new ColorSchemeModifier(settings, this);
    m_icon->setImage(m_configuration.iconName);
    m_icon->setObjectName(QStringLiteral("AppIconImage"));

    auto *iconColumn = stack(0);
    iconColumn->setContentsMargins(iconPadding, iconPadding, iconPadding, 0);
    iconColumn->addWidget(m_icon, 0, Qt::AlignHCenter);
    // The stretch keeps the icon at the top when the text column is taller.
    iconColumn->addStretch(1);

    // The name and the version.
    QLabel *name = named(PageLabels::verbatim(Strings::text("app_name"), Qt::AlignLeft), QStringLiteral("AppNameText"));
    // Without wrapping, the large name stays on one line and widens the label's minimum width
    // instead of breaking.
    name->setWordWrap(false);
    QFont large = name->font();
    large.setPixelSize(namePixelSize);
    name->setFont(large);
    // With an empty configured version the label reads the version text, a space and the unknown
    // text; otherwise the version itself follows the space.
    m_version = secondary(PageLabels::verbatim(Strings::text("version_string") + u' ' + appVersion(m_configuration.version),
                                               Qt::AlignLeft));
    m_version->setObjectName(QStringLiteral("VersionText"));
    auto *identity = stack(2);
    identity->addWidget(name);
    identity->addWidget(m_version);

    auto *legal = stack(2);
    legal->addWidget(named(secondary(PageLabels::verbatim(Strings::text("copyright_string"), Qt::AlignLeft)),
                           QStringLiteral("CopyrightStringText")));
    legal->addWidget(named(secondary(PageLabels::verbatim(Strings::text("all_rights_reserved_string"), Qt::AlignLeft)),
                           QStringLiteral("AllRightsReservedText")));

    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(buttonSpacing);
    // Each row becomes one button: `key` gives its text, `name` its object and accessible name,
    // `action` the member called on a click, so a button is added by adding a row.
    const struct
    {
        const char *key;
        const char *name;
        void (AboutView::*action)();
    } links[] = {
        {"privacy_string", "PrivacyButton", &AboutView::openPrivacyPage},
        {"acknowledgements_string", "AcknowledgementsButton", &AboutView::openAcknowledgements},
        {"website_string", "WebsiteButton", &AboutView::openWebsite},
    };
    for (const auto &link : links) {
        auto *button = new QPushButton(Strings::text(link.key));
        button->setObjectName(QString::fromLatin1(link.name));
        button->setAccessibleName(button->objectName());
        // Off, so a focused button does not become the default and answer the Return key.
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, link.action);
        buttons->addWidget(button);
    }
    // The stretch packs the buttons to the left.
    buttons->addStretch(1);

    auto *divider = new QFrame;
    divider->setObjectName(QStringLiteral("Divider"));
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    divider->setForegroundRole(QPalette::Mid);

    // The link goes through the same rule as the buttons (QLabel would open it itself otherwise).
    m_support = PageLabels::formatted(Strings::text("support_message_2").arg(m_configuration.websiteAddress),
                                      Qt::AlignLeft);
    m_support->setObjectName(QStringLiteral("support_message_2"));
    m_support->setOpenExternalLinks(false);
    // Links react to mouse and keyboard, but the text itself cannot be selected.
    m_support->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    connect(m_support, &QLabel::linkActivated, this, &AboutView::openURL);
    auto *support = stack(1);
    QLabel *support1 = PageLabels::verbatim(Strings::text("support_message_1"), Qt::AlignLeft);
    support1->setObjectName(QStringLiteral("support_message_1"));
    support->addWidget(support1);
    support->addWidget(m_support);

    auto *textColumn = stack(columnSpacing);
    textColumn->addLayout(identity);
    textColumn->addLayout(legal);
    textColumn->addLayout(buttons);
    textColumn->addWidget(divider);
    textColumn->addLayout(support);
    textColumn->addStretch(1);

    auto *layout = new QHBoxLayout(this);
    // No padding on top in the design, whose title bar is part of the content; here the
    // window manager's title bar is not, so the text starts level with the icon.
    layout->setContentsMargins(outerPadding, iconPadding, outerPadding, outerPadding);
    layout->setSpacing(8);
    layout->addLayout(iconColumn);
    // Stretch factor 1 gives all spare width to the text column, so the icon column keeps its own
    // width.
    layout->addLayout(textColumn, 1);
}

QString AboutView::appVersion(const QString &version)
{
    return version.isEmpty() ? Strings::text("unknown_string") : version;
}

std::optional<QUrl> AboutView::webAddress(const QString &address)
{
    // Strict parsing rejects malformed input outright; an http address, or an https one without a
    // host such as a bare path, also gives none.
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty())
        return std::nullopt;
    return url;
}

void AboutView::openURL(const QString &address)
{
    // A rejected address opens nothing and reports nothing.
    if (const std::optional<QUrl> url = webAddress(address))
        m_workspace.openUrl(*url);
}

void AboutView::openPrivacyPage()
{
    openURL(m_configuration.privacyAddress);
}

void AboutView::openWebsite()
{
    openURL(m_configuration.websiteAddress);
}

void AboutView::openAcknowledgements()
{
    // No path when the resource is absent, and then the click does nothing; a found path is opened
    // as a local file URL, outside the https rule.
    const std::optional<QString> path = m_resources.path(QString(ResourceNames::acknowledgements),
                                                         QString(ResourceNames::acknowledgementsExtension));
    if (path)
        m_workspace.openUrl(QUrl::fromLocalFile(*path));
}
