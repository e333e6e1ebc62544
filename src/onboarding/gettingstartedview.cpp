#include "onboarding/gettingstartedview.h"

#include "core/permissionsmanager.h"
#include "onboarding/accessibilityview.h"
#include "onboarding/gettingstartedhost.h"
#include "onboarding/tutorialpages.h"
#include "onboarding/welcomeview.h"
#include "ui/colorschememodifier.h"
#include "ui/iconbutton.h"
#include "ui/visualeffectview.h"
#include "vocabulary/resourcenames.h"

#include <QCloseEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

GettingStartedView::GettingStartedView(const Collaborators &collaborators, LaunchScreen currentScreen,
                                       QWidget *parent)
    : QWidget(parent)
    , m_collaborators(collaborators)
    , m_currentScreen(currentScreen)
    , m_backdrop(new VisualEffectView)
    , m_pageLayout(new QVBoxLayout(m_backdrop))
{
    setObjectName(QStringLiteral("GettingStartedView"));
    setAccessibleName(objectName());
    new ColorSchemeModifier(m_collaborators.settings, this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_backdrop);
    m_pageLayout->setContentsMargins(0, topPadding, 0, 0);
    m_pageLayout->setSpacing(0);

    setCurrentScreen(currentScreen);
    watchWindow();
}

GettingStartedView::~GettingStartedView() = default;

void GettingStartedView::setCurrentScreen(LaunchScreen screen)
{
    m_currentScreen = screen;
    if (QWidget *old = m_page.data()) {
        // The old page's button may still be on the call stack: hide it now (its
        // video pauses, its poll stops), delete it on a later turn.
        old->hide();
        m_pageLayout->removeWidget(old);
        old->deleteLater();
    }
    m_page = makePage(screen);
    m_pageLayout->addWidget(m_page);
    // Shown now when the window is, so the page's appearance runs in this turn.
    m_page->show();
}

QWidget *GettingStartedView::makePage(LaunchScreen screen)
{
    if (screen == LaunchScreen::welcome) {
        auto *welcome = new WelcomeView(m_collaborators.appIconName);
        connect(welcome->quitButton(), &IconButton::clicked, this, &GettingStartedView::quit);
        connect(welcome->startButton(), &IconButton::clicked, this,
                [this] { setCurrentScreen(LaunchScreen::startup); });
        return welcome;
    }

    TutorialPage *page = nullptr;
    if (screen == LaunchScreen::accessibility) {
        auto *manager = new PermissionsManager(m_collaborators.eventPostingAccess, m_collaborators.alerts,
                                               m_collaborators.workspace, m_collaborators.permissionRequestState);
        page = new AccessibilityView(
            manager, m_isFirstAccessibilityAppearance,
            TutorialPages::videoUrl(m_collaborators.resources, ResourceNames::Video::accessibility));
        connect(page->previousButton(), &IconButton::clicked, this,
                [this] { setCurrentScreen(LaunchScreen::settings); });
        connect(page->continueButton(), &IconButton::clicked, this, &GettingStartedView::finishGettingStarted);
        return page;
    }

    const TutorialPages::Row *row = TutorialPages::row(screen);
    Q_ASSERT(row);
    page = TutorialPages::makePage(*row, m_collaborators.resources, m_collaborators.loginItem);
    const LaunchScreen previous = row->previous;
    const LaunchScreen next = row->next;
    connect(page->previousButton(), &IconButton::clicked, this, [this, previous] { setCurrentScreen(previous); });
    connect(page->continueButton(), &IconButton::clicked, this, [this, next] { setCurrentScreen(next); });
    return page;
}

void GettingStartedView::finishGettingStarted()
{
    // Read from the container, not from this view: a process that runs already
    // must not start its services a second time (that is fatal).
    if (m_finished || m_collaborators.host.isRunning())
        return;
    m_finished = true;
    GettingStartedHost &host = m_collaborators.host;
    // firstLaunch first: start() reads it to choose its running branch.
    host.clearFirstLaunch();
    host.closeGettingStartedWindow();
    host.start();
    host.showAppWindow();
}

bool GettingStartedView::isInFirstLaunchState() const
{
    return !m_finished && !m_quitting && !m_collaborators.host.isRunning();
}

void GettingStartedView::quit()
{
    if (m_quitting)
        return;
    m_quitting = true;
    m_collaborators.host.quitApp();
}

bool GettingStartedView::handleEscape(QWindow *window)
{
    if (!window || !isInFirstLaunchState() || window != this->window()->windowHandle())
        return false;
    quit();
    return true;
}

bool GettingStartedView::event(QEvent *event)
{
    if (event->type() == QEvent::ParentChange)
        watchWindow();
    return QWidget::event(event);
}

void GettingStartedView::watchWindow()
{
    QWidget *top = window();
    if (top == m_watchedWindow)
        return;
    if (m_watchedWindow)
        m_watchedWindow->removeEventFilter(this);
    m_watchedWindow = top;
    top->installEventFilter(this);
}

bool GettingStartedView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_watchedWindow && event->type() == QEvent::Close && isInFirstLaunchState()) {
        // A close before the finish quits like the welcome page's quit. The close
        // goes through (quitting closes every window, and a refusal would keep
        // the program running); the quit follows on the next turn.
        m_quitting = true;
        QTimer::singleShot(0, this, [this] { m_collaborators.host.quitApp(); });
    }
    return QWidget::eventFilter(watched, event);
}

void GettingStartedView::mousePressEvent(QMouseEvent *event)
{
    // The window has no title bar: its background moves it, and its edges resize it.
    if (event->button() == Qt::LeftButton && window()->windowFlags().testFlag(Qt::FramelessWindowHint)) {
        moveOrResizeWindow(mapTo(window(), event->position().toPoint()));
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void GettingStartedView::moveOrResizeWindow(const QPoint &position)
{
    QWindow *handle = window()->windowHandle();
    if (!handle)
        return;
    const QRect area = window()->rect();
    Qt::Edges edges;
    if (position.x() < area.left() + resizeMargin)
        edges |= Qt::LeftEdge;
    if (position.x() > area.right() - resizeMargin)
        edges |= Qt::RightEdge;
    if (position.y() < area.top() + resizeMargin)
        edges |= Qt::TopEdge;
    if (position.y() > area.bottom() - resizeMargin)
        edges |= Qt::BottomEdge;
    if (edges)
        handle->startSystemResize(edges);
    else
        handle->startSystemMove();
}
