/*
 * Builds the toolkit's frameless dialogs in code and sends their modal calls past a test hook
 * before Qt's own loop is entered. BaseDialog and TipDialogWithButtom ask the hook in exec(),
 * while ChaseDialog runs a bounded event loop of its own under testing. The static question,
 * warning and file functions record the call and return a prepared or fixed answer in test mode,
 * and build a real dialog otherwise. Light tips are different: they are shown in both modes, and
 * one shared pointer tracks the latest of them. Everything here creates widgets or pumps events,
 * so it belongs on the GUI thread.
 */
#include "velui_dialogs.h"

#include "velui_testing.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QMovie>
#include <QPixmap>
#include <QPushButton>
#include <QRegularExpression>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace velui {

void qWait(int milliseconds)
{
    // A negative time counts as 0, and the do loop still handles pending events once. The wait is
    // cut into sleeps of at most 5 ms so that events are served in between: with 12 ms left and no
    // event work, the sleeps are about 5, 5 and 2 ms. Slots and timers run inside this call, so a
    // caller must expect its own state to change meanwhile.
    QDeadlineTimer deadline(milliseconds < 0 ? 0 : milliseconds);
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        const qint64 left = deadline.remainingTime();
        if (left <= 0) {
            break;
        }
        QThread::msleep(static_cast<unsigned long>(qMin<qint64>(left, 5)));
    } while (!deadline.hasExpired());
    // One last pass delivers what became due during the final sleep.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// ---------------------------------------------------------------- BaseDialog

