// throwrun_icon DIR NAME: writes the program's icon as DIR/<n>x<n>/apps/NAME.png for the hicolor
// sizes, at build time, for the installed desktop entry.

#include <cstdio>
#include <filesystem>
#include <string>

#include "app/app_icon.h"
#include "platform/render/gl/png_writer.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: throwrun_icon DIR NAME\n");
    return 2;
  }
  for (int size : {16, 24, 32, 48, 64, 128, 256, 512}) {
    std::filesystem::path dir = std::filesystem::path(argv[1]) /
                                (std::to_string(size) + "x" + std::to_string(size)) / "apps";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    tr::Texture icon = tr::paintAppIcon(size);
    std::string error;
    if (!tr::writePng((dir / (std::string(argv[2]) + ".png")).string(), size, size, icon.pixels(),
                      error)) {
      std::fprintf(stderr, "throwrun_icon: %s\n", error.c_str());
      return 1;
    }
  }
  return 0;
}
