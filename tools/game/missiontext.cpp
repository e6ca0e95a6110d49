// The mission writer's description reader and file writer (see missiontext.h).
#include "tools/game/missiontext.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "characters/character/character.h"
#include "objects/envobstacle/envobstacle.h"
#include "runtime/files/stream.h"
#include "world/actor/actor.h"
#include "world/actor/archive.h"
#include "world/actor/actortype.h"
#include "world/imports/worldimports.h"

namespace {

bool fail(std::string* error, const char* file, int line, const std::string& why) {
    *error = std::string(file) + ":" + std::to_string(line) + ": " + why;
    return false;
}

bool toFloat(const std::string& word, float* value) {
    if (word.empty()) return false;
    char* end = nullptr;
    const double v = strtod(word.c_str(), &end);
    if (*end || !std::isfinite(v) || std::fabs(v) > 1e30) return false;
    *value = float(v);
    return true;
}

bool toInt(const std::string& word, int* value) {
    if (word.empty()) return false;
    char* end = nullptr;
    const long v = strtol(word.c_str(), &end, 10);
    if (*end || v < -2147483647L || v > 2147483647L) return false;
    *value = int(v);
    return true;
}

// The words of a line after its statement word; a quoted word keeps its
// blanks. False for an unterminated quote.
bool splitWords(const std::string& line, std::vector<std::string>* words) {
    words->clear();
    size_t i = 0;
    while (i < line.size()) {
        if (line[i] == ' ' || line[i] == '\t') {
            ++i;
            continue;
        }
        if (line[i] == '"') {
            const size_t close = line.find('"', i + 1);
            if (close == std::string::npos) return false;
            words->push_back(line.substr(i, close - i + 1));
            i = close + 1;
            continue;
        }
        size_t j = i;
        while (j < line.size() && line[j] != ' ' && line[j] != '\t') ++j;
        words->push_back(line.substr(i, j - i));
        i = j;
    }
    return true;
}

bool isQuoted(const std::string& w) { return w.size() >= 2 && w.front() == '"' && w.back() == '"'; }

// True when the class is the base class or derives from it.
bool isOfClass(const std::string& className, const CActorType& base) {
    for (const CActorType* t = findActorTypeByClassName(className.c_str()); t; t = t->parent)
        if (t == &base) return true;
    return false;
}

// A rule list's written form ("{ // NAME", the count, one "CONDITION" =>
// "COMMAND" line a rule, "}") in place of the one described as NAME, from a
// value of quoted words taken in pairs; false when there is no such list,
// the words are not quoted pairs or there are more than five rules.
bool replaceArchivedRuleList(std::string* block, const std::string& description, const std::string& value) {
    const std::string head = "{ // " + description + "\n";
    const size_t at = block->find(head);
    if (at == std::string::npos) return false;
    const size_t end = block->find("\n}\n", at);
    if (end == std::string::npos) return false;
    std::vector<std::string> w;
    if (!splitWords(value, &w) || w.size() % 2 != 0 || w.size() > 2 * kRuleListMaxRules) return false;
    std::string list = head + "\t" + std::to_string(w.size() / 2) + " // ruleCount\n";
    for (size_t i = 0; i < w.size(); i += 2) {
        if (!isQuoted(w[i]) || !isQuoted(w[i + 1])) return false;
        list += "\t" + w[i] + " => " + w[i + 1] + "\n";
    }
    block->replace(at, end + 3 - at, list + "}\n");
    return true;
}

// The descriptions of the actor references the block being written holds,
// in order (filled while the actor saves itself; see writeBlock).
std::vector<std::string>* recordedReferences = nullptr;

// Writes an actor reference as the mission does ("NAME" or "(none)", then
// its comment) and notes its description.
void recordActorPtr(CVorakActor* actor, COutStream& s, const char*, const char* description) {
    if (!actor) s.printf("\"(none)\"");
    else s.printf("\"%.*s\"", int(strnlen(actor->name, sizeof actor->name - 1)), actor->name);
    if (description) s.printf("\t\t// %s\n", description);
    else s.printf("\n");
    if (recordedReferences && description) recordedReferences->push_back(description);
}

// The actor's archive block as text, and the descriptions of the actor
// references in it.
std::string writeBlock(CVorakActor* actor, std::vector<std::string>* references) {
    SWorldImports imports = worldImports();
    const SWorldImports saved = imports;
    imports.saveActorPtr = recordActorPtr;
    setWorldImports(imports);
    recordedReferences = references;
    COutStreamMemory block;
    actor->save(block);
    recordedReferences = nullptr;
    setWorldImports(saved);
    return std::string(reinterpret_cast<const char*>(block.getBuffer()), size_t(block.tell()));
}

// A property name "DESCRIPTION#N" names the N-th line (from 1) so
// described; a plain name the first. False for a count that is no whole
// number from 1.
bool splitPropertyName(const std::string& name, std::string* description, int* nth) {
    *description = name;
    *nth = 1;
    const size_t hash = name.rfind('#');
    if (hash == std::string::npos) return true;
    *description = name.substr(0, hash);
    const std::string count = name.substr(hash + 1);
    if (count.empty() || count.size() > 4 || count.find_first_not_of("0123456789") != std::string::npos) return false;
    *nth = atoi(count.c_str());
    return *nth >= 1 && !description->empty();
}

// In a written actor block, the value of the nth line described as
// `description` (a value's "    // " comment or a reference's "\t\t// ")
// becomes `value`, its indentation kept, or for the first the rule list so
// described is rewritten from the value; false when there are fewer such
// lines.
bool replaceArchivedValue(std::string* block, const std::string& description, int nth, const std::string& value) {
    size_t from = 0;
    for (;;) {
        size_t at = std::string::npos;
        size_t tailSize = 0;
        // Nested blocks (a motion state) write their lines with one blank before the comment.
        for (const char* lead : {"    // ", "\t\t// ", " // "}) {
            const std::string tail = lead + description + "\n";
            size_t found = block->find(tail, from);
            // A nested block's own head ("{ // NAME") is no value line.
            while (found != std::string::npos && found > 0 && (*block)[found - 1] == '{')
                found = block->find(tail, found + 1);
            if (found != std::string::npos && found < at) {
                at = found;
                tailSize = tail.size();
            }
        }
        // No such line: the first rule list so described, rewritten.
        if (at == std::string::npos) return nth == 1 && from == 0 && replaceArchivedRuleList(block, description, value);
        if (--nth > 0) {
            from = at + tailSize;
            continue;
        }
        size_t first = block->rfind('\n', at) + 1;  // npos + 1 is 0: the first line
        while (first < at && ((*block)[first] == ' ' || (*block)[first] == '\t')) ++first;
        block->replace(first, at - first, value);
        return true;
    }
}

// True when the mission describes an actor of that name (any case).
bool describesActor(const SMissionText& mission, const std::string& name) {
    for (const SMissionActor& a : mission.actors)
        if (!a.name.empty() && strcasecmp(a.name.c_str(), name.c_str()) == 0) return true;
    return false;
}

}  // namespace

