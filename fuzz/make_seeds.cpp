// Writes the seed corpus of every fuzz harness: `fuzz_seeds DIR` fills
// DIR/<reader>/ with small files made by the project's own writers (pods,
// packages and message lists by podwriter, textures by texwriter, models by
// smbwriter, fonts and their TIFF page by fontbuilder, movies by thpwriter,
// recordings by vcrwriter, path-graph blocks by pathgraphwriter, level files
// by the test-side level writer, compiled mission scripts by scbwriter,
// effect files by fxwriter, saved games by the saved-game state's writer,
// card images by cardtool's code) and,
// for the text formats without a writer (ini files, dialogue databases,
// scripts, the text dialect, TGA and raw images), by the few lines below. The
// committed
// corpus in fuzz/corpus/ is this program's output.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "frontend/save/savegame.h"
#include "fuzz/support/card_support.h"
#include "platform/card/card_image.h"
#include "fuzz/support/fuzz_actor.h"
#include "fuzz/support/fuzz_support.h"
#include "game/mission/mission.h"
#include "game/views/camerapath.h"
#include "enemies/beast/beast.h"
#include "enemies/beastboss/beastboss.h"
#include "enemies/crab/crab.h"
#include "enemies/crabboss/crabboss.h"
#include "enemies/spider/spider.h"
#include "enemies/swarm/swarm.h"
#include "enemies/roach/roach.h"
#include "enemies/roachboss/roachboss.h"
#include "enemies/crawler/crawler.h"
#include "enemies/crawlerboss/crawlerboss.h"
#include "enemies/parasite/parasite.h"
#include "enemies/parasiteboss/parasiteboss.h"
#include "enemies/dog/dog.h"
#include "enemies/dogboss/dogboss.h"
#include "enemies/piranha/piranha.h"
#include "enemies/spiderboss/spiderboss.h"
#include "enemies/swarmboss/swarmboss.h"
#include "enemies/piranhaboss/piranhaboss.h"
#include "objects/barrier/barrier.h"
#include "objects/decal/decal.h"
#include "objects/flame/flame.h"
#include "objects/door/door.h"
#include "objects/lever/lever.h"
#include "objects/switch/switch.h"
#include "objects/trigger/trigger.h"
#include "objects/waypoint/waypoint.h"
#include "characters/drone/drone.h"
#include "objects/container/weapcontainer.h"
#include "objects/powerup/powerup.h"
#include "characters/mainchar/mainchar.h"
#include "characters/weapon/gun.h"
#include "runtime/files/stream.h"
#include "system/hooks.h"
#include "tests/support/bst_builder.h"
#include "tools/game/cardops.h"
#include "tools/lib/bfmwriter.h"
#include "tools/lib/bytevec.h"
#include "tools/lib/fontbuilder.h"
#include "tools/lib/fxwriter.h"
#include "tools/lib/lipwriter.h"
#include "tools/lib/pathgraphwriter.h"
#include "tools/lib/podwriter.h"
#include "tools/lib/sbswriter.h"
#include "tools/lib/scbwriter.h"
#include "tools/lib/skbwriter.h"
#include "tools/lib/smbwriter.h"
#include "tools/lib/soundwriter.h"
#include "tools/lib/texwriter.h"
#include "tools/lib/thpwriter.h"
#include "tools/lib/vcrwriter.h"
#include "objects/elevator/elevator.h"
#include "objects/pendulum/pendulum.h"
#include "objects/platform/platform.h"
#include "objects/spinner/spinner.h"
#include "objects/boxactor/boxactor.h"
#include "objects/breakable/breakable.h"
#include "objects/glass/glass.h"
#include "objects/item/item.h"
#include "world/water/wateractor.h"
#include "objects/alarm/alarm.h"
#include "objects/litebulb/litebulb.h"
#include "objects/spawn/spawn.h"
#include "objects/spawn/spawntrigger.h"
#include "objects/envobstacle/envobstacle.h"
#include "objects/envturret/envturret.h"
#include "objects/mine/mine.h"
#include "objects/turret/turret.h"
#include "objects/curtain/curtain.h"
#include "objects/emitter/emitter.h"
#include "objects/pipe/pipe.h"

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

namespace {

// Every path is built from this, so main sets it before it calls the first seed group.
std::string outRoot;
// Once set it stays set. A group that fails goes on or returns early, the other groups still write
// their files, and main turns the flag into exit status 1 at the end.
bool failed = false;

// Copies by iterator rather than as a C string, so NUL bytes inside the text are kept; the
// command-line seeds depend on that.
Bytes bytesOf(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Writes one file and replaces one of the same name, so names must be unique within a reader's
// directory: two seeds that share a name leave only the later one.
void seed(const std::string& reader, const std::string& name, const Bytes& bytes) {
    // An existing directory is no error here, so each seed can ask for its own. This overload
    // throws when the directory cannot be made.
    fs::create_directories(outRoot + "/" + reader);
    const std::string path = outRoot + "/" + reader + "/" + name;
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) {
        perror(path.c_str());
        failed = true;
        return;
    }
    // An empty vector may have a null data pointer, so the write is skipped; fopen has already
    // created the file, which stays as a valid empty seed.
    if (!bytes.empty()) fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
}
void seed(const std::string& reader, const std::string& name, const std::string& text) {
    seed(reader, name, bytesOf(text));
}

// Parts of one input, joined at the harnesses' separator line.
Bytes joined(const std::vector<Bytes>& parts) {
    // A part's place tells the harness what it is, so an empty part still keeps its separators:
    // three parts with the last two empty end in "\n--\n\n--\n". Nothing is escaped, so a part
    // that held the separator's bytes itself would be split there.
    Bytes out;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i) {
            const std::string sep = "\n--\n";
            out.insert(out.end(), sep.begin(), sep.end());
        }
        out.insert(out.end(), parts[i].begin(), parts[i].end());
    }
    return out;
}

// A failure is printed and recorded, and whatever the writer left in the buffer is still returned;
// the caller then writes it as a seed, but the run as a whole ends with status 1.
Bytes pod(podwriter::PodFormat format, const std::vector<podwriter::PodEntry>& entries) {
    Bytes out;
    std::string error;
    if (!podwriter::writePod(format, entries, "seed", &out, &error)) {
        fprintf(stderr, "pod: %s\n", error.c_str());
        failed = true;
    }
    return out;
}

// The names cover two folders and the root, three extensions, and upper and lower case, and they
// do not stand in alphabetical order. The string list seeds search this same set with "*.smf" and
// "*.tga", so a change of extension here changes what those patterns find.
std::vector<podwriter::PodEntry> podEntries() {
    return {
        {"textures\\Zeta.tga", bytesOf("zeta"), 11, 0},
        {"models\\hero.smf", bytesOf("hero model"), 22, 7},
        {"alpha.txt", bytesOf("A"), 33, 0},
    };
}

// The same three entries go through each of the four formats, so these seeds differ only by the
// container around them. The last one has no entries at all.
void podSeeds() {
    seed("pod", "pod3.pod", pod(podwriter::PodFormat::Pod3, podEntries()));
    seed("pod", "pod2.pod", pod(podwriter::PodFormat::Pod2, podEntries()));
    seed("pod", "plain.pod", pod(podwriter::PodFormat::Plain, podEntries()));
    seed("pod", "old.epd", pod(podwriter::PodFormat::Epd, podEntries()));
    seed("pod", "empty.pod", pod(podwriter::PodFormat::Pod3, {}));
}

void packageSeeds() {
    using podwriter::tagOf;
    seed("package", "two.pkg",
         podwriter::writePackage({{tagOf("test"), "tex", bytesOf("pixels")}, {tagOf("tst2"), "whole", bytesOf("all of it")}}));
    seed("package", "empty.pkg", podwriter::writePackage({}));
    // The extra false replaces a default that the two seeds above leave alone; apart from that the
    // chunk is built like theirs.
    seed("package", "unended.pkg", podwriter::writePackage({{tagOf("test"), "a", bytesOf("xyz")}}, false));
}

void iniSeeds() {
    // The harness looks up section "Game" and key "lives" for every input, so this file is sure to
    // give it a hit. The negative height and the text value give the numeric lookup something
    // other than plain digits.
    seed("ini", "game.ini", "[Game]\nlives=3\nname=Quillor\n\n[Video]\nwidth=640\nheight=-480\n");
    // Carriage returns, blanks around a number, an empty value, and a last line that ends without
    // a newline.
    seed("ini", "crlf.ini", "[Game]\r\nlives= 12 \r\nempty=\r\n[Last]\r\nk=v");
}

void messageSeeds() {
    seed("message", "msglist.txt",
         podwriter::writeMessageList({{"MSG_TITLE", "Quillor"}, {"MSG_TAB", "a\tb\nc 'q' \\"}, {"", ""}}));
    // Only the message's text is scrambled, before the list is built, so the key stays readable in
    // the file. The next seed is a scrambled text alone, with no list around it.
    seed("message", "scrambled.txt",
         podwriter::writeMessageList({{"MSG_SECRET", podwriter::scrambleMessage("Hidden text", 0x5A)}}, 0, "font.fnt"));
    seed("message", "scrambled-text.txt", podwriter::scrambleMessage("plain words", 0x21));
}

// Each input has three parts: two lines of text, a whole pod file to search, and a short run of
// bytes. In the second seed the first line of the text is empty and the pattern line holds two
// patterns joined by a semicolon.
void strlistSeeds() {
    Bytes p = pod(podwriter::PodFormat::Pod3, podEntries());
    seed("strlist", "models.txt", joined({bytesOf("models\n*.smf"), p, {0, 1, 2, 3, 0, 2, 5, 3, 1, 4, 1, 0}}));
    seed("strlist", "all.txt", joined({bytesOf("\n*.*;*.tga"), p, {1, 0, 9, 2, 1, 2, 7, 0, 0}}));
}

void textformatSeeds() {
    // The first line is the format and the text to be read follows. Here five %d and four %f meet
    // exactly nine numbers, the last two in the less usual forms 1e2 and -.5, and "rest" is left
    // over behind them.
    seed("textformat", "font-glyph.txt", "%d,%d, %d,%d, %d, %f,%f, %f,%f\n1,2, 3,4, 5, 0.5,0.25, 1e2,-.5\nrest\n");
    seed("textformat", "message.txt", "\"%255[^\"]\" , %s %n\n\"font name\" , word\n");
    // By the C rules %x reads 0x1F as 31, %o reads 017 as 15, and %i takes the base from the
    // prefix, so -0x10 is -16. %*d consumes the 5 without storing it, which leaves z for %c.
    seed("textformat", "integers.txt", "%x %o %i %u %hd %lld %*d %c\n0x1F 017 -0x10 42 7 -9 5 z\n");
    seed("textformat", "literals.txt", "[%3s]%%\n%5c\n[abcdef]%\nline one\nline two\n");
}

void scriptSeeds() {
    // Lines need not come in frame order: frame 10 stands after frame 61. The stick and trigger
    // values -128, 127, 0 and 255 are the ends of their 8-bit ranges.
    seed("input", "menu.txt",
         "# menu\n30-31 pad0 buttons=A\n60 pad0 buttons=START stick=-128,127\n61 pad0 buttons=none\n"
         "10 pad1 cstick=5,-5 triggers=0,255\n70 pad2 disconnect\n75 pad2 connect\n90-92 reset down\n93 reset up\n");
    // Lower-case button names, carriage returns, and a range, 5-5, that covers a single frame.
    seed("input", "crlf.txt", "0 pad3 buttons=l,r,z,up,down,left,right,x,y,b\r\n5-5 pad3 triggers=12,34\r\n");
    seed("drive", "cover.txt", "read 3 cover-open 12\npoll 5 retry 3\n# comment\nread 7 no-disc\n");
    seed("drive", "always.txt", "always wrong-disc\n");
    seed("drive", "fatal.txt", "poll 9 fatal\nread 2 retry 2\n");

    // The command line: arguments after NULs, then a script.
    auto args = [](const std::vector<std::string>& list, const std::string& script) {
        // Each argument is followed by its own NUL, the last one included, so {"--help",
        // "--frames"} becomes "--help", NUL, "--frames", NUL. The NUL is added as a character of a
        // std::string; as part of a C string literal it would be lost.
        std::string a;
        for (const std::string& s : list) a += s + '\0';
        return joined({bytesOf(a), bytesOf(script)});
    };
    seed("cmdline", "every_option.txt",
         args({"--headless", "--disc", "d", "--frames", "600", "--dump-frames", "f", "--debug-output", "--language",
               "fr", "--font-encoding", "sjis", "--tv", "pal", "--arena-mb", "12.5", "--card-a", "none", "--card-b",
               "b", "--audio-out", "a.wav"},
              ""));
    seed("cmdline", "input_script.txt", args({"--input", "in.txt"}, "30-31 pad0 buttons=A\n90 reset down\n"));
    seed("cmdline", "drive_script.txt", args({"--drive", "drive.txt"}, "read 3 cover-open 12\n"));
    seed("cmdline", "bad_values.txt",
         args({"--frames", "0", "--tv", "secam", "--arena-mb", "5000", "--language", "xx", "--bogus"}, ""));
    // "--frames" comes last, so the value it would take is absent.
    seed("cmdline", "help.txt", args({"--help", "--frames"}, ""));
}

