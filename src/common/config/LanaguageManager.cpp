/*
 * Turns the configured language number into a list of translation files and installs them in list
 * order; Qt searches the newest translator first. Both loading methods add to one vector, which
 * owns the translators until destruction. The application object must exist before loading, as Qt
 * installs no translator without it.
 */
#include "LanaguageManager.h"

#include "ConfigureManager.h"

#include "core/velui_core.h"
#include "core/velui_singleton.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTranslator>

namespace vel {

LanaguageManager *LanaguageManager::instance()
{
    return velui::UiSingleton<LanaguageManager>::Instance();
}

LanaguageManager::~LanaguageManager()
{
    // A translator removes itself from the application when deleted.
    for (QTranslator *t : m_translators)
        delete t;
    m_translators.clear();
}

void LanaguageManager::loadTranslators(QString baseName)
{
    m_language = static_cast<int>(ConfigureManager::instance()->getTranslator());

    QStringList names;
    switch (m_language) {
    case 0:
        names << baseName + QStringLiteral("_en.qm") << QStringLiteral("Tavrix_en.qm")
              << QStringLiteral("Morvane_en.qm") << QStringLiteral("harbrook_en.qm");
        m_locale = QLocale(QLocale::English, QLocale::UnitedStates);
        break;
    case 1:
        names << baseName + QStringLiteral("_zh.qm") << QStringLiteral("qt_zh_CN.qm")
              << QStringLiteral("Tavrix_zh.qm") << QStringLiteral("Morvane_zh.qm")
              << QStringLiteral("harbrook_zh.qm");
        m_locale = QLocale(QLocale::Chinese, QLocale::China);
        break;
    // An unknown number stays in m_language, while m_locale keeps its earlier value.
    default:
        break;
    }
    // last() below needs a non-empty list.
    if (names.isEmpty())
        return;

    const QString dir = velui::GetTargetPath() + QStringLiteral("translations/");
    // Stops one short: for language 0, i runs 0 to 2 and harbrook_en.qm is left for
    // installTranslator.
    for (int i = 0; i + 1 < names.size(); ++i) {
        QTranslator *t = new QTranslator;
        t->load(names.at(i), dir);
        QCoreApplication::installTranslator(t);
        m_translators.push_back(t);
    }
    installTranslator(names.last());
}

void LanaguageManager::installTranslator(const QString &fileName)
{
    QTranslator *t = new QTranslator;
    t->load(fileName, velui::GetTargetPath() + QStringLiteral("translations/"));
    QCoreApplication::installTranslator(t);
    // Qt takes no ownership on installing, so the pointer is kept for the destructor.
    m_translators.push_back(t);
}

} // namespace vel
