/*
 * Converts plan names between Qt text and the fixed byte field through velui's conversions.
 */
#include "plan/PlanNames.h"

#include "utils/utils.h"

#include <core/velui_core.h>

#include <cstring>

QString planNameText(const PlanNameField& field)
{
    return velui::ConvertToUnicode(QByteArray::fromStdString(fieldText(field)));
}

void setPlanName(PlanNameField& field, const QString& name)
{
    copyTextCut(field, velui::ConvertFromUnicode(name));
}

bool isStoredPlanName(const PlanNameField& field, const QString& name)
{
    PlanNameField stored;
    setPlanName(stored, name);
    // Two names that differ only past the 32-byte cut count as equal.
    return std::strncmp(stored, field, sizeof stored) == 0;
}
