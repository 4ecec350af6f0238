#pragma once
// The content of the earlier configuration window: the three settings pages
// (0 basic, 1 disk, 2 e-mail) in a vertically sliding page stack and a
// column of three step buttons that choose the page. The stored settings are
// read into the pages once, when the page is built; saveConfig stores them
// again.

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
    enum PageId { BasicPage = 0, DiskPage = 1, EmailPage = 2 };

    explicit ConfigMainPage(QWidget* parent = nullptr);
    ~ConfigMainPage() override;

    // Stores the e-mail and system settings taken from the e-mail and basic
    // pages in one transaction (the disk choice, the backup mode and the
    // current build's plan-switch flag stay as stored), then applies start
    // with the session and the automatic log-on. False, with "Save failed."
    // shown and the stored settings as they were, when the settings could
    // not be stored (nothing is applied then); false with "Auto start could
    // not be set." when the autostart entry could not be written or removed
    // (the settings are stored).
    bool saveConfig();

    // One step down or up, while the page stack can switch.
    void showNextPage();
    void showPreviousPage();

    int currentPage() const { return m_currentPage; }
    BasicParametersWidget* basicPage() const { return m_basicPage; }
    DiskParametersWidget* diskPage() const { return m_diskPage; }
    EmailParametersWidget* emailPage() const { return m_emailPage; }
    AnimationGroupWidget* pageStack() const { return m_pageStack; }

public slots:
    // Marks step type (0..2) as the current one; any other value only
    // becomes the current index.
    void onShowConfig(int type);

private slots:
    // A step button was clicked: the step of the page the stack shows is
    // marked (a click during a slide changes nothing).
    void onStepClicked();

private:
    void initPages();
    void loadConfig();
    void initConnection();
    void showPage(int id);

    Ui::ConfigMainPage* ui;
    BasicParametersWidget* m_basicPage = nullptr;
    DiskParametersWidget* m_diskPage = nullptr;
    EmailParametersWidget* m_emailPage = nullptr;
    AnimationGroupWidget* m_pageStack = nullptr;
    int m_currentPage = 0;
};
