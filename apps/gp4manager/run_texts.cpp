/*
 * Words the record's runs, a folder's archives and the outcome of an uninstall for the window. The
 * functions keep no state and work only from what they are handed, so they can be called in any
 * order. RunLabel gives a run the same name in the details, in the notes on overriding runs and in
 * the closing message, while the small helpers handle lists, counts, offsets and times.
 */
#include "apps/gp4manager/run_texts.h"

#include "platform/code_page.h"
#include "platform/local_time.h"

#include <cinttypes>
#include <cstdio>
#include <string_view>

namespace gp4manager {

namespace {

// `between` stands only between two texts: one text comes back as it is, and none give an empty
// string.
std::string Joined(const std::vector<std::string>& texts, std::string_view between) {
    std::string joined;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (i > 0) joined += between;
        joined += texts[i];
    }
    return joined;
}

// "1 entry", "3 entries".
std::string Counted(std::size_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// Made to be added to the end of a line: ", overridden by #3 'Title'", or nothing when no later
// run wrote there.
std::string Overridden(const std::optional<game::Overrider>& by) {
    return by ? ", overridden by " + RunLabel(by->number, by->title) : "";
}

// An offset as modders read it in a hex editor, and as a number.
std::string Offset(std::uint64_t at) {
    // The largest offset has 20 decimal and 16 hexadecimal digits, which makes 41 characters and
    // the closing null, so 48 is enough. 255 reads "255 (0xFF)".
    char text[48];
    std::snprintf(text, sizeof text, "%" PRIu64 " (0x%" PRIX64 ")", at, at);
    return text;
}

// A time that cannot be turned into local time is shown as the record has it.
std::string Shown(const std::string& when) { return platform::LocalTimeOfUtc(when).value_or(when); }

// Splits at LF and drops each CR, so CR LF works too but a CR alone does not end a line. Empty
// lines inside the text are kept, and a break at the very end adds none: "a\r\n\r\nb\r\n" gives
// "a", "" and "b".
std::vector<std::string> LinesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    for (char c : text) {
        if (c == '\r') continue;
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
        } else {
            line += c;
        }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

}  // namespace

std::string RunLabel(int number, const std::string& title) { return "#" + std::to_string(number) + " '" + title + "'"; }

ui::ColumnListBox::Row RunRow(const game::InstalledRun& run) {
    std::vector<std::string> files;
    for (const game::InstalledChange& change : run.changes) files.push_back(change.file);
    std::string changed = Joined(files, ", ");
    if (run.allOverridden) changed = "all overridden: " + changed;
    // The cells follow the order of the list's columns: No., Title, Installed, Changed.
    return {std::to_string(run.number), run.title, Shown(run.when), changed};
}

std::vector<std::string> RunDetails(const game::InstalledRun& run) {
    std::vector<std::string> lines{RunLabel(run.number, run.title)};
    if (run.kind == game::RunKind::Package) {
        lines.push_back("Package file: " + run.file);
        const std::vector<std::string> author = LinesOf(run.author);
        // Further lines are indented by eight spaces, the length of "Author: ", so they line up
        // below the first. An empty author gives no line at all.
        for (std::size_t i = 0; i < author.size(); ++i) lines.push_back((i == 0 ? "Author: " : "        ") + author[i]);
    } else {
        lines.push_back("Team settings: " + run.file);
    }
    lines.push_back("Installed: " + Shown(run.when));
    if (run.allOverridden)
        lines.push_back("Later runs wrote again everything it wrote: nothing of it is in the game now.");
    for (const game::InstalledChange& change : run.changes) {
        // An empty line sets each file apart from what stands above it.
        lines.emplace_back();
        // A change with ranges is told by its ranges alone; the entry count and list below are for
        // changes that have none.
        if (!change.ranges.empty()) {
            lines.push_back(change.file + ": " + Counted(change.ranges.size(), "range", "ranges") + " written");
            for (const game::InstalledRange& range : change.ranges) {
                std::string line = "  " + Counted(range.length, "byte", "bytes") + " at " + Offset(range.at);
                // Ranges without an entry name are given by their offset alone.
                if (!range.entry.empty()) line += " of " + range.entry;
                lines.push_back(line + Overridden(range.overriddenBy));
            }
            continue;
        }
        std::size_t added = 0;
        for (const game::InstalledEntry& entry : change.entries) added += entry.added ? 1 : 0;
        // Each entry is either added or replaced: 5 entries with 2 added read "3 entries replaced,
        // 2 added".
        const std::size_t replaced = change.entries.size() - added;
        lines.push_back(change.file + ": " + Counted(replaced, "entry", "entries") + " replaced, " +
                        std::to_string(added) + " added");
        for (const game::InstalledEntry& entry : change.entries) {
            std::string line = "  " + entry.name + (entry.added ? " added" : " replaced");
            // The source is named only when it differs from the entry's own name.
            if (!entry.source.empty() && entry.source != entry.name) line += " from " + entry.source;
            lines.push_back(line + Overridden(entry.overriddenBy));
        }
    }
    return lines;
}

ui::ColumnListBox::Row ArchiveRow(const game::ArchiveLook& look) {
    // The number and time cells stay empty but must be there, or the file name and state would
    // move to other columns.
    return {"", platform::Utf8FromPath(look.file.filename()), "", look.asShipped ? "as shipped" : "changed"};
}

std::vector<std::string> ArchiveDetails(const game::ArchiveLook& look) {
    return {platform::Utf8FromPath(look.file.filename()) + (look.asShipped ? ": as shipped" : ": changed"), look.why};
}

std::string UninstalledText(const game::UninstallPlan& done) {
    std::vector<std::string> runs;
    for (const game::InstalledRun& run : done.runs) runs.push_back(RunLabel(run.number, run.title));
    // Two runs read "#2 'A', #4 'B' are out of the game."
    std::string text = Joined(runs, ", ") + (runs.size() == 1 ? " is" : " are") + " out of the game.";
    for (const game::UninstallPlan::File& file : done.files) {
        text += "\n";
        // inPlace is looked at first, so `rebuilt` and `remaining` count only for files that were
        // not set right in place.
        if (file.inPlace) {
            text += file.file + " holds again, where the settings wrote, what the runs that remain left there.";
            continue;
        }
        if (!file.rebuilt) {
            text += file.file + " is back to its starting point.";
            continue;
        }
        std::vector<std::string> remaining;
        for (int number : file.remaining) remaining.push_back("#" + std::to_string(number));
        text += file.file + " was rebuilt from its starting point";
        // With runs 1 and 3 remaining, the line ends in " with #1, #3."; with none, it stops after
        // the starting point.
        text += remaining.empty() ? "." : " with " + Joined(remaining, ", ") + ".";
    }
    return text;
}

}  // namespace gp4manager
