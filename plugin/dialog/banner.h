// The banner across the top of the configuration dialog, drawn here rather
// than shipped as an image: 383 x 59 pixels in 256 colours, the player's
// play mark beside the plug-in's name.
#pragma once

#include "platform/resource.h"

constexpr int kBannerWidth = 383;
constexpr int kBannerHeight = 59;

platform::BitmapData DrawBanner();
