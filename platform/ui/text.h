#pragma once
// A UI text label. Every change of its text is written to the trace.

#include <string>

#include "platform/core/component.h"

namespace tr {

class Text final : public Behaviour<Text> {
 public:
  enum class Align : uint8_t { Left, Center, Right };

  vec4 color{1, 1, 1, 1};
  float fontSize = 64;  // reference pixels
  Align alignment = Align::Center;
  bool bold = true;
  vec4 outlineColor{0, 0, 0, 0.6f};  // alpha 0: no outline
  bool raycastTarget = false;

  const std::string& text() const { return text_; }
  void setText(std::string value);
  // Scene data: the text before the scene starts (not traced).
  void initialText(std::string value) { text_ = std::move(value); }
  float alpha() const { return color.a; }
  void setAlpha(float a) { color.a = a; }

 private:
  std::string text_;
};

}  // namespace tr