BaseDialog::BaseDialog(bool minimizeButton, bool maximizeButton, bool resizable, bool helpButton,
                       bool titleBar, bool closeButton, bool buttons, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    Q_UNUSED(minimizeButton);
    Q_UNUSED(maximizeButton);
    Q_UNUSED(helpButton);
    setObjectName(QStringLiteral("BaseDialog"));
    // The frameless window has no system border to drag, so resizable decides whether a size grip
    // is offered instead.
    setSizeGripEnabled(resizable);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    m_titleBar = new QWidget(this);
    m_titleBar->setObjectName(QStringLiteral("m_titleWidget"));
    m_titleBar->setFixedHeight(40);
    auto* titleLayout = new QHBoxLayout(m_titleBar);
    titleLayout->setContentsMargins(16, 0, 8, 0);
    m_titleLabel = new QLabel(m_titleBar);
    m_titleLabel->setObjectName(QStringLiteral("m_titleLabel"));
    titleLayout->addWidget(m_titleLabel);
    titleLayout->addStretch(1);
    m_closeBtn = new QToolButton(m_titleBar);
    m_closeBtn->setObjectName(QStringLiteral("m_closeBtn"));
    m_closeBtn->setFixedSize(24, 24);
    m_closeBtn->setVisible(closeButton);
    connect(m_closeBtn, &QToolButton::clicked, this, &QDialog::reject);
    titleLayout->addWidget(m_closeBtn);
    m_titleBar->setVisible(titleBar);
    root->addWidget(m_titleBar);

    auto* centerArea = new QWidget(this);
    centerArea->setObjectName(QStringLiteral("m_centerWidget"));
    m_centerLayout = new QVBoxLayout(centerArea);
    m_centerLayout->setContentsMargins(0, 0, 0, 0);
    // Only the centre area has a stretch factor, so it takes the extra height when the dialog
    // grows.
    root->addWidget(centerArea, 1);

    // The bar and both buttons are created even when they are not wanted and are merely hidden, so
    // getConfirmButtom() and getCancelButtom() have buttons to return in either case.
    m_buttonBar = new QWidget(this);
    m_buttonBar->setObjectName(QStringLiteral("m_bottomWidget"));
    auto* buttonLayout = new QHBoxLayout(m_buttonBar);
    buttonLayout->setContentsMargins(16, 12, 16, 12);
    buttonLayout->addStretch(1);
    m_confirmBtn = new QPushButton(tr("OK"), m_buttonBar);
    m_confirmBtn->setObjectName(QStringLiteral("m_okBtn"));
    m_confirmBtn->setFixedSize(96, 32);
    m_cancelBtn = new QPushButton(tr("Cancel"), m_buttonBar);
    m_cancelBtn->setObjectName(QStringLiteral("m_cancelBtn"));
    m_cancelBtn->setFixedSize(96, 32);
    buttonLayout->addWidget(m_confirmBtn);
    buttonLayout->addWidget(m_cancelBtn);
    connect(m_confirmBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    m_buttonBar->setVisible(buttons);
    root->addWidget(m_buttonBar);
}

// The text goes to the drawn title bar and also to the window title, which the window system can
// show elsewhere. title() reads the label back, and exec() passes that text to the test hook.
void BaseDialog::setTitle(const QString& title)
{
    m_titleLabel->setText(title);
    setWindowTitle(title);
}

QString BaseDialog::title() const
{
    return m_titleLabel->text();
}

void BaseDialog::setCenterWidget(QWidget* widget, int margin)
{
    // Setting the same widget again only changes the margin and must not delete it. A different
    // one, or null, destroys the old widget at once, so this must not be called from a signal
    // handler of the old widget. m_center is a plain pointer: the widget must not be deleted
    // elsewhere while it is set here.
    if (m_center && m_center != widget) {
        m_centerLayout->removeWidget(m_center);
        delete m_center;
    }
    m_center = widget;
    m_centerLayout->setContentsMargins(margin, margin, margin, margin);
    if (widget) {
        // Adding it to the layout makes the centre area its parent, so the dialog owns the widget
        // from here on.
        m_centerLayout->addWidget(widget);
    }
}

void BaseDialog::SetFixedSize(int width, int height)
{
    setFixedSize(width, height);
}

int BaseDialog::exec()
{
    int result = Rejected;
    // When the hook takes the call, its result is returned and no modal loop starts. The title is
    // what identifies the dialog to the hook.
    if (testing::detail::interceptExec(this, title(), &result)) {
        return result;
    }
    return QDialog::exec();
}

void BaseDialog::mousePressEvent(QMouseEvent* event)
{
    // The title bar is a direct child of the dialog, so its geometry and the event position share
    // the same coordinates. A press on the close button is consumed by that button and starts no
    // drag.
    if (event->button() == Qt::LeftButton && m_titleBar->isVisible()
        && m_titleBar->geometry().contains(event->pos())) {
        m_dragging = true;
        // The offset from the window's corner to the pointer stays constant during a drag. With
        // the frame at (100, 50) and a press at (130, 60) it is (30, 10); moving the pointer to
        // (200, 90) then puts the window at (170, 80).
        m_dragOffset = event->globalPos() - frameGeometry().topLeft();
    }
    QDialog::mousePressEvent(event);
}

void BaseDialog::mouseMoveEvent(QMouseEvent* event)
{
    // The button state is tested as well as the flag, so the window does not follow the pointer if
    // the release never reached this dialog.
    if (m_dragging && (event->buttons() & Qt::LeftButton)) {
        move(event->globalPos() - m_dragOffset);
    }
    QDialog::mouseMoveEvent(event);
}

void BaseDialog::mouseReleaseEvent(QMouseEvent* event)
{
    m_dragging = false;
    QDialog::mouseReleaseEvent(event);
}

// --------------------------------------------------------------- ChaseDialog

ChaseDialog::ChaseDialog(QWidget* parent, const QString& animation, const QString& text,
                         bool cancelButton, const QString& caption)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("ChaseDialog"));
    setWindowTitle(caption);
    // The modal flag matters for the test path of exec(), which uses show(): QDialog::exec() would
    // make the dialog modal by itself, show() does not.
    setModal(true);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    m_titleBar = new QWidget(this);
    m_titleBar->setObjectName(QStringLiteral("m_titleWidget"));
    m_titleBar->setFixedHeight(32);
    auto* titleLayout = new QHBoxLayout(m_titleBar);
    titleLayout->setContentsMargins(16, 0, 16, 0);
    auto* titleLabel = new QLabel(caption, m_titleBar);
    titleLabel->setObjectName(QStringLiteral("m_titleLabel"));
    titleLayout->addWidget(titleLabel);
    root->addWidget(m_titleBar);

    auto* body = new QVBoxLayout;
    body->setContentsMargins(24, 16, 24, 16);
    body->setSpacing(8);
    m_animationLabel = new QLabel(this);
    m_animationLabel->setObjectName(QStringLiteral("m_chaseLabel"));
    m_animationLabel->setAlignment(Qt::AlignCenter);
    if (!animation.isEmpty()) {
        // The label does not take ownership of a movie, so the dialog is its parent. If the
        // animation cannot be read, the label stays blank but m_movie remains set.
        m_movie = new QMovie(animation, QByteArray(), this);
        if (m_movie->isValid()) {
            m_animationLabel->setMovie(m_movie);
        }
    }
    body->addWidget(m_animationLabel, 0, Qt::AlignHCenter);
    // An empty text falls back to the caption, so text() and the entry recorded by exec() carry
    // the caption in that case.
    m_textLabel = new QLabel(text.isEmpty() ? caption : text, this);
    m_textLabel->setObjectName(QStringLiteral("m_textLabel"));
    m_textLabel->setAlignment(Qt::AlignCenter);
    body->addWidget(m_textLabel);
    m_cancelBtn = new QPushButton(tr("Cancel"), this);
    m_cancelBtn->setObjectName(QStringLiteral("m_cancelBtn"));
    m_cancelBtn->setFixedSize(96, 32);
    m_cancelBtn->setVisible(cancelButton);
    connect(m_cancelBtn, &QPushButton::clicked, this, &ChaseDialog::cancel);
    body->addWidget(m_cancelBtn, 0, Qt::AlignHCenter);
    root->addLayout(body);
}

