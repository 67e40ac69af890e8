#include "app/window_runner.h"
#include "platform/core/number_text.h"

namespace tr {

// Apart from the window runner, so builds without a window still check the option.
std::optional<glm::ivec2> parseWindowSize(std::string_view text) {
  size_t x = text.find('x');
  if (x == std::string_view::npos) return std::nullopt;
  auto side = [](std::string_view t) -> std::optional<int> {
    std::optional<int> v = parseWholeNumber<int>(t);
    if (!v || *v < kMinWindowSide || *v > kMaxWindowSide) return std::nullopt;
    return v;
  };
  auto w = side(text.substr(0, x)), h = side(text.substr(x + 1));
  if (!w || !h) return std::nullopt;
  return glm::ivec2(*w, *h);
}

}  // namespace tr