// Image seeds: uncompressed TGA (true colour and colour-mapped), the font
// builder's 8-bit TIFF page, and a raw image with its palette and opacity
// side files (parts split at the separator line).
Bytes tga(int type, int bits, int w, int h, bool mapped) {
    // The header written below is 18 bytes long. A mapped image adds 4 x 3 = 12 bytes of colour
    // map, and the pixels follow: the 4 x 3 image of 24 bits is 18 + 36 = 54 bytes, the mapped 4 x
    // 2 one 18 + 12 + 8 = 38.
    Bytes out;
    out.push_back(0);                   // no id
    out.push_back(mapped ? 1 : 0);      // colour map
    out.push_back(uint8_t(type));
    bytevec::putLE16(out, 0);           // first map entry
    bytevec::putLE16(out, mapped ? 4 : 0);
    out.push_back(mapped ? 24 : 0);     // map entry bits
    bytevec::putLE16(out, 0);
    bytevec::putLE16(out, 0);
    bytevec::putLE16(out, uint16_t(w));
    bytevec::putLE16(out, uint16_t(h));
    out.push_back(uint8_t(bits));
    out.push_back(bits == 32 ? 0x28 : 0x20);  // top to bottom (and alpha bits)
    if (mapped)
        for (int i = 0; i < 4; ++i) {
            out.push_back(uint8_t(i * 60));
            out.push_back(uint8_t(255 - i * 60));
            out.push_back(uint8_t(i * 30));
        }
    // The count is in bytes, not pixels. In a mapped image each byte is an index, and i % 4 keeps
    // it within the four entries written above.
    for (int i = 0; i < w * h * bits / 8; ++i) out.push_back(uint8_t(mapped ? i % 4 : i * 37));
    return out;
}

// The face comes from the host system, not from the project. Where it cannot be built the reason
// is printed and *ok is false, but failed is left alone: main then passes a null font, the two
// seeds that need one are not written, and the run can still succeed.
fontbuilder::Font smallFont(bool* ok) {
    fontbuilder::Options o;
    o.facePath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    o.pixelSize = 8;
    o.first = 32;
    o.last = 40;
    fontbuilder::Font font;
    std::string error;
    *ok = fontbuilder::build(o, &font, &error);
    if (!*ok) fprintf(stderr, "font: %s\n", error.c_str());
    return font;
}

// A null font leaves out the TIFF page alone; the other images do not depend on it.
void imageSeeds(const fontbuilder::Font* font) {
    // The harness's first byte picks the reader: 't' TGA, 'f' TIFF, 'r' raw.
    auto with = [](char kind, Bytes b) {
        // The bytes are taken by value, so the kind goes in front of a copy and the caller's image
        // stays as it was.
        b.insert(b.begin(), uint8_t(kind));
        return b;
    };
    seed("image", "rgb.tga", with('t', tga(2, 24, 4, 3, false)));
    seed("image", "argb.tga", with('t', tga(2, 32, 2, 2, false)));
    seed("image", "mapped.tga", with('t', tga(1, 8, 4, 2, true)));
    if (font) seed("image", "page.tif", with('f', fontbuilder::tiffPage(*font)));
    // Raw images are sized by their pixel count: 32 x 32 is the smallest.
    Bytes indices(32 * 32), act(256 * 3), opa(32 * 32), argb(32 * 32 * 4);
    // The indices stay within the first 16 of the palette's 256 entries. In the opacity file every
    // third byte from the first is 0 and the others are 255, so the transparency check finds both.
    for (size_t i = 0; i < indices.size(); ++i) indices[i] = uint8_t(i % 16);
    for (size_t i = 0; i < act.size(); ++i) act[i] = uint8_t(i * 7);
    for (size_t i = 0; i < opa.size(); ++i) opa[i] = uint8_t(i % 3 ? 255 : 0);
    for (size_t i = 0; i < argb.size(); ++i) argb[i] = uint8_t(i * 13);
    seed("image", "paletted.raw", with('r', joined({indices, act, opa})));
    // Four bytes a pixel make 4096 bytes. The palette and opacity parts are empty, and the harness
    // puts a side file on the disc only for a part that is not empty, so this image is loaded
    // without either.
    seed("image", "argb.raw", with('r', joined({argb, {}, {}})));
}

void textureSeeds() {
    auto image = [](int w, int h) {
        texwriter::Image img;
        img.width = w;
        img.height = h;
        // From one pixel to the next red grows by 1, green by 3 and blue by 5, so neighbours
        // differ. From pixel 52 on blue passes 255 (52 x 5 = 260) and carries into green, which is
        // harmless in a test picture.
        for (int i = 0; i < w * h; ++i) img.argb.push_back(0xFF000000u | uint32_t(i * 0x10305u) | (i % 3 ? 0 : 0x80000000u));
        return img;
    };
    const struct {
        const char* name;
        int code, w, h, mips;
    } cases[] = {
        {"cmpr.tex", texwriter::kCodeCMPR, 8, 8, 0},
        {"rgba8.tex", texwriter::kCodeRGBA8, 8, 8, 1},
        {"c8.tex", texwriter::kCodeC8, 8, 4, 0},
        {"c8alpha.tex", texwriter::kCodeC8Alpha, 16, 8, 1},
    };
    for (const auto& c : cases) {
        Bytes out;
        std::string error;
        if (!texwriter::writeTex(image(c.w, c.h), c.code, c.mips, &out, &error)) {
            fprintf(stderr, "%s: %s\n", c.name, error.c_str());
            failed = true;
            // A texture that cannot be written gets no file at all, while the remaining cases are
            // still tried.
            continue;
        }
        seed("texture", c.name, out);
    }
}

void fontSeeds(const fontbuilder::Font* font) {
    if (font) seed("font", "dejavu8.fnt", fontbuilder::fntText(*font));
}

void modelSeeds() {
    // The first model covers two materials, two packet kinds and a collision part. The lid sits on
    // the body, from y = 2 to y = 2.5, and names the second material by its index, so the order of
    // m.materials matters. The hull is wider than both and half a unit taller.
    smb::Model m;
    smb::Material a, b;
    a.diffuse = "first.tga";
    b.diffuse = "second.tga";
    b.blendMode = 8;
    b.flags = 1;
    m.materials = {a, b};
    smb::Part p0, p1;
    p0.name = "Body";
    smb::addBox(p0, -1, -2, -3, 1, 2, 3);
    p1.name = "Lid";
    p1.material = 1;
    p1.kind = smb::PacketKind::Indexed;
    smb::addBox(p1, -1, 2, -3, 1, 2.5f, 3);
    m.parts = {p0, p1};
    smb::CollisionPart c;
    c.name = "Hull";
    smb::addCollisionBox(c, -1.5f, -2, -3, 1.5f, 3, 3);
    m.collisionParts = {c};
    seed("model", "twopart.smb", smb::writeModel(m));

    // The outer list of keys has one entry for each frame and the inner one an entry for each
    // part, so two frames of one part are {{k0}, {k1}}, and frameCount must match the outer
    // length.
    smb::Model k;
    k.materials.resize(1);
    smb::Part arm;
    arm.name = "Arm";
    smb::addBox(arm, -1, -1, -1, 1, 1, 1);
    k.parts = {arm};
    k.frameCount = 2;
    smb::Key k0, k1;
    // w and y both 0.7071, the cosine and sine of 45 degrees, make a quarter turn about the y
    // axis, joined here with a move of 10 along x.
    k1.w = 0.7071f;
    k1.y = 0.7071f;
    k1.tx = 10;
    k.keys = {{k0}, {k1}};
    seed("model", "keyframed.smb", smb::writeModel(k));
}

void movieSeeds() {
    for (uint32_t channels : {0u, 1u}) {
        ThpMovieSpec spec;
        spec.width = 16;
        spec.height = 16;
        spec.numFrames = 3;
        spec.frameRate = 30;
        spec.channels = channels;
        spec.jpegQuality = 50;
        std::vector<int16_t> audio;
        // The tone has to cover the whole film: three frames at 30 a second are a tenth of a
        // second, which is 4800 samples at 48000 Hz. Without channels the audio stays empty.
        if (channels) audio = thpTone(440, 48000, channels, thpAudioFramesBefore(3, 48000, 30), 4000);
        Bytes out;
        std::string error;
        if (!thpBuildMovie(spec, [&](uint32_t i, std::vector<uint8_t>& rgb) { thpTestPattern(1, i, 16, 16, rgb); },
                           audio, &out, &error)) {
            fprintf(stderr, "movie: %s\n", error.c_str());
            failed = true;
            continue;
        }
        seed("movie", channels ? "sound.thp" : "silent.thp", out);
    }
}

// Sound: the ".gca" headers and ".spt" tables of a one-shot and a loop, both
// sample lists, and two ".sfx" option files.
void soundSeeds() {
    // All sound seeds share this rate. At 32000 Hz the click of 0.05 s has 1600 samples and the
    // hum of 0.25 s has 8000. The two encoded sounds are then reused for every header, table and
    // list below, so these files agree with each other unless a seed changes a copy on purpose.
    const int rate = 32000;
    const soundwriter::Adpcm click = soundwriter::encodeAdpcm(soundwriter::synthTone(880, 0.05, rate, 0.5, 0.005, false));
    const soundwriter::Adpcm hum = soundwriter::encodeAdpcm(soundwriter::synthTone(110, 0.25, rate, 0.4, 0, true));
    seed("gca", "click.gca", soundwriter::writeGca(click, rate));
    seed("gca", "hum.gca", soundwriter::writeGca(hum, rate));
    seed("spt", "click.spt", soundwriter::writeSpt(click, rate, false));
    seed("spt", "hum.spt", soundwriter::writeSpt(hum, rate, true));
    seed("samplelist", "samplelist.txt",
         soundwriter::writeSampleList({soundwriter::rowFor("ui_click", click, rate, false),
                                       soundwriter::rowFor("amb_hum", hum, rate, true)}));
    seed("samplelist", "localized_samplelist.txt",
         soundwriter::writeSampleList({soundwriter::rowFor("voice_hello", click, rate, false)}));
    seed("sfx", "loop.sfx", std::string("refDist = 20\nmaxVol = 4\nloop\npriority = 7\ncacheControl = static\n"));
    seed("sfx", "oneshot.sfx",
         std::string("// one-shot\nlength = 560\nminDist = 2\nmaxDist = 500\ncacheControl = stream\n"));

    // The sample harness: a sample list (or none), the data file, its sound
    // table, its options and a package chunk, in that order.
    const Bytes clickFile = soundwriter::writeGca(click, rate), humFile = soundwriter::writeGca(hum, rate);
    // Each row of the sample harness's lists carries the name "fuzz"; the names "ui_click" and
    // "amb_hum" belong to the separate list seeds above.
    auto row = [&](const soundwriter::Adpcm& a, bool loop) { return soundwriter::rowFor("fuzz", a, rate, loop); };
    auto list = [](const soundwriter::SampleRow& r) { return bytesOf(soundwriter::writeSampleList({r})); };
    // Five parts are written even when most are empty, because the harness tells them apart by
    // place: here there is no list, no sound table and no chunk, only the data file and one
    // option.
    seed("sample", "bare_gca.txt", joined({{}, clickFile, {}, bytesOf("minDist = 2\n"), {}}));
    seed("sample", "table_row.txt", joined({list(row(click, false)), clickFile, {}, {}, clickFile}));
    // The row is first built in full from the hum, then one field is changed, so the rest of it
    // still agrees with the file beside it.
    soundwriter::SampleRow withTable = row(hum, true);
    withTable.endAddr = -1;  // the device takes the sound table from the ".spt" file
    seed("sample", "spt_table.txt",
         joined({list(withTable), humFile, soundwriter::writeSpt(hum, rate, true), {}, humFile}));
    soundwriter::SampleRow streamed = row(hum, true);
    streamed.cacheControl = 2;
    seed("sample", "streamed.txt", joined({list(streamed), humFile, {}, {}, {}}));
    soundwriter::Adpcm shortHeader = hum;
    // Only the copy's length is cut to a quarter. The row in the list is built from the untouched
    // hum, so the two disagree, and the sound data itself stays whole.
    shortHeader.length /= 4;  // the file's header says less than the table
    seed("sample", "short_header.txt",
         joined({list(row(hum, false)), soundwriter::writeGca(shortHeader, rate), {}, {}, {}}));
}

// Game text: tags of each kind (buttons, a stick, a name), a text to wrap, a
// tag without its end and an unknown one, behind their four setting bytes.
void gameTextSeeds() {
    // The text comes first and the settings are the second part. They are raw bytes, not digits,
    // so a setting of 40 is the single byte 40.
    auto text = [](const std::string& t, std::vector<uint8_t> settings) { return joined({bytesOf(t), settings}); };
    seed("gametext", "buttons.txt",
         text("Press @@attackButton@@ to fire, @@jetPackButton@@ to fly and @@mapButton@@ for the map.", {40, 1, 1, 1}));
    seed("gametext", "stick.txt", text("Zoom with @@mapZoom@@, confirm with @@okButtonName@@", {200, 2, 0, 0}));
    seed("gametext", "wrapped.txt",
         text("A long line of plain words that wraps over several lines of a narrow width, with "
              "averyveryveryverylongwordthatcannotfit and @@fireButton@@ between them.",
              {10, 0, 2, 2}));
    seed("gametext", "unclosed.txt", text("Open @@fireButton without its end", {100, 1, 0, 2}));
    // Four @ signs in a row are a tag with an empty name.
    seed("gametext", "unknown.txt", text("@@noSuchTag@@ and @@@@", {100, 1, 1, 0}));
}

// A camera path of three keys with every value of a key set.
void fillCameraPath(CCameraPathActor& path) {
    // The count is cleared first because the loop relies on each added key landing at index i;
    // keys left from before would shift the new ones and the wrong entries would be filled in.
    path.path.count = 0;
    for (int i = 0; i < 3; ++i) {
        path.path.addDefaultKey();
        CCameraPath::SKey& k = path.path.keys[i];
        // The last key has no key after it, so its duration is zero; the other two last 1.5
        // seconds.
        k.duration = i == 2 ? 0.0f : 1.5f;
        k.position = CVector(float(i) * 4, 2, float(-i));
        // The second angle runs 3, -3, -9, so the path steps across half a turn and ends beyond a
        // full one, which exercises blending between angles that are not in one range.
        k.orient = CVector(0.1f * float(i), 3.0f - 6.0f * float(i), 0);
        k.focalLength = 24.0f * float(i + 1);
        k.tension = 0.25f * float(i);
        k.easeIn = 0.5f;
        k.easeOut = float(i);
    }
    // Called last, when all three keys have their final values; a change of a key after this point
    // would need another call.
    path.path.rebuildTables();
}

