// Every character the game scene shows is one the page's fonts keep (web/font-unicodes.txt, the
// list the web build cuts the fonts down to): a text with any other would show as a box there.
// The texts are read from every object of the scene as built, then after every frame of two
// whole levels (one with the reward, one without) and of the pause panel with its switches
// turned off and the reset confirmation open.

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/autoplayer.h"
#include "game/game_manager.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/render/gl/font_atlas.h"
#include "platform/ui/text.h"
#include "scenes/game_scene.h"
#include "scenes/pause_panel.h"
#include "tests/support/autoplay.h"
#include "tests/support/game_scene_fixture.h"

namespace tr::test {
namespace {

// The ranges of the list, in pyftsubset's --unicodes-file form: U+XXXX or U+XXXX-YYYY, comma- or
// space-separated, '#' to the line's end a comment.
std::vector<std::pair<char32_t, char32_t>> readRanges(const std::string& path) {
  std::ifstream in(path);
  EXPECT_TRUE(in) << "cannot read " << path;
  std::vector<std::pair<char32_t, char32_t>> out;
  std::string line;
  while (std::getline(in, line)) {
    line = line.substr(0, line.find('#'));
    for (char& c : line)
      if (c == ',') c = ' ';
    std::istringstream words(line);
    std::string w;
    while (words >> w) {
      if (w.rfind("U+", 0) == 0 || w.rfind("u+", 0) == 0) w = w.substr(2);
      const size_t dash = w.find('-');
      const auto first = static_cast<char32_t>(std::stoul(w.substr(0, dash), nullptr, 16));
      const auto last = dash == std::string::npos
                            ? first
                            : static_cast<char32_t>(std::stoul(w.substr(dash + 1), nullptr, 16));
      out.emplace_back(first, last);
    }
  }
  return out;
}

class ShownText : public GameSceneFixture {
 protected:
  ShownText() : GameSceneFixture(3) {}
  std::set<std::pair<std::string, std::string>> shown;  // (object, text)

  void collect() {
    for (const auto& go : engine.scene()->objects())
      if (go)
        if (const Text* t = go->getComponent<Text>(); t && !t->text().empty())
          shown.emplace(go->name, t->text());
  }
  void playLevel(FinishChoice choice, uint64_t seed) {
    engine.loadScene(0);
    const AutoplayOptions o = autoplayOptions(1, seed, choice, 1);
    Autoplayer player(o, nullptr);
    autoplay(engine, player, o, [&] { collect(); });
    EXPECT_EQ(player.finished().size(), 1u) << player.error();
  }
};

TEST_F(ShownText, EveryCharacterOfTheGamesTextsIsInThePageFont) {
  const auto ranges = readRanges(THROWRUN_FONT_UNICODES);
  ASSERT_FALSE(ranges.empty());
  auto kept = [&](char32_t c) {
    for (auto [first, last] : ranges)
      if (c >= first && c <= last) return true;
    return false;
  };
  // The renderer's stand-in for a missing character must itself be there.
  EXPECT_TRUE(kept(U'\uFFFD'));

  startLoading();
  collect();
  playLevel(FinishChoice::Reward, 1);
  playLevel(FinishChoice::NoThanks, 2);
  engine.runFrame(kFrame);  // the next level, loaded
  auto& panel = *engine.scene()->findComponent<PausePanel>();
  panel.Open();
  for (auto& s : panel.Switches) panel.Toggle(s.key);
  panel.AskReset();
  engine.runFrame(kFrame);
  collect();

  // The texts this test must have seen, or it proves nothing.
  for (const char* expected : {"THROWRUN", "Level 3", "Complete!", "Get Reward", "2x", "Off"}) {
    bool seen = false;
    for (const auto& [object, text] : shown) seen = seen || text == expected;
    EXPECT_TRUE(seen) << "\"" << expected << "\" was never shown";
  }
  for (const auto& [object, text] : shown)
    for (char32_t c : decodeUtf8(text))  // as the renderer reads it
      EXPECT_TRUE(kept(c)) << object << " shows \"" << text << "\" with U+" << std::hex
                           << std::uppercase << static_cast<uint32_t>(c)
                           << ", which the page's fonts do not have: add it to "
                           << THROWRUN_FONT_UNICODES;
}

}  // namespace
}  // namespace tr::test
