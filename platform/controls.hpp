#pragma once
// The standard controls in one include: containers, text, buttons, fields,
// sliders, bars, scroll views, dialogs and plain drawing controls.

#include "platform/button.hpp"
#include "platform/color_rect.hpp"
#include "platform/confirm_dialog.hpp"
#include "platform/containers.hpp"
#include "platform/draw_control.hpp"
#include "platform/label.hpp"
#include "platform/progress_bar.hpp"
#include "platform/scroll_view.hpp"
#include "platform/slider.hpp"
#include "platform/switch.hpp"
#include "platform/text_field.hpp"
#include "platform/texture_rect.hpp"
#include "platform/theme.hpp"