// The archive writes in the form of the static file versions in force at the moment of the call,
// so a caller sets those first and restores them afterwards. The text is copied out by length
// because the stream and its buffer end with this function.
std::string blockOf(CVorakActor& actor) {
    COutStreamMemory out;
    actor.save(out);
    return std::string(reinterpret_cast<const char*>(out.getBuffer()), size_t(out.tell()));
}

// A block behind its version byte.
Bytes versioned(int version, const std::string& block) {
    // The byte holds the version less one, so version 1 is 0 and version 14 is 13. A reader that
    // adds one to the byte can never arrive at version 0.
    Bytes bytes(1, uint8_t(version - 1));
    bytes.insert(bytes.end(), block.begin(), block.end());
    return bytes;
}

// Actor blocks written by the archive itself, at the base class's current
// version and at version 9, each behind its version byte: the harness's
// gadget and a camera path.
void archiveSeeds() {
    fuzz::setUp(installSystemHooks);
    // The version is one static shared by every actor class, so it is put back after the loop;
    // otherwise whatever is written next would come out in the form of version 9, the last one of
    // the loop.
    const int savedVersion = CVorakActor::fileVersion;
    for (int version : {14, 9}) {
        CVorakActor::fileVersion = version;
        CFuzzGadget actor;
        snprintf(actor.name, sizeof actor.name, "gadget%d", version);
        snprintf(actor.group, sizeof actor.group, "doors");
        actor.count = 3;
        actor.speed = 2.5f;
        actor.armed = true;
        actor.offset = CVector(1, -2, 3);
        snprintf(actor.label, sizeof actor.label, "north gate");
        // The count says how many entries of the fixed array are in use, so it has to match the
        // rules filled in below it.
        actor.rules.count = 1;
        snprintf(actor.rules.rules[0].condition, sizeof actor.rules.rules[0].condition, "DOOR_OPEN");
        snprintf(actor.rules.rules[0].command, sizeof actor.rules.rules[0].command, "CLOSE_GATE");
        CVector boxAt(4, 0.5f, -2), boxOrient(0, 1.5f, 0.25f), boxSize(1, 0.5f, 2);
        actor.simBox.setup(&boxAt, &boxOrient, &boxSize, 25.0f);
        // The velocities and the mode are set after setup, so that nothing setup itself writes to
        // the box can replace them.
        actor.simBox.bodyVelocity = CVector(0.5f, -2, 0);
        actor.simBox.angularVelocity = CVector(0, 1.25f, 0);
        actor.simBox.mode = 2;
        snprintf(actor.caption, sizeof actor.caption, "The north gate");
        actor.staticModel.setModelName("crate.smf");
        actor.skinnedModel.setModelName("hero.dfm");
        COutStreamMemory out;
        actor.save(out);
        const uint8_t* text = reinterpret_cast<const uint8_t*>(out.getBuffer());
        // The same layout as versioned(blockOf(actor)), built by hand: the block's bytes with the
        // version less one put in front.
        Bytes block(text, text + out.tell());
        block.insert(block.begin(), uint8_t(version - 1));
        seed("archive", "gadget_v" + std::to_string(version) + ".txt", block);

        // Made inside the loop, while the version of this round is still in force, so that the
        // path's block agrees with the byte in front of it.
        CCameraPathActor path;
        snprintf(path.name, sizeof path.name, "flyby%d", version);
        fillCameraPath(path);
        seed("archive", "campath_v" + std::to_string(version) + ".txt", versioned(version, blockOf(path)));
    }
    CVorakActor::fileVersion = savedVersion;
}

// Character blocks written by the archive, behind their three version bytes
// (character, hero, gun): the harness's creature at versions 5, 9, 17 and 19
// with a carried actor, the hero at versions 19/2 and 14/1, a gun at 2 and 1.
Bytes characterBlock(int character, int hero, int gun, CVorakActor& actor) {
    // All four versions are saved and set whichever actor is passed, because every input of this
    // harness carries all three version bytes. The hero at versions 14 and 1 with gun version 2
    // begins with the bytes 13, 0, 1. The base class stays at 14 and has no byte of its own.
    const int saved[4] = {CVorakActor::fileVersion, CCharacter::fileVersion, CMainCharacter::fileVersion,
                          CGun::fileVersion};
    CVorakActor::fileVersion = 14;
    CCharacter::fileVersion = character;
    CMainCharacter::fileVersion = hero;
    CGun::fileVersion = gun;
    const std::string block = blockOf(actor);
    // Restored as soon as the block is written, so calls with different versions can follow each
    // other in any order.
    CVorakActor::fileVersion = saved[0];
    CCharacter::fileVersion = saved[1];
    CMainCharacter::fileVersion = saved[2];
    CGun::fileVersion = saved[3];
    Bytes bytes = {uint8_t(character - 1), uint8_t(hero - 1), uint8_t(gun - 1)};
    bytes.insert(bytes.end(), block.begin(), block.end());
    return bytes;
}

void characterSeeds() {
    fuzz::setUp(installSystemHooks);
    for (int version : {5, 9, 17, 19}) {
        CFuzzCreature c;
        snprintf(c.name, sizeof c.name, "grunt%d", version);
        c.hitPoints = 40;
        c.maxHitPoints = 90;
        c.scriptWalkDist = 6;
        snprintf(c.patrolNamePattern, sizeof c.patrolNamePattern, "P?");
        CFuzzGadget held;
        snprintf(held.name, sizeof held.name, "crate");
        // The hand only borrows the gadget, which is a local of this loop. It has to be alive and
        // named when the block is written.
        c.carryHands[1].actor = &held;
        c.carryHands[1].xform.setupLocalToParent(CVector(0.5f, 1, 0), CVector(0, 0.5f, 0));
        seed("character", "creature_v" + std::to_string(version) + ".txt", characterBlock(version, 2, 2, c));
        // The gadget is declared after the creature and so is destroyed before it. Clearing the
        // hand keeps the creature's destructor from meeting a pointer to an object that is already
        // gone.
        c.carryHands[1].actor = nullptr;
    }
    CMainCharacter hero;
    snprintf(hero.name, sizeof hero.name, "hero");
    // One hero is written twice. Its values do not change between the calls, so the two seeds
    // differ only by what the versions change.
    seed("character", "hero_v19_2.txt", characterBlock(19, 2, 2, hero));
    seed("character", "hero_v14_1.txt", characterBlock(14, 1, 2, hero));
    CGun gun;
    snprintf(gun.name, sizeof gun.name, "gun");
    gun.gunType = 5;
    gun.isCustomGun = 1;
    // Only the third version matters to these two seeds: the bytes are 18, 1, 1 and then 18, 1, 0.
    seed("character", "gun_v2.txt", characterBlock(19, 2, 2, gun));
    seed("character", "gun_v1.txt", characterBlock(19, 2, 1, gun));
    // The drones of the three types (one version, no version gate).
    for (int type : {kDroneLaser, kDroneLightning, kDronePlasma}) {
        CDrone drone;
        snprintf(drone.name, sizeof drone.name, "drone%d", type);
        drone.droneType = type;
        const CVector at(48.0f + 4.0f * float(type), 3, 4);
        drone.setPos(&at, nullptr);
        seed("character", "drone_type" + std::to_string(type) + ".txt", characterBlock(19, 2, 2, drone));
    }
}

// Water actor blocks written by the archive at each version it reads (8, 9,
// 11 and 12), behind the water actor's version byte: a refractive pool that
// rises on an event, then a grid of the largest size its indices reach.
void waterActorSeeds() {
    // Unlike the character blocks, these have a single version byte, for the water actor. The base
    // class is therefore held at its current version for the whole function, and both statics are
    // put back at the end.
    fuzz::setUp(installSystemHooks);
    const int savedBase = CVorakActor::fileVersion;
    const int savedWater = CWaterActor::fileVersion;
    CVorakActor::fileVersion = CVorakActor::registryEntry.currentFileVersion;
    for (int version : {12, 11, 9, 8}) {
        CWaterActor::fileVersion = version;
        // A new pool for each version, so nothing set for one version reaches the next file.
        CWaterActor pool;
        snprintf(pool.name, sizeof pool.name, "tank%d", version);
        const CVector at(2, 0.5f, -3), orient(0, 0.5f, 0);
        pool.setPos(&at, &orient);
        pool.size = CVector(12, 0.2f, 8);
        pool.maxWaterX = 13;
        pool.maxWaterZ = 9;
        pool.opacity = 0.8f;
        pool.dampen = 0.995f;
        pool.tileScale = 3;
        pool.isRefractive = 1;
        pool.waterR = 200;
        pool.heightDelta = 2;
        pool.timeToMoveUp = 0.5f;
        snprintf(pool.moveUpEvent, sizeof pool.moveUpEvent, "FLOOD");
        snprintf(pool.moveDownEvent, sizeof pool.moveDownEvent, "DRAIN");
        pool.param = 0.25f;
        pool.state = kWaterActorRising;
        seed("wateractor", "pool_v" + std::to_string(version) + ".txt", versioned(version, blockOf(pool)));
    }
    // The loop ends with version 8 in force, so the version has to be set again before the lake is
    // written; the byte passed to versioned below must be the same number.
    CWaterActor::fileVersion = 12;
    CWaterActor big;
    snprintf(big.name, sizeof big.name, "lake");
    // 256 x 256 makes 65536 points, exactly as many as sixteen bits can number.
    big.maxWaterX = 256;
    big.maxWaterZ = 256;
    big.size = CVector(500, 0, 500);
    seed("wateractor", "lake_v12.txt", versioned(12, blockOf(big)));
    CVorakActor::fileVersion = savedBase;
    CWaterActor::fileVersion = savedWater;
}

// Placed objects' blocks written by the archive, behind their two version
// bytes (the class's, the trigger's): triggers of versions 17, 7, 6 and 1 of
// several kinds, waypoints of version 3 and old waypoint records (a trigger's
// record of versions 1 and 2, named for the waypoint; version 2 with its
// adjacency list).
Bytes placedBlock(CVorakActor& actor, int version, int triggerVersion, const char* asClass = nullptr,
                  const std::string& lastLines = "") {
    // All three are read before any is changed. Where the actor is itself a trigger, two of them
    // can be the same variable, and both restores then put back the same value.
    const int saved[3] = {CVorakActor::fileVersion, *actor.getActorType()->fileVersion, CTrigger::fileVersion};
    CVorakActor::fileVersion = 14;
    *actor.getActorType()->fileVersion = version;
    // Not const, unlike in the other block writers: the class name, the last lines and the two
    // version bytes are worked into this text below.
    std::string block = blockOf(actor);
    CVorakActor::fileVersion = saved[0];
    *actor.getActorType()->fileVersion = saved[1];
    CTrigger::fileVersion = saved[2];
    if (asClass) {
        // Each search starts again at the beginning of the block and stops when the old class name
        // is gone. The new name must therefore not contain the old one, or the loop would find its
        // own replacement for ever; "CTrigger" to "CWayPoint" is fine.
        for (size_t at; (at = block.find(actor.getClassName())) != std::string::npos;)
            block.replace(at, strlen(actor.getClassName()), asClass);
    }
    // The lines go in front of the last "} " of the block, which closes the actor. A block without
    // one would make insert throw, as rfind would give no position.
    if (!lastLines.empty()) block.insert(block.rfind("} "), lastLines);
    // Added last, so the search and the replacement above never see these two bytes. Class version
    // 3 with trigger version 17 gives 2 and 16.
    block.insert(block.begin(), {char(version - 1), char(triggerVersion - 1)});
    return bytesOf(block);
}

// Creature blocks written by the archive, behind their two version bytes
// (the character's, the class's): a beast of version 1 with a patrol, and
// beast bosses of version 2 (its motion state and ceiling) and of version 1
// (neither).
Bytes creatureBlock(int classVersion, CVorakActor& actor) {
    // The actor's type leads to the static version of its own class, so one function serves every
    // creature. The type must have such a variable, as the pointer is used without a check. The
    // base class is fixed at 14 and the character at 19.
    int* version = actor.getActorType()->fileVersion;
    const int saved[3] = {CVorakActor::fileVersion, CCharacter::fileVersion, *version};
    CVorakActor::fileVersion = 14;
    CCharacter::fileVersion = 19;
    *version = classVersion;
    const std::string block = blockOf(actor);
    CVorakActor::fileVersion = saved[0];
    CCharacter::fileVersion = saved[1];
    *version = saved[2];
    // The first byte is always 18, for character version 19; a beast boss of class version 2
    // therefore begins with 18, 1.
    Bytes bytes = {uint8_t(19 - 1), uint8_t(classVersion - 1)};
    bytes.insert(bytes.end(), block.begin(), block.end());
    return bytes;
}

// A creature's blocks as seeds of the creatures' harness: named NAME in the
// level (on the patrol PATROL when there is one), one seed FILE_vN.txt of
// class version N for each of VERSIONS, in that order.
void seedCreature(CCharacter& c, const char* name, const char* file, std::initializer_list<int> versions,
                  const char* patrol = nullptr) {
    // The name and the patrol are written into the caller's creature and stay there. Going through
    // "%s" keeps characters such as % in a name from being taken as a format.
    snprintf(c.name, sizeof c.name, "%s", name);
    // Without a patrol the pattern keeps whatever value the creature was made with.
    if (patrol) snprintf(c.patrolNamePattern, sizeof c.patrolNamePattern, "%s", patrol);
    for (int version : versions)
        seed("creature", std::string(file) + "_v" + std::to_string(version) + ".txt", creatureBlock(version, c));
}

