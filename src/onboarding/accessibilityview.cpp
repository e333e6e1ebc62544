/*
 * Builds the permission page on TutorialPage: a description, a row of grant button and checkmark,
 * a smaller second description and a video. A QTimer member calls checkPermission every
 * pollInterval milliseconds; it asks the PermissionsManager and updates the widgets only when the
 * answer differs from the cached flag. Show and hide events start and stop the poll, and the
 * process-wide first-appearance flag, held by reference, keeps the first showing from polling
 * until the button is pressed. Palette changes recolour the checkmark for a dark or light scheme.
 */
#include "onboarding/accessibilityview.h"

#include "core/permissionsmanager.h"
#include "onboarding/pagelabels.h"
#include "ui/palettes.h"
#include "ui/symbolview.h"
#include "vocabulary/resourcenames.h"
#include "vocabulary/strings.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace {

// The checkmark's green, readable on the window colour of either scheme.
constexpr QRgb grantedLight = 0xFF1E8E3E;
constexpr QRgb grantedDark = 0xFF4CC26B;

constexpr int grantRowTopPadding = 8;
constexpr int grantRowSpacing = 4;

// A widget that keeps its place in the layout while hidden.
void keepPlaceWhenHidden(QWidget *widget)
{
    // Retaining size when hidden means swapping the checkmark and the second description does not
    // reflow the page.
    QSizePolicy policy = widget->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    widget->setSizePolicy(policy);
}

} // namespace

AccessibilityView::AccessibilityView(PermissionsManager *permissionsManager, bool &isFirstAccessibilityAppearance,
                                     const std::optional<QUrl> &video, QWidget *parent)
    : TutorialPage(QStringLiteral("AccessibilityView"), Strings::text("accessibility_title"), accessibilitySpacing,
                   parent)
    , m_permissionsManager(permissionsManager)
    , m_isFirstAccessibilityAppearance(isFirstAccessibilityAppearance)
    , m_grantButton(new QPushButton(Strings::text("accessibility_grant_permissions_button")))
    , m_checkmark(new SymbolView(QString(ResourceNames::Symbol::checkmarkCircle), checkmarkSize))
    , m_description2(PageLabels::verbatim(Strings::text("accessibility_description_2")))
{
    // Parenting the manager to the page makes it deleted together with the page.
    m_permissionsManager->setParent(this);
    m_timer.setInterval(pollInterval);
    connect(&m_timer, &QTimer::timeout, this, &AccessibilityView::checkPermission);

    QLabel *description1 = PageLabels::verbatim(Strings::text("accessibility_description_1"));
    description1->setObjectName(QStringLiteral("accessibility_description_1"));
    addText(description1);

    m_grantButton->setObjectName(QStringLiteral("GrantPermissionsButton"));
    m_grantButton->setAutoDefault(false);
    connect(m_grantButton, &QPushButton::clicked, this, &AccessibilityView::grantPermissions);
    m_checkmark->setObjectName(QStringLiteral("PermissionsGrantedCheckmark"));
    m_checkmark->setAccessibleName(m_checkmark->objectName());
    keepPlaceWhenHidden(m_checkmark);
    // Coloured once here; changeEvent keeps the colour current after scheme changes.
    colourCheckmark();
    auto *grantRow = new QWidget;
    auto *row = new QHBoxLayout(grantRow);
    row->setContentsMargins(0, grantRowTopPadding, 0, 0);
    row->setSpacing(grantRowSpacing);
    row->addWidget(m_grantButton);
    row->addWidget(m_checkmark, 0, Qt::AlignVCenter);
    addContent(grantRow);

    m_description2->setObjectName(QStringLiteral("accessibility_description_2"));
    QFont small = m_description2->font();
    small.setPixelSize(PageLabels::subheadlinePixelSize);
    m_description2->setFont(small);
    m_description2->setForegroundRole(QPalette::PlaceholderText);
    keepPlaceWhenHidden(m_description2);
    addText(m_description2);

    addVideo(video, VideoPadding::none);
    // Applies the initial state: button enabled, checkmark hidden, second description shown.
    showGranted();
}

void AccessibilityView::grantPermissions()
{
    // The answer to the request arrives later, so the poll that follows is what notices it.
    m_permissionsManager->requestPermission();
    startPolling();
}

void AccessibilityView::startPolling()
{
    // start() on a running timer restarts it: the old poll ends and one timer remains.
    m_timer.start();
}

void AccessibilityView::checkPermission()
{
    const bool granted = m_permissionsManager->isAccessibilityAllowed();
    // Two ticks that both read false change nothing; the first tick that reads true flips the
    // widgets once, and a later false flips them back.
    if (granted == m_permissionsGranted)
        return;
    m_permissionsGranted = granted;
    showGranted();
}

void AccessibilityView::handleAppear()
{
    // The first showing waits for the button; later showings poll at once.
    if (!m_isFirstAccessibilityAppearance)
        startPolling();
}

void AccessibilityView::handleDisappear()
{
    // The flag is cleared on leaving rather than on appearing, so the whole first showing counts
    // as first; the timer stops so a hidden page never polls.
    m_isFirstAccessibilityAppearance = false;
    m_timer.stop();
}

void AccessibilityView::showEvent(QShowEvent *event)
{
    TutorialPage::showEvent(event);
    // The base class handles the show first; on hide the order is reversed and the poll stops
    // before the base class runs.
    handleAppear();
}

void AccessibilityView::hideEvent(QHideEvent *event)
{
    handleDisappear();
    TutorialPage::hideEvent(event);
}

void AccessibilityView::changeEvent(QEvent *event)
{
    TutorialPage::changeEvent(event);
    // A palette change can switch between dark and light, so the green is picked again.
    if (event->type() == QEvent::PaletteChange)
        colourCheckmark();
}

void AccessibilityView::showGranted()
{
    m_grantButton->setEnabled(!m_permissionsGranted);
    m_checkmark->setVisible(m_permissionsGranted);
    m_description2->setVisible(!m_permissionsGranted);
}

void AccessibilityView::colourCheckmark()
{
    QPalette colors = m_checkmark->palette();
    // The page's palette decides dark or light, and only the checkmark's WindowText colour is
    // replaced; its other roles stay as they were.
    colors.setColor(QPalette::WindowText, QColor::fromRgba(Palettes::isDark(palette()) ? grantedDark : grantedLight));
    m_checkmark->setPalette(colors);
}
