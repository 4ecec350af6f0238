#pragma once
// "setup.xml": start-up options of the program folder.
//
// Each child element of the root is one setting: its element name is the key,
// the text of its own child element "Value" is the value. Settings are only
// changed, never added, so the file must already hold every key that is written.

#include <QList>
#include <QString>

#include <vector>

class QTextCodec;

namespace velui {
template <typename T> class UiSingleton;
}

namespace vel {

// One setting: key name and value.
class Configure
{
public:
    Configure() = default;

    QString name() const { return m_name; }
    QString value() const { return m_value; }
    void setName(const QString &name) { m_name = name; }
    void setValue(const QString &value) { m_value = value; }
    void set(const QString &name, const QString &value)
    {
        m_name = name;
        m_value = value;
    }

private:
    QString m_name;
    QString m_value;
};

// The settings of "setup.xml", addressed by key index:
//   0 Translator, 1 Languages, 2 LogLevel, 3 VersionType, 4 PingThread,
//   5 TaskThread, 6 LogSaveDay, 7 Skin, 8 FirstStart.
// Used on the GUI thread only.
class ConfigureManager
{
public:
    enum KeyIndex {
        Translator = 0,
        Languages = 1,
        LogLevel = 2,
        VersionType = 3,
        PingThread = 4,
        TaskThread = 5,
        LogSaveDay = 6,
        Skin = 7,
        FirstStart = 8,
    };

    // The one manager, created thread-safely on first use and deleted at exit.
    static ConfigureManager *instance();

    ~ConfigureManager();
    ConfigureManager(const ConfigureManager &) = delete;
    ConfigureManager &operator=(const ConfigureManager &) = delete;

    // Drops the held settings and reads the file's settings in document order.
    // False when the file cannot be read or parsed: nothing is held then and the
    // path of the last successful load is kept.
    bool loadXML(const QString &path);

    // The key of an index; empty for any index outside 0..8.
    static QString keyName(int index);
    // The first held setting of that key, or null.
    Configure *findConfigure(int index) const;

    // Values read as base-10 numbers; a text that is no number reads 0.
    unsigned getTranslator() const;    // missing: 0
    QList<unsigned> getLanguages() const;  // split at ",", empty parts kept; missing: empty
    int getIntValue(int index) const;  // missing: -1
    int getVersionType() const;        // missing or -1: 1
    int getPingThread() const;         // missing: -1
    int getTaskThread() const;         // missing: -1
    int getLogSaveDay() const;         // missing: -1
    unsigned getFirstStart() const;    // missing: 0

    // Reloads the file last loaded, sets the "Value" text of the first element of
    // the key (and the held setting of that key), and saves the file. False, and
    // the file left unchanged, when nothing was loaded, the file cannot be read,
    // no element has that key, the value cannot be set, or the save fails.
    bool setValue(int index, const QString &value);

    // Deletes the held settings.
    void clear();
    // The "System" text codec taken at construction.
    QTextCodec *codec() const { return m_codec; }

private:
    friend class velui::UiSingleton<ConfigureManager>;
    ConfigureManager();

    std::vector<Configure *> m_configures;
    QTextCodec *m_codec = nullptr;
    QString m_path;
};

} // namespace vel