void creatureSeeds() {
    fuzz::setUp(installSystemHooks);
    CBeast beast;
    seedCreature(beast, "beast1", "beast", {1}, "walk?");
    CBeastBoss boss;
    // Set before both blocks are written; the object is the same for version 2 and version 1, so
    // any difference between those files comes from the version alone.
    boss.ceilingYPos = 18.5f;
    seedCreature(boss, "mutant", "beastboss", {2, 1});
}

// The crabs' and crawlers' blocks for the creatures' harness: a crab with
// its post's name, crab bosses of version 2 (its motion state) and 1, a
// crawler, and crawler bosses of version 2 (the rocks' places) and 1.
void crabSeeds() {
    fuzz::setUp(installSystemHooks);
    CCrab crab;
    seedCreature(crab, "crab1", "crab", {1});
    CCrabBoss queen;
    seedCreature(queen, "queen", "crabboss", {2, 1});
    CCrawler crawler;
    seedCreature(crawler, "crawler1", "crawler", {1});
    CCrawlerBoss brute;
    // Rock i starts at x = 40 + 5i, so the first three are at 40, 45 and 50, each 14 high.
    // Different places show whether the list is read back in order.
    for (int i = 0; i < CCrawlerBoss::kRocks; ++i) brute.rockList[i].startPos = CVector(40.0f + 5.0f * float(i), 14.0f, 4.0f);
    seedCreature(brute, "brute", "crawlerboss", {2, 1});
}

// The parasites' blocks for the creatures' harness: a parasite with a patrol
// of air cells and the parasite boss under one of its three names.
void parasiteSeeds() {
    fuzz::setUp(installSystemHooks);
    CParasite parasite;
    // The question mark is part of the pattern stored in the block, not something this program
    // expands.
    seedCreature(parasite, "parasite1", "parasite", {1}, "AIR?");
    CParasiteBoss boss;
    seedCreature(boss, "ParasiteBoss1", "parasiteboss", {1});
}

// The dogs' and piranhas' blocks for the creatures' harness: a dog, dog
// bosses of version 3 (both guardians), 2 (the first) and 1 (neither), and
// a piranha.
void dogSeeds() {
    fuzz::setUp(installSystemHooks);
    CDog dog;
    seedCreature(dog, "dog1", "dog", {1});
    // The boss only points at its guardians. They are declared before it and so outlive it, and
    // they get their names before the boss is written.
    CBeast first, second;
    snprintf(first.name, sizeof first.name, "guard_west");
    snprintf(second.name, sizeof second.name, "guard_east");
    CDogBoss boss;
    boss.guardian1 = &first;
    boss.guardian2 = &second;
    seedCreature(boss, "hound", "dogboss", {3, 2, 1});
    CPiranha piranha;
    seedCreature(piranha, "piranha1", "piranha", {1});
}

// The spiders' and swarms' blocks for the creatures' harness: a spider on a
// patrol, and swarms of version 2 (its motion state: dormant) and 1.
void spiderSeeds() {
    fuzz::setUp(installSystemHooks);
    CSpider spider;
    seedCreature(spider, "spider1", "spider", {1}, "P?");
    CSwarm swarm;
    // The same swarm is written at both versions, the newer one first; the order has no effect on
    // the files, as each call restores the versions it changed.
    seedCreature(swarm, "swarm1", "swarm", {2, 1});
}

// The spider, swarm and piranha bosses' blocks for the creatures' harness.
void standingBossSeeds() {
    fuzz::setUp(installSystemHooks);
    CSpiderBoss spider;
    seedCreature(spider, "spiderboss", "spiderboss", {1});
    CSwarmBoss swarm;
    seedCreature(swarm, "swarmboss", "swarmboss", {1});
    CPiranhaBoss piranha;
    seedCreature(piranha, "piranhaboss", "piranhaboss", {1});
}

void placedSeeds() {
    // Each row is written at each of the four versions, which makes 16 trigger files. The file
    // name holds the version and the who value, so the rows need different who values: two rows
    // with the same one would overwrite each other.
    struct Kind {
        int who, type, shape;
    } kinds[] = {{kTriggerHero, kTriggerContinuous, 0}, {kTriggerDamage, kTriggerOnce, 1},
                 {kTriggerMatchList, kTriggerFlow, 0}, {kTriggerNamedActor, kTriggerEntry, 1}};
    for (int version : {17, 7, 6, 1})
        for (const Kind& k : kinds) {
            // Made anew for each file, so no row inherits a value from the one before.
            CTrigger t;
            snprintf(t.name, sizeof t.name, "zone%d", version);
            snprintf(t.onName, sizeof t.onName, "ENTERED");
            snprintf(t.offName, sizeof t.offName, "LEFT");
            snprintf(t.actorTriggerName, sizeof t.actorTriggerName, "crate*");
            t.whoTriggers = k.who;
            t.triggerType = k.type;
            t.shape = k.shape;
            t.triggerSize = CVector(6, 4, 3);
            t.kickMe = 2;
            t.flowDirection = 3;
            seed("placed", "trigger_v" + std::to_string(version) + "_" + std::to_string(k.who) + ".txt",
                 placedBlock(t, version, version));
        }
    CWayPoint w;
    snprintf(w.name, sizeof w.name, "ObjExit");
    w.location.setPos(CVector(12, 3, -4));
    w.orient = CVector(0, 1.5f, 0);
    seed("placed", "waypoint_v3.txt", placedBlock(w, 3, 17));
    // A trigger that stands in for a waypoint of the old form: its block is written as a trigger
    // and then renamed. It is used again further down for version 2, so its values must not be
    // changed in between.
    CTrigger old;
    snprintf(old.name, sizeof old.name, "ObjExit");
    old.location.setPos(CVector(12, 3, -4));
    old.location.index = 2;
    old.orient = CVector(0, 1.5f, 0);
    seed("placed", "waypoint_v1.txt", placedBlock(old, 1, 1, "CWayPoint"));
    for (int version : {3, 2, 1}) {
        CBarrier b;
        snprintf(b.name, sizeof b.name, "fence%d", version);
        b.size = CVector(8, 3, 1);
        // The list is an expression rather than a plain name: any character except the main one.
        snprintf(b.effectClassNameList, sizeof b.effectClassNameList, "CCharacter & !CMainCharacter");
        seed("placed", "barrier_v" + std::to_string(version) + ".txt", placedBlock(b, version, 17));
    }
    for (int version : {9, 6, 3, 1}) {
        CLever l;
        snprintf(l.name, sizeof l.name, "pull%d", version);
        snprintf(l.onEvent, sizeof l.onEvent, "PULLED");
        snprintf(l.offEvent, sizeof l.offEvent, "PUSHED");
        l.model.setModelName("lever.smf");
        // Saved in the middle of a pull, on its way to 1.0, so the reader has to restore a motion
        // and not only a lever at rest.
        l.moving = 1;
        l.moveToPct = 1.0f;
        l.momentaryFlag = 0;
        seed("placed", "lever_v" + std::to_string(version) + ".txt", placedBlock(l, version, 17));
    }
    for (int version : {21, 17, 11, 6, 5, 1}) {
        CDoor d;
        snprintf(d.name, sizeof d.name, "Gate%d", version);
        // The remainder spreads the door types over the versions: 21 gives 3, 17, 11 and 5 give 5,
        // 6 gives 0 and 1 gives 1.
        d.doorType = version % 6;
        d.allowedSides = 1;
        // One rule is in use, and its condition is always true.
        d.openRules.count = 1;
        snprintf(d.openRules.rules[0].condition, sizeof d.openRules.rules[0].condition, "true");
        snprintf(d.openRules.rules[0].command, sizeof d.openRules.rules[0].command, "GATE_LOCKED");
        snprintf(d.openSound, sizeof d.openSound, "door_open.wav");
        seed("placed", "door_v" + std::to_string(version) + ".txt", placedBlock(d, version, 17));
    }
    for (int version : {3, 2, 1}) {
        CSwitch s;
        snprintf(s.name, sizeof s.name, "keypad%d", version);
        s.switchType = kSwitchToggle;
        snprintf(s.connectedGroupName, sizeof s.connectedGroupName, "vault");
        snprintf(s.switchOnEvent, sizeof s.switchOnEvent, "VAULT_ON");
        s.callFloorNum = 2;
        seed("placed", "switch_v" + std::to_string(version) + ".txt", placedBlock(s, version, 17));
    }
    // The extra lines are a count of two and then two quoted names, and they land just inside the
    // end of the block. Should a name be added, the count has to follow.
    seed("placed", "waypoint_v2.txt", placedBlock(old, 2, 2, "CWayPoint", "2\n\"(none)\"\n\"ObjExit\"\n"));
    for (int version : {3, 2, 1}) {
        CPowerup p;
        snprintf(p.name, sizeof p.name, "cell%d", version);
        // Version 1 carries a red key and the later versions health, so both kinds of pickup are
        // in the corpus.
        p.pickupType = version == 1 ? kPowerupTypeRedKey : kPowerupTypeHealth;
        snprintf(p.pickupEvent, sizeof p.pickupEvent, "GOT_CELL");
        p.model.setModelName("NAILS.SMF");
        seed("placed", "powerup_v" + std::to_string(version) + ".txt", placedBlock(p, version, 17));
    }
    for (int version : {2, 1}) {
        CWeapContainer w;
        snprintf(w.name, sizeof w.name, "tank%d", version);
        w.powerupType = 28;
        seed("placed", "weapcontainer_v" + std::to_string(version) + ".txt", placedBlock(w, version, 17));
    }
    for (int version : {3, 2, 1}) {
        // The texture's name holds the version, so the three decals also differ in the file they
        // ask for.
        CDecal d;
        snprintf(d.name, sizeof d.name, "pad%d", version);
        d.decalSize = CVector(1.5f, 1.5f, 0.1f);
        snprintf(d.decalTexture.name, sizeof d.decalTexture.name, "lilly%d.tif", version);
        d.transparentFlag = 1;
        d.doubleSided = 1;
        seed("placed", "decal_v" + std::to_string(version) + ".txt", placedBlock(d, version, 17));
    }
    for (int version : {11, 8, 4, 1}) {
        CFlame f;
        snprintf(f.name, sizeof f.name, "torch%d", version);
        snprintf(f.onEvent, sizeof f.onEvent, "LightIt");
        snprintf(f.offEvent, sizeof f.offEvent, "DouseIt");
        // These are values a reader may have to replace with defaults in versions that lack them,
        // so they are all set to something definite before each version is written.
        f.globeScalar = 2.0f;
        f.playSound = 1;
        f.lifeSpan = 6.0f;
        seed("placed", "flame_v" + std::to_string(version) + ".txt", placedBlock(f, version, 17));
    }
}

// Spinner, pendulum, platform and elevator blocks written by the archive at each version it
// reads, behind the class byte and the version byte.
Bytes machineBlock(int kind, int version, int* classVersion, CVorakActor& actor) {
    // Only the class's own version is changed here. The base class is written at whatever version
    // is in force, so each caller sets that to the current one first and restores it at the end.
    const int saved = *classVersion;
    *classVersion = version;
    const std::string block = blockOf(actor);
    *classVersion = saved;
    // The first byte is the class's place in its harness's table. A platform of version 22 gives 2
    // and 21, and the machines harness turns that back into 1 + 21 % 22 = 22. A class moved within
    // that table would need new numbers here.
    Bytes bytes = {uint8_t(kind), uint8_t(version - 1)};
    bytes.insert(bytes.end(), block.begin(), block.end());
    return bytes;
}

void machineSeeds() {
    fuzz::setUp(installSystemHooks);
    const int savedBase = CVorakActor::fileVersion;
    // Needed by machineBlock, which leaves the base class alone, and by the harness, which reads
    // the base class at this same version.
    CVorakActor::fileVersion = CVorakActor::registryEntry.currentFileVersion;
    for (int version : {1, 2, 3, 4}) {
        CSpinner fan;
        snprintf(fan.name, sizeof fan.name, "fan%d", version);
        fan.rpm = 45;
        fan.axisOfRotation = CVector(0, 0, 1);
        fan.axisOfRotationType = 2;
        fan.emitLight = 1;
        fan.blendMode = 0;
        snprintf(fan.loopWavName, sizeof fan.loopWavName, "fan_loop");
        // The newest version gets a condition that always holds; the older ones get an expression
        // of two flags with a negation.
        snprintf(fan.rotateItCondition, sizeof fan.rotateItCondition, version == 4 ? "true" : "POWER & !JAM");
        seed("machines", "spinner_v" + std::to_string(version) + ".txt",
             machineBlock(0, version, &CSpinner::fileVersion, fan));
    }
    for (int version : {1, 2, 3, 5, 6, 8}) {
        CPendulum blade;
        snprintf(blade.name, sizeof blade.name, "blade%d", version);
        blade.decay = 0.5f;
        blade.oneShot = 1;
        blade.groundType = 3;
        snprintf(blade.swooshSound, sizeof blade.swooshSound, "swoosh");
        snprintf(blade.creak1Sound, sizeof blade.creak1Sound, "creak_a");
        snprintf(blade.stopEvent, sizeof blade.stopEvent, "CALM");
        seed("machines", "pendulum_v" + std::to_string(version) + ".txt",
             machineBlock(1, version, &CPendulum::fileVersion, blade));
    }
    for (int version : {1, 7, 8, 13, 19, 21, 22}) {
        CPlatform lift;
        snprintf(lift.name, sizeof lift.name, "lift%d", version);
        // The lift is saved on its way to the end, with its position, goal and rate set, so that
        // the frames the harness runs begin in mid-travel.
        lift.state = kPlatformToEnd;
        lift.param = 0.5f;
        lift.goalParam = 2.0f;
        lift.currentMovementRate = 1.0f;
        lift.oneShot = 1;
        snprintf(lift.toEndEvent, sizeof lift.toEndEvent, "UP");
        snprintf(lift.stopEvent, sizeof lift.stopEvent, "HALT");
        snprintf(lift.activeSound, sizeof lift.activeSound, "lift_loop");
        snprintf(lift.movingEvent, sizeof lift.movingEvent, "LIFTMOVING");
        seed("machines", "platform_v" + std::to_string(version) + ".txt",
             machineBlock(2, version, &CPlatform::fileVersion, lift));
    }
    for (int version : {1, 2}) {
        CElevator car;
        snprintf(car.name, sizeof car.name, "car%d", version);
        // Stops 0, 2 and 5 are in use and the others keep their default. The starting floor below
        // is one of the three, so it should be changed together with them.
        car.stops[0] = car.stops[2] = car.stops[5] = 1;
        car.startingFloor = 2;
        car.physicalBaseLevel = 3;
        seed("machines", "elevator_v" + std::to_string(version) + ".txt",
             machineBlock(3, version, &CElevator::fileVersion, car));
    }
    CVorakActor::fileVersion = savedBase;
}

