// Writes the LV2 bundle's description (manifest.ttl, dsp.ttl, ui.ttl) into the bundle's folder.
// Usage: zt_lv2_turtle <bundle folder> <plug-in URI> <binary file name> <product name> <version>
//                      <maker> <maker's site> <support address> <licence URI>
#include "lv2/Lv2Turtle.h"

#include <fstream>
#include <iostream>

namespace
{
bool writeFile (const std::string& path, const std::string& text)
{
    std::ofstream out (path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (out)
        return true;
    std::cerr << "cannot write " << path << '\n';
    return false;
}
} // namespace

int main (int argc, char** argv)
{
    constexpr int numArguments = 9;
    if (argc != numArguments + 1)
    {
        std::cerr << "usage: " << argv[0]
                  << " <bundle folder> <URI> <binary> <name> <version> <maker> <site> <support address> "
                     "<licence>\n";
        return 2;
    }

    const std::string folder = argv[1];
    const Lv2Turtle::Facts facts { argv[2], argv[3], argv[4], argv[5], argv[6], argv[7], argv[8], argv[9] };
    const bool written = writeFile (folder + "/manifest.ttl", Lv2Turtle::manifest (facts)) &&
                         writeFile (folder + "/dsp.ttl", Lv2Turtle::plugin (facts)) &&
                         writeFile (folder + "/ui.ttl", Lv2Turtle::userInterface (facts));
    return written ? 0 : 1;
}
