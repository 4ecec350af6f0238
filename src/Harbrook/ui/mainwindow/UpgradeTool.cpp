/*
 * Lets a user learn of, fetch and silence new program versions. The constructor reads the settings
 * file once, keeping the server address and the prompt flag and handing the address to the upgrade
 * library object. checkUpdate and onUpgrade both work through that shared object and read their
 * outcome from its last result. The check box leads to setPrompt, which changes the flag in memory
 * first and then the file.
 */
#include "UpgradeTool.h"

#include "ui_UpgradeTool.h"

#include <core/velui_core.h>
#include <share_tools.h>
#include <widgets/ConnectReport.h>
#include <xml/GenericDS.h>

#include <QImage>
#include <QPixmap>

namespace {

const QString kSettingsFile = QStringLiteral("Upgrade.xml");

// The Value child of the named element of a loaded settings file.
velui::GenericDS* settingValue(velui::GenericDS& root, const QString& name)
{
    // Gives null when the element or its Value is absent, so callers must test the result. The
    // node belongs to root's tree, which is why setPrompt can change it and then save root.
    velui::GenericDS* element = root.FindChild(name);
    return element ? element->FindChild(QStringLiteral("Value")) : nullptr;
}

} // namespace

UpgradeTool::UpgradeTool(upgrade::tagAppProperty appProperty, QWidget* parent)
    : velui::BaseDialog(false, false, false, false, true, true, true, parent)
    , m_ui(new Ui::UpgradeToolClass)
    , m_appProperty(std::move(appProperty))
{
    // The dialog base has its own layout: the form goes into its centre area.
    auto* form = new QWidget;
    m_ui->setupUi(form);
    // setupUi was given the inner form, so the dialog itself has to be named here.
    setObjectName(QStringLiteral("UpgradeToolClass"));
    setCenterWidget(form, 0);
    init();
    initConnection();
}

UpgradeTool::~UpgradeTool()
{
    delete m_ui;
}

void UpgradeTool::init()
{
    SetFixedSize(420, 198);
    getConfirmButtom()->setText(tr("Upgrade"));
    setTitle(tr("Upgrade"));
    m_ui->iconLabel->setPixmap(QPixmap::fromImage(QImage(QStringLiteral(":/Trevale/Public/Image/Public/warn.png"))));

    velui::GenericDS settings;
    settings.loadXML(velui::GetTargetPathFile(kSettingsFile));
    const velui::GenericDS* address = settingValue(settings, QStringLiteral("ServerAddress"));
    m_serverAddress = address ? address->GetValue() : QString();
    const velui::GenericDS* prompt = settingValue(settings, QStringLiteral("Prompt"));
    // toInt gives 0 for empty or non-numeric text, so a missing setting ends as "no prompt"; "1"
    // gives false.
    m_isNoPrompt = (prompt ? prompt->GetValue() : QString()).toInt() == 0;

    m_upgrade = std::make_shared<upgrade::Upgrade>();
    m_upgrade->setServerAddr(m_serverAddress.toUtf8().toStdString());
}

void UpgradeTool::initConnection()
{
    // initConnection is public and may be called again; UniqueConnection refuses a second
    // identical connection, so one state change still runs the slot once.
    HARBROOK_CHECK_CONNECT(connect(m_ui->checkBox, &QCheckBox::stateChanged, this,
                                   &UpgradeTool::onCheckBoxStateChange, Qt::UniqueConnection));
}

void UpgradeTool::setAppProperty(const upgrade::tagAppProperty& appProperty)
{
    m_appProperty = appProperty;
}

void UpgradeTool::setNewVersion(const QString& version)
{
    m_newVersion = version;
    m_ui->versionLabel->setText(version);
}

void UpgradeTool::checkUpdate()
{
    std::string version;
    const bool isNeedUpdate = m_upgrade->checkUpdate(version, m_appProperty);
    // False means either "nothing newer" or a failed check. Listeners get the same false for both;
    // lastResult separates them so that just the failure is logged. A reported "2.1" is shown as
    // "V2.1".
    if (isNeedUpdate)
        setNewVersion(QStringLiteral("V") + QString::fromStdString(version));
    else if (m_upgrade->lastResult() != upgrade::Result::NotNewer)
        ShareTools::debugMessage(QStringLiteral("upgrade check failed: %1")
                                     .arg(QString::fromStdString(m_upgrade->lastErrorText())));
    // Emitted last, so a directly connected slot already finds the new text in newVersion().
    emit signalUpdateCheckOver(isNeedUpdate);
}

void UpgradeTool::setPrompt(bool prompt)
{
    // Set before the file is touched: the choice holds for this object even when the early returns
    // below leave the file unchanged.
    m_isNoPrompt = !prompt;
    // Only an existing setting is changed: a missing file or element stays
    // missing (reading it gives "no prompt" anyway).
    const QString path = velui::GetTargetPathFile(kSettingsFile);
    // The file is loaded afresh so that its other elements are written back with the one changed
    // value.
    velui::GenericDS settings;
    if (!settings.loadXML(path))
        return;
    velui::GenericDS* value = settingValue(settings, QStringLiteral("Prompt"));
    if (!value)
        return;
    value->SetValue(prompt ? QStringLiteral("1") : QStringLiteral("0"));
    settings.SaveXML(path);
}

void UpgradeTool::onUpgrade()
{
    m_upgrade->dowmloadPackage();
    if (m_upgrade->lastResult() == upgrade::Result::Ok)
        ShareTools::debugMessage(QStringLiteral("upgrade package saved to %1")
                                     .arg(QString::fromStdString(m_upgrade->downloadedPackage())));
    else
        ShareTools::debugMessage(QStringLiteral("upgrade package refused: %1")
                                     .arg(QString::fromStdString(m_upgrade->lastErrorText())));
}

void UpgradeTool::onCheckBoxStateChange(int state)
{
    // The box means "No Prompt", so its state is the inverse of the argument. A partially checked
    // state changes nothing.
    if (state == Qt::Unchecked)
        setPrompt(true);
    else if (state == Qt::Checked)
        setPrompt(false);
}
