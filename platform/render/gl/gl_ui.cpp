/*
 * Turns the scene's canvas tree into screen-space triangles and draws them over the frame. buildUi
 * resets the shared vertex and batch lists and walks the canvases; images and texts append
 * vertices, and pushBatch records each element's range. submitUi then uploads the font atlas if it
 * changed, sends the vertices in one buffer and draws the batches in list order without a depth
 * test, so that order alone decides what covers what. Batches hold raw material pointers, so those
 * materials must live until submitUi has run.
 */
#include <algorithm>
#include <array>
#include <cmath>

#include "platform/render/gl/gl_renderer_impl.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_event_system.h"
#include "platform/ui/ui_rect.h"

namespace tr {

using namespace gldetail;

void GlRenderer::Impl::buildUi(Engine& engine, Scene& scene) {
  // Emptied before the early return, so a scene without a UIEventSystem leaves no batches of the
  // last frame for submitUi.
  uiVerts.clear();
  uiBatches.clear();
  uiScreen = engine.screenSize();
  uiCovers = false;
  auto* events = scene.findSystem<UIEventSystem>();
  if (!events) return;
  // The atlas may be emptied only here, before any text is laid out: later, vertices already
  // emitted would keep the UVs of glyphs no longer there.
  if (font.full()) font.clear();
  for (Canvas* canvas : events->canvases()) walkUi(canvas->gameObject(), engine);
}

// Depth first in hierarchy order: later siblings and children draw on top.
void GlRenderer::Impl::walkUi(GameObject& go, Engine& engine) {
  if (!go.activeSelf()) return;
  if (auto* rect = go.getComponent<UIRect>()) {
    if (auto* img = go.getComponent<Image>(); img && img->enabled()) emitImage(*img, *rect);
    if (auto* txt = go.getComponent<Text>(); txt && txt->enabled()) emitText(*txt, *rect);
  }
  for (Transform* child : go.transform().children()) walkUi(child->gameObject(), engine);
}

// Takes everything from firstVertex to the end of uiVerts, so callers note the size before
// emitting. Two texts of 4 and 2 glyphs starting at vertex 12 give 12 with count 24, then 36 with
// count 12, merged into one draw of 36 vertices.
void GlRenderer::Impl::pushBatch(Program* p, const Material* m, GLuint tex, bool text,
                                 size_t firstVertex) {
  const GLint first = GLint(firstVertex), count = GLint(uiVerts.size() - firstVertex);
  if (count <= 0) return;
  if (!uiBatches.empty()) {
    UiBatch& last = uiBatches.back();
    // Effect materials are fed per image, so their draws never merge.
    if (last.program == p && last.texture == tex && last.text == text && last.material == m &&
        !(m && m->shader != "ui") && last.first + last.count == first) {
      last.count += count;
      return;
    }
  }
  uiBatches.push_back({p, m, tex, text, first, count});
}

void GlRenderer::Impl::quad(const vec2 c[4], const vec2 uv[4], vec4 color) {
  for (int k : {0, 1, 2, 0, 2, 3}) uiVerts.push_back({c[k], uv[k], color, vec4(0), 0});
}

void GlRenderer::Impl::emitImage(const Image& img, const UIRect& rect) {
  Material& mat = img.materialForRendering();
  const bool effect = mat.shader != "ui";
  // An effect material gets its properties through applyMaterial in submitUi; a "ui" one does not,
  // so its colour has to go into the vertices here.
  vec4 tint = effect ? img.color : img.color * mat.color();
  if (tint.a <= 0) return;  // nothing to see, effect or not
  const float fill = std::clamp(img.fillAmount, 0.f, 1.f);
  if (img.fill != Image::Fill::None && fill <= 0) return;
  Program* p = program(Kind::Ui, &mat);
  if (!p) return;
  const Texture* sprite = img.sprite ? img.sprite.get() : mat.mainTexture().get();
  GLuint tex = texture(sprite);

  vec2 lo, hi;
  rect.screenRect(lo, hi);
  const Transform& tf = rect.transform();
  const vec2 pivotPos = vec2(tf.position());
  const quat rot = tf.rotation();
  // |w| is the cosine of half the angle, so turns under about half a degree count as none; the
  // absolute value is needed because q and -q are the same rotation.
  const bool rotated = std::fabs(rot.w) < 0.99999f;
  // Plain, opaque and over the whole screen (a loading screen): nothing drawn before shows.
  if (!effect && !sprite && tint.a >= 1 && !rotated &&
      (img.fill == Image::Fill::None || fill >= 1) && lo.x <= 0 && lo.y <= 0 &&
      hi.x >= uiScreen.x && hi.y >= uiScreen.y)
    uiCovers = true;
  auto at = [&](vec2 q) {  // a point of the rect, turned with the element
    if (!rotated) return q;
    return pivotPos + vec2(rot * vec3(q - pivotPos, 0));
  };
  const size_t first = uiVerts.size();
  auto rectQuad = [&](vec2 a, vec2 b, vec2 uva, vec2 uvb) {
    const vec2 c[4] = {at(a), at({a.x, b.y}), at(b), at({b.x, a.y})};
    const vec2 uv[4] = {uva, {uva.x, uvb.y}, uvb, {uvb.x, uva.y}};
    quad(c, uv, tint);
  };
  const vec2 size = hi - lo;
  // Linear fills cut the picture (nine-sliced or not) at the fill edge, UVs cut with it.
  vec2 keepLo = lo, keepHi = hi;
  // For a rect from x 100 to 300 filled to 0.25, origin 1 keeps 250..300 and any other value keeps
  // 100..150.
  if (img.fill == Image::Fill::Horizontal || img.fill == Image::Fill::Vertical) {
    const int axis = img.fill == Image::Fill::Horizontal ? 0 : 1;
    if (img.fillOrigin == 1) keepLo[axis] = hi[axis] - size[axis] * fill;
    else keepHi[axis] = lo[axis] + size[axis] * fill;
  }
  // Cuts in unrotated space, before rectQuad turns the corners. When a whole picture over 100..300
  // is kept only up to 150, the right UV becomes 50 / 200 = 0.25, so the image is cropped rather
  // than squeezed.
  auto keptQuad = [&](vec2 a, vec2 b, vec2 uva, vec2 uvb) {
    vec2 ca = glm::max(a, keepLo), cb = glm::min(b, keepHi);
    if (cb.x <= ca.x || cb.y <= ca.y) return;
    const vec2 span = glm::max(b - a, vec2(1e-6f));
    rectQuad(ca, cb, uva + (uvb - uva) * (ca - a) / span, uva + (uvb - uva) * (cb - a) / span);
  };
  if (img.fill == Image::Fill::Radial360) {
    // Clockwise from the origin side (0 bottom, 1 right, 2 top, 3 left), a fan from the centre
    // through the rect's edge, with the corners as exact steps.
    const float start =
        std::array<float, 4>{-90.f, 0.f, 90.f, 180.f}[size_t(std::clamp(img.fillOrigin, 0, 3))];
    const float sweep = 360.f * fill;
    std::vector<float> angles;
    const int steps = 48;
    for (int i = 0; i <= steps; ++i) angles.push_back(start - sweep * float(i) / float(steps));
    // A chord between two steps would cut off a corner lying between them. The sweep can reach
    // from 180 down to -450, hence the extra turns. A corner that is also a step only adds an
    // empty triangle.
    for (float corner : {45.f, 135.f, 225.f, 315.f})
      for (int turn = -2; turn <= 1; ++turn) {
        float a = corner + 360.f * float(turn);
        if (a < start && a > start - sweep) angles.push_back(a);
      }
    std::sort(angles.begin(), angles.end(), std::greater<float>());
    const vec2 centre = (lo + hi) * 0.5f;
    // Angles are measured in the square, not in pixels, so 45 degrees gives (1, 1) and meets the
    // corner whatever the rect's proportions.
    auto edge = [&](float deg) {
      vec2 d(std::cos(glm::radians(deg)), std::sin(glm::radians(deg)));
      d /= std::max(std::fabs(d.x), std::fabs(d.y));  // onto the unit square
      return d;                                       // -1..1 across the rect
    };
    for (size_t i = 0; i + 1 < angles.size(); ++i) {
      vec2 e0 = edge(angles[i]), e1 = edge(angles[i + 1]);
      const vec2 pts[3] = {vec2(0), e0, e1};
      for (const vec2& q : pts) {
        vec2 uv = q * 0.5f + 0.5f;
        uiVerts.push_back({at(centre + q * size * 0.5f), uv, tint, vec4(0), 0});
      }
    }
  } else if (sprite && sprite->border != vec4(0)) {
    // Nine slices: the border stays at one texel per reference pixel.
    const vec3 s = tf.lossyScale();
    const vec2 tsize(float(sprite->width()), float(sprite->height()));
    vec2 bl(sprite->border.x, sprite->border.y), tr(sprite->border.z, sprite->border.w);
    vec2 blPx = bl * vec2(std::fabs(s.x), std::fabs(s.y)),
         trPx = tr * vec2(std::fabs(s.x), std::fabs(s.y));
    // With 20 pixel borders on both sides of a rect 30 wide, room is 30 / 40 = 0.75 and each
    // border shrinks to 15, leaving no middle column. One factor serves both axes so corners keep
    // their shape, and the UVs stay put so the whole border still shows.
    const vec2 room = size / glm::max(blPx + trPx, vec2(1e-6f));
    const float shrink = std::min({1.f, room.x, room.y});
    blPx *= shrink;
    trPx *= shrink;
    const float xs[4] = {lo.x, lo.x + blPx.x, hi.x - trPx.x, hi.x};
    const float ys[4] = {lo.y, lo.y + blPx.y, hi.y - trPx.y, hi.y};
    const float us[4] = {0, bl.x / tsize.x, 1 - tr.x / tsize.x, 1};
    const float vs[4] = {0, bl.y / tsize.y, 1 - tr.y / tsize.y, 1};
    for (int j = 0; j < 3; ++j)
      for (int i = 0; i < 3; ++i)
        if (xs[i + 1] > xs[i] && ys[j + 1] > ys[j])
          keptQuad({xs[i], ys[j]}, {xs[i + 1], ys[j + 1]}, {us[i], vs[j]}, {us[i + 1], vs[j + 1]});
  } else {
    keptQuad(lo, hi, vec2(0), vec2(1));
  }
  pushBatch(p, &mat, tex, false, first);
}

void GlRenderer::Impl::emitText(const Text& text, const UIRect& rect) {
  if (text.text().empty() || text.color.a <= 0) return;
  // Set before loading, so a failed load is not repeated for every text in every frame.
  if (!fontTried) {
    fontTried = true;
    std::string error;
    if (!font.load(FontAtlas::defaultFontPath(false), FontAtlas::defaultFontPath(true), error))
      warnOnce("text is not drawn: " + error);
  }
  if (!font.loaded()) return;
  Program* p = program(Kind::Text, nullptr);
  if (!p) return;
  vec2 lo, hi;
  rect.screenRect(lo, hi);
  const float scale = std::fabs(rect.transform().lossyScale().y);
  const int px = int(std::lround(text.fontSize * scale));
  if (px < 2) return;
  const bool bold = text.bold;
  const FontAtlas::Metrics metrics = font.metrics(bold, px);
  // 1 within the atlas's size range; outside it the glyphs come at the nearest allowed size, and
  // their measures are scaled by this to reach px.
  const float pxScale =
      float(px) / float(std::clamp(px, FontAtlas::kMinPixels, FontAtlas::kMaxPixels));
  const float radius = text.outlineColor.a > 0
                           ? std::clamp(float(px) * 0.07f, 1.f, float(FontAtlas::kMargin - 1))
                           : 0;

  // Lines: breaks at '\n', and word wrap when a line is wider than the rect.
  // Laid out in kept strings and lines (every label, every frame).
  std::u32string& all = textAll_;
  decodeUtf8(text.text(), all);
  // The drawing loop below repeats this fallback (replacement glyph, then half the font size); the
  // two must agree or wrapping and alignment go wrong.
  auto advanceOf = [&](char32_t c) {
    const FontAtlas::Glyph* g = font.glyph(bold, px, c);
    if (!g) g = font.glyph(bold, px, U'\uFFFD');
    return g ? g->advance * pxScale : float(px) * 0.5f;
  };
  auto widthOf = [&](const std::u32string& s) {
    float wsum = 0;
    for (size_t i = 0; i < s.size(); ++i) {
      wsum += advanceOf(s[i]);
      if (i + 1 < s.size()) wsum += font.kerning(bold, px, s[i], s[i + 1]) * pxScale;
    }
    return wsum;
  };
  const float maxWidth = hi.x - lo.x;
  std::vector<std::u32string>& lines = textLines_;  // the first lineCount are this text's
  size_t lineCount = 0;
  auto addLine = [&](const std::u32string& l) {
    if (lineCount == lines.size()) lines.emplace_back();
    lines[lineCount++].assign(l);
  };
  std::u32string& paragraph = textParagraph_;
  paragraph.clear();
  // Greedy wrap: a word joins the line while the result still fits, and a word wider than the rect
  // gets a line to itself, unsplit. An empty paragraph still adds an empty line, so blank lines
  // keep their height.
  auto flushParagraph = [&] {
    std::u32string& line = textLine_;
    std::u32string& word = textWord_;
    std::u32string& candidate = textCandidate_;
    line.clear();
    size_t i = 0;
    // The bound includes size() so that an empty paragraph or a trailing space gets a last pass
    // with an empty word; i then moves past the end.
    while (i <= paragraph.size()) {
      size_t j = paragraph.find(U' ', i);
      if (j == std::u32string::npos) j = paragraph.size();
      word.assign(paragraph, i, j - i);
      candidate.assign(line);
      if (!line.empty()) candidate.push_back(U' ');
      candidate.append(word);
      if (!line.empty() && widthOf(candidate) > maxWidth) {
        addLine(line);
        line.assign(word);
      } else {
        line.swap(candidate);
      }
      i = j + 1;
    }
    addLine(line);
    paragraph.clear();
  };
  for (char32_t c : all) {
    if (c == U'\n') flushParagraph();
    else if (c != U'\r') paragraph.push_back(c);
  }
  // The last paragraph has no '\n' to flush it. This also makes lineCount at least 1, so the
  // unsigned lineCount - 1 below cannot wrap around.
  flushParagraph();

  const float lineHeight = metrics.lineHeight * pxScale;
  const float ascent = metrics.ascender * pxScale, descent = metrics.descender * pxScale;
  // The descender is negative. With line height 30, ascent 22, descent -6 and two lines the block
  // is 30 + 28 = 58 high; centred on y 150, the first baseline is 150 + 29 - 22 = 157 and the
  // second 127.
  const float blockHeight = lineHeight * float(lineCount - 1) + (ascent - descent);
  float baseline = std::round((lo.y + hi.y) * 0.5f + blockHeight * 0.5f - ascent);
  const size_t first = uiVerts.size();
  for (size_t n = 0; n < lineCount; ++n) {
    const std::u32string& line = lines[n];
    const float lw = widthOf(line);
    float x = text.alignment == Text::Align::Left    ? lo.x
              : text.alignment == Text::Align::Right ? hi.x - lw
                                                     : (lo.x + hi.x - lw) * 0.5f;
    x = std::round(x);
    for (size_t i = 0; i < line.size(); ++i) {
      const FontAtlas::Glyph* g = font.glyph(bold, px, line[i]);
      if (!g) g = font.glyph(bold, px, U'\uFFFD');
      if (g && g->size.x > 0) {
        vec2 a = vec2(x, baseline) + g->bearing * pxScale, b = a + g->size * pxScale;
        const vec2 c[4] = {a, {a.x, b.y}, b, {b.x, a.y}};
        const vec2 uv[4] = {g->uvMin, {g->uvMin.x, g->uvMax.y}, g->uvMax, {g->uvMax.x, g->uvMin.y}};
        for (int k : {0, 1, 2, 0, 2, 3})
          uiVerts.push_back({c[k], uv[k], text.color, text.outlineColor, radius});
      }
      x += g ? g->advance * pxScale : float(px) * 0.5f;
      if (i + 1 < line.size()) x += font.kerning(bold, px, line[i], line[i + 1]) * pxScale;
    }
    baseline -= std::round(lineHeight);
  }
  // No texture is named because submitUi binds the atlas itself, which may not be uploaded yet.
  pushBatch(p, nullptr, 0, true, first);
}

void GlRenderer::Impl::submitUi(Engine& engine, vec2 screen) {
  if (uiBatches.empty()) return;
  if (fontVersion != font.version() && font.loaded()) {
    if (!fontTex) glGenTextures(1, &fontTex);
    glBindTexture(GL_TEXTURE_2D, fontTex);
    // Rows are single bytes packed tightly; the default alignment of 4 would skew them at sizes
    // not divisible by 4.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, font.size(), font.size(), 0, GL_RED, GL_UNSIGNED_BYTE,
                 font.pixels().data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    fontVersion = font.version();
  }
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBindVertexArray(uiVao);
  glBindBuffer(GL_ARRAY_BUFFER, uiVbo);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(uiVerts.size() * sizeof(UiVertex)), uiVerts.data(),
               GL_STREAM_DRAW);
  // Effects animate from _Time; kept within an hour so a float (mediump on phones) still resolves
  // a frame after the game has run for days. The wrap is one jump an hour.
  constexpr double kEffectTimePeriod = 3600;
  // Reduced as a double before narrowing: 7325 seconds becomes 125.
  const float time = float(std::fmod(engine.time().time, kEffectTimePeriod));
  const vec4 screenParams(screen.x, screen.y, 1.f / std::max(screen.x, 1.f),
                          1.f / std::max(screen.y, 1.f));
  Program* current = nullptr;
  for (const UiBatch& b : uiBatches) {
    if (b.program != current) {
      current = b.program;
      glUseProgram(current->id);
      glUniform2f(current->loc("uScreen"), screen.x, screen.y);
      if (GLint l = current->loc("_Time"); l >= 0) glUniform1f(l, time);
      if (GLint l = current->loc("_ScreenParams"); l >= 0) glUniform4fv(l, 1, &screenParams[0]);
    }
    if (b.text) {
      glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
      glActiveTexture(GL_TEXTURE0);
      glBindTexture(GL_TEXTURE_2D, fontTex);
      glUniform1i(current->loc("uAtlas"), 0);
      glUniform2f(current->loc("uTexel"), 1.f / float(font.size()), 1.f / float(font.size()));
    } else {
      // Alpha has its own source factor of one: a half-transparent image over an empty target
      // leaves 0.5 there, not 0.25.
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
      if (b.material && b.material->shader != "ui") {
        applyMaterial(*current, *b.material, nullptr);
      } else if (GLint l = current->loc("_MainTex"); l >= 0) {
        glUniform1i(l, 0);
      }
      // Bound after applyMaterial, so that the image's own texture is the one on unit 0 when
      // drawing.
      glActiveTexture(GL_TEXTURE0);
      glBindTexture(GL_TEXTURE_2D, b.texture);
    }
    glDrawArrays(GL_TRIANGLES, b.first, b.count);
    ++stats.drawCalls;
    stats.triangles += b.count / 3;
  }
  glDisable(GL_BLEND);
  glEnable(GL_DEPTH_TEST);
}

}  // namespace tr
