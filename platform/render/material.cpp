/*
 * Stores a material's properties and keywords by name. Each setter ends in wrote, which raises the
 * version and tells onWrite, so even a write that changes nothing is counted; getters give a
 * fallback or an empty Ref for a missing name.
 */
#include "platform/render/material.h"

#include "platform/render/texture.h"

namespace tr {

namespace {
template <class Map, class V>
void put(Map& m, std::string_view name, const V& v) {
  // The maps compare with std::less<>, so a string_view is looked up without building a string.
  auto it = m.find(name);
  if (it != m.end()) it->second = v;  // no allocation when the property exists
  else m.emplace(std::string(name), v);
}
}  // namespace

void Material::wrote(std::string_view written) {
  // Raised after the value is stored and before the hook runs, so a listener sees both as new.
  ++version_;
  if (onWrite) onWrite(written);
}

void Material::setFloat(std::string_view property, float v) {
  put(floats_, property, v);
  wrote(property);
}

float Material::getFloat(std::string_view property, float fallback) const {
  auto it = floats_.find(property);
  return it == floats_.end() ? fallback : it->second;
}

void Material::setColor(std::string_view property, vec4 c) {
  put(colors_, property, c);
  wrote(property);
}

vec4 Material::getColor(std::string_view property, vec4 fallback) const {
  auto it = colors_.find(property);
  return it == colors_.end() ? fallback : it->second;
}

void Material::setTexture(std::string_view property, const Ref<Texture>& t) {
  put(textures_, property, t);
  wrote(property);
}

Ref<Texture> Material::getTexture(std::string_view property) const {
  auto it = textures_.find(property);
  return it == textures_.end() ? Ref<Texture>() : it->second;
}

void Material::enableKeyword(std::string_view k) {
  if (keywords_.find(k) == keywords_.end()) keywords_.emplace(k);
  wrote(k);
}

void Material::disableKeyword(std::string_view k) {
  auto it = keywords_.find(k);
  if (it != keywords_.end()) keywords_.erase(it);
  wrote(k);
}

}  // namespace tr
