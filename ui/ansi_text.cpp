#include "ui/ansi_text.h"

#include "platform/text_encoding.h"

namespace ui {

QString FromAnsi(std::string_view text) { return QString::fromStdString(platform::AnsiToUtf8(text)); }

}  // namespace ui
