#include "installer/installer_window.h"

#include "installer/archive_rebuild.h"
#include "platform/folder_search.h"
#include "platform/native_folder.h"
#include "platform/registry.h"
#include "ui/ansi_text.h"
#include "ui/error_box.h"
#include "ui/message_box.h"
#include "ui/program_end.h"
#include "ui/window_size.h"
#include "ui_installer_window.h"

#include <string>

namespace installer {

namespace {

constexpr int kListWidth = 329;
constexpr int kRowHeight = 15;
constexpr QSize kChosenSize{593, 164};

// The meter as the install run drives it.
class MeterProgress : public ProgressSink {
public:
    explicit MeterProgress(ui::ProgressMeter& meter) : meter_(meter) {}
    void SetMaximum(std::int32_t maximum) override { meter_.SetMaximum(maximum); }
    void Step() override { meter_.SetValue(meter_.Value() + 1); }
    void Reset() override { meter_.SetValue(0); }

private:
    ui::ProgressMeter& meter_;
};

}  // namespace

Tmainform::Tmainform(QWidget* parent) : QWidget(parent), form_(std::make_unique<Ui::Tmainform>()) {
    form_->setupUi(this);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    form_->tex_instype->FixSectionWidth(0, 360);
    form_->tex_instype->SetSectionWidth(1, 50);
    ui::PinOuterSize(*this, ui::kToolWindowBorder, kChosenSize);

    // Connected after the form is built, so that the design's text does not
    // count as a change.
    connect(form_->tex_instype, &ui::ColumnListBox::RowPicked, this,
            [this] { ui::RunGuarded([this] { tex_instypeClick(); }, this); });
    connect(form_->lbl_gp4path, &ui::PathBox::TextChanged, this,
            [this] { ui::RunGuarded([this] { lbl_gp4pathChange(); }, this); });
    connect(form_->btn_install, &QPushButton::clicked, this,
            [this] { ui::RunGuarded([this] { btn_installClick(); }, this); });

    ui::RunGuarded([this] { FormCreate(); }, this);
}

Tmainform::~Tmainform() = default;

void Tmainform::FormCreate() {
    for (QWidget* control : ChosenControls()) control->hide();

    const platform::MachineText install =
        platform::ReadMachineText(platform::kGameInstallKey, platform::kGameInstallValue);
    if (install.keyOpened)
        form_->lbl_gp4path->SetText(ui::FromSystemText(platform::NativeFolderText(install.value.value_or(""))));

    std::vector<std::string> packageFiles;
    for (const platform::FoundEntry& entry : platform::FindEntries("*.wii"))
        if (!entry.isFolder) packageFiles.push_back(entry.name);
    if (packageFiles.empty()) {
        ui::ShowMessage("No installation infomation file found!", this);
        ui::EndProgram(0);
        return;
    }

    ui::ColumnListBox& list = *form_->tex_instype;
    list.Clear();
    for (const std::string& name : packageFiles) {
        // A damaged package file is reported and left out; the others still
        // get their rows.
        ui::RunGuarded(
            [&] {
                const QString title = ui::FromAnsi(ReadPackageTitle(name));
                const int row = list.AddRow(title);
                list.SetColumn(row, 1, ui::FromSystemText(name));
            },
            this);
    }
    list.SetItemIndex(-1);
    ShowListing(list.RowCount());
}

void Tmainform::tex_instypeClick() {
    ui::ColumnListBox& list = *form_->tex_instype;
    LoadPackage(ui::ToSystemText(list.Column(list.ItemIndex(), 1)), model_);
    setWindowTitle(ui::FromAnsi(model_.title));
    form_->lbl_author->setText(ui::FromAnsi(model_.author));
    app.SetCommand(model_.command);

    gameFolder_ = form_->lbl_gp4path->Text() + '\\';

    for (const std::string& missing : FindMissingSources(model_))
        ui::ShowMessage("The required file doesn't exist:\n" + ui::FromAnsi(missing), this);

    ShowChosen();
}

void Tmainform::lbl_gp4pathChange() { gameFolder_ = form_->lbl_gp4path->Text() + '\\'; }

void Tmainform::btn_installClick() {
    MeterProgress progress(*form_->pb);
    try {
        InstallPackage(model_, ui::ToSystemText(gameFolder_), progress);
    } catch (const MissingArchive& missing) {
        ui::ShowMessage(ui::FromSystemText(missing.what()), this);
        ui::EndProgram(0);
        return;
    }
    ui::ShowMessage("Installation Done!", this);

    // The command comes from a downloaded package: the user sees it and
    // decides whether it runs.
    if (!app.Command().empty() &&
        ui::AskYesNo("The package asks to start this command:\n\n" + ui::FromAnsi(app.Command()) + "\n\nStart it now?",
                     this))
        app.Execute();

    ReleaseTargets(model_);
}

std::array<QWidget*, 5> Tmainform::ChosenControls() const {
    return {form_->btn_install, form_->lbl_author, form_->lbl_gp4path, form_->lbl_web, form_->pb};
}

void Tmainform::ShowListing(int rows) {
    const int listHeight = rows * kRowHeight + 32;
    form_->tex_instype->resize(form_->tex_instype->width(), listHeight);
    ui::PinOuterSize(*this, ui::kToolWindowBorder, {kListWidth, listHeight + 43});
}

void Tmainform::ShowChosen() {
    for (QWidget* control : ChosenControls()) control->show();
    form_->tex_instype->hide();
    ui::PinOuterSize(*this, ui::kToolWindowBorder, kChosenSize);
}

}  // namespace installer
