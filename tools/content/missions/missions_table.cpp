// The table of the missions for people (the README's list): number, name,
// landscape, kind of level, the kinds of things that act in it (beside the
// player, the partner and what is picked up) and how long
// its win script takes.
#include "tools/content/missions/missions.h"

#include <cmath>
#include <cstdio>
#include <set>

namespace content {

namespace {

constexpr int kHelpLevel = 29;
constexpr int kStart = 1, kPartner = 2;
constexpr int kPickupFirst = 297, kPickupLast = 299; // energy and keys

int movement(const ObjectType& t) {
    return static_cast<int>(std::fabs(t.skill[1]));
}

// Windows-1252 letters of the Latin-1 range as UTF-8.
std::string utf8(const std::string& cp1252) {
    std::string out;
    for (unsigned char c : cp1252) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c >= 0xA0) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += '?';
        }
    }
    return out;
}

} // namespace

std::string missions_table(const std::vector<Mission>& missions,
                           const std::map<int, ObjectType>& types,
                           const std::map<int, long>& win_steps) {
    std::string out = "| Mission | Name | Landscape | Level | What acts | Win |\n"
                      "|---|---|---|---|---|---|\n";
    for (const Mission& m : missions) {
        if (m.plan.level == kHelpLevel) continue;
        // the kinds that act, in the order the file first places them
        std::vector<int> order;
        for (const Placement& p : m.plan.objects)
            order.push_back(p.type);
        for (const Herd& h : m.plan.herds)
            order.push_back(h.type);
        std::string acting;
        std::set<int> seen;
        for (int type : order) {
            auto it = types.find(type);
            if (it == types.end() || type == kStart || type == kPartner ||
                (type >= kPickupFirst && type <= kPickupLast) ||
                movement(it->second) == 0 || !seen.insert(type).second)
                continue;
            acting += (acting.empty() ? "" : ", ") + it->second.name;
        }
        std::string win = "-";
        if (auto it = win_steps.find(m.plan.level); it != win_steps.end()) {
            char s[32];
            std::snprintf(s, sizeof s, "%.1f s", static_cast<double>(it->second) / 100);
            win = s;
        }
        auto text = m.texts.find("ENG");
        out += "| " + std::to_string(m.plan.level) + " | " +
               (text != m.texts.end() ? utf8(text->second.name) : m.plan.title) + " | " +
               m.plan.landscape + " | " + (m.plan.level_type != 0 ? "fixed heading" : "free") +
               " | " + acting + " | " + win + " |\n";
    }
    return out;
}

} // namespace content