// The props' blocks (breakables, box actors, items, panes) at the versions
// where their keys change, each a class byte, a version byte and the block.
void propSeeds() {
    fuzz::setUp(installSystemHooks);
    const int savedBase = CVorakActor::fileVersion;
    CVorakActor::fileVersion = CVorakActor::registryEntry.currentFileVersion;
    for (int version : {1, 2, 3, 5, 7, 9, 11, 13, 14, 15}) {
        CBreakable crate;
        snprintf(crate.name, sizeof crate.name, "crate%d", version);
        crate.canBreak = 1;
        crate.groundType = 3;
        // Below version 5 the crate is written with the value 2 and from version 5 on with 0.
        // Breaking by piece and moving upward are each set in one version only, 7 and 14.
        crate.anchored = version >= 5 ? 0 : 2;
        crate.weightInPounds = 30;
        crate.breakByPiece = version == 7;
        crate.moveUpWard = version == 14;
        crate.waitToExplodeTime = 1.5f;
        crate.explosiveForce = 20;
        snprintf(crate.brokeEvent, sizeof crate.brokeEvent, "CRATE_GONE");
        snprintf(crate.hitSound, sizeof crate.hitSound, "hit-wood?.wav");
        snprintf(crate.burntMaterial.diffuseTexture.name, sizeof crate.burntMaterial.diffuseTexture.name, "burnt.tif");
        seed("props", "breakable_v" + std::to_string(version) + ".txt",
             machineBlock(0, version, &CBreakable::fileVersion, crate));
    }
    for (int version : {37, 38, 39, 40}) {
        CBoxActor box;
        snprintf(box.name, sizeof box.name, "box%d", version);
        box.weightInPounds = 50;
        box.groundType = 2;
        // Cleared only in version 40, so the corpus has boxes both with and without collision.
        box.collisionFlag = version == 40 ? 0 : 1;
        // The version byte counts from the oldest version the harness reads.
        Bytes block = machineBlock(1, version, &CBoxActor::fileVersion, box);
        // Replaces the byte that machineBlock wrote, version less one, and leaves the class byte
        // in front of it alone: version 37 becomes 1 and version 40 becomes 4.
        block[1] = uint8_t(version - CBoxActor::kOldestVersion + 1);  // 36 + the byte
        seed("props", "boxactor_v" + std::to_string(version) + ".txt", block);
    }
    {
        CItem skull;
        snprintf(skull.name, sizeof skull.name, "skull");
        skull.canDrop = 1;
        skull.opacity = 0.5f;
        // The one version written for items, so its version byte is 0.
        seed("props", "item_v1.txt", machineBlock(2, 1, &CItem::fileVersion, skull));
    }
    for (int version : {1, 3, 5, 7, 8, 9, 11, 13}) {
        CGlass pane;
        snprintf(pane.name, sizeof pane.name, "pane%d", version);
        // Set from version 8 on, so the older panes are plain and the newer ones mirrors.
        pane.mirrorFlag = version >= 8;
        snprintf(pane.breakEvent, sizeof pane.breakEvent, "SMASH");
        snprintf(pane.glowTexture.name, sizeof pane.glowTexture.name, "glow.tif");
        seed("props", "glass_v" + std::to_string(version) + ".txt", machineBlock(3, version, &CGlass::fileVersion, pane));
    }
    CVorakActor::fileVersion = savedBase;
}

// Mission files of each version: the header and name list as the loader
// reads them, each actor block written by the archive (references through
// the mission's own writer), and for version 10 the hero's reference.
std::string missionFile(int version, const std::vector<CVorakActor*>& actors, CVorakActor* hero) {
    // Gathers the class of each actor and all its parents, each once, in the order first met: a
    // class stands before its parent. The list is short, so a plain search does for the check.
    std::vector<CActorType*> types;
    for (CVorakActor* a : actors)
        for (CActorType* t = a->getActorType(); t; t = t->parent) {
            bool listed = false;
            for (CActorType* u : types) listed = listed || u == t;
            if (!listed) types.push_back(t);
        }
    // The type list below states the current version of every class, so the blocks have to be
    // written at exactly those versions. A type without a version variable is passed over. The
    // values stay set when the function returns.
    for (CActorType* t : types)
        if (t->fileVersion) *t->fileVersion = t->currentFileVersion;
    COutStreamMemory out;
    out.printf("// mission version, actor version\n%d,%d\n", version, kMissionActorFormatVersion);
    out.printf("// Root name of mission\nseed_%d\n// setName\n", version);
    // Up to version 8 a line with the number 1 stands before the set name; later versions go
    // straight to the name. A reader that takes the wrong branch is one line off for the rest of
    // the file.
    if (version <= 8) out.printf("1\n");
    out.printf("seed set\n// actorTypeList\n%d\n", int(types.size()));
    for (CActorType* t : types) out.printf("%s %d\n", t->className, t->currentFileVersion);
    out.printf("// actor count\n%d\n// actor name list\n", int(actors.size()));
    // Names and data are written by two loops over the same vector, so the nth name belongs to the
    // nth block. Nothing in the file links them otherwise, and the order must be the same in both.
    for (CVorakActor* a : actors) out.printf("%s \"%s\"\n", a->getClassName(), a->name);
    out.printf("// actor data list\n");
    for (CVorakActor* a : actors) a->save(out);
    // The hero is used only from version 10 on, so a caller may pass null for the older versions.
    if (version >= 10) {
        out.printf("// hero name\n");
        gSit->saveActorPtr(hero, out, "CVorakMission", "gLocalHero");
    }
    return std::string(reinterpret_cast<const char*>(out.getBuffer()), size_t(out.tell()));
}

void missionSeeds() {
    fuzz::setUp(installSystemHooks);
    const int savedVersion = CVorakActor::fileVersion;
    for (int version : {10, 9, 8, 7}) {
        // The actors are made with new for every version because deleteActor disposes of them at
        // the end of the round.
        CMainCharacter* hero = new CMainCharacter;
        snprintf(hero->name, sizeof hero->name, "hero");
        hero->location = {4, 0, -2, 1};
        CFuzzGadget* crate = new CFuzzGadget;
        snprintf(crate->name, sizeof crate->name, "crate");
        snprintf(crate->group, sizeof crate->group, "props");
        crate->count = 2;
        CFuzzGadget* lid = new CFuzzGadget;
        snprintf(lid->name, sizeof lid->name, "lid");
        snprintf(lid->group, sizeof lid->group, "props");
        lid->enableWord = kActorDisabled;
        // The lid is attached before anything is written, so the file holds a reference from one
        // actor to another. Both are in the list, which lets the loader resolve it.
        crate->attachActor(lid);
        // Gets no name on purpose of this list: its line in the name list holds whatever name a
        // fresh gadget has.
        CFuzzGadget* unnamed = new CFuzzGadget;
        CCameraPathActor* path = new CCameraPathActor;
        snprintf(path->name, sizeof path->name, "flyby");
        fillCameraPath(*path);
        CWayPoint* post = new CWayPoint;
        snprintf(post->name, sizeof post->name, "post");
        post->location = {53, 0, 4, 0};
        post->orient = CVector(0, 1.5708f, 0);
        std::vector<CVorakActor*> actors;
        // Version 10 files therefore list six actors and the older ones five, though the hero is
        // made in every round.
        if (version >= 10) actors.push_back(hero);
        for (CVorakActor* a : {static_cast<CVorakActor*>(crate), static_cast<CVorakActor*>(lid),
                               static_cast<CVorakActor*>(unnamed), static_cast<CVorakActor*>(path),
                               static_cast<CVorakActor*>(post)})
            actors.push_back(a);
        seed("mission", "v" + std::to_string(version) + ".msn",
             missionFile(version, actors, version >= 10 ? hero : nullptr));
        // Goes over all six and not over the vector, since the hero is missing from that below
        // version 10. The lid goes before the crate it is attached to.
        for (CVorakActor* a : {static_cast<CVorakActor*>(hero), static_cast<CVorakActor*>(lid),
                               static_cast<CVorakActor*>(crate), static_cast<CVorakActor*>(unnamed),
                               static_cast<CVorakActor*>(path), static_cast<CVorakActor*>(post)})
            deleteActor(a);
    }
    // The hero with a drone of each type, as makemission writes them.
    std::vector<CVorakActor*> withDrones = {new CMainCharacter};
    // The hero is the first entry and is passed again as the hero reference, so it has to stay at
    // index 0.
    snprintf(withDrones[0]->name, sizeof withDrones[0]->name, "hero");
    for (int type : {kDroneLaser, kDroneLightning, kDronePlasma}) {
        CDrone* d = new CDrone;
        snprintf(d->name, sizeof d->name, "drone%d", type);
        d->droneType = type;
        d->location = {46.0f + 3.0f * float(type), 3.5f, 4, 0};
        withDrones.push_back(d);
    }
    seed("mission", "v10_drones.msn", missionFile(10, withDrones, withDrones[0]));
    for (CVorakActor* a : withDrones) deleteActor(a);
    // missionFile has moved the base version to the current one; this puts back the value found on
    // entry.
    CVorakActor::fileVersion = savedVersion;
}

// The demo disc's skinned figure (its skeleton with two motions, its model)
// from the descriptions in data/, and a lip-sync track of every mouth code.
std::string sourceText(const std::string& path) {
    // A file that cannot be opened gives an empty text and no message. Most callers notice because
    // their parser then fails. The path starts at the source directory fixed when the program was
    // built, so that tree must still be in place.
    std::string text;
    if (FILE* f = fopen((std::string(QUILLOR_SOURCE_DIR) + "/" + path).c_str(), "rb")) {
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
        fclose(f);
    }
    return text;
}

void animSeeds() {
    std::string error;
    skb::Skeleton skeleton;
    if (skb::parseSkeletonText(sourceText("data/skeletons/figure.txt"), &skeleton, &error)) {
        // Built once and used for both seeds, so the second is the same skeleton with one more
        // part. That part names the last motion, so the description must have at least one.
        const Bytes skeletonBytes = skb::writeSkeleton(skeleton);
        seed("skb", "figure.skb", skeletonBytes);
        // With the motion-state line of a controller playing its last motion,
        // in the form the motion controller saves it.
        seed("skb", "figure_with_state.skb",
             joined({skeletonBytes, bytesOf("\"" + skeleton.motions.back().name + "\",2.5\n")}));
    } else {
        fprintf(stderr, "skb: %s\n", error.c_str());
        failed = true;
    }
    bfm::Model model;
    if (bfm::parseModelText(sourceText("data/skinned/figure.txt"), &model, &error))
        seed("bfm", "figure.bfm", bfm::writeModel(model));
    else {
        // The error string is shared with the skeleton above; a failure in one does not stop the
        // other.
        fprintf(stderr, "bfm: %s\n", error.c_str());
        failed = true;
    }
    // The sixteen codes 0 to 15 in turn, then 3 and 5 twice each, so that equal neighbours occur,
    // and a last single 1.
    seed("lip", "line.lip", lip::writeLipSync({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 3, 3, 5, 5, 1}));
}

// Conditions and command strings as mission files carry them.
void conditionSeeds() {
    // Calls nested in a bracketed group, and a point in braces whose commas must not be taken as
    // the commas between arguments.
    seed("conditions", "actors", std::string("isDead(@boss, notAlive) & (isFacing(@a, $, 90) | isInRange({1, 2, 3}, $, 10.5))"));
    // Names with and without blanks around the semicolons, one that begins with a dot, and a call
    // whose own comma is no separator of commands.
    seed("conditions", "commands", std::string("door;ALARM ; .dotted;none;setTimer(x, 2)"));
    seed("conditions", "command_words", std::string("flagOn(a); incCounter(k); setCounter(k, 3); setCameraModeFollow($, 10, 2); playSfx(cueX, h); killCharacter(@c, fall, 1, 2, 3, 90); createExplosion(2, {1,2,3}, 1, generic)"));
    seed("conditions", "meta", std::string("testActorBool(@c, invulnerableFlag) & exists(lift) & isCurrentRoom(hall*)"));
    seed("conditions", "nesting", std::string("((a | b) & !(c && d)) || e"));
    seed("conditions", "rule_and_cmp", std::string("open & !alarm | cmp(kills >= 5)"));
}

// Soft bodies: a list file naming a.sbv and b.sbv, with the two values files
// after it: the demo figure's dead and hurt values (versions 12 and 11), the
// same bones as versions 9 and 10, and a list whose second state is an
// empty version-13 file.
void sbsSeeds() {
    std::string error;
    sbs::SoftBody body;
    // Two states are the least that will do, because states[0] and states[1] are used below.
    // Otherwise no soft-body seed is written and the function returns at once.
    if (!sbs::parseSoftBodyText(sourceText("data/softbody/figure.txt"), &body, &error) || body.states.size() < 2) {
        fprintf(stderr, "sbs: %s\n", error.c_str());
        failed = true;
        return;
    }
    // The first line is the number of states, and each further line a file name and a state name.
    // The two files follow as parts in that same order.
    const std::string list = "2\na.sbv dead\nb.sbv hurt\n";
    auto seedOf = [&](const std::string& name, const sbs::Values& a, const sbs::Values& b) {
        seed("sbs", name, joined({bytesOf(list), bytesOf(sbs::writeValues(a)), bytesOf(sbs::writeValues(b))}));
    };
    seedOf("figure.txt", body.states[0].values, body.states[1].values);
    // Copies of the figure's values in which only the version number is changed, so the writer
    // puts the same bones in the older forms. v13 is left without values.
    sbs::Values v9 = body.states[0].values, v10 = body.states[1].values, v13;
    v9.version = 9;
    v10.version = 10;
    v13.version = 13;
    seedOf("v9_v10.txt", v9, v10);
    seedOf("empty_v13.txt", body.states[0].values, v13);
}

