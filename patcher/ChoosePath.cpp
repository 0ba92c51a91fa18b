#include "patcher/ChoosePath.h"

#include "patcher/exe_patch_map.h"
#include "patcher/jpeg_picture.h"
#include "platform/binary_file.h"
#include "platform/file_system.h"
#include "platform/folder_search.h"
#include "platform/native_folder.h"
#include "platform/registry.h"
#include "ui/ansi_text.h"
#include "ui/control_align.h"
#include "ui/error_box.h"
#include "ui/message_box.h"
#include "ui/window_size.h"

#include "ui_ChoosePath.h"

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QResizeEvent>
#include <QStringDecoder>

#include <algorithm>
#include <utility>

namespace {

constexpr ui::Border kBorder = ui::kSizeableBorder;

const char* const kNoSettingsFileLine = "No setting files is present in the Gridmender's folder.";
const char* const kCountLinePattern = "  - %d %s";

// The lines of a text file as a string list loads them: CR LF, LF or CR end
// a line, and a break at the very end adds no empty line.
QStringList ReadTextLines(const std::string& pathText) {
    auto file = platform::BinaryFile::OpenRead(platform::ResolveWindowsPath(pathText));
    std::string bytes(file.Length(), '\0');
    file.ReadExact(bytes.data(), bytes.size());
    file.Close();

    QStringList lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find_first_of("\r\n", start);
        if (end == std::string::npos) end = bytes.size();
        lines << ui::FromAnsi(std::string_view(bytes).substr(start, end - start));
        start = end;
        if (start < bytes.size()) start += bytes.compare(start, 2, "\r\n") == 0 ? 2 : 1;
    }
    return lines;
}

bool FileExistsAt(const std::string& pathText) {
    return platform::FileExists(platform::ResolveWindowsPath(pathText));
}

// A listed name as the box shows it. A name that is not in the system's
// encoding (unpacked from a Windows archive, say) is shown as the ANSI text
// it was written in; the item keeps the name as it stands on disk.
QString ShownName(const std::string& nativeName) {
    QStringDecoder decoder(QStringDecoder::System);
    const QString shown = decoder(QByteArrayView(nativeName.data(), static_cast<qsizetype>(nativeName.size())));
    return decoder.hasError() ? ui::FromAnsi(nativeName) : shown;
}

}  // namespace

void WindowMessages::Show(const std::string& text) { ui::ShowMessage(ui::FromSystemText(text), window_); }

TForm1::TForm1(QWidget* parent) : QWidget(parent), ui(std::make_unique<Ui::TForm1>()) {
    ui->setupUi(this);
    // Labels size themselves to their text, as in the designer.
    ui->Label1->adjustSize();
    ui->Label2->adjustSize();
    OpenDialog1.Filter = "GP4 exe file|*.exe";
    connect(ui->LMDExport, &QPushButton::clicked, this, &TForm1::LMDExportClick);
    connect(ui->LMDButton2, &QPushButton::clicked, this, &TForm1::BrowseClick);
    connect(ui->LMDButton1, &QPushButton::clicked, this, &TForm1::LMDButton1Click);
    RealignControls();
    ui::RunGuarded([this] { FormCreate(); }, this);
}

TForm1::~TForm1() = default;

void TForm1::FormCreate() {
    ui->LMDEdit->setText(ui::FromSystemText(FindGameFolder() + "\\GP4.exe"));

    std::vector<std::pair<QString, std::string>> names;  // shown, on disk
    for (std::string& name : ListFilesEx("", "*.car", true, false))
        names.emplace_back(ShownName(name), std::move(name));
    std::stable_sort(names.begin(), names.end(), [](const auto& a, const auto& b) {
        return a.first.compare(b.first, Qt::CaseInsensitive) < 0;
    });
    for (const auto& [shown, onDisk] : names) ui->ComboBox1->addItem(shown, QByteArray::fromStdString(onDisk));
    if (!names.empty()) ui->ComboBox1->setCurrentIndex(0);

    Displaytext();

    // A damaged picture is reported and the window stays as designed.
    if (FileExistsAt("GP4Image.jpg")) ui::RunGuarded([this] { ShowPicture(); }, this);

    ui::SetAlign(*ui->Memo1, ui::Align::Client);
    RealignControls();

    ui::PinOuterSize(*this, kBorder, ui::OuterSize(*this, kBorder));
}

void TForm1::ShowPicture() {
    const patcher::JpegPicture picture = patcher::DecodeJpegFile(platform::ResolveWindowsPath("GP4Image.jpg"));
    const int w = picture.width;
    const int h = picture.height;
    ui->Image1->resize(w, h);
    if (h < w) {
        ui::SetAlign(*ui->Image1, ui::Align::Top);
        ui::SetOuterSize(*this, kBorder, {w + 8, h + 264});
    } else {
        ui::SetOuterSize(*this, kBorder, {ui::OuterSize(*this, kBorder).width(), h + 100});
        ui::SetAlign(*ui->Image1, ui::Align::Left);
        ui::SetOuterSize(*this, kBorder, {w + 340, h + 100});
    }
    RealignControls();
    ui->LMDEdit->resize(ui->GroupBox1->width() - 219, ui->LMDEdit->height());
    ui->ComboBox1->resize(ui->GroupBox1->width() - 181, ui->ComboBox1->height());

    const QImage image(picture.rgb.data(), w, h, static_cast<qsizetype>(w) * 3, QImage::Format_RGB888);
    ui->Image1->setPixmap(QPixmap::fromImage(image));  // copies the pixels
}