ChaseDialog::~ChaseDialog() = default;

void ChaseDialog::setTitleVisible(bool visible)
{
    m_titleBar->setVisible(visible);
}

bool ChaseDialog::isTitleVisible() const
{
    // isVisible() would be false while the dialog itself is off screen, even after
    // setTitleVisible(true); isHidden() looks at the bar's own state.
    return !m_titleBar->isHidden();
}

QString ChaseDialog::text() const
{
    return m_textLabel->text();
}

void ChaseDialog::cancel()
{
    // The flag makes repeated calls harmless, whether they come from the button or from code. The
    // dialog stays open here: it waits for the owner to call OnImmediatelyStopChase().
    if (m_cancelled) {
        return;
    }
    m_cancelled = true;
    m_cancelBtn->setEnabled(false);
    emit SignalCancel();
}

void ChaseDialog::OnImmediatelyStopChase()
{
    // The flag is set first and is not reset anywhere, so one dialog serves one piece of work and
    // a later exec() returns Accepted at once. done() is called only while exec() is running; it
    // does not pass through reject(), which does nothing in this class.
    m_stopped = true;
    if (m_movie) {
        m_movie->stop();
    }
    if (m_running) {
        done(Accepted);
    }
}

void ChaseDialog::reject()
{
    // A busy dialog ends only when its work stops.
}

int ChaseDialog::exec()
{
    testing::detail::record(testing::Kind::Busy, QString(), text());
    // The work may finish before exec() is reached. Without this check the modal loop would wait
    // for a stop that has already happened, and Escape could not end it.
    if (m_stopped) {
        setResult(Accepted);
        return Accepted;
    }
    if (m_movie) {
        m_movie->start();
    }
    // This must be set before events are processed, because a stop that finds it false does not
    // call done() and would leave the modal loop running.
    m_running = true;
    int result = Rejected;
    if (testing::enabled()) {
        const testing::ExecHandler handler = testing::detail::execHandler();
        show();
        if (handler) {
            result = handler(this);
        } else {
            // Events are processed (so the work's finish signal arrives) but
            // no modal loop is entered, and the wait is bounded.
            QDeadlineTimer deadline(testing::detail::busyTimeout());
            // The wait ends on a stop, on a cancel or at the timeout. The short sleep keeps the
            // loop from using a full processor core and is skipped once the stop has arrived.
            while (!m_stopped && !m_cancelled && !deadline.hasExpired()) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
                if (!m_stopped) {
                    QThread::msleep(2);
                }
            }
            // A stop wins over a cancel. If a slot on SignalCancel stops the dialog directly, both
            // flags are set and the result is Accepted; a cancel without a stop, or a timeout,
            // gives Rejected.
            result = m_stopped ? Accepted : Rejected;
        }
        // show() was used instead of QDialog::exec(), so hiding the dialog and storing the result
        // have to be done by hand to keep result() in step with the return value.
        hide();
        setResult(result);
    } else {
        result = QDialog::exec();
    }
    m_running = false;
    if (m_movie) {
        m_movie->stop();
    }
    return result;
}

