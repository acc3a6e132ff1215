#pragma once

#include <QIcon>

namespace panel {

// The icons of the panel-side pages: our own SVG drawings in the plug-in's resources, drawn at
// 32 x 32 pixels.
inline constexpr const char* kIconSecurityLoop = "loop-security";
inline constexpr const char* kIconFireLoop = "loop-fire";
inline constexpr const char* kIconFlagFast = "flag-fast";
inline constexpr const char* kIconFlagDelay = "flag-delay";
inline constexpr const char* kIconFlagAutoArm = "flag-autoarm";
inline constexpr const char* kIconFlagAllDay = "flag-allday";
inline constexpr const char* kIconFlagSilent = "flag-silent";
inline constexpr const char* kIconFlagInversion = "flag-inversion";

inline constexpr int kPanelIconSize = 32;

// The icon of that name; a null icon when the plug-in has no such drawing.
QIcon PanelIcon(const char* name);

}  // namespace panel
