// gp4mod car show: what a team settings file (*.car) carries.

#include "cli/commands.h"
#include "cli/text_output.h"
#include "patcher/save_checksum.h"
#include "patcher/stored_camera_values.h"
#include "patcher/team_settings.h"
#include "platform/message_sink.h"

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace cli {

namespace {

struct ShowOptions {
    std::string settings;
    bool json = false;
};

// A load shows a message only when the window lists no settings file,
// which cannot happen here; should one come, it goes to stderr.
struct StderrMessages : platform::MessageSink {
    // Standard error keeps such a text out of standard output, where the JSON document has to stay
    // the only thing printed.
    void Show(const std::string& text) override { std::cerr << text << '\n'; }
};

// Versions 0 and 2 both stand for the fixed layout and differ by the file's length; any other
// number is put into the text as it is, so 3 gives "versioned layout, version 3".
std::string LayoutText(std::uint16_t version) {
    switch (version) {
    case 0: return "fixed layout (not 580 bytes long)";
    case 2: return "fixed layout of 580 bytes";
    default: return "versioned layout, version " + std::to_string(version);
    }
}

// The numbers of one kind whose values the file carries, lowest first: all
// of them for the fixed layout, the list's numbers up to `count` otherwise.
std::vector<std::uint16_t> Carried(const patcher::TeamSettings& s, const patcher::NumberList& list, std::size_t count) {
    std::vector<std::uint16_t> numbers;
    if (!patcher::IsVersionedLayout(s)) {
        for (std::size_t n = 1; n <= count; ++n) numbers.push_back(static_cast<std::uint16_t>(n));
        return numbers;
    }
    // The bound matters because the callers use n - 1 as an index into arrays of `count` elements.
    // With a count of 11, a list of 7, 40, 2 loses the 40 here and comes back as 2, 7.
    for (std::uint16_t n : list.Items)
        if (n <= count) numbers.push_back(n);
    // Sorting drops no duplicates: a number listed twice is shown twice.
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

// The fixed layout has no item list to ask, so the answer follows from its version: chase cameras
// and tyre positions count as carried in both forms, any other item only in version 2. The dash
// board is thus shown for version 2 and left out for version 0.
bool CarriesItem(const patcher::TeamSettings& s, std::uint16_t item) {
    if (!patcher::IsVersionedLayout(s))
        return item == patcher::kChaseCamerasItem || item == patcher::kTyrePositionsItem || s.Version == 2;
    return s.Carried.CarItemList.Holds(item);
}

// Keeps the order and the numbers as given, unlike Carried, so that the lists print as the file
// has them: 3, 1 gives "3 1".
std::string Numbers(const std::vector<std::uint16_t>& numbers) {
    std::string text;
    for (std::uint16_t n : numbers) text += (text.empty() ? "" : " ") + std::to_string(n);
    return text.empty() ? "(empty)" : text;
}

std::string Triple(const std::array<std::uint32_t, 3>& values) {
    return std::to_string(values[0]) + " " + std::to_string(values[1]) + " " + std::to_string(values[2]);
}

// One kind of per-team values, made ready for both outputs: `label` heads the text, `key` names
// the JSON array. `teams` and `values` run in parallel, so values[i] belongs to teams[i].
struct TeamBlock {
    const char* label;
    const char* key;
    std::vector<std::uint16_t> teams;
    std::vector<std::string> values;  // one per team, as hex bytes
};

// N, the bytes per team, is deduced from the array, so kinds of different sizes all end up as the
// same TeamBlock. Team numbers count from 1 and must not exceed kTeamCount, since team - 1 is the
// index.
template <std::size_t N>
TeamBlock MakeTeamBlock(const char* label, const char* key, std::vector<std::uint16_t> teams,
                        const std::array<std::array<std::uint8_t, N>, patcher::kTeamCount>& elements) {
    TeamBlock block{label, key, std::move(teams), {}};
    // Reads block.teams because the parameter `teams` has been moved from by now.
    for (std::uint16_t team : block.teams) block.values.push_back(HexBytes(elements[team - 1]));
    return block;
}

// Gathers everything that both outputs need first, then prints either the JSON document or the
// text, so the two agree on what the file carries.
void ShowSettings(const ShowOptions& options) {
    patcher::TeamSettings s;
    StderrMessages messages;
    patcher::LoadTeamSettings(s, options.settings, 1, messages);
    // Comes after the load because it takes the loaded settings. The values are dereferenced below
    // without a test, so this relies on the reader giving one for every camera in `cameras`, and
    // the chase pair whenever CarriesItem says the file has it.
    const auto stored = patcher::ReadStoredCameraValues(options.settings, s);
    const patcher::CarriedLists& c = s.Carried;
    const bool v4 = s.Version == 4;

    // These point into `s` and are shown unfiltered, so a number that Carried drops as too high
    // still appears here.
    const std::pair<const char*, const patcher::NumberList*> lists[] = {
        {"CameraList", &c.CameraList},       {"TCamList", &c.TCamList},
        {"HelmetList", &c.HelmetList},       {"ExternalWheelList", &c.ExternalWheelList},
        {"ArmColorList", &c.ArmColorList},   {"RimColorList", &c.RimColorList},
        {"TyreTypeList", &c.TyreTypeList},   {"CarItemList", &c.CarItemList},
        {"TeamNameList", &c.TeamNameList}};
    const TeamBlock blocks[] = {
        MakeTeamBlock("T-cam positions", "tCamPositions", Carried(s, c.TCamList, patcher::kTeamCount),
                      s.TCamPositions),
        MakeTeamBlock("Helmet positions", "helmetPositions", Carried(s, c.HelmetList, patcher::kTeamCount),
                      s.HelmetPositions),
        // Only version 4 carries external wheels.
        MakeTeamBlock("External steering wheel positions", "externalWheelPositions",
                      v4 ? Carried(s, c.ExternalWheelList, patcher::kTeamCount) : std::vector<std::uint16_t>{},
                      s.ExternalWheelPositions),
        MakeTeamBlock("Arm colours", "armColors", Carried(s, c.ArmColorList, patcher::kTeamCount), s.ArmColors),
        MakeTeamBlock("Rim colours", "rimColors", Carried(s, c.RimColorList, patcher::kTeamCount), s.RimColors),
    };
    const auto cameras = Carried(s, c.CameraList, patcher::kCameraCount);
    const auto tyreTeams = Carried(s, c.TyreTypeList, patcher::kTeamCount);
    // The length of the list decides, not the numbers in it: a list of 5 and 9 shows the first two
    // elements of TeamNames. The cap keeps the index within that array, and before version 4 no
    // names are shown.
    const std::size_t names = v4 ? std::min(c.TeamNameList.Items.size(), patcher::kTeamCount) : 0;
    auto brand = [](std::int32_t type) { return std::string(patcher::TyreBrand(type).value_or("no brand")); };

    if (options.json) {
        Json document{{"settings", options.settings}, {"version", s.Version}, {"layout", LayoutText(s.Version)}};
        // A fixed layout gets no "checks" key at all, as it has no lists to report.
        if (patcher::IsVersionedLayout(s)) {
            Json checks;
            for (const auto& [name, list] : lists) checks[name] = list->Items;
            document["checks"] = checks;
        }
        // Starting from an array makes a file without cameras give [] where a default Json would
        // give null; the other lists below do the same.
        Json cameraList = Json::array();
        for (std::uint16_t n : cameras) {
            const auto& camera = s.Cameras[n - 1];
            cameraList.push_back({{"camera", n},
                                  {"loaded", camera.Values},
                                  {"stored", *stored.cameras[n - 1]},
                                  {"rest", HexBytes(camera.Rest)}});
        }
        document["cameras"] = cameraList;
        if (CarriesItem(s, patcher::kChaseCamerasItem))
            document["chaseCameras"] = {{"loaded", {s.ChaseCamera1, s.ChaseCamera2}}, {"stored", *stored.chase}};
        // Each block's key is written even when no team carries it, with an empty array. The text
        // output leaves such a block out.
        for (const auto& block : blocks) {
            Json values = Json::array();
            for (std::size_t i = 0; i < block.teams.size(); ++i)
                values.push_back({{"team", block.teams[i]}, {"bytes", block.values[i]}});
            document[block.key] = values;
        }
        Json tyreTypes = Json::array();
        for (std::uint16_t team : tyreTeams)
            tyreTypes.push_back({{"team", team}, {"type", s.TyreTypes[team - 1]}, {"brand", brand(s.TyreTypes[team - 1])}});
        document["tyreTypes"] = tyreTypes;
        if (CarriesItem(s, patcher::kTyrePositionsItem)) {
            Json wheels = Json::array();
            for (const auto& wheel : s.TyrePositions) wheels.push_back(HexBytes(wheel));
            document["tyrePositions"] = wheels;
        }
        // Single items, unlike the lists, have no key when the file does not carry them, so a
        // reader of the JSON must test for the key.
        if (CarriesItem(s, patcher::kDashBoardItem)) document["dashBoard"] = s.DashBoard;
        if (CarriesItem(s, patcher::kCockpitWheelItem)) document["cockpitWheel"] = s.CockpitWheel;
        Json teamNames = Json::array();
        // JSON strings have to be UTF-8, while the names are held in the ANSI code page.
        for (std::size_t k = 0; k < names; ++k) teamNames.push_back(AnsiToUtf8(s.TeamNames[k]));
        document["teamNames"] = teamNames;
        PrintJson(document);
        return;
    }

    std::printf("Settings: %s\nLayout: %s\n", options.settings.c_str(), LayoutText(s.Version).c_str());
    if (patcher::IsVersionedLayout(s))
        for (const auto& [name, list] : lists) std::printf("%s: %s\n", name, Numbers(list->Items).c_str());
    std::printf("Cameras (loaded, as stored, the 14 further bytes):\n");
    for (std::uint16_t n : cameras) {
        const auto& loaded = s.Cameras[n - 1].Values;
        const auto& raw = *stored.cameras[n - 1];
        std::printf("  %2u: %u %u %u  stored %u %u %u  %s\n", static_cast<unsigned>(n), loaded[0], loaded[1],
                    loaded[2], raw[0], raw[1], raw[2], HexBytes(s.Cameras[n - 1].Rest).c_str());
    }
    if (CarriesItem(s, patcher::kChaseCamerasItem))
        std::printf("Chase cameras: %u %u  stored %u %u\n", s.ChaseCamera1, s.ChaseCamera2, (*stored.chase)[0],
                    (*stored.chase)[1]);
    for (const auto& block : blocks) {
        if (block.teams.empty()) continue;
        std::printf("%s:\n", block.label);
        for (std::size_t i = 0; i < block.teams.size(); ++i)
            std::printf("  team %2u: %s\n", static_cast<unsigned>(block.teams[i]), block.values[i].c_str());
    }
    if (!tyreTeams.empty()) {
        std::printf("Tyre types:\n");
        // The string that brand() returns lives until printf is done, so its c_str() may be passed
        // directly.
        for (std::uint16_t team : tyreTeams)
            std::printf("  team %2u: %d (%s)\n", static_cast<unsigned>(team), static_cast<int>(s.TyreTypes[team - 1]),
                        brand(s.TyreTypes[team - 1]).c_str());
    }
    if (CarriesItem(s, patcher::kTyrePositionsItem)) {
        std::printf("Tyre positions:\n");
        for (std::size_t w = 0; w < s.TyrePositions.size(); ++w)
            std::printf("  wheel %zu: %s\n", w + 1, HexBytes(s.TyrePositions[w]).c_str());
    }
    if (CarriesItem(s, patcher::kDashBoardItem)) std::printf("Dash board: %s\n", Triple(s.DashBoard).c_str());
    if (CarriesItem(s, patcher::kCockpitWheelItem))
        std::printf("Cockpit steering wheel: %s\n", Triple(s.CockpitWheel).c_str());
    if (names > 0) {
        std::printf("Team names:\n");
        for (std::size_t k = 0; k < names; ++k) std::printf("  %2zu: %s\n", k + 1, Shown(s.TeamNames[k]).c_str());
    }
}

}  // namespace

void AddCarCommand(CLI::App& app) {
    auto* car = app.add_subcommand("car", "Look into team settings files (*.car).");
    // A bare "car" is wrong usage, as one subcommand has to follow.
    car->require_subcommand(1);
    // CLI11 fills the options while parsing, after this function has returned. The callback's copy
    // of the pointer keeps them alive until then.
    auto show = std::make_shared<ShowOptions>();
    auto* showCommand = car->add_subcommand(
        "show", "Show a settings file as the patcher loads it: its layout and version, the lists of what it carries "
                "and every value it carries; camera and chase values both as loaded and as stored.");
    showCommand->add_option("SETTINGS", show->settings, "the settings file")->required();
    AddJsonFlag(*showCommand, show->json);
    showCommand->callback([show] { ShowSettings(*show); });
}

}  // namespace cli
