#pragma once
// The GUI toolkit's widgets, dialogs and helpers in one include.

#include "share_tools.h"
#include "velui_controls.h"
#include "velui_dialogs.h"
#include "velui_tablewidget.h"
#include "velui_testing.h"
#include "velui_widget.h"
#include "velui_inputs.h"
#include "velui_views.h"
