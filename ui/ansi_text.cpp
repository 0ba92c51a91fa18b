#include "ui/ansi_text.h"

#include <QStringDecoder>

namespace ui {

QString FromAnsi(std::string_view text) {
    const QByteArrayView bytes(text.data(), static_cast<qsizetype>(text.size()));
    QStringDecoder decoder("windows-1252");
    // A Qt without the code page still reads every byte but 0x80 to 0x9F right.
    return decoder.isValid() ? QString(decoder(bytes)) : QString::fromLatin1(bytes);
}

}  // namespace ui
