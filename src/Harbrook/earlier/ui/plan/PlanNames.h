#pragma once
// Plan names as the plan records hold them: local 8-bit text (UTF-8 here) in
// a 33-byte field, cut to at most 32 bytes without splitting a character and
// zero-filled. Both plan pages store, show and compare names through these,
// so a name check compares what would be stored with what is stored.

#include <QString>

using PlanNameField = char[33];

// The field's text as Qt text.
QString planNameText(const PlanNameField& field);
// Stores name into the field (cut, zero-filled).
void setPlanName(PlanNameField& field, const QString& name);
// True when name, once stored, equals the field's text.
bool isStoredPlanName(const PlanNameField& field, const QString& name);
