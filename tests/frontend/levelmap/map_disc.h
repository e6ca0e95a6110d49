// A scratch copy of the built demo disc for the map page's tests: every file
// linked, but for the map's border fade, "art/BorderFade.tex", made again by
// the disc's own texture tool in plain black. The page picture and the
// mini-map draw that border subtractively, which takes its colour and not
// its alpha: the built disc's border is white all through (its fade only in
// alpha) and so takes the whole picture away. A black border takes nothing,
// so the picture under it is seen as it was drawn.
#pragma once
#include <cstdlib>
#include <filesystem>
#include <string>

namespace mapdisc {

// Makes the copy in `disc`; false when a link or the texture cannot be made.
inline bool make(const std::filesystem::path& disc) {
    namespace fs = std::filesystem;
    const fs::path built = fs::path(QUILLOR_BINARY_DIR) / "disc";
    std::error_code failed;
    fs::create_directories(disc, failed);
    for (const auto& e : fs::recursive_directory_iterator(built)) {
        const fs::path to = disc / fs::relative(e.path(), built);
        if (e.is_directory()) fs::create_directories(to, failed);
        else if (to.filename() != "BorderFade.tex") fs::create_symlink(e.path(), to, failed);
        if (failed) return false;
    }
    const std::string command = std::string(QUILLOR_BINARY_DIR) + "/tools/maketex " + (disc / "art/BorderFade.tex").string() +
                                " --code 19 --mips 0 --size 64x64 --solid FF000000 > /dev/null";
    return std::system(command.c_str()) == 0;
}

}  // namespace mapdisc
