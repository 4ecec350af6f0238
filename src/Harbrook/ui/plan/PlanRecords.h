#pragma once
// Plan records as the two plan pages handle them: names in their stored
// form, the comparison of a working record with the stored one, and the
// channel pairs of a plan.

#include <QByteArray>
#include <QString>

#include "records/records.h"

namespace PlanRecords {

// Width of a plan name field: 32 bytes of text and the terminator.
const size_t kNameWidth = sizeof(GROUP_INFO::GroupName);

// The stored form of a name: local 8-bit text cut to whole characters within
// 32 bytes. Two names are the same plan name when these forms are equal.
QByteArray storedName(const QString &name);
// Writes the name into a 33-byte name field, zero-filled.
void setName(char *field, const QString &name);
// The text of a stored name field.
QString nameText(const char *field);
// True for a field that holds a name (the slot is in use).
inline bool isNamed(const char *field)
{
    return field[0] != '\0';
}

// Every field of the two records compares equal.
bool samePlan(const GROUP_INFO &a, const GROUP_INFO &b);
bool samePlan(const MANUAL_PLAN_INFO &a, const MANUAL_PLAN_INFO &b);

// A pair that names a channel: neither field is -1.
inline bool holdsChannel(const PLAN_CHANNEL &pair)
{
    return pair.DeviceID != -1 && pair.CameraIndex != -1;
}
// The plan holds at least one channel.
bool hasChannel(const PLAN_CHANNEL *pairs);
// Index of the first pair whose device slot is -1; -1 when none is free.
int firstFreePair(const PLAN_CHANNEL *pairs);
// Sorts the leading run of used pairs (up to the first pair whose device
// slot is -1) by device slot, then camera index.
void sortChannels(PLAN_CHANNEL *pairs);

} // namespace PlanRecords
