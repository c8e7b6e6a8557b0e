// zelmoran-icon FILE: writes the window's icon as a PNG, so the icon that the
// desktop shows for the installed program is the very picture the window uses.

#include "ui/app_icon.h"

#include <QImage>
#include <cstdio>

int main(int argc, char* argv[]) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: zelmoran-icon FILE.png\n");
    return 2;
  }
  if (!zel::ui::AppIconImage().save(QString::fromLocal8Bit(argv[1]), "PNG")) {
    std::fprintf(stderr, "zelmoran-icon: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
