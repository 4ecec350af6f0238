#pragma once
// Checks of the interface languages shared by both builds' tests: the entries
// of a .ts file, the texts a widget tree shows (labels, buttons, tab texts,
// group titles, combo items, placeholders, tool tips, window titles, item
// view headers and cells), and whether a shown text is left in English.
#include "framework/ToolApplicationHull.h"

#include <velui_views.h>

#include <QApplication>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <QTabBar>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QVector>
#include <QWidget>
#include <QXmlStreamReader>

namespace translation_test {

struct TsMessage
{
    QString context;
    QString source;
    QString translation;
    bool unfinished = false;
};

// The messages of a .ts file; empty when it cannot be read.
inline QVector<TsMessage> readTs(const QString &path)
{
    QVector<TsMessage> out;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return out;
    QXmlStreamReader xml(&file);
    QString context;
    TsMessage message;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QStringRef name = xml.name();
        if (name == QLatin1String("name")) {
            context = xml.readElementText();
        } else if (name == QLatin1String("message")) {
            message = TsMessage();
            message.context = context;
        } else if (name == QLatin1String("source")) {
            message.source = xml.readElementText();
        } else if (name == QLatin1String("translation")) {
            message.unfinished = xml.attributes().value(QLatin1String("type")) == QLatin1String("unfinished");
            message.translation = xml.readElementText();
            out.push_back(message);
        }
    }
    return xml.hasError() ? QVector<TsMessage>() : out;
}

inline QString tsPath(const char *file)
{
    return QStringLiteral(HARBROOK_SOURCE_DIR "/translations/") + QLatin1String(file);
}

// What the Chinese files give: every text that a translation can show.
struct Catalog
{
    QSet<QString> translations;
    // English sources whose English file entry mends them, with the mended text.
    QHash<QString, QString> englishFixes;

    static Catalog load()
    {
        Catalog c;
        for (const char *file : {"harbrook_zh.ts", "Tavrix_zh.ts", "Morvane_zh.ts", "Quayhold_zh.ts"})
            for (const TsMessage &m : readTs(tsPath(file)))
                c.translations.insert(m.translation);
        for (const char *file : {"harbrook_en.ts", "Tavrix_en.ts", "Morvane_en.ts"})
            for (const TsMessage &m : readTs(tsPath(file)))
                if (!m.unfinished && !m.translation.isEmpty() && m.translation != m.source)
                    c.englishFixes.insert(m.source, m.translation);
        return c;
    }
};

struct ShownText
{
    QString text;
    QString where; // class and object name of the widget that shows it
};

inline QString plain(const QString &text)
{
    const QString t = Qt::mightBeRichText(text) ? QTextDocumentFragment::fromHtml(text).toPlainText() : text;
    return t.trimmed();
}

inline void addModelTexts(const QAbstractItemModel *model, const QModelIndex &parent, const QString &where,
                          QVector<ShownText> &out, int depth = 0)
{
    if (!model || depth > 3)
        return;
    const int rows = qMin(model->rowCount(parent), 200);
    const int columns = model->columnCount(parent);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const QModelIndex index = model->index(r, c, parent);
            for (int role : {int(Qt::DisplayRole), int(Qt::ToolTipRole), int(velui::FirstPixmapTipRole),
                             int(velui::SecondPixmapTipRole), int(velui::ThirdPixmapTipRole)}) {
                const QVariant v = model->data(index, role);
                if (v.type() == QVariant::String)
                    out.push_back({v.toString(), where + QStringLiteral(" cell")});
            }
        }
        addModelTexts(model, model->index(r, 0, parent), where, out, depth + 1);
    }
}

