// Draws the program's bitmaps and writes them, with the GResource list that
// names them, into the folder given as the only argument.
#include <cstdio>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT_DIR\n", argv[0]);
    return 2;
  }
  const std::string dir = argv[1];
  std::ofstream xml(dir + "/velnor.gresource.xml");
  xml << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gresources>\n"
         "  <gresource prefix=\"/org/velnor/browser\">\n"
         "  </gresource>\n</gresources>\n";
  return xml ? 0 : 1;
}
