#pragma once
// The content of the system configuration window: a navigation column and
// the three settings pages (0 backup disks, 1 e-mail notices, 2 other
// parameters) in a vertically sliding page stack. It loads the pages from the
// stored settings and stores them again in one save sequence.

#include <QWidget>

class AnimationGroupWidget;
class BasicParametersWidget;
class DiskParametersWidget;
class EmailParametersWidget;
class QButtonGroup;

namespace Ui {
class ConfigMainPage;
}

class ConfigMainPage : public QWidget {
    Q_OBJECT
public:
    explicit ConfigMainPage(QWidget* parent = nullptr);
    ~ConfigMainPage() override;

    // Fills the three pages from the stored settings and shows page 0.
    void loadConfig();
    // Checks the pages; a failing page is shown with its message.
    bool check();
    // Checks, builds fresh settings records from the pages and stores them,
    // applies start with the session and reports changes by the two signals.
    // False when the check failed, the disk change was declined, or a store
    // failed (then "Save failed." is shown, the stored settings and the
    // page's values stay as they were and nothing is signalled), or when the
    // start-with-session entry could not be written (the settings are stored
    // and their changes signalled; the failure is shown).
    bool saveConfig();
    void setFocusToCurrentPage();
    void nextPage();
    void previousPage();
    void setOkButton(QWidget* button);
    void setCancelButton(QWidget* button);

    int currentPage() const { return m_currentPage; }
    DiskParametersWidget* diskPage() const { return m_diskPage; }
    EmailParametersWidget* emailPage() const { return m_emailPage; }
    BasicParametersWidget* basicPage() const { return m_basicPage; }
    AnimationGroupWidget* pageStack() const { return m_pageStack; }

signals:
    void signalDiskChanged();
    void signalParaNumChanged(int number);

public slots:
    void onShowConfig(int id);

private slots:
    void onNavigationClicked(int id);

private:
    void initConnection();
    // Shows the page at once (after a slide under way has ended).
    void showPage(int id);
    QWidget* firstFocusWidget(int id) const;

    Ui::ConfigMainPage* ui;
    DiskParametersWidget* m_diskPage;
    EmailParametersWidget* m_emailPage;
    BasicParametersWidget* m_basicPage;
    AnimationGroupWidget* m_pageStack;
    QWidget* m_okButton = nullptr;
    QWidget* m_cancelButton = nullptr;
    int m_currentPage = 0;
    QButtonGroup* m_textButtons;
    QButtonGroup* m_toolButtons;
};
