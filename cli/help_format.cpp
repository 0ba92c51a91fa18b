/*
 * Wraps the descriptions in CLI11's help output to a fixed width. The formatter lets the base
 * class make most texts and passes them through Wrapped, which counts characters, not bytes.
 */
#include "cli/help_format.h"

#include <sstream>

namespace cli {

namespace {

// Columns of UTF-8 text: one per character.
std::size_t Columns(const std::string& text) {
    std::size_t columns = 0;
    // Bytes of the form 10xxxxxx continue a character and are not counted: "é" is C3 A9 and gives
    // one column.
    for (unsigned char c : text) columns += (c & 0xC0) != 0x80;
    return columns;
}

class WrappingFormatter : public CLI::Formatter {
public:
    std::string make_option_desc(const CLI::Option* option) const override {
        // The description stands right of the name column, so with a column of 30 it gets 50.
        return Wrapped(CLI::Formatter::make_option_desc(option), kHelpWidth - get_column_width());
    }

    std::string make_subcommand(const CLI::App* sub) const override {
        std::stringstream out;
        CLI::detail::format_help(out, sub->get_display_name(), Wrapped(sub->get_description(), kHelpWidth - get_column_width()),
                                 get_column_width());
        return out.str();
    }

    std::string make_description(const CLI::App* app) const override {
        return Wrapped(CLI::Formatter::make_description(app), kHelpWidth);
    }

    std::string make_footer(const CLI::App* app) const override {
        return Wrapped(CLI::Formatter::make_footer(app), kHelpWidth);
    }
};

}  // namespace

std::string Wrapped(const std::string& text, std::size_t width) {
    std::string out;
    for (std::size_t start = 0;;) {
        const std::size_t end = text.find('\n', start);
        // Reading by words folds runs of spaces into one and drops indentation.
        std::istringstream words(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        std::string line, word;
        while (words >> word) {
            // The 1 is the joining space. A word wider than `width` is not split: it gets a line
            // of its own.
            if (!line.empty() && Columns(line) + 1 + Columns(word) > width) {
                out += line + '\n';
                line.clear();
            }
            line += (line.empty() ? "" : " ") + word;
        }
        out += line;
        if (end == std::string::npos) return out;
        out += '\n';
        start = end + 1;
    }
}

std::shared_ptr<CLI::Formatter> WrappingHelpFormatter() { return std::make_shared<WrappingFormatter>(); }

}  // namespace cli
