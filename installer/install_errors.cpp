/*
 * Builds the message for a run that stopped midway: the failure first, then each archive already
 * rebuilt, indented on its own line.
 */
#include "installer/install_errors.h"

namespace installer {

PartlyInstalled::PartlyInstalled(const std::string& failure, const std::vector<std::string>& rebuilt)
    : std::runtime_error([&] {
          std::string text = failure + "\nArchives this run had already rebuilt (each keeps its old content as .bak):";
          for (const std::string& archive : rebuilt) text += "\n  " + archive;
          return text;
      }()) {}

}  // namespace installer