bool parseMissionText(const std::string& text, const char* fileName, SMissionText* out, std::string* error) {
    *out = SMissionText();
    std::istringstream in(text);
    std::string raw;
    int line = 0;
    std::vector<std::string> w;
    int heroLine = 0;
    while (std::getline(in, raw)) {
        ++line;
        // '#' starts a comment at the line's start or after a blank, outside
        // quotes; "NAME#2" is a word.
        bool quoted = false;
        for (size_t i = 0; i < raw.size(); ++i) {
            if (raw[i] == '"') quoted = !quoted;
            if (!quoted && raw[i] == '#' && (i == 0 || raw[i - 1] == ' ' || raw[i - 1] == '\t')) {
                raw.erase(i);
                break;
            }
        }
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        if (!splitWords(raw, &w)) return fail(error, fileName, line, "unterminated quote");
        if (w.empty()) continue;
        const std::string& key = w[0];
        const size_t n = w.size() - 1;
        if (key == "mission" || key == "set") {
            if (n != 1 || isQuoted(w[1])) return fail(error, fileName, line, key + " takes one word");
            if (w[1].size() > 255) return fail(error, fileName, line, key + " name longer than 255 characters");
            (key == "mission" ? out->rootName : out->setName) = w[1];
            continue;
        }
        if (key == "hero") {
            if (n != 1 || !isQuoted(w[1])) return fail(error, fileName, line, "hero takes a quoted name");
            if (heroLine) return fail(error, fileName, line, "a second hero statement");
            out->heroName = w[1].substr(1, w[1].size() - 2);
            heroLine = line;
            continue;
        }
        if (key == "actor") {
            if (n != 2 || !isQuoted(w[2])) return fail(error, fileName, line, "actor takes a class and a quoted name");
            const CActorType* type = findActorTypeByClassName(w[1].c_str());
            if (!type || strcasecmp(type->className, w[1].c_str()) != 0)
                return fail(error, fileName, line, "no actor class " + w[1]);
            if (!type->createFunc) return fail(error, fileName, line, "actor class " + w[1] + " is abstract");
            SMissionActor a;
            a.className = type->className;
            a.name = w[2].substr(1, w[2].size() - 2);
            a.line = line;
            if (a.name.size() >= size_t(kActorNameSize))
                return fail(error, fileName, line, "actor name longer than " + std::to_string(kActorNameSize - 1));
            // The parasite boss's death sets the event "%sDead" of its name,
            // which must stay under 32 characters.
            if (const CActorType* boss = findActorTypeByClassName("CParasiteBoss"))
                if (a.name.size() > 27 && isOfClass(a.className, *boss))
                    return fail(error, fileName, line, "a parasite boss's name is longer than 27 characters");
            for (const SMissionActor& other : out->actors)
                if (!a.name.empty() && strcasecmp(other.name.c_str(), a.name.c_str()) == 0)
                    return fail(error, fileName, line, "a second actor named \"" + a.name + "\"");
            out->actors.push_back(a);
            continue;
        }
        if (out->actors.empty()) return fail(error, fileName, line, key + " before any actor");
        SMissionActor& a = out->actors.back();
        if (key == "location") {
            if ((n != 3 && n != 4) || !toFloat(w[1], &a.position.x) || !toFloat(w[2], &a.position.y) ||
                !toFloat(w[3], &a.position.z) || (n == 4 && !toInt(w[4], &a.locationIndex)))
                return fail(error, fileName, line, "location takes x y z and an optional index");
        } else if (key == "orient") {
            if (n != 3 || !toFloat(w[1], &a.orient.x) || !toFloat(w[2], &a.orient.y) || !toFloat(w[3], &a.orient.z))
                return fail(error, fileName, line, "orient takes pitch heading bank");
        } else if (key == "enabled") {
            if (n != 1 || (w[1] != "0" && w[1] != "1")) return fail(error, fileName, line, "enabled takes 0 or 1");
            a.enabled = w[1] == "1";
        } else if (key == "group") {
            if (n != 1 || isQuoted(w[1])) return fail(error, fileName, line, "group takes one word");
            if (w[1].size() >= size_t(kActorGroupSize))
                return fail(error, fileName, line, "group longer than " + std::to_string(kActorGroupSize - 1));
            a.group = w[1];
        } else if (key == "property") {
            if (n < 2) return fail(error, fileName, line, "property takes a name and a value");
            const std::string name = isQuoted(w[1]) ? w[1].substr(1, w[1].size() - 2) : w[1];
            std::string description;
            int nth = 0;
            if (!splitPropertyName(name, &description, &nth))
                return fail(error, fileName, line, "property " + name + ": the count after '#' is no whole number from 1");
            std::string value = w[2];
            for (size_t k = 3; k < w.size(); ++k) value += " " + w[k];
            a.properties.emplace_back(name, value);
        } else if (key == "selfIlluminated") {
            if (n != 1 || !toInt(w[1], &a.selfIlluminated))
                return fail(error, fileName, line, "selfIlluminated takes a whole number");
        } else if (key == "key") {
            if (!isOfClass(a.className, CCameraPathActor::registryEntry))
                return fail(error, fileName, line, "key belongs to a camera path, not to " + a.className);
            if (a.keys.size() >= size_t(kCameraPathMaxKeys))
                return fail(error, fileName, line, "more than " + std::to_string(kCameraPathMaxKeys) + " keys");
            CCameraPath::SKey k;
            k.setDefault();
            float* fields[] = {&k.duration,   &k.position.x, &k.position.y, &k.position.z, &k.orient.x, &k.orient.y,
                               &k.orient.z,   &k.focalLength, &k.tension,   &k.easeIn,     &k.easeOut};
            bool ok = n == 8 || n == 11;
            for (size_t i = 0; ok && i < n; ++i) ok = toFloat(w[i + 1], fields[i]);
            if (!ok)
                return fail(error, fileName, line,
                            "key takes duration x y z pitch heading bank focal and optionally tension easeIn easeOut");
            if (!(k.focalLength > 0.0f)) return fail(error, fileName, line, "a key's focal length must be above 0");
            a.keys.push_back(k);
        } else {
            return fail(error, fileName, line, "unknown statement " + key);
        }
    }
    if (out->rootName.empty()) return fail(error, fileName, line, "no mission line");
    if (out->setName.empty()) return fail(error, fileName, line, "no set line");
    if (heroLine) {
        const SMissionActor* hero = nullptr;
        for (const SMissionActor& a : out->actors)
            if (!a.name.empty() && strcasecmp(a.name.c_str(), out->heroName.c_str()) == 0) hero = &a;
        if (!hero) return fail(error, fileName, heroLine, "no actor named \"" + out->heroName + "\" for the hero");
        if (!isOfClass(hero->className, CCharacter::registryEntry))
            return fail(error, fileName, heroLine, "the hero " + hero->name + " is no character");
    }
    return true;
}

