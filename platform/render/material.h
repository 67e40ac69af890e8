#pragma once
// A material: a shader by name and a bag of named properties (floats, colours, textures) with
// shader keywords that select compiled variants. Materials are shared assets: every renderer or
// image using one sees its changes.
//
// Shaders of the renderer: "standard" (lit, "_Color", "_MainTex", "_Glossiness" 0..1, usual 0.2),
// "unlit" ("_Color", "_MainTex"), "ui" (the default for UI images), and the effect shaders
// registered in the ShaderLibrary, named for their driver. Meshes also read the colour
// "_MainTex_ST" (UV scale x, y and offset z, w; default 1, 1, 0, 0) and the float "_Cull"
// (0 draws both sides). A renderQueue of 2500 or more is drawn blended, far to near.

#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>

#include "platform/core/math.h"
#include "platform/core/object.h"

namespace tr {

class Texture;

class Material final : public Object {
 public:
  Material() = default;
  explicit Material(std::string shaderName) : shader(std::move(shaderName)) {}

  std::string shader = "standard";
  int renderQueue = 2000;  // draw order: 2000 opaque, 3000 transparent

  void setFloat(std::string_view property, float v);
  float getFloat(std::string_view property, float fallback = 0) const;
  bool hasFloat(std::string_view property) const { return floats_.find(property) != floats_.end(); }
  void setColor(std::string_view property, vec4 c);
  vec4 getColor(std::string_view property, vec4 fallback = vec4(1)) const;
  void setTexture(std::string_view property, const Ref<Texture>& t);  // an empty Ref clears it
  Ref<Texture> getTexture(std::string_view property) const;

  // "_MainTex" and "_Color".
  Ref<Texture> mainTexture() const { return getTexture("_MainTex"); }
  void setMainTexture(const Ref<Texture>& t) { setTexture("_MainTex", t); }
  vec4 color() const { return getColor("_Color"); }
  void setColor(vec4 c) { setColor("_Color", c); }

  void enableKeyword(std::string_view k);
  void disableKeyword(std::string_view k);
  bool isKeywordEnabled(std::string_view k) const { return keywords_.find(k) != keywords_.end(); }
  const std::set<std::string, std::less<>>& keywords() const { return keywords_; }

  const std::map<std::string, float, std::less<>>& floats() const { return floats_; }
  const std::map<std::string, vec4, std::less<>>& colors() const { return colors_; }
  const std::map<std::string, Ref<Texture>, std::less<>>& textures() const { return textures_; }
  uint64_t version() const { return version_; }

  // Told the name of each property or keyword as it is written, in write order, so the order of
  // a material's writers can be watched; empty (the usual case) costs one test per write.
  std::function<void(std::string_view written)> onWrite;

 private:
  void wrote(std::string_view written);

  std::map<std::string, float, std::less<>> floats_;
  std::map<std::string, vec4, std::less<>> colors_;
  std::map<std::string, Ref<Texture>, std::less<>> textures_;
  std::set<std::string, std::less<>> keywords_;
  uint64_t version_ = 1;
};

}  // namespace tr
