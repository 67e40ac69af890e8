/*
 * Destroys one asset, matched by address, leaving references to it dangling.
 */
#include "platform/core/assets.h"

#include <algorithm>

namespace tr {

void Assets::destroy(const Object& asset) {
  std::erase_if(items_, [&](auto& a) { return a.get() == &asset; });
}

}  // namespace tr