// ------------------------------------------------------- TipDialogWithButtom

TipDialogWithButtom::TipDialogWithButtom(const QString& icon, const QString& text, bool question,
                                         QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("TipDialogWithButtom"));
    setModal(true);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(24, 24, 24, 16);
    root->setSpacing(16);
    auto* row = new QHBoxLayout;
    auto* iconLabel = new QLabel(this);
    iconLabel->setObjectName(QStringLiteral("m_iconLabel"));
    iconLabel->setFixedSize(24, 24);
    iconLabel->setScaledContents(true);
    iconLabel->setPixmap(QPixmap(icon));
    row->addWidget(iconLabel, 0, Qt::AlignTop);
    m_textLabel = new QLabel(text, this);
    m_textLabel->setObjectName(QStringLiteral("m_textLabel"));
    m_textLabel->setWordWrap(true);
    // A line that is a folder or a file ("/..." or "D:\...") is not broken
    // at its slashes: the text is made as wide as that line, within reason.
    m_textLabel->ensurePolished();
    // The pattern is anchored at the start of a line: "/home/a" and "C:/a" match, "see /home/a"
    // does not. Polishing the label beforehand applies its style sheet font, which the measurement
    // below depends on.
    const QRegularExpression pathLine(QStringLiteral("^(/|[A-Za-z]:[/\\\\])"));
    int pathWidth = 0;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        if (pathLine.match(line).hasMatch())
            pathWidth = qMax(pathWidth, m_textLabel->fontMetrics().horizontalAdvance(line) + 4);
    }
    // Without a path line the width is 240. A path measuring 500 pixels gives 504, and one of 900
    // is held at 720, where the label may still wrap it.
    m_textLabel->setMinimumWidth(qBound(240, pathWidth, 720));
    row->addWidget(m_textLabel, 1);
    root->addLayout(row);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* ok = new QPushButton(question ? tr("Yes") : tr("OK"), this);
    ok->setObjectName(QStringLiteral("m_okBtn"));
    ok->setFixedSize(96, 32);
    // Enter presses this button unless another button has the focus.
    ok->setDefault(true);
    buttons->addWidget(ok);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    if (question) {
        auto* no = new QPushButton(tr("No"), this);
        no->setObjectName(QStringLiteral("m_cancelBtn"));
        no->setFixedSize(96, 32);
        buttons->addWidget(no);
        connect(no, &QPushButton::clicked, this, &QDialog::reject);
    }
    root->addLayout(buttons);
}

QString TipDialogWithButtom::text() const
{
    return m_textLabel->text();
}

int TipDialogWithButtom::exec()
{
    int result = Rejected;
    if (testing::detail::interceptExec(this, text(), &result)) {
        return result;
    }
    return QDialog::exec();
}

int TipDialogWithButtom::showMessageInfo(const QString& icon, const QString& text, QWidget* parent)
{
    if (testing::enabled()) {
        testing::detail::record(testing::Kind::Question, icon, text);
        std::function<void()> whileOpen;
        // The answer is fetched before the extra step runs, so a question asked inside that step
        // cannot change the one returned here.
        const int answer = testing::detail::takeAnswer(&whileOpen);
        // Run without the hook's lock: the step may ask questions itself.
        if (whileOpen)
            whileOpen();
        return answer;
    }
    TipDialogWithButtom dialog(icon, text, true, parent);
    // The qualified call goes past the exec() override above, since the test case has already been
    // dealt with. Escape rejects the dialog and so counts as 0, the same as No.
    return dialog.QDialog::exec() == Accepted ? 1 : 0;
}

int TipDialogWithButtom::showWarnMessageInfo(const QString& icon, const QString& text,
                                             QWidget* parent)
{
    if (testing::enabled()) {
        testing::detail::record(testing::Kind::Warning, icon, text);
        // Under testing a warning counts as acknowledged at once, and no prepared answer is used
        // up.
        return 1;
    }
    TipDialogWithButtom dialog(icon, text, false, parent);
    return dialog.QDialog::exec() == Accepted ? 1 : 0;
}

// ----------------------------------------------------- LightTipDialogManager

