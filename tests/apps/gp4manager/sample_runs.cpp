/*
 * Builds run records in memory, without reading a game or a record file. By and Entry make the
 * smallest pieces, Package wraps changes into a run, and FourRuns sets such runs beside a settings
 * run filled in by hand. PlanOfBlue takes its run from a fresh FourRuns, so list and plan describe
 * the same installation.
 */
#include "tests/apps/gp4manager/sample_runs.h"

namespace test_support {

game::Overrider By(int number, const std::string& title) { return {number, title}; }

game::InstalledEntry Entry(const std::string& name, bool added, const std::string& source,
                           std::optional<game::Overrider> by) {
    return {name, added, source, by};
}

game::InstalledRun Package(int number, const std::string& title, std::vector<game::InstalledChange> changes,
                           bool allOverridden) {
    game::InstalledRun run;
    run.number = number;
    run.kind = game::RunKind::Package;
    run.title = title;
    run.file = "pack" + std::to_string(number) + ".wii";
    // The number is put after a fixed 0, so it must stay between 1 and 9: 10 would give the day
    // "010".
    run.when = "2024-05-0" + std::to_string(number) + "T17:03:12Z";
    run.changes = std::move(changes);
    run.allOverridden = allOverridden;
    return run;
}

game::InstalledList FourRuns() {
    game::InstalledList list;
    list.state = game::InstalledList::State::Read;
    game::InstalledRun blue = Package(1, "Blue liveries",
                                      {{"cars.wad",
                                        {Entry("car_a.tex", false, "files\\car_a.tex", By(3, "Red liveries")),
                                         Entry("car_b.tex", true, "car_b.tex")},
                                        {}}});
    blue.author = "by Someone\r\nwww.example.org";
    game::InstalledRun settings;
    settings.number = 2;
    settings.kind = game::RunKind::Settings;
    settings.title = settings.file = "classic.car, season.car";
    settings.when = "2024-05-02T08:00:00Z";
    settings.changes = {{"GP4.exe", {}, {{"", 4660, 16, std::nullopt}}},
                        {"cars.wad", {}, {{"car_collision_mesh.ct", 100, 1, By(3, "Red liveries")}}}};
    // The numbers are 1, 2, 3 and 5, so a run's place in the list is not its number. Run 6, named
    // as overriding #5, is not in the list.
    list.runs = {blue, settings,
                 Package(3, "Red liveries",
                         {{"cars.wad", {Entry("car_a.tex", false, "car_a.tex"), Entry("car_collision_mesh.ct", false, "mesh.ct")}, {}},
                          {"tracks.wad", {Entry("t.tex", true, "t.tex")}, {}}}),
                 Package(5, "Old sounds", {{"sounds.wad", {Entry("s.wav", false, "s.wav", By(6, "New sounds"))}, {}}}, true)};
    return list;
}

game::UninstallPlan PlanOfBlue() {
    game::UninstallPlan plan;
    // Taken by position: 'Blue liveries' has to stay the first run of FourRuns.
    plan.runs = {FourRuns().runs[0]};
    plan.files = {{"cars.wad", true, false, {2, 3}, {}}};
    return plan;
}

}  // namespace test_support
