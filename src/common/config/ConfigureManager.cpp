/*
 * Holds the settings of an XML file in memory, serves them as numbers, and writes single changes
 * back. loadXML has to succeed once before setValue can work, because it records the path that
 * setValue reads and saves. The getters look a setting up through findConfigure and convert its
 * text on each call. The Configure objects belong to the manager, so pointers from findConfigure
 * die with the next clear or loadXML.
 */
#include "ConfigureManager.h"

#include "core/velui_singleton.h"
#include "xml/GenericDS.h"

#include <QStringList>
#include <QTextCodec>

namespace vel {

namespace {

// keyName indexes this table directly, so its order must match KeyIndex.
const char *const kKeys[] = {"Translator", "Languages", "LogLevel",   "VersionType", "PingThread",
                             "TaskThread", "LogSaveDay", "Skin", "FirstStart"};
const char *const kValueElement = "Value";

int toInt(const QString &text)
{
    bool ok = false;
    const int v = text.toInt(&ok, 10);
    return ok ? v : 0;
}

// A negative number does not convert either, so "-1" reads 0.
unsigned toUnsigned(const QString &text)
{
    bool ok = false;
    const unsigned v = text.toUInt(&ok, 10);
    return ok ? v : 0;
}

} // namespace

ConfigureManager *ConfigureManager::instance()
{
    return velui::UiSingleton<ConfigureManager>::Instance();
}

// The codec belongs to Qt, which is why the destructor leaves it alone.
ConfigureManager::ConfigureManager()
    : m_codec(QTextCodec::codecForName("System"))
{
}

ConfigureManager::~ConfigureManager()
{
    clear();
}

void ConfigureManager::clear()
{
    for (Configure *c : m_configures)
        delete c;
    m_configures.clear();
}

bool ConfigureManager::loadXML(const QString &path)
{
    // Runs before the file is tried, so after a failed load the getters give their values for
    // missing settings.
    clear();
    velui::GenericDS ds;
    if (!ds.loadXML(path))
        return false;
    m_path = path;
    for (int i = 0; i < ds.GetChildrenCount(); ++i) {
        velui::GenericDS *child = ds.GetChild(i);
        velui::GenericDS *value = child->FindChild(kValueElement);
        Configure *c = new Configure;
        // An element without "Value" is still held, with an empty text, so getIntValue gives 0 for
        // it and not -1.
        c->set(child->GetName(), value ? value->GetValue() : QString());
        m_configures.push_back(c);
    }
    return true;
}

QString ConfigureManager::keyName(int index)
{
    if (index < 0 || index >= static_cast<int>(sizeof kKeys / sizeof kKeys[0]))
        return QString();
    return QString::fromLatin1(kKeys[index]);
}

Configure *ConfigureManager::findConfigure(int index) const
{
    const QString key = keyName(index);
    if (key.isEmpty())
        return nullptr;
    // With duplicate names the first one wins, matching the element that setValue changes.
    for (Configure *c : m_configures)
        if (c->name() == key)
            return c;
    return nullptr;
}

unsigned ConfigureManager::getTranslator() const
{
    const Configure *c = findConfigure(Translator);
    return c ? toUnsigned(c->value()) : 0;
}

QList<unsigned> ConfigureManager::getLanguages() const
{
    QList<unsigned> list;
    const Configure *c = findConfigure(Languages);
    if (!c)
        return list;
    // "1,,3" gives 1, 0, 3, and an empty value gives a single 0.
    for (const QString &part : c->value().split(QLatin1Char(','), Qt::KeepEmptyParts))
        list.append(toUnsigned(part));
    return list;
}

int ConfigureManager::getIntValue(int index) const
{
    const Configure *c = findConfigure(index);
    return c ? toInt(c->value()) : -1;
}

int ConfigureManager::getVersionType() const
{
    const int v = getIntValue(VersionType);
    // A stored "-1" also becomes 1, while a text that is no number stays 0.
    return v == -1 ? 1 : v;
}

int ConfigureManager::getPingThread() const
{
    return getIntValue(PingThread);
}

int ConfigureManager::getTaskThread() const
{
    return getIntValue(TaskThread);
}

int ConfigureManager::getLogSaveDay() const
{
    return getIntValue(LogSaveDay);
}

unsigned ConfigureManager::getFirstStart() const
{
    const Configure *c = findConfigure(FirstStart);
    return c ? toUnsigned(c->value()) : 0;
}

bool ConfigureManager::setValue(int index, const QString &value)
{
    if (m_path.isEmpty())
        return false;
    // Working on a fresh read keeps changes made to other settings in the file since the last
    // load.
    velui::GenericDS ds;
    if (!ds.loadXML(m_path))
        return false;
    const QString key = keyName(index);
    for (int i = 0; i < ds.GetChildrenCount(); ++i) {
        velui::GenericDS *child = ds.GetChild(i);
        if (child->GetName() != key)
            continue;
        velui::GenericDS *valueElement = child->FindChild(kValueElement);
        const bool accepted = valueElement && valueElement->SetValue(value);
        // This happens before accepted is tested, so the held setting can change even when the
        // call returns false.
        if (Configure *held = findConfigure(index))
            held->setValue(value);
        if (!accepted)
            return false;
        return ds.SaveXML(m_path);
    }
    return false;
}

} // namespace vel
