// throwrun_icon DIR NAME: writes the program's icon as DIR/<n>x<n>/apps/NAME.png for the hicolor
// sizes, at build time, for the installed desktop entry.
// throwrun_icon --web DIR: writes the web page's icons into DIR: favicon.png, icon-192.png and
// icon-512.png (the tile), icon-maskable-512.png and apple-touch-icon.png (full bleed).

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "app/app_icon.h"
#include "platform/render/gl/png_writer.h"

namespace {

bool write(const std::filesystem::path& file, int size, tr::IconShape shape) {
  tr::Texture icon = tr::paintAppIcon(size, shape);
  std::string error;
  if (tr::writePng(file.string(), size, size, icon.pixels(), error)) return true;
  std::fprintf(stderr, "throwrun_icon: %s\n", error.c_str());
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: throwrun_icon DIR NAME | throwrun_icon --web DIR\n");
    return 2;
  }
  std::error_code ec;
  if (std::strcmp(argv[1], "--web") == 0) {
    const std::filesystem::path dir(argv[2]);
    std::filesystem::create_directories(dir, ec);
    using tr::IconShape;
    struct Icon {
      const char* name;
      int size;
      IconShape shape;
    };
    for (Icon i :
         {Icon{"favicon.png", 48, IconShape::Tile}, Icon{"icon-192.png", 192, IconShape::Tile},
          Icon{"icon-512.png", 512, IconShape::Tile},
          Icon{"icon-maskable-512.png", 512, IconShape::FullBleed},
          Icon{"apple-touch-icon.png", 180, IconShape::FullBleed}})
      if (!write(dir / i.name, i.size, i.shape)) return 1;
    return 0;
  }
  for (int size : {16, 24, 32, 48, 64, 128, 256, 512}) {
    std::filesystem::path dir = std::filesystem::path(argv[1]) /
                                (std::to_string(size) + "x" + std::to_string(size)) / "apps";
    std::filesystem::create_directories(dir, ec);
    if (!write(dir / (std::string(argv[2]) + ".png"), size, tr::IconShape::Tile)) return 1;
  }
  return 0;
}
