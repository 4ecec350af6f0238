#pragma once
// Installs the translation files of the interface language chosen in
// "setup.xml" (key Translator: 0 English, 1 Chinese) from the program folder's
// "translations/" folder.

#include <QLocale>
#include <QString>

#include <vector>

class QTranslator;

namespace velui {
template <typename T> class UiSingleton;
}

namespace vel {

class LanaguageManager
{
public:
    // The one manager, created thread-safely on first use and deleted at exit.
    static LanaguageManager *instance();

    ~LanaguageManager();
    LanaguageManager(const LanaguageManager &) = delete;
    LanaguageManager &operator=(const LanaguageManager &) = delete;

    // Installs, in this order (later ones take precedence):
    //   0: baseName_en.qm, Tavrix_en.qm, Morvane_en.qm, harbrook_en.qm (locale en_US)
    //   1: baseName_zh.qm, qt_zh_CN.qm, Tavrix_zh.qm, Morvane_zh.qm, harbrook_zh.qm
    //      (locale zh_CN)
    // Other language numbers install nothing and keep the locale. A missing file
    // leaves its texts untranslated.
    void loadTranslators(QString baseName);
    // Loads one file from the translations folder and installs it.
    void installTranslator(const QString &fileName);

    int language() const { return m_language; }
    QLocale locale() const { return m_locale; }

private:
    friend class velui::UiSingleton<LanaguageManager>;
    LanaguageManager() = default;

    QLocale m_locale;
    std::vector<QTranslator *> m_translators;
    int m_language = 0;
};

} // namespace vel
