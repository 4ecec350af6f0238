/*
 * Builds a main window that can dim its content, and a frameless one with its own title bar. The
 * title bar moves, minimises and maximises whatever window() it sits in, but passes closing and
 * the menu on as signals. The cover is a child widget whose area comes from the virtual
 * coverRect(), read when the cover is turned on and on each resize while it stays on.
 * ToolMainWindow narrows that area to leave its title bar free, and reports window state changes
 * back to the title bar so the maximise button keeps in step.
 */
#include "velui_mainwindow.h"

#include "share_tools.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QResizeEvent>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOption>

namespace velui {

namespace {

// The translucent layer of MainWindow::setCover. It takes the mouse events
// that would otherwise reach the content below it.
class CoverWidget : public QWidget {
public:
    explicit CoverWidget(QWidget* parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("velui_MainWindowCover"));
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // Black at alpha 77 of 255, about 30 percent, so the content stays visible but dimmed.
        painter.fillRect(rect(), QColor(0, 0, 0, 77));
    }
    // An ignored mouse event would travel on to the parent window; accepting it ends it here.
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override { event->accept(); }
    void mouseDoubleClickEvent(QMouseEvent* event) override { event->accept(); }
    void wheelEvent(QWheelEvent* event) override { event->accept(); }
};

// Makes a square button as high as the title bar. Without a focus policy, a click on it leaves the
// keyboard focus where it was. The parent owns the button.
QPushButton* titleButton(QWidget* parent, const char* name, const QString& tip)
{
    QPushButton* button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setFixedSize(WindowTitle::kHeight, WindowTitle::kHeight);
    button->setFocusPolicy(Qt::NoFocus);
    button->setFlat(true);
    button->setToolTip(tip);
    return button;
}

} // namespace

// ------------------------------------------------------------ WindowTitle

WindowTitle::WindowTitle(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("WindowTitle"));
    setAttribute(Qt::WA_StyledBackground);

    m_iconLabel = new QLabel(this);
    m_iconLabel->setObjectName(QStringLiteral("m_iconLabel"));
    m_iconLabel->setFixedSize(20, 20);
    m_iconLabel->setScaledContents(true);

    m_titleLabel = new QLabel(this);
    m_titleLabel->setObjectName(QStringLiteral("m_titleLabel"));
    m_titleLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

    m_infoBtn = titleButton(this, "m_infoBtn", tr("Menu"));
    m_minBtn = titleButton(this, "m_minBtn", tr("Minimize"));
    m_maxBtn = titleButton(this, "m_maxBtn", tr("Maximize"));
    // Checked means maximised; updateMaximizeState sets it from the window.
    m_maxBtn->setCheckable(true);
    m_closeBtn = titleButton(this, "m_closeBtn", tr("Close"));

    QHBoxLayout* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_iconLabel);
    layout->addSpacing(8);
    layout->addWidget(m_titleLabel);
    layout->addWidget(m_infoBtn);
    layout->addWidget(m_minBtn);
    layout->addWidget(m_maxBtn);
    layout->addWidget(m_closeBtn);

    connect(m_infoBtn, &QPushButton::clicked, this, &WindowTitle::signalSystemMenu);
    connect(m_closeBtn, &QPushButton::clicked, this, &WindowTitle::signalCloseApp);
    connect(m_minBtn, &QPushButton::clicked, this, &WindowTitle::onMinimize);
    connect(m_maxBtn, &QPushButton::clicked, this, &WindowTitle::onMaximize);

    keepHeight();
}

void WindowTitle::setTitle(const QString& title)
{
    m_titleLabel->setText(title);
}

QString WindowTitle::title() const
{
    return m_titleLabel->text();
}

void WindowTitle::setIcon(const QIcon& icon)
{
    // An empty pixmap clears the label, so a null icon removes the previous one.
    m_iconLabel->setPixmap(icon.isNull() ? QPixmap() : icon.pixmap(m_iconLabel->size()));
}

void WindowTitle::updateMaximizeState()
{
    const bool maximized = window()->isMaximized();
    // setChecked does not emit clicked, so this cannot run onMaximize again.
    m_maxBtn->setChecked(maximized);
    m_maxBtn->setToolTip(maximized ? tr("Restore") : tr("Maximize"));
}

void WindowTitle::keepHeight()
{
    // A style sheet may give the title bar a minimum height of its own; the
    // window's geometry relies on this one.
    if (minimumHeight() != kHeight || maximumHeight() != kHeight)
        setFixedHeight(kHeight);
}

bool WindowTitle::event(QEvent* event)
{
    // The base class handles the event first, so the height is checked after its work on the style
    // change. keepHeight does nothing when the height is already right.
    const bool result = QWidget::event(event);
    if (event->type() == QEvent::Polish || event->type() == QEvent::StyleChange)
        keepHeight();
    return result;
}

