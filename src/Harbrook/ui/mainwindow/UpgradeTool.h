#pragma once
// The upgrade check: asks the upgrade library whether a newer version of the
// program exists and offers it in a small dialog with the new version, an
// "Upgrade" button (which downloads the package) and a "No Prompt" box.
//
// "Upgrade.xml" in the program folder holds the upgrade server's address and
// whether a newer version is to be offered at all:
//
//     <Upgrade>
//         <ServerAddress><Value>https://...</Value></ServerAddress>
//         <Prompt><Value>1</Value></Prompt>
//     </Upgrade>
//
// A missing file or element reads as no address and no prompting. GUI thread
// only; checkUpdate and onUpgrade block it until the library answers.

#include <upgrade.h>
#include <velui_dialogs.h>

#include <QString>

#include <memory>

namespace Ui {
class UpgradeToolClass;
}

class UpgradeTool : public velui::BaseDialog {
    Q_OBJECT
public:
    UpgradeTool(upgrade::tagAppProperty appProperty, QWidget* parent = nullptr);
    ~UpgradeTool() override;

    // Asks the library; emits signalUpdateCheckOver before it returns. With a
    // newer version its number becomes the dialog's and newVersion().
    void checkUpdate();
    // Prompting on (true) or off; written to "Upgrade.xml" when the file has
    // the setting (a missing file or element is left as it is).
    void setPrompt(bool prompt);

    // "V" followed by the version last reported as newer; empty before.
    QString newVersion() const { return m_newVersion; }
    void setNewVersion(const QString& version);
    // True when no dialog is wanted for a newer version.
    bool isNoPrompt() const { return m_isNoPrompt; }
    QString serverAddress() const { return m_serverAddress; }

    void setAppProperty(const upgrade::tagAppProperty& appProperty);
    void initConnection();

signals:
    void signalUpdateCheckOver(bool isNeedUpdate);

public slots:
    // Downloads the package of the newer version into the program's download
    // folder (the library checks it and never runs it).
    void onUpgrade();

private slots:
    void onCheckBoxStateChange(int state);

private:
    void init();

    Ui::UpgradeToolClass* m_ui;
    std::shared_ptr<upgrade::Upgrade> m_upgrade;
    upgrade::tagAppProperty m_appProperty;
    bool m_isNoPrompt = false;
    QString m_serverAddress;
    QString m_newVersion;
};
