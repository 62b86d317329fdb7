// Key scripts: parsing and writing of the "STEPS KEYS" lines of kwendo-demo.
#include "tools/demo/key_script.h"

#include "app/demo.h"

#include <cctype>
#include <cstring>
#include <fstream>
#include <sstream>

namespace {

// Each key name with its bit; the order of this table also sets the order in which key_script_keys
// writes the names.
const struct {
    const char* name;
    int bit;
} kKeys[] = {{"left", KEY_LEFT}, {"right", KEY_RIGHT},   {"up", KEY_UP}, {"down", KEY_DOWN},
             {"jump", KEY_JUMP}, {"action", KEY_ACTION}, {"v", KEY_V},   {"c", KEY_C}};

// Returns 0 for any name not in the table, including the empty name left by "up++jump" or a
// trailing "+"; the parser reports 0 as an unknown key.
int key_bit(const std::string& name) {
    for (const auto& k : kKeys)
        if (name == k.name) return k.bit;
    return 0;
}

} // namespace

// Returns 1 with one key byte per game step in `steps`, or 0 with `error` naming the line; on
// failure `steps` keeps the steps of the lines before the bad one.
int key_script_parse(const std::string& text, std::vector<uint8_t>& steps, std::string& error) {
    steps.clear();
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        number++;
        // Drops the CR of CR LF line ends.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::istringstream words(line);
        std::string count_text, keys_text, extra;
        // Skips blank lines and lines whose first word starts with #.
        if (!(words >> count_text) || count_text[0] == '#') continue;
        const std::string where = "line " + std::to_string(number) + ": ";
        if (!(words >> keys_text) || (words >> extra)) {
            error = where + "expected \"STEPS KEYS\"";
            return 0;
        }
        long count = 0;
        for (char c : count_text) {
            // The limit is checked before each digit is added, so `count` stays small enough never
            // to overflow a long; a count just over the limit passes here and is caught by the
            // total check below.
            if (!std::isdigit(static_cast<unsigned char>(c)) || count > KEY_SCRIPT_MAX_STEPS) {
                error = where + "the step count \"" + count_text + "\" is not a number up to " +
                        std::to_string(KEY_SCRIPT_MAX_STEPS);
                return 0;
            }
            count = count * 10 + (c - '0');
        }
        int bits = 0;
        // "-" stands for a step with no key down.
        if (keys_text != "-") {
            size_t start = 0;
            while (true) {
                size_t plus = keys_text.find('+', start);
                std::string name = keys_text.substr(start, plus == std::string::npos ? std::string::npos
                                                                                     : plus - start);
                int bit = key_bit(name);
                if (bit == 0) {
                    error = where + "unknown key \"" + name +
                            "\" (keys: left right up down jump action v c, joined by +, or -)";
                    return 0;
                }
                bits |= bit;
                if (plus == std::string::npos) break;
                start = plus + 1;
            }
        }
        // The limit holds for the whole script, not just one line.
        if (static_cast<long>(steps.size()) + count > KEY_SCRIPT_MAX_STEPS) {
            error = where + "the script is longer than " + std::to_string(KEY_SCRIPT_MAX_STEPS) +
                    " steps";
            return 0;
        }
        // A count of 0 adds no steps.
        steps.insert(steps.end(), static_cast<size_t>(count), static_cast<uint8_t>(bits));
    }
    return 1;
}

int key_script_load(const char* path, std::vector<uint8_t>& steps, std::string& error) {
    // Read in binary, so CRs reach the parser, which strips them.
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        error = std::string("cannot open ") + path;
        return 0;
    }
    std::ostringstream all;
    all << f.rdbuf();
    if (!key_script_parse(all.str(), steps, error)) {
        error = std::string(path) + ": " + error;
        return 0;
    }
    return 1;
}

// Bits for up and jump give "up+jump"; no bits give "-", so the result parses back to the same
// bits.
std::string key_script_keys(uint8_t bits) {
    std::string out;
    for (const auto& k : kKeys)
        if (bits & k.bit) out += (out.empty() ? "" : "+") + std::string(k.name);
    return out.empty() ? "-" : out;
}

// Writes runs of equal steps, for example {up, up, none} as "2 up" and "1 -", with LF line ends.
std::string key_script_text(const std::vector<uint8_t>& steps) {
    std::string out;
    for (size_t i = 0; i < steps.size();) {
        size_t j = i;
        while (j < steps.size() && steps[j] == steps[i])
            j++;
        out += std::to_string(j - i) + " " + key_script_keys(steps[i]) + "\n";
        i = j;
    }
    return out;
}
