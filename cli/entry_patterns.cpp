/*
 * Turns the patterns a user typed into indices of archive entries. Each pattern is tried on the
 * names as displayed and, only if none matches, on the stored ANSI names. A pattern that fails
 * both ways becomes a text in `faults` and the rest are still tried, so callers have to look at
 * `faults` as well as `indices`.
 */
#include "cli/entry_patterns.h"

#include "cli/text_output.h"
#include "platform/code_page.h"
#include "platform/wildcard.h"

#include <set>

namespace cli {

ChosenEntries ChooseEntries(const std::vector<std::string>& patterns,
                            const std::vector<installer::StoredEntry>& entries, const std::string& archiveName) {
    ChosenEntries chosen;
    if (patterns.empty()) {
        for (std::size_t i = 0; i < entries.size(); ++i) chosen.indices.push_back(i);
        return chosen;
    }
    // A set, so an entry matched by two patterns is chosen once and the result follows the
    // archive's order, not that of the patterns.
    std::set<std::size_t> picked;
    for (const auto& pattern : patterns) {
        const auto pick = [&](auto matches) {
            bool any = false;
            for (std::size_t i = 0; i < entries.size(); ++i)
                if (matches(entries[i].name)) {
                    picked.insert(i);
                    // Set for an entry picked earlier too, so an overlapping pattern is not
                    // reported as a miss.
                    any = true;
                }
            return any;
        };
        // As listed first: "a\x01.wav" is the entry with a control
        // character, not the folder "a" of an entry "x01.wav", which lists
        // as "a\\x01.wav".
        if (pick([&](const std::string& entry) { return platform::PathMaskMatches(pattern, Shown(entry)); }))
            continue;
        std::string ansi;
        try {
            ansi = platform::Utf8ToAnsi(pattern, "the ENTRY \"" + pattern + "\"");
        } catch (const platform::UnencodableText& refused) {
            chosen.faults.push_back(refused.what());
            continue;
        }
        if (!pick([&](const std::string& entry) { return platform::PathMaskMatches(ansi, entry); }))
            chosen.faults.push_back(archiveName + ": holds no entry that matches \"" + pattern + "\"");
    }
    chosen.indices.assign(picked.begin(), picked.end());
    return chosen;
}

std::string EntryPatternHelp(const std::string& what) {
    return "the entries " + what + " (all when none is named): names apart from ASCII case, \"\\\" or \"/\" "
           "between components, \"*\" for any characters within a component and \"?\" for one, as in "
           "'cars\\*.tex'; a name as wad list shows it is taken back";
}

}  // namespace cli
