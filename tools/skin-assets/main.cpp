// skin-assets: renders the pictures of the skin plug-in.
//
//   skin-assets <images.qrc> <output folder> [<contact sheet.png>]
//
// Every <file> entry of the resource list is drawn from its recipe (see
// recipes.cpp) into the output folder under the entry's path; the resource
// list is copied next to the pictures last, so that rcc finds them and a
// build step that depends on the copy runs after all pictures exist. An entry
// without a recipe, or a recipe without an entry, fails the run. The contact
// sheet shows every picture on a light and on a dark tile with its resource
// name, for a person to check the set at a glance.

#include "gif.h"
#include "glyphs.h"
#include "recipes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSet>
#include <QTextStream>
#include <QXmlStreamReader>

#include <cstdio>

namespace {

struct Entry
{
    QString resourcePath; // as the program names it, e.g. ":/Tapestra/.../ic_backnow .png"
    QString diskPath;     // below the output folder, plain ASCII
};

bool readEntries(const QString &qrcPath, QVector<Entry> &entries, QString &error)
{
    QFile f(qrcPath);
    if (!f.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("cannot open %1").arg(qrcPath);
        return false;
    }
    QXmlStreamReader xml(&f);
    QString prefix;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("qresource")) {
            prefix = xml.attributes().value(QLatin1String("prefix")).toString();
        } else if (xml.name() == QLatin1String("file")) {
            const QString alias = xml.attributes().value(QLatin1String("alias")).toString();
            const QString path = xml.readElementText().trimmed();
            const QString name = alias.isEmpty() ? path : alias;
            entries.push_back({QStringLiteral(":") + prefix + QLatin1Char('/') + name, path});
        }
    }
    if (xml.hasError()) {
        error = QStringLiteral("%1: %2").arg(qrcPath, xml.errorString());
        return false;
    }
    return true;
}

QVector<QImage> renderFrames(const skin::Recipe &recipe)
{
    QVector<QImage> frames;
    for (int i = 0; i < recipe.frames; ++i) {
        QImage img(recipe.size, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        recipe.draw(p, i);
        p.end();
        frames.push_back(img.convertToFormat(QImage::Format_ARGB32));
    }
    return frames;
}

void drawChecker(QPainter &p, const QRect &r, const QColor &a, const QColor &b)
{
    p.fillRect(r, a);
    const int step = 8;
    for (int y = r.top(); y < r.bottom(); y += step)
        for (int x = r.left() + ((y - r.top()) / step % 2) * step; x < r.right(); x += 2 * step)
            p.fillRect(QRect(x, y, step, step).intersected(r), b);
}

QImage contactSheet(const QVector<Entry> &entries, const QVector<QImage> &firstFrames)
{
    const int columns = 8;
    const QSize tile(72, 72);
    const QSize cell(2 * tile.width() + 24, tile.height() + 44);
    const int rows = (entries.size() + columns - 1) / columns;
    QImage sheet(columns * cell.width(), rows * cell.height(), QImage::Format_ARGB32);
    sheet.fill(Qt::white);
    QPainter p(&sheet);
    QFont font = p.font();
    font.setPixelSize(10);
    p.setFont(font);
    for (int i = 0; i < entries.size(); ++i) {
        const QPoint origin((i % columns) * cell.width() + 8, (i / columns) * cell.height() + 6);
        const QImage &img = firstFrames[i];
        // Small pictures are doubled so that their details can be seen.
        QImage shown = img;
        if (img.width() <= 32 && img.height() <= 32)
            shown = img.scaled(img.size() * 2, Qt::KeepAspectRatio, Qt::FastTransformation);
        if (shown.width() > tile.width() || shown.height() > tile.height())
            shown = shown.scaled(tile, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        for (int t = 0; t < 2; ++t) {
            const QRect r(origin + QPoint(t * (tile.width() + 8), 0), tile);
            if (t == 0)
                drawChecker(p, r, QColor(0xFF, 0xFF, 0xFF), QColor(0xEE, 0xEE, 0xEE));
            else
                drawChecker(p, r, QColor(0x3A, 0x3A, 0x3A), QColor(0x30, 0x30, 0x30));
            p.drawImage(r.center() - QPoint(shown.width() / 2, shown.height() / 2), shown);
        }
        const QString name = entries[i].resourcePath.section(QLatin1Char('/'), -2);
        const QRect label(origin.x(), origin.y() + tile.height() + 2, cell.width() - 12, 34);
        p.setPen(QColor(0x33, 0x33, 0x33));
        p.drawText(label, Qt::AlignLeft | Qt::AlignTop | Qt::TextWrapAnywhere,
                   QStringLiteral("%1  %2x%3").arg(name).arg(img.width()).arg(img.height()));
    }
    p.end();
    return sheet;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3 || args.size() > 4) {
        std::fprintf(stderr, "usage: skin-assets <images.qrc> <output folder> [<contact sheet.png>]\n");
        return 2;
    }
    const QString qrcPath = args[1];
    const QDir outDir(args[2]);

    QVector<Entry> entries;
    QString error;
    if (!readEntries(qrcPath, entries, error)) {
        std::fprintf(stderr, "skin-assets: %s\n", qPrintable(error));
        return 1;
    }

    const auto &table = skin::recipes();
    QSet<QString> used;
    QVector<QImage> firstFrames;
    int failures = 0;
    for (const Entry &e : entries) {
        const auto it = table.constFind(e.diskPath);
        if (it == table.constEnd()) {
            std::fprintf(stderr, "skin-assets: no drawing for %s (%s)\n", qPrintable(e.diskPath),
                         qPrintable(e.resourcePath));
            ++failures;
            firstFrames.push_back(QImage(1, 1, QImage::Format_ARGB32));
            continue;
        }
        used.insert(e.diskPath);
        const QVector<QImage> frames = renderFrames(*it);
        firstFrames.push_back(frames.first());
        const QString target = outDir.filePath(e.diskPath);
        QDir().mkpath(QFileInfo(target).absolutePath());
        bool ok = false;
        if (e.diskPath.endsWith(QLatin1String(".gif"))) {
            QFile f(target);
            ok = f.open(QIODevice::WriteOnly)
                && f.write(skin::encodeGif(frames, it->delayMs, skin::colour::accent)) > 0;
        } else {
            ok = frames.first().save(target, "PNG");
        }
        if (!ok) {
            std::fprintf(stderr, "skin-assets: cannot write %s\n", qPrintable(target));
            ++failures;
        }
    }
    for (auto it = table.constBegin(); it != table.constEnd(); ++it) {
        if (!used.contains(it.key())) {
            std::fprintf(stderr, "skin-assets: drawing %s is in no resource entry\n", qPrintable(it.key()));
            ++failures;
        }
    }
    if (failures > 0)
        return 1;

    if (args.size() == 4 && !contactSheet(entries, firstFrames).save(args[3], "PNG")) {
        std::fprintf(stderr, "skin-assets: cannot write %s\n", qPrintable(args[3]));
        return 1;
    }

    // The copy of the resource list goes last: its time stamp marks a complete set.
    QFile source(qrcPath);
    QFile copy(outDir.filePath(QFileInfo(qrcPath).fileName()));
    if (!source.open(QIODevice::ReadOnly) || !copy.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || copy.write(source.readAll()) < 0) {
        std::fprintf(stderr, "skin-assets: cannot write %s\n", qPrintable(copy.fileName()));
        return 1;
    }
    return 0;
}