void WindowTitle::paintEvent(QPaintEvent*)
{
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

void WindowTitle::mousePressEvent(QMouseEvent* event)
{
    // A maximised window is not draggable; the press then goes to the base class.
    if (event->button() == Qt::LeftButton && !window()->isMaximized()) {
        m_dragging = true;
        // Where the pointer holds the window, measured from the frame's corner because move()
        // places the frame. With the window at (100, 50) and a press at (130, 60) the offset is
        // (30, 10); a move to (200, 90) then puts the window at (170, 80).
        m_dragOffset = event->globalPos() - window()->frameGeometry().topLeft();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void WindowTitle::mouseMoveEvent(QMouseEvent* event)
{
    // The button must still be down, so a flag left set by a missed release does not drag the
    // window.
    if (m_dragging && (event->buttons() & Qt::LeftButton)) {
        window()->move(event->globalPos() - m_dragOffset);
        event->accept();
        return;
    }
    QWidget::mouseMoveEvent(event);
}

void WindowTitle::mouseReleaseEvent(QMouseEvent* event)
{
    m_dragging = false;
    QWidget::mouseReleaseEvent(event);
}

void WindowTitle::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        // No drag may go on from here, or moving the pointer before the release would shift the
        // window that has just changed size.
        m_dragging = false;
        onMaximize();
        event->accept();
        return;
    }
    QWidget::mouseDoubleClickEvent(event);
}

void WindowTitle::onMinimize()
{
    window()->showMinimized();
}

void WindowTitle::onMaximize()
{
    if (window()->isMaximized())
        window()->showNormal();
    else
        window()->showMaximized();
    // The click has already toggled the checkable button by itself; this sets it back to what the
    // window really reports. A double click gets here without toggling it.
    updateMaximizeState();
}

// ------------------------------------------------------------ MainWindow

MainWindow::MainWindow(QWidget* parent, Qt::WindowFlags flags)
    : QMainWindow(parent, flags)
{
    // Created first, so children added later are stacked above it until setCover raises it.
    m_cover = new CoverWidget(this);
    m_cover->hide();
}

MainWindow::~MainWindow() = default;

void MainWindow::setCover(bool on)
{
    m_covered = on;
    if (on) {
        // The geometry is not kept up while the cover is hidden, so it is taken afresh here.
        m_cover->setGeometry(coverRect());
        m_cover->show();
        // Lifts the cover over all its siblings, including any raised earlier. Widgets meant to
        // lie above it must be raised after this call, and again after each further
        // setCover(true).
        m_cover->raise();
    } else {
        m_cover->hide();
    }
}

QRect MainWindow::coverRect() const
{
    return rect();
}

void MainWindow::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    if (m_covered)
        m_cover->setGeometry(coverRect());
}

// ------------------------------------------------------------ ToolMainWindow

ToolMainWindow::ToolMainWindow(QWidget* parent, Qt::WindowFlags flags)
    : MainWindow(parent, flags | Qt::FramelessWindowHint)
{
    m_title = new WindowTitle(this);
    // The menu area of QMainWindow spans the top of the window above the central widget, which
    // places the title bar without a layout of its own. QMainWindow takes ownership of it.
    setMenuWidget(m_title);

    m_setupUiWidget = new QWidget(this);
    m_setupUiWidget->setObjectName(QStringLiteral("setupUiWidget"));
    setCentralWidget(m_setupUiWidget);

    QStatusBar* bar = statusBar();
    bar->setSizeGripEnabled(false);
    bar->hide();
    // Clearing a message, or its timeout, reports an empty text and hides the bar. The bar is also
    // the context object, so the connection ends with it.
    connect(bar, &QStatusBar::messageChanged, bar,
            [bar](const QString& text) { bar->setVisible(!text.isEmpty()); });
}

ToolMainWindow::~ToolMainWindow() = default;

void ToolMainWindow::setAppTitle(const QString& title)
{
    setWindowTitle(title);
    m_title->setTitle(title);
}

void ToolMainWindow::setAppIcon(const QString& path)
{
    const QPixmap pixmap(path);
    if (pixmap.isNull()) {
        ShareTools::debugMessage(QStringLiteral("ToolMainWindow: no image at %1").arg(path));
        // Only the title bar's icon is cleared; the window icon stays as it was.
        m_title->setIcon(QIcon());
        return;
    }
    const QIcon icon(pixmap);
    setWindowIcon(icon);
    m_title->setIcon(icon);
}

void ToolMainWindow::raiseStatusBar()
{
    statusBar()->raise();
}

QRect ToolMainWindow::coverRect() const
{
    const int top = m_title->height();
    // A window of 800 by 600 with the title bar at 36 gives a cover at (0, 36) of 800 by 564. The
    // lower bound of 0 covers a window shorter than its title bar.
    return QRect(0, top, width(), qMax(0, height() - top));
}

void ToolMainWindow::changeEvent(QEvent* event)
{
    MainWindow::changeEvent(event);
    // The state can also change without the title bar's buttons, for instance through the window
    // manager.
    if (event->type() == QEvent::WindowStateChange)
        m_title->updateMaximizeState();
}

} // namespace velui
