#pragma once

#include <QFactoryInterface>
#include <QObject>
#include <QStringList>

namespace Tapestra {

// The skin plug-in. Its object carries no state: loading the library is what
// makes the image and style-sheet trees available (see TapestraResources.cpp).
class TapestraPlugin : public QObject, public QFactoryInterface
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "com.qt-project.Qt.Tapestra.QFactoryInterface" FILE "TapestraPlugin.json")
    Q_INTERFACES(QFactoryInterface)

public:
    explicit TapestraPlugin(QObject *parent = nullptr);
    ~TapestraPlugin() override;

    // Every target is accepted; the skin needs nothing from it.
    virtual bool acceptTarget(QObject *target);

    QStringList keys() const override;
};

} // namespace Tapestra
