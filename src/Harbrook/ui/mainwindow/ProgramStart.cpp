#include "ProgramStart.h"

#include "UpgradeTool.h"

#include <velui_dialogs.h>
#include <widgets/ConnectReport.h>

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace {

const QString kTipIcon = QStringLiteral(":/Tapestra/Harbrook/Images/Harbrook/icon/tip.png");

} // namespace

StartGeometry startGeometry(const QSize& available)
{
    if (available.width() >= 800 && available.height() >= 800)
        return {QSize(1280, 800), QSize()};
    return {available, QSize(available.width() - 5, available.height() - 5)};
}

void applyStartGeometry(QWidget& window)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const StartGeometry geometry = startGeometry(screen ? screen->availableGeometry().size() : QSize(1280, 800));
    if (geometry.minimumSize.isValid())
        window.setMinimumSize(geometry.minimumSize);
    window.resize(geometry.size);
}

QString versionFromText(const QString& versionText)
{
    QString compact;
    for (const QChar c : versionText) {
        if (!c.isSpace())
            compact.append(c);
    }
    const int build = compact.indexOf(QLatin1String("build"), 0, Qt::CaseInsensitive);
    return build < 1 ? compact.mid(1) : compact.mid(1, build - 1);
}

upgrade::tagAppProperty startAppProperty(int language, int versionType, const QString& versionText)
{
    upgrade::tagAppProperty property;
    property.language = language;
    property.versionType = versionType;
    property.productName = "Harbrook";
    property.version = versionFromText(versionText).toStdString();
    return property;
}

UpdateCheckHandlers::UpdateCheckHandlers(UpgradeTool& tool, QWidget& window, QObject* parent)
    : QObject(parent)
    , m_tool(tool)
    , m_window(window)
{
}

void UpdateCheckHandlers::prepare(int versionType)
{
    HARBROOK_CHECK_CONNECT(connect(&m_tool, &UpgradeTool::signalUpdateCheckOver, this,
                                   &UpdateCheckHandlers::onUpdateCheckOver));
    if (versionType == 0)
        m_tool.checkUpdate();
    HARBROOK_CHECK_CONNECT(connect(&m_window, SIGNAL(signalCheckUpdate()), this, SLOT(onCheckUpdate())));
}

void UpdateCheckHandlers::onUpdateCheckOver(bool isNeedUpdate)
{
    if (!isNeedUpdate) {
        if (m_userCheck) {
            velui::LightTipDialogManager::showLightTipInfo(kTipIcon, QObject::tr("Currently the latest version."),
                                                           &m_window);
            m_userCheck = false;
        }
        return;
    }
    const QString version = m_tool.newVersion();
    if (m_tool.isNoPrompt() || version == QLatin1String("V") || version == QLatin1String("v"))
        return;
    if (m_tool.exec() == QDialog::Accepted)
        m_tool.onUpgrade();
}

void UpdateCheckHandlers::onCheckUpdate()
{
    m_userCheck = true;
    m_tool.setPrompt(true);
    m_tool.checkUpdate();
}