// Recorded input: recordings with held, tapped and skipped buttons and a
// frame that never ends, then the refused ones: version 2, a frame short, no
// frames, and a count whose size wraps 32 bits.
void vcrSeeds() {
    // One number drives all four axes, so each has its own value and a swapped field would show: a
    // move of 0.1 gives turn -0.1, look 0.05 and strafe 0.025.
    auto f = [](float duration, float move, uint32_t buttons) {
        vcr::Frame r;
        r.duration = duration;
        r.move = move;
        r.turn = -move;
        r.look = move / 2;
        r.strafe = move / 4;
        r.buttons = buttons;
        return r;
    };
    // Bit 0 is held over the first two frames, bit 6 joins it in the second, and the third has bit
    // 2 alone.
    seed("vcr", "three.vcr", vcr::writeRecording({f(0.25f, 0.1f, 1), f(0.5f, 0.2f, 1 | 1u << 6), f(0.25f, 0, 4)}));
    // Button 9 is down, up for 0.02 seconds and down again, a gap shorter than a thirtieth of a
    // second. Then come a frame with all 28 low bits set and one that lasts no time at all.
    seed("vcr", "taps.vcr",
         vcr::writeRecording({f(0.1f, 1, 0), f(0.1f, 1, 1u << 9), f(0.02f, 0, 0), f(0.1f, -1, 1u << 9 | 1u << 27),
                              f(3, 0, 0x0FFFFFFF), f(0, 0, 0), f(1, 0, 0)}));
    seed("vcr", "forever.vcr", vcr::writeRecording({f(1e30f, 0.5f, 2), f(1, 0, 0)}));
    seed("vcr", "version2.vcr", vcr::writeRecording({f(1, 0, 0), f(1, 0, 0)}, 2));
    Bytes shortOne = vcr::writeRecording({f(1, 0, 0), f(1, 0, 0), f(1, 0, 0)});
    // A frame is six values of four bytes, 24 in all, so this takes off the last of the three
    // frames while the header still counts three.
    shortOne.resize(shortOne.size() - 24);
    seed("vcr", "short.vcr", shortOne);
    seed("vcr", "empty.vcr", vcr::writeRecording({}));
    Bytes wraps = vcr::writeRecording({f(1, 0, 0)});
    // The count is stored low byte first, so these four bytes read 0x0AAAAAAB, or 178956971. Times
    // 24 bytes a frame that is 4294967304, which is 2^32 + 8: in 32 bits the size comes out as 8,
    // less than the one frame present.
    wraps[4] = 0xAB, wraps[5] = 0xAA, wraps[6] = 0xAA, wraps[7] = 0x0A;  // 0x0AAAAAAB frames
    seed("vcr", "wraps.vcr", wraps);
}

// Path-graph blocks in k-d order: a walkable grid with patrol names, kinds
// of point and a link across a gap; a cell of eight neighbours beside one
// whose list goes on past its terminator; full-length names; no cells.
void pathGraphSeeds() {
    // Cells are numbered row by row, cell (i, j) being j * 6 + i, so the neighbour numbers below
    // hold only while the loops run in this order. The 36 cells are 4 units apart and each row is
    // a quarter unit higher than the one before.
    constexpr int kSide = 6;
    std::vector<pathgraph::Cell> grid;
    for (int j = 0; j < kSide; ++j)
        for (int i = 0; i < kSide; ++i) {
            pathgraph::Cell c;
            c.x = 4.0f * i;
            c.y = 0.25f * j;
            c.z = 4.0f * j;
            c.flags = 0x40;
            for (int dj = -1; dj <= 1; ++dj)
                for (int di = -1; di <= 1; ++di) {
                    const int ni = i + di, nj = j + dj;
                    // Leaves out the cell itself and anything beyond the edge. A corner gets 3
                    // neighbours, an edge cell 5 and an inner one 8; cell 0 gets 1, 6 and 7.
                    if ((di || dj) && ni >= 0 && nj >= 0 && ni < kSide && nj < kSide) c.neighbours.push_back(nj * kSide + ni);
                }
            if (i == 0) c.name = "P" + std::to_string(j);
            // The sum of row and column picks one of the four values, so the kinds run in
            // diagonals and neighbours in a row differ.
            const uint32_t kinds[] = {0, 0x002, 0x004, 0x400};
            c.flags |= kinds[(i + j) % 4];
            grid.push_back(c);
        }
    // A link from the far corner to a ledge in the air.
    pathgraph::Cell ledge;
    ledge.x = 30;
    ledge.y = 6;
    ledge.z = 30;
    ledge.flags = 0x200 | 0x08;
    // Cell 35, the far corner of the grid.
    ledge.neighbours = {kSide * kSide - 1};
    ledge.name = "LEDGE";
    // The link back from that corner. The size is 36 at this moment, which is the number the ledge
    // gets when it is added below, so this has to come before the push_back.
    grid.back().neighbours.push_back(int(grid.size()));
    grid.back().flags |= 0x200;
    grid.push_back(ledge);
    // The neighbour numbers above are places in the list as built here, so kdOrder is given the
    // whole list, once every link is in place.
    seed("pathgraph", "grid.bin", pathgraph::writePathGraph(pathgraph::kdOrder(grid)));

    std::vector<pathgraph::Cell> star(9);
    for (int k = 0; k < 9; ++k) {
        star[k].x = k == 0 ? 0.0f : 3.0f * k;
        star[k].z = float(k % 3);
        star[k].flags = 0x40;
        // Cell 0 gets cells 1 to 8, eight neighbours in all.
        if (k) star[0].neighbours.push_back(k);
    }
    // The -1 ends the list for a reader, yet 5 and 7 still stand behind it in the block.
    star[1].neighbours = {3, -1, 5, 7};
    seed("pathgraph", "eight_neighbours.bin", pathgraph::writePathGraph(pathgraph::kdOrder(star)));

    std::vector<pathgraph::Cell> names(3);
    // Two names of eight characters and one of three, so names that fill the field and a shorter
    // one occur in the same block.
    const char* full[] = {"ABCDEFGH", "patrol01", "Pt1"};
    for (int k = 0; k < 3; ++k) {
        names[k].x = float(k);
        names[k].flags = 0x40 | 0x20;
        names[k].name = full[k];
        // Each cell points to the next and the last to the first, a ring of one-way links.
        names[k].neighbours = {(k + 1) % 3};
    }
    seed("pathgraph", "full_names.bin", pathgraph::writePathGraph(pathgraph::kdOrder(names)));
    seed("pathgraph", "empty.bin", pathgraph::writePathGraph({}));
}

// Level files: two rooms and a doorway; a square of nine rooms with lights
// and doorways; two rooms with everything else the file can hold (an outdoor
// pair, a light, a breaker with a collision part, a hardware brush and an
// instance of it, chained leaves, path cells); two rooms asking for 400
// pieces of rubbish, more than the game keeps; and a level of nothing.
void bstSeeds() {
    seed("bst", "two_rooms.bst", bst::write(bst::twoRooms()));
    seed("bst", "grid3.bst", bst::write(bst::gridLevel(3)));
    // Starts from the plain two-room level and adds to it, so whatever is not mentioned below
    // stays as in two_rooms.bst.
    bst::Level full = bst::twoRooms();
    full.rooms[0].outdoors = full.rooms[1].outdoors = true;
    full.rooms[1].texture = "bricks.tif";
    full.materials.resize(2);
    full.materials[1].blendMode = 8;
    bst::Light lamp;
    lamp.name = "lamp";
    lamp.omni = 0;
    lamp.rooms = {0, 1};
    full.lights = {lamp};
    // The room refers to the lamp by its place in full.lights, so that list must be filled with
    // the lamp first in it.
    full.rooms[0].lights = {0};
    bst::Breaker pane;
    pane.name = "pane";
    pane.room = 1;
    // The box has no thickness: both corners are at x = 8, the plane in which the shard's
    // collision wall and the pane's origin lie too.
    pane.boxMin = {8, -10, -10};
    pane.boxMax = {8, 10, 10};
    pane.origin = {8, 0, 0};
    bst::BreakerPart shard;
    shard.type = 2;
    shard.stage = 1;
    shard.renderPart = 0;
    shard.hasCollision = true;
    shard.collision = bst::collisionPart("glass", bst::wallAtX(8, 10), pane.origin);
    // The second part is left at its defaults, so the pane has one part with collision and one
    // bare one.
    pane.parts = {shard, bst::BreakerPart{}};
    full.breakers = {pane};
    full.brushes.resize(1);
    smb::addBox(full.brushes[0], -1, -1, -1, 1, 1, 1);
    bst::RenderPart crate;
    crate.name = "crate";
    crate.flags = 0x20000;
    crate.position = {5, 0, 0};
    full.rooms[1].renderParts.push_back(crate);
    // The plane's 1 and 2 are places in this same list, those of the two leaves behind it, so the
    // entries cannot be reordered without changing the numbers.
    full.bsp = {bst::plane({1, 0, 0}, 0, 1, 2), bst::leaf(1, 2), bst::leaf(0)};
    full.pathCellCount = 3;
    seed("bst", "everything.bst", bst::write(full));
    bst::Level littered = bst::twoRooms();
    littered.header.rubbishCount = 400;
    seed("bst", "rubbish400.bst", bst::write(littered));
    bst::Level empty;
    // Takes away the materials a default level may come with, so that the file really holds
    // nothing.
    empty.materials.clear();
    seed("bst", "empty.bst", bst::write(empty));
}

// Compiled mission scripts: from script text through the compiler, and a
// few broken ones.
Bytes compiledScript(const std::string& text) {
    // When the text does not compile the error is printed and recorded, and the lines gathered so
    // far are still written, so the caller gets a file either way.
    std::vector<scb::Line> lines;
    std::string error;
    if (!scb::compileScriptText(text, &lines, &error)) {
        fprintf(stderr, "scb seed: %s\n", error.c_str());
        failed = true;
    }
    return scb::writeScript(lines);
}

