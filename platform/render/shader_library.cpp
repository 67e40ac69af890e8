/*
 * Keeps one program-wide list of shader sources, searched by name. Adding under an existing name
 * changes that entry in place and raises its version, so a pointer from find shows the new source
 * and its holder can notice the change. Only remove ends an entry's life.
 */
#include "platform/render/shader_library.h"

#include <algorithm>
#include <memory>

namespace tr {

namespace {
// Pointers handed out stay valid while the entry exists: entries are held by pointer.
std::vector<std::unique_ptr<ShaderSource>>& entries() {
  // Built on first use, so registration also works during static initialisation.
  static std::vector<std::unique_ptr<ShaderSource>> list;
  return list;
}
}  // namespace

void ShaderLibrary::add(std::string name, std::string fragment, std::vector<std::string> keywords) {
  for (auto& e : entries())
    if (e->name == name) {
      e->fragment = std::move(fragment);
      e->keywords = std::move(keywords);
      ++e->version;
      return;
    }
  entries().push_back(std::make_unique<ShaderSource>(
      ShaderSource{std::move(name), std::move(fragment), std::move(keywords), 1}));
}

const ShaderSource* ShaderLibrary::find(std::string_view name) {
  for (auto& e : entries())
    if (e->name == name) return e.get();
  return nullptr;
}

void ShaderLibrary::remove(std::string_view name) {
  std::erase_if(entries(), [&](const auto& e) { return e->name == name; });
}

std::vector<std::string> ShaderLibrary::names() {
  std::vector<std::string> out;
  for (auto& e : entries()) out.push_back(e->name);
  return out;
}

}  // namespace tr