CVorakActor* buildMissionActor(const SMissionActor& a) {
    const CActorType* type = findActorTypeByClassName(a.className.c_str());
    if (!type || !type->createFunc) return nullptr;
    CVorakActor* actor = type->createFunc();
    if (!actor) return nullptr;
    snprintf(actor->name, sizeof actor->name, "%s", a.name.c_str());
    actor->location.index = a.locationIndex;
    actor->setPos(&a.position, &a.orient);
    actor->enableWord = a.enabled ? kActorEnabled : kActorDisabled;
    snprintf(actor->group, sizeof actor->group, "%s", a.group.c_str());
    actor->selfIlluminated = a.selfIlluminated;
    if (!a.keys.empty()) {
        CVorakActor* cast = actorCast(actor, CCameraPathActor::registryEntry.nameHash);
        if (cast) {
            CCameraPath& path = static_cast<CCameraPathActor*>(cast)->path;
            path.count = int(a.keys.size());
            for (size_t i = 0; i < a.keys.size(); ++i) path.keys[i] = a.keys[i];
            path.rebuildTables();
        }
    }
    return actor;
}

// Counts that decide how many repeated lines a block has (below).
void applyListCounts(CVorakActor* actor, const SMissionActor& a);

bool writeMission(const SMissionText& mission, COutStream& out, std::string* error) {
    // Every class whose archive the blocks run, bases first, once each.
    std::vector<CActorType*> types;
    for (const SMissionActor& a : mission.actors) {
        std::vector<CActorType*> chain;
        for (CActorType* t = findActorTypeByClassName(a.className.c_str()); t; t = t->parent) chain.insert(chain.begin(), t);
        for (CActorType* t : chain) {
            bool listed = false;
            for (CActorType* u : types) listed = listed || u == t;
            if (!listed) types.push_back(t);
        }
    }
    for (CActorType* t : types)
        if (t->fileVersion) *t->fileVersion = t->currentFileVersion;

    out.printf("// mission version, actor version\n%d,%d\n", kMissionFileVersion, kMissionActorFormat);
    out.printf("// Root name of mission\n%s\n", mission.rootName.c_str());
    out.printf("// setName\n%s\n", mission.setName.c_str());
    out.printf("// actorTypeList\n%d\n", int(types.size()));
    for (CActorType* t : types) out.printf("%s %d\n", t->className, t->currentFileVersion);
    out.printf("// actor count\n%d\n", int(mission.actors.size()));
    out.printf("// actor name list\n");
    for (const SMissionActor& a : mission.actors) out.printf("%s \"%s\"\n", a.className.c_str(), a.name.c_str());
    out.printf("// actor data list\n");
    for (const SMissionActor& a : mission.actors) {
        CVorakActor* actor = buildMissionActor(a);
        if (!actor) {
            *error = "cannot create an actor of class " + a.className;
            return false;
        }
        applyListCounts(actor, a);
        std::vector<std::string> references;
        std::string text = writeBlock(actor, &references);
        deleteActor(actor);
        for (const auto& [name, value] : a.properties) {
            // A name that is itself a description ("guardian #1") names that
            // line; otherwise "DESCRIPTION#N" names the N-th so described.
            std::string description = name;
            int nth = 1;
            bool replaced = replaceArchivedValue(&text, description, nth, value);
            if (!replaced && splitPropertyName(name, &description, &nth))
                replaced = replaceArchivedValue(&text, description, nth, value);
            const std::string owner = "actor \"" + a.name + "\" of class " + a.className;
            if (!replaced) {
                *error = owner + " has no property " + name;
                return false;
            }
            bool isReference = false;
            for (const std::string& r : references) isReference = isReference || r == description;
            if (!isReference) continue;
            if (!isQuoted(value)) {
                *error = owner + ": property " + name + " takes a quoted actor name";
                return false;
            }
            const std::string named = value.substr(1, value.size() - 2);
            if (strcasecmp(named.c_str(), "(none)") != 0 && !describesActor(mission, named)) {
                *error = owner + ": property " + name + " names no actor \"" + named + "\" of the mission";
                return false;
            }
        }
        out.write(text.data(), int(text.size()));
    }
    out.printf("// hero name\n");
    if (mission.heroName.empty()) out.printf("\"(none)\"\t\t// gLocalHero\n");
    else out.printf("\"%s\"\t\t// gLocalHero\n", mission.heroName.c_str());
    return true;
}

// A count property that decides how many lines of a repeated description a
// block holds is applied to the actor before its block is written, so that
// the repeated lines are there for "NAME#N" to set: a drone's "numPoints"
// (at most its 10 path points).
void applyListCounts(CVorakActor* actor, const SMissionActor& a) {
    CVorakActor* drone = actorCast(actor, CEnvObstacle::registryEntry.nameHash);
    if (!drone) return;
    for (const auto& [name, value] : a.properties) {
        if (name != "numPoints") continue;
        const int n = atoi(value.c_str());
        static_cast<CEnvObstacle*>(drone)->numPoints = n < 0 ? 0 : n > CEnvObstacle::kMaxPathPoints ? CEnvObstacle::kMaxPathPoints : n;
    }
}