void scbSeeds() {
    // A label section at the top, an if with a block, another if nested in it, an else that holds
    // only a label, and a subroutine placed after the end line, reached by gosub alone.
    seed("scb", "flow.scb",
         compiledScript(":initSection\ngosub setup\n:initSectionEnd\nif (A)\n{\n  debug(a)\n  if (B)\n    "
                        "idle\n  else\n    :notB\n}\nelse\nif (C)\n  :c\nelse\n  goto done\n:done\nend\n"
                        ":setup\nidle\nreturn\n"));
    seed("scb", "loop.scb", compiledScript(":skip\n:top\ngosub top\ngoto top\n"));
    // The same label twice, one with a hyphen in it, an unknown word while checking is on and
    // another while it is off, and a command with blanks inside and before its parentheses.
    seed("scb", "check.scb",
         compiledScript(":a\n:a\n:b-c\nbogus\nsyntaxCheckOff\nalso bogus\nsyntaxCheckOn\nreturn\n"
                        "flagOn(x)\nrollCredits ( )\nwait(1)\nend\n"));
    // The script's own commands and some it forwards, each with its
    // arguments, and one name past its field.
    seed("scb", "commands.scb",
         compiledScript("fade(255, 0, 0, 0, 0.5)\ndisplay(Hello)\ntimedDisplay(1.5,The hall)\nletterbox(true)\n"
                        "setSkipLabel(after)\nsetTimeFactor(0.5, 1)\nsay(none, 0.3, A line.)\ndbSay(tag)\n"
                        "setAmbientSound(amb)\nqueueVideo(intro.thp)\nsetCameraModeFollow(crate, 20, 0.5)\n"
                        "walkTo($, crate)\nturnToFace(crate, $, 45)\nsetTimer(t, 0.5)\nincCounter(c)\n"
                        "getIniInt(key, counter)\ncacheVcrFile(demo.vcr)\nmenuAddItem(tag, cmd)\nmenuRun()\n"
                        ":after\nsetSwitchmap(" + std::string(300, 'm') + ")\nchainToMission(next.msn)\nend\n"));
    // Each of the script's own commands, and a few of the words it forwards
    // to the event list, as the one line of a script run with the harness's
    // cast ("hero", "guard", "crate"): checked, then executed.
    const struct {
        // Used for the file name alone; the line below it is what is compiled, and it may span
        // several script lines, as the one of setSkipLabel does to bring its label along.
        const char* name;
        const char* line;
    } commands[] = {
        {"addCharacterHealthBar", "addCharacterHealthBar(guard)"},
        {"allowEnemyAttack", "allowEnemyAttack(!none)"},
        {"allowHeroControls", "allowHeroControls(none)"},
        {"allowHeroDamage", "allowHeroDamage(none)"},
        {"attachActorToActor", "attachActorToActor(crate, guard)"},
        {"attachActorToPlatform", "attachActorToPlatform(crate, guard)"},
        {"cacheVcrFile", "cacheVcrFile(demo.vcr)"},
        {"cancelWalkTo", "cancelWalkTo(ALL)"},
        {"chainToMission", "chainToMission(next)"},
        {"dbConversation", "dbConversation(intro)"},
        {"dbSay", "dbSay(intro_01)"},
        {"dbStartSay", "dbStartSay(intro_01)"},
        {"dbTimedDisplay", "dbTimedDisplay(intro_01, 0.5, 2)"},
        {"detachActorFromActor", "detachActorFromActor(crate)"},
        {"dismember", "dismember(guard, leg leg, 1, 2, 3, 0)"},
        {"display", "display(Hello there)"},
        {"endSpecialCredits", "endSpecialCredits()"},
        {"fade", "fade(255, 0, 0, 0, 0.5)"},
        {"fireweapon", "fireweapon(crate)"},
        {"gesture", "gesture(guard, wave, 3 )"},
        {"getIniInt", "getIniInt(lives, counter)"},
        {"getTriggerActor", "getTriggerActor(@who, crate)"},
        {"letterbox", "letterbox(bottom)"},
        {"lookAt", "lookAt(guard, crate)"},
        {"menuReset", "menuReset()"},
        {"menuAddItem", "menuAddItem(tag, CHOSEN)"},
        {"menuRun", "menuRun(title)"},
        {"movePlatform", "movePlatform(crate, 0.5, 2)"},
        {"openDoor", "openDoor(guard, crate)"},
        {"queueVideo", "queueVideo(movies/intro.thp)"},
        {"raise", "raise(flagOn(x); DOOR_OPEN)"},
        {"removeCharacterHealthBar", "removeCharacterHealthBar(guard)"},
        {"say", "say(guard, 0.3, A line.)"},
        {"setActorVariable", "setActorVariable(@v, crate)"},
        {"setAmbientSound", "setAmbientSound(amb_wind)"},
        {"setCharacterHealth", "setCharacterHealth(guard, 0.5)"},
        {"setDeathAltitude", "setDeathAltitude( -50 )"},
        {"setEyes", "setEyes(guard, 1, 2, 0.25)"},
        {"setHero", "setHero(guard)"},
        {"setIniInt", "setIniInt(lives, 3 )"},
        {"setMissionDescription", "setMissionDescription(hello)"},
        {"setMouth", "setMouth(guard, 3, 0.5)"},
        {"setSayTimeOverride", "setSayTimeOverride(1.5)"},
        {"setSkipLabel", "setSkipLabel(after)\n:after"},
        {"setSpeaker", "setSpeaker(guard)"},
        {"setSwitchmap", "setSwitchmap(maps\\second)"},
        {"setTimeFactor", "setTimeFactor(0.5, 2)"},
        {"setVictim", "setVictim(guard, $)"},
        {"setWalkTimeout", "setWalkTimeout(guard, 3.5)"},
        {"shutUp", "shutUp(guard)"},
        {"snapToFace", "snapToFace(guard, crate)"},
        {"startSay", "startSay(none, 2.5, Pause)"},
        {"startSpecialCredits", "startSpecialCredits()"},
        {"timedDisplay", "timedDisplay(2.5, Look, a door)"},
        {"turnToFace", "turnToFace(crate, guard, 45)"},
        {"wait", "wait(0.05)"},
        {"waitFor", "waitFor(DOOR_OPEN)"},
        {"walkTo", "walkTo( guard , crate , 2 , 5 )"},
        {"forwarded", "flagOn(x)\nincCounter(kills)\nsetTimer(t, 0.5)\nkillCharacter(guard, generic, 1, 0, 0, 90)\n"
                      "hurtCharacter(guard, bullet, 5)\nsetFog(10, 20, 30, 5, 50, 2)\nshakeCamera(2, 1)\n"
                      "setSunlight(0, -1, 0, 1)"},
    };
    // An end line is added to every command, so the script finishes after it unless the command
    // itself moves on elsewhere.
    for (const auto& c : commands)
        seed("scb", std::string("cmd_") + c.name + ".scb", compiledScript(std::string(c.line) + "\nend\n"));
    seed("scb", "empty.scb", compiledScript(""));
    seed("scb", "version2.scb", scb::writeScript({{1, "end"}}, 2));
    Bytes unterminated = scb::writeScript({{1, "end"}, {2, "end"}});
    // The texts begin at byte 12, and "end", NUL, "end", NUL take eight bytes, so the last NUL is
    // at 12 + 7. The offset depends on these two exact lines.
    unterminated[12 + 7] = 'x';  // the last text's NUL
    seed("scb", "unterminated.scb", unterminated);
    Bytes counted = scb::writeScript({{1, "end"}});
    // The low byte of the line count, which stands at offset 4.
    counted[4] = 3;  // three lines claimed, one present
    seed("scb", "count.scb", counted);
    Bytes shortOne = scb::writeScript({{1, "end"}, {2, "idle"}});
    // Two bytes are cut off the end while the header keeps its count of two lines.
    shortOne.resize(shortOne.size() - 2);
    seed("scb", "short.scb", shortOne);
}

void dialogueSeeds() {
    // The text field itself contains commas, so only the first two can separate fields. The
    // speakers are "$", an empty one and "none", and the last tag repeats the first in capitals.
    seed("dialogue", "records.txt",
         "intro_01, $, Hello, world, and again\nlines\\name.wav, , No speaker\r\nbeep,none,Beep\n"
         "INTRO_01, other, A duplicate\n");
    // With a terminator these fields take exactly 60, 32 and 400 characters. The next record's tag
    // has 60 without one, a single character more.
    seed("dialogue", "long.txt",
         std::string(59, 't') + "," + std::string(31, 's') + "," + std::string(399, 'x') + "\n" +
             std::string(60, 'u') + ", $, too long\n");
    // A good record stands before the bad one, so the reader has already stored something when it
    // meets the line without a comma.
    seed("dialogue", "broken.txt", "ok, $, fine\nno comma here\n");
    seed("dialogue", "empty.txt", "");
}

}  // namespace

// The saves: texts written by the saved-game state's own writer (and the
// older versions it reads), payloads around them, and card images made by
// cardtool's operations, with save files, another game's file and damage.
std::string saveText(int flags) {
    // Cleared to zero first, so fields not set below are written as zero and the text is the same
    // on every run. The caller's flag count must fit the array of flags; the largest used is 100.
    SSaveGameState state{};
    state.playTime = 3725.5f;
    state.weaponLevel = 1;
    // The first values run 0, 7, 14 and so on and the second alternate between 0 and 1, so each
    // weapon differs from its neighbours.
    for (int i = 0; i < kSavedWeapons; ++i) state.weapons[i] = {i * 7, i & 1};
    state.gameFlagCount = flags;
    for (int i = 0; i < flags; ++i) snprintf(state.gameFlags[i], kSavedGameFlagNameSize, "Flag%d", i);
    state.difficulty = 2;
    state.brightness = 0.25f;
    state.effectsVolume = 0.32f;
    state.musicVolume = 0.193f;
    state.vibration = 1;
    state.aimSpeed = 0.5f;
    COutStreamMemory out;
    state.saveStream(out);
    // Measured by the highest position written and not by the current one, so the text is whole
    // wherever the writer leaves its position.
    return std::string(reinterpret_cast<const char*>(out.getBuffer()), size_t(out.getHighWater()));
}

// The text with its version line changed and its lines from `from` on
// replaced by tail.
std::string olderText(const std::string& text, const char* version, int from, const std::string& tail) {
    std::string out;
    int line = 0;
    size_t at = 0;
    while (at < text.size() && line < from) {
        size_t end = text.find('\n', at);
        std::string l = text.substr(at, end - at);
        out += (line == 2 ? std::string(version) : l) + "\n";
        at = end + 1;
        ++line;
    }
    return out + tail;
}

void saveSeeds() {
    // The line numbers 31 and 37 below were counted in this text, the one with two flags. A field
    // added to or taken from the saved state shifts them.
    const std::string v4 = saveText(2);
    seed("savetext", "v4.txt", v4);
    seed("savetext", "v4_100flags.txt", saveText(100));
    seed("savetext", "v1.txt", olderText(v4, "1", 31, ""));
    seed("savetext", "v2.txt", olderText(v4, "2", 37, ""));
    // The first 37 lines, then ten empty ones, then a line with 5.
    seed("savetext", "v3.txt", olderText(v4, "3", 37, std::string(10, '\n') + "5\n"));
    seed("savetext", "v5.txt", olderText(v4, "5", 37, "0\n"));

    const Bytes text(v4.begin(), v4.end());
    seed("savefile", "good.bin", fuzz::savePayload(text.data(), text.size()));
    seed("savefile", "empty.bin", fuzz::savePayload(nullptr, 0));
    Bytes flipped = fuzz::savePayload(text.data(), text.size());
    // Flips a single bit in the text after the payload has been built around it, so nothing
    // computed while building takes the change into account.
    flipped[kPayloadText + 30] ^= 1;
    seed("savefile", "flipped.bin", flipped);
    Bytes longer = fuzz::savePayload(text.data(), text.size());
    // One more than the longest text allowed, written high byte first. The payload itself keeps
    // its size; only the length it states is changed.
    byteorder::writeBE32(longer.data() + kPayloadLength, kSaveTextSize + 1);
    seed("savefile", "length5113.bin", longer);

    // Card images: blank cards of each kind, then a card with two saves,
    // another game's file and a file whose header fails its CRC.
    char pattern[] = "/tmp/quillor-seeds-XXXXXX";
    // mkdtemp writes the final name over the X characters, so the pattern must be a writable
    // array. Without a directory only the card images are missing; the save texts and payloads
    // above are already written.
    const char* made = mkdtemp(pattern);
    if (!made) {
        failed = true;
        return;
    }
    const std::string dir = made;
    std::string error;
    // All operations below work on one image file in the scratch directory. Each step changes or
    // replaces it, so it has to be read back before the next one begins.
    auto image = [&]() {
        Bytes bytes;
        cardimage::readFile(dir + "/" + CARDHostImageName(), &bytes);
        return bytes;
    };
    const struct {
        const char* name;
        int kind;
    } kinds[] = {{"blank.img", CARD_HOST_FORMATTED}, {"unformatted.img", CARD_HOST_UNFORMATTED},
                 {"broken.img", CARD_HOST_BROKEN}, {"wrongdevice.img", CARD_HOST_WRONGDEVICE}};
    for (const auto& k : kinds) {
        if (!cardops::blank(dir, k.kind, 8, &error)) failed = true;
        seed("cardimage", k.name, image());
    }
    const Bytes payload = fuzz::savePayload(text.data(), text.size());
    const Bytes file = fuzz::saveFile("AREA 1 - 1:02:05", payload.data(), payload.size());
    // One bit of the description is flipped after the header's check value was made; the other
    // planted saves use the untouched file.
    Bytes corrupt = file;
    corrupt[kHeaderDescription] ^= 1;
    // The card is blanked again because the loop above leaves the image of the last kind, which is
    // no formatted card. The chain stops at the first step that fails, and the image is then still
    // saved as far as it got, with the failure recorded.
    if (!cardops::blank(dir, CARD_HOST_FORMATTED, 8, &error) ||
        !cardops::plant(dir, "ABCDEFG", kSaveGameCode, kSaveMakerCode, file, 59400000u, &error) ||
        !cardops::plant(dir, "SECOND1", kSaveGameCode, kSaveMakerCode, file, 59400100u, &error) ||
        !cardops::plant(dir, "OTHER", "ABCD", "01", Bytes(100, 7), 0, &error) ||
        !cardops::plant(dir, "BADCRC1", kSaveGameCode, kSaveMakerCode, corrupt, 0, &error)) {
        fprintf(stderr, "card seeds: %s\n", error.c_str());
        failed = true;
    }
    seed("cardimage", "saves.img", image());
    // The error code keeps remove_all from throwing. A directory that cannot be removed is left
    // behind and does not make the run fail.
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

// Effect files: the demo disc's own (data/effects/), then each form at its
// versions, with a system of every shape, mode and flag spread over them.
void fxSeeds() {
    for (const char* name : {"explosion", "jetpack", "bouncehit", "cigarSmoke", "lightningHit", "debris"}) {
        fx::Effect e;
        std::string error;
        if (!fx::parseEffectText(sourceText(std::string("data/effects/") + name + ".txt"), &e, &error)) {
            fprintf(stderr, "fx: %s: %s\n", name, error.c_str());
            failed = true;
            // An effect whose description does not parse is left out and the others are still
            // written.
            continue;
        }
        seed("fx", std::string(name) + ".fx", fx::write(e));
    }
    auto busy = [](int i) {
        // The different remainders spread versions, modes and flags over the systems. For i = 3
        // the version is 4, the shape 3, the blend mode 3 and the rate 50, with pulse, attraction
        // and collision on and attachment and anchoring off.
        fx::System s;
        s.version = 1 + i % 5;
        s.Name = "s" + std::to_string(i);
        s.ShapeType = i;
        s.BlendMode = i % 7;
        s.Rate = float(20 + 10 * i);
        s.Life = 0.3f + 0.1f * float(i);
        s.PulseFlag = i % 3 == 0;
        s.PulseTimer = 0.5f;
        s.AttractFlag = i % 2;
        s.AttachFlag = i % 4 == 1;
        s.Anchored = i % 5 == 2;
        s.UseCollision = i % 6 == 3;
        s.AnimatedTex = i % 6;
        s.NumFrames = 4;
        s.FramesPerSec = 10;
        s.EmitAngles = {0.3f, 0.3f, 0};
        s.Speed = 5;
        s.SpeedVar = 1;
        s.SpinVar = 1;
        return s;
    };
    for (int header = 0; header <= 2; ++header) {
        fx::Effect e;
        e.version = header;
        e.renderBeforeHDR = header == 2 ? 0 : 1;
        // Five systems a file, starting at 0, 4 and 8, so the three files reach shapes 0 to 12 and
        // share shapes 4 and 8.
        for (int i = 0; i < 5; ++i) e.systems.push_back(busy(header * 4 + i));
        seed("fx", "current_v" + std::to_string(header) + ".fx", fx::write(e));
    }
    for (int version : {1, 2}) {
        fx::Effect e;
        e.form = fx::Form::Legacy;
        e.version = version;
        // Version 1 takes systems 5 to 7 and version 2 systems 10 to 12.
        for (int i = 0; i < 3; ++i) e.systems.push_back(busy(i + 5 * version));
        seed("fx", "legacy_v" + std::to_string(version) + ".fx", fx::write(e));
    }
    fx::Effect many;
    // The count is set by hand to nine while six systems are put in the list.
    many.count = 9;
    many.systems.assign(6, busy(7));
    seed("fx", "current_nine.fx", fx::write(many));
    // The same effect again with only its form changed, so both readers meet the same count and
    // systems.
    many.form = fx::Form::Legacy;
    seed("fx", "legacy_nine.fx", fx::write(many));
}

// The credits file: the demo disc's own, a line past the 255 characters
// kept, lines of markers alone ("/", "/b", "/x") and 1030 lines, of which
// 1024 are kept.
void creditsSeeds() {
    std::string disc;
    if (FILE* f = fopen((std::string(QUILLOR_SOURCE_DIR) + "/data/disc/data/credits.txt").c_str(), "rb")) {
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, f)) > 0) disc.append(buf, n);
        fclose(f);
    }
    // A missing credits file is taken as a failure of the whole run, though an empty disc.txt is
    // still written.
    if (disc.empty()) failed = true;
    seed("credits", "disc.txt", disc);
    seed("credits", "long_line.txt", "/b" + std::string(400, 'W') + "\r\nshort\n");
    seed("credits", "markers.txt", std::string("/\n/b\n/x\n/\r\n\n"));
    std::string many;
    for (int i = 0; i < 1030; ++i) many += (i % 7 ? "line " : "/bhead ") + std::to_string(i) + "\n";
    seed("credits", "1030_lines.txt", many);
}