void TForm1::RealignControls() {
    ui::ArrangeAligned(*this);
    ui::ArrangeAligned(*ui->GroupBox1);
}

void TForm1::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    RealignControls();
}

std::vector<std::string> TForm1::ListFilesEx(const std::string& prefix, const std::string& mask, bool descend,
                                             bool includeFolders) {
    std::vector<std::string> found;
    for (const platform::FoundEntry& entry : platform::FindEntries(prefix + mask)) {
        if (!entry.isFolder) {
            found.push_back(prefix + entry.name);
        } else if (descend) {
            auto inner = ListFilesEx(prefix + entry.name + "\\", mask, descend, includeFolders);
            found.insert(found.end(), inner.begin(), inner.end());
        } else if (includeFolders) {
            found.push_back(prefix + entry.name);
        }
    }
    if (includeFolders) found.push_back(prefix);
    return found;
}

std::string TForm1::FindGameFolder() {
    const platform::MachineText directory =
        platform::ReadMachineText("\\" + std::string(platform::kGameInstallKey), platform::kGameInstallValue);
    if (!directory.keyOpened || !directory.value) return {};
    if (!platform::FileExists(platform::ResolveWindowsPath(*directory.value + "\\GP4.exe"))) return {};
    // Shown in the path box, so as the folder a user of this system knows it.
    return platform::NativeFolderText(*directory.value);
}

void TForm1::Displaytext() {
    QPlainTextEdit& memo = *ui->Memo1;
    // Adding lines scrolls to the end; the reader starts at the top, also
    // when a load stops the summary half way.
    struct ShowFromTheTop {
        QPlainTextEdit& memo;
        ~ShowFromTheTop() { memo.moveCursor(QTextCursor::Start); }
    } showFromTheTop{memo};
    memo.clear();
    if (FileExistsAt("Main.txt"))
        for (const QString& line : ReadTextLines("Main.txt")) memo.appendPlainText(line);
    if (ui->ComboBox1->count() == 0) {
        memo.appendPlainText(kNoSettingsFileLine);
        return;
    }

    const patcher::TChecks& checks = TeamSettings.Checks;
    auto addCount = [&memo](const patcher::tarray& list, const char* label) {
        if (!list.Items.empty())
            memo.appendPlainText(QString::asprintf(kCountLinePattern, static_cast<int>(list.Items.size()), label));
    };
    for (int i = 0; i < ui->ComboBox1->count(); ++i) {
        const QString name = ui->ComboBox1->itemText(i);
        const std::string file = ListedFileName(i);
        const std::string description = file.substr(0, file.size() - 3) + "txt";
        if (FileExistsAt(description)) {
            for (const QString& line : ReadTextLines(description)) memo.appendPlainText(line);
            continue;
        }
        Importcols(file);
        if (!patcher::IsVersionedLayout(TeamSettings)) continue;

        memo.appendPlainText("- " + name.left(name.size() - 4) + " will install :");
        addCount(checks.CameraList, " Cameras");
        addCount(checks.TCamList, " teams t-cam positions");
        addCount(checks.HelmetList, " teams helmets positions");
        addCount(checks.ArmColorList, " teams arms colors");
        addCount(checks.RimColorList, " teams rims colors");
        addCount(checks.TyreTypeList, " teams tyre types");
        for (std::uint16_t item : checks.CarItemList.Items) {
            switch (item) {
            case patcher::kChaseCamerasItem: memo.appendPlainText("  - Chase Cameras"); break;
            case patcher::kCockpitWheelItem: memo.appendPlainText("  - Cockpit Steering Wheel position"); break;
            case patcher::kDashBoardItem: memo.appendPlainText("  - Dash Board Position"); break;
            case patcher::kTyrePositionsItem: memo.appendPlainText("  - Tyres Positions"); break;
            default: break;
            }
        }
        if (TeamSettings.Version == 4) {
            addCount(checks.ExternalWheelList, " teams external steering wheel positions");
            addCount(checks.TeamNameList, " team names");
        }
    }
}

std::string TForm1::ListedFileName(int index) const {
    return ui->ComboBox1->itemData(index).toByteArray().toStdString();
}

std::string TForm1::SettingsFileName(const QString& boxText) const {
    const QComboBox& box = *ui->ComboBox1;
    int listed = box.currentIndex();
    if (listed < 0 || box.itemText(listed) != boxText) listed = box.findText(boxText);
    return listed >= 0 ? ListedFileName(listed) : ui::ToSystemText(boxText);
}

void TForm1::Importcols(const std::string& path) {
    patcher::Importcols(TeamSettings, path, static_cast<std::size_t>(ui->ComboBox1->count()), messages_);
}

void TForm1::Exportcols() {
    patcher::Exportcols(ui::ToSystemText(ui->LMDEdit->text()), ui::ToSystemText(ui->ComboBox1->currentText()), TeamSettings,
                        messages_);
}

void TForm1::LMDExportClick() {
    ui::RunGuarded(
        [this] {
            if (ui->ComboBox1->count() == 0) return;
            Importcols(SettingsFileName(ui->ComboBox1->currentText()));
            Exportcols();
        },
        this);
}

void TForm1::BrowseClick() {
    ui::RunGuarded(
        [this] {
            OpenDialog1.InitialDir = ui::FromSystemText(FindGameFolder() + "\\GP4.exe");
            OpenDialog1.Execute(this);
            ui->LMDEdit->setText(OpenDialog1.FileName);
        },
        this);
}

void TForm1::LMDButton1Click() {
    close();
    QApplication::quit();
}