namespace {

// A QPointer turns null when its widget is destroyed, so currentTip() does not hand out a dangling
// pointer after a tip has gone.
QPointer<QWidget> g_currentTip;

// One tip window. It deletes itself when closed, which is its only cleanup when there is no
// anchor; with an anchor it also dies with the anchor's window. It does not take the focus, so
// typing elsewhere goes on undisturbed.
class LightTip : public QWidget {
public:
    LightTip(const QString& icon, const QString& text, QWidget* anchor)
        : QWidget(anchor ? anchor->window() : nullptr,
                  Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus)
    {
        setObjectName(QStringLiteral("LightTipDialog"));
        setAttribute(Qt::WA_DeleteOnClose, true);
        setAttribute(Qt::WA_ShowWithoutActivating, true);
        // A plain QWidget subclass does not paint a style sheet background without this attribute.
        setAttribute(Qt::WA_StyledBackground, true);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(16, 10, 16, 10);
        row->setSpacing(8);
        auto* iconLabel = new QLabel(this);
        iconLabel->setObjectName(QStringLiteral("m_iconLabel"));
        iconLabel->setFixedSize(20, 20);
        iconLabel->setScaledContents(true);
        iconLabel->setPixmap(QPixmap(icon));
        row->addWidget(iconLabel);
        auto* textLabel = new QLabel(text, this);
        textLabel->setObjectName(QStringLiteral("m_textLabel"));
        row->addWidget(textLabel);
        // The size must be settled before centring, because rect() is used for it. A window at
        // (100, 100) of 800 by 600 has its centre at (499, 399); a tip of 200 by 40 has its own at
        // (99, 19), so it moves to (400, 380).
        adjustSize();
        QWidget* window = anchor ? anchor->window() : nullptr;
        if (window) {
            const QRect area = window->geometry();
            move(area.center() - rect().center());
        }
    }
};

} // namespace

int LightTipDialogManager::tipDuration()
{
    return 2000;
}

QWidget* LightTipDialogManager::currentTip()
{
    return g_currentTip.data();
}

void LightTipDialogManager::showLightTipInfo(const QString& icon, const QString& text,
                                             QWidget* parent)
{
    testing::detail::record(testing::Kind::Tip, icon, text);
    // The earlier tip is closed before the new one is stored, so tips do not pile up.
    if (g_currentTip) {
        g_currentTip->close();
    }
    auto* tip = new LightTip(icon, text, parent);
    g_currentTip = tip;
    tip->show();
    QPointer<QWidget> guard(tip);
    // The timer closes the tip it was started for rather than g_currentTip, which may be a newer
    // one by then. With the tip as context object, the call is dropped if the tip is destroyed
    // earlier.
    QTimer::singleShot(tipDuration(), tip, [guard]() {
        if (guard) {
            guard->close();
        }
    });
}

// ---------------------------------------------------------------- FileDialog

QString FileDialog::getSaveFileName(QWidget* parent, const QString& caption, const QString& dir,
                                    const QString& filter)
{
    // In test mode no dialog opens: the start folder and the caption are recorded, the filter is
    // not, and the prepared answer is returned. Otherwise Qt returns an empty string when the user
    // cancels, so callers must check for it.
    if (testing::enabled()) {
        testing::detail::record(testing::Kind::File, dir, caption);
        return testing::detail::takeFileAnswer();
    }
    return QFileDialog::getSaveFileName(parent, caption, dir, filter);
}

QString FileDialog::getOpenFileName(QWidget* parent, const QString& caption, const QString& dir,
                                    const QString& filter)
{
    if (testing::enabled()) {
        testing::detail::record(testing::Kind::File, dir, caption);
        return testing::detail::takeFileAnswer();
    }
    return QFileDialog::getOpenFileName(parent, caption, dir, filter);
}

QString FileDialog::getExistingDirectory(QWidget* parent, const QString& caption,
                                         const QString& dir)
{
    if (testing::enabled()) {
        testing::detail::record(testing::Kind::File, dir, caption);
        return testing::detail::takeFileAnswer();
    }
    // This variant takes no filter and lists folders only.
    return QFileDialog::getExistingDirectory(parent, caption, dir, QFileDialog::ShowDirsOnly);
}

} // namespace velui
