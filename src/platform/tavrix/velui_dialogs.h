#pragma once
// Dialogs of the GUI toolkit: the titled dialog base, the busy dialog, the
// question and warning dialogs, transient tips, file dialogs and qWait.
// Every modal one goes through the test hook of velui_testing.h.

#include <QDialog>
#include <QPointer>
#include <QString>

class QLabel;
class QMovie;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class QWidget;

namespace velui {

// Processes the events of the calling thread for the given time.
void qWait(int milliseconds);

// A frameless dialog with its own title bar (title and close button), a
// centre area and, when asked for, OK and Cancel buttons at the bottom.
class BaseDialog : public QDialog {
    Q_OBJECT
public:
    // minimizeButton, maximizeButton, resizable, helpButton: shown or allowed
    // (not used by this system); titleBar: the title bar is shown;
    // closeButton: the title bar has a close button; buttons: OK and Cancel
    // are shown.
    BaseDialog(bool minimizeButton, bool maximizeButton, bool resizable, bool helpButton,
               bool titleBar, bool closeButton, bool buttons, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    QString title() const;
    // Puts the widget into the centre area with the given margin on every
    // side; a widget set earlier is deleted.
    void setCenterWidget(QWidget* widget, int margin = 0);
    QWidget* centerWidget() const { return m_center; }
    void SetFixedSize(int width, int height);
    // OK: accepts the dialog. Cancel: rejects it.
    QPushButton* getConfirmButtom() const { return m_confirmBtn; }
    QPushButton* getCancelButtom() const { return m_cancelBtn; }

public slots:
    int exec() override;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QWidget* m_titleBar = nullptr;
    QLabel* m_titleLabel = nullptr;
    QToolButton* m_closeBtn = nullptr;
    QVBoxLayout* m_centerLayout = nullptr;
    QWidget* m_center = nullptr;
    QWidget* m_buttonBar = nullptr;
    QPushButton* m_confirmBtn = nullptr;
    QPushButton* m_cancelBtn = nullptr;
    QPoint m_dragOffset;
    bool m_dragging = false;
};

// The modal busy dialog: an animation, a text and, when asked for, a cancel
// button. OnImmediatelyStopChase() closes it; a stop that arrives before exec
// makes exec return at once. Cancel emits SignalCancel(); the owner then
// stops its work, which stops the dialog.
class ChaseDialog : public QDialog {
    Q_OBJECT
public:
    ChaseDialog(QWidget* parent, const QString& animation, const QString& text = QString(),
                bool cancelButton = false, const QString& caption = QString());
    ~ChaseDialog() override;

    void setTitleVisible(bool visible);
    bool isTitleVisible() const;
    bool isStopped() const { return m_stopped; }
    QString text() const;
    // As if the user pressed Cancel: emits SignalCancel() once.
    void cancel();

public slots:
    int exec() override;
    void OnImmediatelyStopChase();
    // Escape and the window's close do not end a busy dialog.
    void reject() override;

signals:
    void SignalCancel();

private:
    QWidget* m_titleBar = nullptr;
    QLabel* m_animationLabel = nullptr;
    QLabel* m_textLabel = nullptr;
    QPushButton* m_cancelBtn = nullptr;
    QMovie* m_movie = nullptr;
    bool m_stopped = false;
    bool m_cancelled = false;
    bool m_running = false;
};

// Question (Yes / No) and warning (OK) dialogs.
class TipDialogWithButtom : public QDialog {
    Q_OBJECT
public:
    TipDialogWithButtom(const QString& icon, const QString& text, bool question,
                        QWidget* parent = nullptr);

    // Modal question: 1 when the user confirms, 0 otherwise.
    static int showMessageInfo(const QString& icon, const QString& text, QWidget* parent = nullptr);
    // Modal warning with one OK button; returns 1 when it was acknowledged.
    static int showWarnMessageInfo(const QString& icon, const QString& text,
                                   QWidget* parent = nullptr);

    QString text() const;

public slots:
    int exec() override;

private:
    QLabel* m_textLabel = nullptr;
};

// Transient, non-modal tips that hide themselves after a while. Reached
// directly (static) or through an instance.
class LightTipDialogManager : public QObject {
    Q_OBJECT
public:
    LightTipDialogManager() = default;

    static void showLightTipInfo(const QString& icon, const QString& text,
                                 QWidget* parent = nullptr);
    // How long a tip stays, in milliseconds.
    static int tipDuration();
    // The tip shown last, while it is still there (null otherwise).
    static QWidget* currentTip();
};

// File dialogs; the same arguments as QFileDialog's static functions.
class FileDialog {
public:
    static QString getSaveFileName(QWidget* parent, const QString& caption,
                                   const QString& dir = QString(),
                                   const QString& filter = QString());
    static QString getOpenFileName(QWidget* parent, const QString& caption,
                                   const QString& dir = QString(),
                                   const QString& filter = QString());
    static QString getExistingDirectory(QWidget* parent, const QString& caption,
                                        const QString& dir = QString());
};

} // namespace velui
