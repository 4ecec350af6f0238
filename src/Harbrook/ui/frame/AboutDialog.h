#pragma once
// The about box: a small frameless drop-down under the right end of the main
// window's title bar with "User Manual(F1)", "About", "Open Source License"
// and, in version type 0, "Check Update". It hides itself when it loses the
// activation.

#include <velui_widget.h>

#include <QUrl>

#include <functional>

class AboutPopupDialog;

namespace Ui {
class AboutDialog;
}

class AboutDialog : public velui::Widget {
    Q_OBJECT
public:
    // Opens a URL with the desktop; true when it was handed over.
    using UrlOpener = std::function<bool(const QUrl&)>;

    explicit AboutDialog(QWidget* parent = nullptr);
    ~AboutDialog() override;

    // The version text of the "About" popup.
    QString versionText() const;
    AboutPopupDialog* aboutPopupDialog() const { return m_aboutPopupDialog; }

    // Replaces the way the manual and the licence folder are opened (by
    // default QDesktopServices::openUrl); an empty function restores it.
    static void setUrlOpener(UrlOpener opener);

    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void signalCheckUpdate();

public slots:
    // Opens the user manual "help.pdf" of the program folder; false (after a
    // warning) when there is none or it cannot be opened.
    bool onUserManual();

private slots:
    void onAbout();
    void onSourceLicense();

private:
    void initUi();
    void initConnection();

    Ui::AboutDialog* m_ui;
    AboutPopupDialog* m_aboutPopupDialog = nullptr;
};
