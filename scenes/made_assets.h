#pragma once
// Painted textures and synthesised clips through the cache folder: a kept copy when one checks
// out, else made by the recipe and kept for the next start. The key names the recipe, its sizes
// and the program's build, so a changed painter or synthesiser never reads an old copy.

#include <functional>
#include <string>

#include "platform/audio/audio_clip.h"
#include "platform/render/texture.h"

namespace tr {

class AssetCache;

// A run without a picture (or without sound) takes the asset unmade: a texture of the size,
// unpainted; a silent clip of the length. Neither is read from the cache or kept in it.
void makeTexture(AssetCache& cache, const std::string& name, int w, int h,
                 const std::function<void(Texture&)>& paint, Texture& out, bool seen = true);
void makeClip(AssetCache& cache, const std::string& name,
              const std::function<void(AudioClip&)>& make, AudioClip& out, bool heard = true);

}  // namespace tr
