#pragma once
// Main windows of the GUI toolkit.
//
//  * MainWindow: a QMainWindow with a window cover, a translucent layer laid
//    over the content while a panel is shown above it (setCover). Widgets the
//    owner raises after turning the cover on lie above it; everything below
//    takes no mouse input meanwhile.
//  * ToolMainWindow: a frameless MainWindow with the toolkit's own title bar
//    (WindowTitle, a fixed 36 pixels high) at the top, the content widget
//    (getSetupUiWidget) under it and a status bar at the bottom that shows
//    itself only while it holds a message. The window's owner lays its
//    content into getSetupUiWidget(); it must not replace the central widget
//    or the menu widget (the title bar) of the QMainWindow.

#include <QIcon>
#include <QMainWindow>
#include <QWidget>

class QLabel;
class QPushButton;

namespace velui {

// The title bar of a ToolMainWindow: icon, title, and the buttons "system
// menu", minimise, maximise/restore and close (object names m_iconLabel,
// m_titleLabel, m_infoBtn, m_minBtn, m_maxBtn, m_closeBtn, addressed by the
// toolkit's style sheets). Dragging it moves the window; a double click
// maximises or restores it.
class WindowTitle : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 36;

    explicit WindowTitle(QWidget* parent = nullptr);

    void setTitle(const QString& title);
    QString title() const;
    void setIcon(const QIcon& icon);

    QPushButton* menuButton() const { return m_infoBtn; }
    QPushButton* minimizeButton() const { return m_minBtn; }
    QPushButton* maximizeButton() const { return m_maxBtn; }
    QPushButton* closeButton() const { return m_closeBtn; }

    // Sets the maximise button's look from the window's state.
    void updateMaximizeState();

signals:
    // The close button was pressed; the window's owner decides whether to
    // close (the title bar never closes the window itself).
    void signalCloseApp();
    // The "system menu" button was pressed.
    void signalSystemMenu();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private slots:
    void onMinimize();
    void onMaximize();

private:
    void keepHeight();

    QLabel* m_iconLabel = nullptr;
    QLabel* m_titleLabel = nullptr;
    QPushButton* m_infoBtn = nullptr;
    QPushButton* m_minBtn = nullptr;
    QPushButton* m_maxBtn = nullptr;
    QPushButton* m_closeBtn = nullptr;
    QPoint m_dragOffset;
    bool m_dragging = false;
};

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~MainWindow() override;

    // Turns the cover on (shown over coverRect() and raised) or off (hidden).
    void setCover(bool on);
    bool covered() const { return m_covered; }
    // The cover layer itself (for tests and for raising widgets above it).
    QWidget* coverWidget() const { return m_cover; }

protected:
    // The part of the window the cover lies over: the whole window here.
    virtual QRect coverRect() const;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* m_cover = nullptr;
    bool m_covered = false;
};

class ToolMainWindow : public MainWindow {
    Q_OBJECT
public:
    explicit ToolMainWindow(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~ToolMainWindow() override;

    WindowTitle* winTitle() const { return m_title; }
    // The content widget under the title bar.
    QWidget* getSetupUiWidget() const { return m_setupUiWidget; }

    // Window title, shown in the title bar too.
    void setAppTitle(const QString& title);
    // Window icon from an image path (resource paths included), shown in the
    // title bar too. A path that gives no image clears the title bar's icon.
    void setAppIcon(const QString& path);

    // Raises the status bar above children moved over it (sliding pages).
    void raiseStatusBar();

protected:
    // Below the title bar: the title bar stays usable while covered.
    QRect coverRect() const override;
    void changeEvent(QEvent* event) override;

private:
    WindowTitle* m_title = nullptr;
    QWidget* m_setupUiWidget = nullptr;
};

} // namespace velui