// The store's blocks: spawn points, spawn triggers at each version, light
// bulbs at the versions where their keys change (placed), and the alarm
// behind the props' class byte 4.
void storeSeeds() {
    fuzz::setUp(installSystemHooks);
    CSpawn point;
    snprintf(point.name, sizeof point.name, "spawnA");
    point.enemySpawnType = 4;
    seed("placed", "spawn_v1.txt", placedBlock(point, 1, 17));
    for (int version : {3, 2, 1}) {
        CSpawnTrigger t;
        snprintf(t.name, sizeof t.name, "walkSpawn%d", version);
        // The version doubles as the trigger type, so the three files have types 3, 2 and 1.
        t.triggerType = version;
        t.delayTimer = 10;
        t.maxDelayTimer = 20;
        snprintf(t.wavName, sizeof t.wavName, "store_drone.wav");
        seed("placed", "spawntrigger_v" + std::to_string(version) + ".txt", placedBlock(t, version, 17));
    }
    for (int version : {9, 8, 7, 5, 4, 3, 1}) {
        CLiteBulb b;
        snprintf(b.name, sizeof b.name, "bulb%d", version);
        b.model.setModelName("litebulb.smf");
        // Odd versions are written with the state 1 and even ones with 0, so both occur among the
        // seven files.
        b.lightState = version & 1;
        b.lightColor = 0xFFB08040u;
        b.lightPosOffset = CVector(0, -0.5f, 0);
        snprintf(b.loopWavName, sizeof b.loopWavName, "bulb_hum.wav");
        snprintf(b.liteOnEvent, sizeof b.liteOnEvent, "CorridorLit");
        snprintf(b.liteOffEvent, sizeof b.liteOffEvent, "CorridorDark & !ALARM");
        seed("placed", "litebulb_v" + std::to_string(version) + ".txt", placedBlock(b, version, 17));
    }
    const int savedBase = CVorakActor::fileVersion;
    // Set only now because placedBlock chooses the base version itself; machineBlock, used for the
    // alarm, does not.
    CVorakActor::fileVersion = CVorakActor::registryEntry.currentFileVersion;
    CAlarm alarm;
    snprintf(alarm.name, sizeof alarm.name, "alarm");
    alarm.canBreak = 1;
    alarm.hitPoints = 6;
    alarm.alarmState = kAlarmRinging;
    seed("props", "alarm_v1.txt", machineBlock(4, 1, &CAlarm::fileVersion, alarm));
    CVorakActor::fileVersion = savedBase;
}

// Emplacement, built-in turret, drone and mine blocks written by the archive
// at each version it reads, behind the class byte and the version byte.
namespace {
// The class bytes here are 0 for the turret, 1 for the built-in one, 2 for the drone and 3 for the
// mine, a numbering separate from that of the machines and the props.
void hazardSeeds() {
    fuzz::setUp(installSystemHooks);
    const int savedBase = CVorakActor::fileVersion;
    CVorakActor::fileVersion = CVorakActor::registryEntry.currentFileVersion;
    for (int version : {1, 2, 3}) {
        CTurret t;
        snprintf(t.name, sizeof t.name, "sentry%d", version);
        t.turretClass = version;
        t.range = 12.0f;
        t.fireRate = 4.0f;
        t.maxAmmoCount = 6;
        seed("hazards", "turret_v" + std::to_string(version) + ".txt", machineBlock(0, version, &CTurret::fileVersion, t));
    }
    for (int version : {1, 2, 3, 4}) {
        CEnvTurret t;
        snprintf(t.name, sizeof t.name, "gun%d", version);
        // Versions 1 to 4 give types 1, 2, 0 and 1, so all three values occur.
        t.type = version % 3;
        t.fireRate = 10.0f;
        t.fireOnTime = 1.5f;
        t.fireOffTime = 1.0f;
        seed("hazards", "envturret_v" + std::to_string(version) + ".txt",
             machineBlock(1, version, &CEnvTurret::fileVersion, t));
    }
    for (int version : {1, 2, 4, 5, 6, 7})
        for (int kind = 0; kind < 4; ++kind) {
            CEnvObstacle d;
            snprintf(d.name, sizeof d.name, "drone%d", version);
            d.ObstacleType = kind;
            // Kind 1 is written without points and the other three kinds with three, so a path of
            // no length is tried at every version. The two loops make 24 files.
            d.numPoints = kind == 1 ? 0 : 3;
            d.speed = 4.0f;
            d.laserOnTime = 1.5f;
            d.laserOffTime = 1.0f;
            d.damageStrength = 2.0f;
            seed("hazards", "envobstacle_v" + std::to_string(version) + "_" + std::to_string(kind) + ".txt",
                 machineBlock(2, version, &CEnvObstacle::fileVersion, d));
        }
    for (int version : {1, 2}) {
        CMine m;
        snprintf(m.name, sizeof m.name, "mine%d", version);
        m.damageStrength = 25.0f;
        seed("hazards", "mine_v" + std::to_string(version) + ".txt", machineBlock(3, version, &CMine::fileVersion, m));
    }
    CVorakActor::fileVersion = savedBase;
}
}  // namespace

// Emitters, pipes and curtains written by the archive at the versions their
// readers branch at, behind the class byte and the version byte.
void dressingSeeds() {
    fuzz::setUp(installSystemHooks);
    const int savedBase = CVorakActor::fileVersion;
    CVorakActor::fileVersion = CVorakActor::registryEntry.currentFileVersion;
    // Four emitter types at seven versions make 28 files. The type is part of the file name, as
    // the actor's own name holds only the version.
    for (int version : {1, 3, 7, 15, 19, 22, 24})
        for (int type : {2, 13, 19, 21}) {
            CEmitter e;
            snprintf(e.name, sizeof e.name, "emitter%d", version);
            e.emitterType = type;
            e.minEmitTime = 0.5f;
            e.maxEmitTime = 1.0f;
            e.periodicFlag = 1;
            e.debrisType = 14;
            snprintf(e.eventOn, sizeof e.eventOn, "STEAM_ON");
            snprintf(e.wavName, sizeof e.wavName, "Steam?.wav");
            seed("dressing", "emitter_v" + std::to_string(version) + "_" + std::to_string(type) + ".txt",
                 machineBlock(0, version, &CEmitter::fileVersion, e));
        }
    {
        // A period too short for a frame to hold its ticks.
        CEmitter e;
        snprintf(e.name, sizeof e.name, "hail");
        e.emitterType = 13;
        // A thirtieth of a second holds about 3 x 10^28 such periods, far more than a 32-bit
        // counter can count.
        e.emitPeriod = 1e-30f;
        seed("dressing", "emitter_v24_tiny_period.txt", machineBlock(0, 24, &CEmitter::fileVersion, e));
    }
    for (int version : {1, 2, 3})
        for (int type : {2, 5, 7}) {
            CPipe p;
            snprintf(p.name, sizeof p.name, "pipe%d", version);
            p.pipeType = type;
            p.hitPoints = 4.0f;
            snprintf(p.breakEvent, sizeof p.breakEvent, "BURST");
            seed("dressing", "pipe_v" + std::to_string(version) + "_" + std::to_string(type) + ".txt",
                 machineBlock(1, version, &CPipe::fileVersion, p));
        }
    for (int version : {1, 2, 3, 4, 5, 6, 7, 9, 10}) {
        CCurtain c;
        snprintf(c.name, sizeof c.name, "curtain%d", version);
        c.curtainSize = CVector(6, 5, 0.1f);
        // Zero in version 5 only, a size by which nothing can be divided; the others have patches
        // of half a unit.
        c.patchSize = version == 5 ? 0.0f : 0.5f;
        c.cinchedLeft = 1;
        c.hitFloor = 1;
        c.transp = version >= 7;
        // Version 4 names a real event and the others say "none". The "%s" is there because the
        // text is chosen at run time and must not be read as a format.
        snprintf(c.letGoEvent, sizeof c.letGoEvent, "%s", version == 4 ? "DROP_IT" : "none");
        seed("dressing", "curtain_v" + std::to_string(version) + ".txt",
             machineBlock(2, version, &CCurtain::fileVersion, c));
    }
    {
        // A cloth too vast for its cells to be counted in integers.
        CCurtain c;
        snprintf(c.name, sizeof c.name, "vast");
        // The patch size is left at its default, so the number of cells follows from the cloth's
        // size alone.
        c.curtainSize = CVector(1e30f, 1e30f, 0.1f);
        seed("dressing", "curtain_v10_vast.txt", machineBlock(2, 10, &CCurtain::fileVersion, c));
    }
    CVorakActor::fileVersion = savedBase;
}

// The level map's header as the demo disc holds it, and variants: a key
// misspelt, values no divisor can take, numbers out of range, lines missing.
void mapInfSeeds() {
    // Every variant starts from this one text and has a single change, so what the reader does
    // differently comes from that change.
    const std::string disc = sourceText("data/disc/data/01_airlock_port_map.inf");
    auto swap = [&](const std::string& from, const std::string& to) {
        std::string t = disc;
        // Only the first match is replaced. When the text is not found the copy comes back
        // unchanged, so the strings below must match the data file's spelling and spacing exactly,
        // and have to follow it when it is edited.
        const size_t at = t.find(from);
        if (at != std::string::npos) t.replace(at, from.size(), to);
        return t;
    };
    seed("mapinf", "disc.inf", disc);
    seed("mapinf", "misspelt.inf", swap("pixxMax", "pixMax"));
    seed("mapinf", "zero_world.inf", swap("worldXMax 100", "worldXMax 0"));
    seed("mapinf", "nan_rez.inf", swap("yMaxRez 512", "yMaxRez nan"));
    seed("mapinf", "no_cells.inf", swap("legoX 20", "legoX 2"));
    // The largest value a signed 32-bit integer holds, so adding anything to it no longer fits.
    seed("mapinf", "huge_offset.inf", swap("negativeLegoY 1", "negativeLegoY 2147483647"));
    // Cut by bytes and not by lines, so the text may end in the middle of one.
    seed("mapinf", "short.inf", disc.substr(0, disc.size() / 2));
}

// The roaches' blocks for the creatures' harness: a roach on a patrol and
// the roach boss.
void roachSeeds() {
    // Calls no setUp of its own, unlike the other creature groups, so main has to run it after one
    // of them.
    CRoach roach;
    seedCreature(roach, "roach1", "roach", {1}, "P?");
    CRoachBoss boss;
    seedCreature(boss, "roachboss1", "roachboss", {1});
}

int main(int argc, char** argv) {
    // Exactly one argument is taken. A wrong call ends with status 2 and writes nothing, which
    // tells it apart from status 1 for a seed that could not be made.
    if (argc != 2) {
        fprintf(stderr, "usage: %s DIR\n", argv[0]);
        return 2;
    }
    outRoot = argv[1];
    podSeeds();
    packageSeeds();
    iniSeeds();
    messageSeeds();
    strlistSeeds();
    textformatSeeds();
    scriptSeeds();
    bool fontOk = false;
    // Built once and lent to both the image and the font seeds, so the TIFF page and the font text
    // come from the same font.
    fontbuilder::Font font = smallFont(&fontOk);
    imageSeeds(fontOk ? &font : nullptr);
    textureSeeds();
    fontSeeds(fontOk ? &font : nullptr);
    modelSeeds();
    movieSeeds();
    soundSeeds();
    gameTextSeeds();
    // The groups before this one use no actors. This is the first to call setUp with the system
    // hooks, which the later groups of actors also rely on.
    archiveSeeds();
    characterSeeds();
    waterActorSeeds();
    placedSeeds();
    machineSeeds();
    creatureSeeds();
    propSeeds();
    missionSeeds();
    animSeeds();
    conditionSeeds();
    sbsSeeds();
    vcrSeeds();
    pathGraphSeeds();
    bstSeeds();
    scbSeeds();
    dialogueSeeds();
    fxSeeds();
    saveSeeds();
    crabSeeds();
    creditsSeeds();
    parasiteSeeds();
    storeSeeds();
    dogSeeds();
    hazardSeeds();
    spiderSeeds();
    mapInfSeeds();
    standingBossSeeds();
    dressingSeeds();
    roachSeeds();
    // Checked only after every group has run, so one failure still leaves the rest of the corpus
    // on disk; the reasons printed on the way say what is missing.
    if (failed) return 1;
    printf("seeds written to %s\n", outRoot.c_str());
    return 0;
}
