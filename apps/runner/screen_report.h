#pragma once
// The screen as a check reads it: every text with the box its glyphs cover (laid out by the
// baked font exactly as the renderer lays it out), every drawn button and image with its
// rect, in draw order. The window app's --texts writes it as JSON; the screen walk checks it.
#include <nlohmann/json.hpp>

#include "engine/ui/screen_check.h"

namespace runner {

// The box the glyphs of `text` cover in `rect` at `fontPixels`, with the text's alignment.
engine::UiRect MeasureGlyphs(const engine::Text& text, const engine::UiRect& rect, float fontPixels);

// What the UI draws now, texts measured by MeasureGlyphs.
engine::ScreenContents ReportScreen(engine::World& world);

// {"screen": [w, h],
//  "texts":   [{"path", "text", "rect", "glyphs", "fontPixels", "color"}],
//  "buttons": [{"path", "rect"}], "images": [{"path", "rect"}]}
// Rects are [minX, minY, maxX, maxY] in pixels from the bottom-left; each list in draw order.
nlohmann::ordered_json ScreenReportJson(const engine::ScreenContents& contents);

}  // namespace runner
