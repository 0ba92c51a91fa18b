/*
 * Turns 8-bit texts into QString and back, Windows-1252 bytes by way of UTF-8 and system texts
 * through Qt's local encoding.
 */
#include "ui/ansi_text.h"

#include "platform/text_encoding.h"

namespace ui {

QString FromAnsi(std::string_view text) { return QString::fromStdString(platform::AnsiToUtf8(text)); }

QString FromSystemText(const std::string& text) { return QString::fromLocal8Bit(text); }

std::string ToSystemText(const QString& text) { return text.toLocal8Bit().toStdString(); }

}  // namespace ui