// Every text that root and its descendants show or can show (hidden widgets
// included: an error label shows only now and then, but still shows).
inline QVector<ShownText> shownTexts(QWidget *root)
{
    QVector<ShownText> out;
    QList<QWidget *> widgets = root->findChildren<QWidget *>();
    widgets.prepend(root);
    for (QWidget *w : widgets) {
        const QString where = QLatin1String(w->metaObject()->className()) + QLatin1Char('#') + w->objectName();
        auto add = [&](const QString &text, const char *what) {
            const QString t = plain(text);
            if (!t.isEmpty())
                out.push_back({t, where + QLatin1Char(' ') + QLatin1String(what)});
        };
        if (w->isWindow())
            add(w->windowTitle(), "window title");
        add(w->toolTip(), "tool tip");
        if (auto *label = qobject_cast<QLabel *>(w))
            add(label->text(), "text");
        if (auto *button = qobject_cast<QAbstractButton *>(w))
            add(button->text(), "text");
        if (auto *edit = qobject_cast<QLineEdit *>(w))
            add(edit->placeholderText(), "placeholder");
        if (auto *edit = qobject_cast<QTextEdit *>(w))
            add(edit->placeholderText(), "placeholder");
        if (auto *edit = qobject_cast<QPlainTextEdit *>(w))
            add(edit->placeholderText(), "placeholder");
        if (auto *group = qobject_cast<QGroupBox *>(w))
            add(group->title(), "title");
        if (auto *combo = qobject_cast<QComboBox *>(w))
            for (int i = 0; i < combo->count(); ++i)
                add(combo->itemText(i), "item");
        if (auto *tabs = qobject_cast<QTabBar *>(w))
            for (int i = 0; i < tabs->count(); ++i)
                add(tabs->tabText(i), "tab");
        if (auto *view = qobject_cast<QAbstractItemView *>(w)) {
            if (QAbstractItemModel *model = view->model()) {
                for (int c = 0; c < model->columnCount(); ++c)
                    add(model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString(), "header");
                addModelTexts(model, view->rootIndex(), where, out);
            }
        }
    }
    return out;
}

// A text left in the source language: it holds letters, no Chinese character,
// is none of the Chinese files' translations (those the same in both
// languages, such as "IP"), and matches no pattern of the page's data.
inline bool untranslated(const QString &text, const Catalog &catalog, const QVector<QRegularExpression> &data)
{
    static const QRegularExpression letters(QStringLiteral("[A-Za-z]"));
    static const QRegularExpression chinese(QStringLiteral("[\\x{3400}-\\x{9FFF}\\x{FF00}-\\x{FFEF}]"));
    if (!text.contains(letters) || text.contains(chinese) || catalog.translations.contains(text))
        return false;
    for (const QRegularExpression &pattern : data)
        if (pattern.match(text).hasMatch())
            return false;
    return true;
}

// The faults of one page: texts left in English (language 1), or sources
// shown although the English file mends them (language 0).
inline QStringList faults(QWidget *page, int language, const Catalog &catalog,
                          const QVector<QRegularExpression> &data)
{
    QStringList out;
    for (const ShownText &s : shownTexts(page)) {
        const bool bad = language == 1 ? untranslated(s.text, catalog, data) : catalog.englishFixes.contains(s.text);
        if (bad)
            out << s.where + QStringLiteral(": \"") + s.text + QLatin1Char('"');
    }
    out.removeDuplicates();
    return out;
}

// The language of this test run: HARBROOK_TEST_LANGUAGE (0 English, 1 Chinese,
// the default), as "Translator" of setup.xml.
inline int testLanguage()
{
    return qgetenv("HARBROOK_TEST_LANGUAGE") == "0" ? 0 : 1;
}

// Starts the program's framework in the program folder (HARBROOK_APP_DIR) as
// the program does: setup.xml with "Translator" set to language, the build's
// translations and skin; the framework installs the language's files.
inline bool startInLanguage(const QString &folder, int language)
{
    for (const char *name : {"translations", "libTapestra.so"})
        if (!QFile::link(QStringLiteral(HARBROOK_BIN_DIR "/") + QLatin1String(name),
                         folder + QLatin1Char('/') + QLatin1String(name)))
            return false;
    QFile setup(folder + QStringLiteral("/setup.xml"));
    if (!setup.open(QIODevice::WriteOnly))
        return false;
    setup.write(QStringLiteral("<Setup><Translator><Value>%1</Value></Translator><FirstStart><Value>1</Value>"
                               "</FirstStart></Setup>\n")
                    .arg(language)
                    .toUtf8());
    setup.close();
    static int argc = 1;
    static char name[] = "translation_test";
    static char *argv[] = {name, nullptr};
    vel::ToolApplicationHull *hull = vel::ToolApplicationHull::instance();
    return hull->initialize(argc, argv, QStringLiteral("setup.xml"), QStringLiteral("Quayhold"), true) &&
           hull->language() == language;
}

} // namespace translation_test
