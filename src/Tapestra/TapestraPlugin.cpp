/*
 * Reports the single key "Tapestra" and accepts every target passed in.
 */
#include "TapestraPlugin.h"

namespace Tapestra {

TapestraPlugin::TapestraPlugin(QObject *parent)
    : QObject(parent)
{
}

TapestraPlugin::~TapestraPlugin() = default;

bool TapestraPlugin::acceptTarget(QObject *target)
{
    // The pointer is never dereferenced, so null is accepted too.
    Q_UNUSED(target);
    return true;
}

QStringList TapestraPlugin::keys() const
{
    return QStringList{QStringLiteral("Tapestra")};
}

} // namespace Tapestra
