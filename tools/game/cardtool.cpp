// cardtool: makes and inspects memory-card image folders (the CARD
// stand-in's card images, platform/card/card_image.h).
//
//   cardtool DIR blank|unformatted|broken|wrong-device [--blocks N]
//   cardtool DIR list
//   cardtool DIR save [--name NAME] [--time SECONDS] [--difficulty N]
//                     [--scores S0,...,S9] [--flags A,B,...] [--cheats MASK] [--disc DIR]
//   cardtool DIR plant NAME [--game CODE] [--maker CODE] [--blocks N] [--from FILE] [--time SECONDS]
//   cardtool DIR flip NAME OFFSET [MASK]
//   cardtool DIR dump NAME [OUT]
//
// save writes the game's own save file through the game's save screen and
// storage layer (the icon comes from the disc: the demo disc beside the
// tool's build by default); plant adds a file of any game code (zeros, or
// the bytes of FILE); flip XORs one byte of a file with MASK (default FF);
// dump prints a file's decoded header and text, or writes its bytes to OUT.
// Errors go to standard error with exit status 1 (2 for a bad command line).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "frontend/storage/savefile.h"
#include "tools/game/cardops.h"

namespace {

int usage() {
    fprintf(stderr,
            "usage: cardtool DIR blank|unformatted|broken|wrong-device [--blocks N]\n"
            "       cardtool DIR list\n"
            "       cardtool DIR save [--name NAME] [--time SECONDS] [--difficulty N] [--scores S0,...,S9]\n"
            "                         [--flags A,B,...] [--cheats MASK] [--disc DIR]\n"
            "       cardtool DIR plant NAME [--game CODE] [--maker CODE] [--blocks N] [--from FILE] [--time SECONDS]\n"
            "       cardtool DIR flip NAME OFFSET [MASK]\n"
            "       cardtool DIR dump NAME [OUT]\n");
    return 2;
}

int fail(const std::string& what) {
    fprintf(stderr, "cardtool: %s\n", what.c_str());
    return 1;
}

std::vector<std::string> splitList(const std::string& text) {
    std::vector<std::string> out;
    std::stringstream in(text);
    std::string item;
    while (std::getline(in, item, ',')) out.push_back(item);
    return out;
}

bool number(const char* text, long* out, int base = 10) {
    char* end = nullptr;
    *out = strtol(text, &end, base);
    return *text && !*end;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return usage();
    const std::string dir = argv[1], command = argv[2];
    std::string error;
    auto option = [&](int from, const char* name, std::string* value) {
        for (int i = from; i + 1 < argc; ++i)
            if (strcmp(argv[i], name) == 0) {
                *value = argv[i + 1];
                return true;
            }
        return false;
    };
    std::string value;
    if (command == "blank" || command == "unformatted" || command == "broken" || command == "wrong-device") {
        long blocks = CARD_BLANK_USER_BLOCKS;
        if (option(3, "--blocks", &value) && !number(value.c_str(), &blocks)) return usage();
        const int kind = command == "blank" ? CARD_HOST_FORMATTED
                         : command == "unformatted" ? CARD_HOST_UNFORMATTED
                         : command == "broken" ? CARD_HOST_BROKEN
                                               : CARD_HOST_WRONGDEVICE;
        return cardops::blank(dir, kind, int(blocks), &error) ? 0 : fail(error);
    }
    if (command == "list") {
        const std::unique_ptr<cardimage::Image> image(new cardimage::Image);
        if (!cardops::load(dir, image.get(), &error)) return fail(error);
        fputs(cardops::list(*image).c_str(), stdout);
        return 0;
    }
    if (command == "save") {
        cardops::SaveState state;
        std::string name, disc;
        long n = 0;
        if (option(3, "--time", &value)) state.playTime = float(atof(value.c_str()));
        if (option(3, "--difficulty", &value)) {
            if (!number(value.c_str(), &n)) return usage();
            state.difficulty = int(n);
        }
        if (option(3, "--scores", &value)) {
            const std::vector<std::string> scores = splitList(value);
            if (scores.size() > 10) return usage();
            for (size_t i = 0; i < scores.size(); ++i) {
                if (!number(scores[i].c_str(), &n)) return usage();
                state.scores[i] = int(n);
            }
        }
        if (option(3, "--flags", &value)) state.flags = splitList(value);
        if (option(3, "--cheats", &value)) {
            if (!number(value.c_str(), &n)) return usage();
            state.cheatMask = int(n);
        }
        option(3, "--name", &name);
        if (!option(3, "--disc", &disc))
            disc = (std::filesystem::path(argv[0]).parent_path() / ".." / "disc").lexically_normal().string();
        if (!cardops::boot(dir, disc, &error)) return fail(error);
        std::string made;
        if (!cardops::save(state, name, &made, &error)) return fail(error);
        printf("%s\n", made.c_str());
        return 0;
    }
    if (command == "plant" && argc >= 4) {
        const std::string name = argv[3];
        std::string game = kSaveGameCode, maker = kSaveMakerCode, from;
        long blocks = 1, time = 0;
        option(4, "--game", &game);
        option(4, "--maker", &maker);
        if (option(4, "--blocks", &value) && (!number(value.c_str(), &blocks) || blocks < 1)) return usage();
        if (option(4, "--time", &value) && !number(value.c_str(), &time)) return usage();
        std::vector<u8> bytes(size_t(blocks) * CARD_SECTOR_SIZE, 0);
        if (option(4, "--from", &from)) {
            std::ifstream in(from, std::ios::binary);
            if (!in) return fail("cannot read " + from);
            std::vector<u8> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (data.size() > bytes.size()) bytes.resize(data.size());
            std::copy(data.begin(), data.end(), bytes.begin());
        }
        return cardops::plant(dir, name, game, maker, bytes, u32(time), &error) ? 0 : fail(error);
    }
    if (command == "flip" && argc >= 5) {
        long offset = 0, mask = 0xFF;
        if (!number(argv[4], &offset) || offset < 0) return usage();
        if (argc >= 6 && (!number(argv[5], &mask, 16) || mask < 0 || mask > 255)) return usage();
        return cardops::flip(dir, argv[3], u32(offset), u8(mask), &error) ? 0 : fail(error);
    }
    if (command == "dump" && argc >= 4) {
        const std::unique_ptr<cardimage::Image> image(new cardimage::Image);
        if (!cardops::load(dir, image.get(), &error)) return fail(error);
        std::vector<u8> bytes;
        std::string text;
        if (!cardops::dump(*image, argv[3], &bytes, argc >= 5 ? nullptr : &text, &error)) return fail(error);
        if (argc >= 5) {
            std::ofstream out(argv[4], std::ios::binary);
            out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
            return out ? 0 : fail(std::string("cannot write ") + argv[4]);
        }
        fputs(text.c_str(), stdout);
        return 0;
    }
    return usage();
}
