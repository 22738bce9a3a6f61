/*
 * Shows and saves the editor's settings dialog. A non-spontaneous show runs `FormShow` and then
 * `FormActivate`. `FormShow` enables the radio of each installed kit, checks the saved kit (which
 * reads that kit's tool paths), and loads the PMSS and DIR.HED paths from the settings file.
 * `FormActivate` then copies the ticks from `EditorSettings`. The DIR.HED path and the tool paths
 * go into the shared `EditorSettings` as they change. The ticks, PMSS, kit and debug engine are
 * stored only when OK runs `saveSettings`, which writes one section, updates `EditorSettings`,
 * sets or removes the .adv association, and emits `settingsSaved`.
 */
#include "Setform.h"

#include "EditorSettings.h"
#include "Etc.h"
#include "FileAssociation.h"
#include "Kit.h"
#include "Seam.h"
#include "SettingsFile.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QStyle>

namespace {

// Every key read in `FormShow` and written in `saveSettings` lives under this one section.
const QString kSection = QStringLiteral("VESK");

// Each filter is a caption and a pattern in parentheses, separated by ";;". The first entry
// matches only the named file, and the second matches any file.
const QString kDirHedFilter =
    QStringLiteral("基本HEDファイル(DIR.HED) (Dir.Hed);;すべてのファイル(*.*) (*)");
const QString kPmssFilter =
    QStringLiteral("PMSセーバー(PMSS.EXE) (PMSS.EXE);;すべてのファイル(*.*) (*)");
const QString kDebugEngineFilter =
    QStringLiteral("SDL2 版エンジン(xsystem35) (xsystem35);;すべてのファイル(*.*) (*)");

const QStringList kKitNote{
    QStringLiteral("注意！"),
    QStringLiteral("１つも選択できないときは開発キットの"),
    QStringLiteral("Path設定がされていません。"),
    QStringLiteral("それぞれの設定を行った後、再度設定し"),
    QStringLiteral("てください。"),
};

// A tool whose file is missing is cleared, and its button says so in red.
void checkToolFile(QString &path, QPushButton *button)
{
    // A cleared path is later saved as empty by `saveSettings`. The button's caption turns black
    // again once a kit whose file exists is read.
    const bool found = toolFileExists(path);
    if (!found)
        path.clear();
    QPalette palette = button->palette();
    palette.setColor(QPalette::ButtonText, found ? Qt::black : Qt::red);
    button->setPalette(palette);
}

QPushButton *pushButton(QWidget *parent, const QString &caption, const QRect &geometry)
{
    auto *button = new QPushButton(caption, parent);
    button->setGeometry(geometry);
    return button;
}

} // namespace

TSetForm1::TSetForm1(EditorSettings &settings, QWidget *parent)
    : QDialog(parent)
    , m_settings(settings)
{
    setObjectName(QStringLiteral("SetForm1"));
    setWindowTitle(QStringLiteral("VESK設定"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                   | Qt::WindowCloseButtonHint);
    // The size is fixed because every child below is placed at absolute pixel positions, not by a
    // layout.
    setFixedSize(369, 347);
    buildControls();
}

void TSetForm1::buildControls()
{
    GroupBox1 = new QGroupBox(QStringLiteral("総合設定"), this);
    GroupBox1->setGeometry(8, 4, 353, 66);
    CheckBox1 = new QCheckBox(QStringLiteral("コマンド挿入時、常に改行を入れる"), GroupBox1);
    CheckBox2 = new QCheckBox(QStringLiteral("シナリオファイルをVeskに関連付ける"), GroupBox1);
    CheckBox3 = new QCheckBox(QStringLiteral("ツールバーをフラットにする"), GroupBox1);
    // The boxes sit 16 pixels apart, at the tops 16, 32 and 48.
    int top = 16;
    for (QCheckBox *box : {CheckBox1, CheckBox2, CheckBox3}) {
        box->setGeometry(10, top, 330, 16);
        top += 16;
    }

    GroupBox2 = new QGroupBox(QStringLiteral("使用開発環境"), this);
    GroupBox2->setGeometry(8, 74, 353, 84);
    auto *kitGroup = new QButtonGroup(this);
    top = 18;
    // There is one radio per entry of `kKits`, 21 pixels apart. Each starts disabled until
    // `FormShow` finds its kit installed. Its group id is the kit's tag.
    for (std::size_t i = 0; i < kKits.size(); ++i) {
        auto *radio = new QRadioButton(kKits[i].caption, GroupBox2);
        radio->setGeometry(6, top, 136, 18);
        radio->setEnabled(false);
        kitGroup->addButton(radio, kKits[i].tag);
        const int tag = kKits[i].tag;
        // The exclusive group makes a toggle fire on both the radio being left and the one being
        // chosen. Only the chosen one reads its kit's tools.
        connect(radio, &QRadioButton::toggled, this, [this, tag](bool checked) {
            if (checked)
                ui::guarded([&] { RadioButton1Click(tag); });
        });
        m_kitRadios[i] = radio;
        top += 21;
    }
    // These names are aliases for the first three kit radios.
    RadioButton1 = m_kitRadios[0];
    RadioButton2 = m_kitRadios[1];
    RadioButton3 = m_kitRadios[2];

    // The note is made to look like a label: read-only, no frame, no focus, no scroll bars, red
    // text on the window's background.
    Memo1 = new QPlainTextEdit(GroupBox2);
    Memo1->setGeometry(144, 12, 206, 70);
    Memo1->setReadOnly(true);
    Memo1->setFrameShape(QFrame::NoFrame);
    Memo1->setFocusPolicy(Qt::NoFocus);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setPlainText(kKitNote.join(QLatin1Char('\n')));
    QPalette memoPalette = Memo1->palette();
    memoPalette.setColor(QPalette::Text, Qt::red);
    memoPalette.setColor(QPalette::Base, palette().color(QPalette::Window));
    Memo1->setPalette(memoPalette);
    Memo1->document()->setDocumentMargin(1);

    GroupBox3 = new QGroupBox(QStringLiteral("設定"), this);
    GroupBox3->setGeometry(8, 162, 260, 148);
    Label1 = new QLabel(QStringLiteral("Dir.Hedファイル"), GroupBox3);
    Label1->setGeometry(10, 15, 200, 14);
    Edit1 = new QLineEdit(GroupBox3);
    Edit1->setGeometry(10, 29, 212, 20);
    Button4 = pushButton(GroupBox3, QStringLiteral("..."), {226, 29, 24, 20});
    Label2 = new QLabel(QStringLiteral("PMSSファイル"), GroupBox3);
    Label2->setGeometry(10, 51, 200, 14);
    Edit2 = new QLineEdit(GroupBox3);
    Edit2->setGeometry(10, 65, 212, 20);
    Button5 = pushButton(GroupBox3, QStringLiteral("..."), {226, 65, 24, 20});
    // The engine that runs a game under the debugger.
    Label3 = new QLabel(QStringLiteral("デバッグ用エンジン (空欄なら PATH から)"), GroupBox3);
    Label3->setGeometry(10, 87, 240, 14);
    Edit3 = new QLineEdit(GroupBox3);
    Edit3->setGeometry(10, 101, 212, 20);
    Button6 = pushButton(GroupBox3, QStringLiteral("..."), {226, 101, 24, 20});
    BitBtn1 = pushButton(GroupBox3, QStringLiteral("Dir.Hed編集"), {10, 124, 116, 21});
    BitBtn2 = pushButton(GroupBox3, QStringLiteral("ソースリスト編集"), {132, 124, 118, 21});
    BitBtn1->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    BitBtn2->setIcon(style()->standardIcon(QStyle::SP_FileDialogListView));
    // The header editor buttons stay off until a DIR.HED path is known, either from the settings
    // or from a file picked with Button4.
    setHeaderEditorsEnabled(false);

    GroupBox4 = new QGroupBox(QStringLiteral("設定フォルダ"), this);
    GroupBox4->setGeometry(274, 162, 87, 148);
    Button1 = pushButton(GroupBox4, QStringLiteral("ｺﾝﾊﾟｲﾗ"), {8, 18, 71, 26});
    Button2 = pushButton(GroupBox4, QStringLiteral("ﾃﾞｺｰﾀﾞｰ"), {8, 48, 71, 26});
    Button3 = pushButton(GroupBox4, QStringLiteral("ﾘﾝｶ"), {8, 78, 71, 26});

    BitBtn3 = pushButton(this, QStringLiteral("OK"), {126, 316, 75, 25});
    BitBtn3->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    BitBtn3->setDefault(true);
    BitBtn4 = pushButton(this, QStringLiteral("キャンセル"), {206, 316, 75, 25});
    BitBtn4->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    BitBtn5 = pushButton(this, QStringLiteral("ヘルプ"), {286, 316, 75, 25});
    BitBtn5->setIcon(style()->standardIcon(QStyle::SP_DialogHelpButton));

    connect(Edit1, &QLineEdit::textChanged, this, ui::handler(this, &TSetForm1::Edit1Change));
    connect(Button4, &QPushButton::clicked, this, ui::handler(this, &TSetForm1::Button4Click));
    connect(Button5, &QPushButton::clicked, this, ui::handler(this, &TSetForm1::Button5Click));
    connect(Button6, &QPushButton::clicked, this, ui::handler(this, &TSetForm1::Button6Click));
    connect(BitBtn1, &QPushButton::clicked, this, ui::handler(this, &TSetForm1::BitBtn1Click));
    connect(BitBtn2, &QPushButton::clicked, this, ui::handler(this, &TSetForm1::BitBtn2Click));
    connect(Button1, &QPushButton::clicked, this, ui::handler(this, &TSetForm1::Button1Click));
    connect(Button2, &QPushButton::clicked, this, ui::handler(this, &TSetForm1::Button2Click));
    connect(Button3, &QPushButton::clicked, this, ui::handler(this, &TSetForm1::Button3Click));
    connect(BitBtn3, &QPushButton::clicked, this, ui::handler(this, &TSetForm1::BitBtn3Click));
    connect(BitBtn4, &QPushButton::clicked, this, ui::handler(this, &TSetForm1::BitBtn4Click));
}

QRadioButton *TSetForm1::radioOfKit(int kitTag) const
{
    // The radio shares its index with its kit in `kKits`. An unknown tag gives null, and then
    // `FormShow` checks no radio.
    for (std::size_t i = 0; i < kKits.size(); ++i)
        if (kKits[i].tag == kitTag)
            return m_kitRadios[i];
    return nullptr;
}

void TSetForm1::setHeaderEditorsEnabled(bool enabled)
{
    BitBtn1->setEnabled(enabled);
    BitBtn2->setEnabled(enabled);
}

void TSetForm1::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A window restored from the task bar is shown again by the system; only
    // a real opening reloads.
    if (event->spontaneous())
        return;
    // `FormShow` runs first, so the kit's tool paths are read before the ticks are set. Each
    // handler is guarded separately, so a failure in one does not stop the other.
    ui::guarded([this] { FormShow(); });
    ui::guarded([this] { FormActivate(); });
}

void TSetForm1::FormShow()
{
    for (std::size_t i = 0; i < kKits.size(); ++i)
        m_kitRadios[i]->setEnabled(isKitInstalled(kKits[i]));

    // Checking a radio that is not yet checked reads its kit, as a click does.
    if (QRadioButton *radio = radioOfKit(m_settings.KitKind))
        radio->setChecked(true);

    const SettingsFile settings(m_settings.SettingsFolder);
    PmssPath = settings.readText(kSection, QStringLiteral("Pmss"));
    // This looks at the DIR.HED path held in memory before the file's value replaces it. The path
    // found in the file may still disable the buttons below.
    if (!m_settings.DirHedPath.isEmpty())
        setHeaderEditorsEnabled(true);

    Edit1->setText(settings.readText(kSection, QStringLiteral("DIR.HED")));
    m_settings.DirHedPath = Edit1->text();   // also when the text did not change
    // A missing file clears the field, the path in memory and the header editor buttons together,
    // after warning the user.
    if (!Edit1->text().isEmpty() && !QFileInfo::exists(Edit1->text())) {
        ui::message(this, QStringLiteral("警告"),
                    QStringLiteral("DIR.HEDファイルアドレスが変更されているか、削除されているので再設定が必要です。"),
                    ui::Buttons::Ok, ui::Icon::Warning);
        Edit1->clear();
        m_settings.DirHedPath.clear();
        setHeaderEditorsEnabled(false);
    }
    // PMSS comes from the file just read, but the debug engine comes from the settings in memory.
    Edit2->setText(PmssPath);
    Edit3->setText(m_settings.DebugEnginePath);
}

// Only when the dialog is shown: reloading after the dialog's own boxes or the
// header editors close would throw away ticks the user has not confirmed.
void TSetForm1::FormActivate()
{
    CheckBox1->setChecked(m_settings.InsertNewline);
    CheckBox2->setChecked(m_settings.AssociateAdv);
    CheckBox3->setChecked(m_settings.FlatToolBar);
}

void TSetForm1::RadioButton1Click(int kitTag)
{
    const KitDefinition *kit = kitOfTag(kitTag);
    // An unknown tag leaves the tool paths and the button colours as they were.
    if (!kit)
        return;
    readKitTools(*kit, m_settings.CompilerPath, m_settings.LinkerPath, m_settings.DecoderPath);
    // Button1 stands for the compiler, Button3 for the linker and Button2 for the decoder,
    // matching their captions and the paths `showToolPath` shows.
    checkToolFile(m_settings.CompilerPath, Button1);
    checkToolFile(m_settings.LinkerPath, Button3);
    checkToolFile(m_settings.DecoderPath, Button2);
}

void TSetForm1::Edit1Change()
{
    // The path in memory follows every keystroke, so it stays changed even when the dialog is then
    // cancelled.
    m_settings.DirHedPath = Edit1->text();
}

void TSetForm1::Button4Click()
{
    // A project's DIR.HED may be named here before it is written.
    ui::FileRequest request{QStringLiteral("開く"), kDirHedFilter, Edit1->text(), {}};
    // A file that does not exist yet may be chosen.
    request.mustExist = false;
    const auto path = ui::seam().openFile(this, request);
    if (!path)
        return;
    const QString fullPath = QFileInfo(*path).absoluteFilePath();
    // The chosen file's read-only mark is cleared before it is used, so the header editors can
    // write to it.
    ClearReadOnly(fullPath);
    Edit1->setText(fullPath);
    setHeaderEditorsEnabled(true);
    m_settings.DirHedPath = Edit1->text();
}

void TSetForm1::Button5Click()
{
    // `PmssPath` only mirrors the field. `saveSettings` writes the field's text.
    const auto path = ui::seam().openFile(this, {QStringLiteral("開く"), kPmssFilter, Edit2->text(), {}});
    if (!path)
        return;
    Edit2->setText(QFileInfo(*path).absoluteFilePath());
    PmssPath = Edit2->text();
}

void TSetForm1::BitBtn1Click()
{
    // The signal carries the field's current text. The owner opens the editor for that path.
    emit headerListRequested(Edit1->text());
}

void TSetForm1::BitBtn2Click()
{
    emit sourceListRequested(Edit1->text());
}

// A tool whose file was missing shows an empty path here.
void TSetForm1::showToolPath(const QString &path)
{
    ui::message(this, QStringLiteral("情報"), path, ui::Buttons::Ok, ui::Icon::Information);
}

void TSetForm1::Button1Click() { showToolPath(m_settings.CompilerPath); }
void TSetForm1::Button2Click() { showToolPath(m_settings.DecoderPath); }
void TSetForm1::Button3Click() { showToolPath(m_settings.LinkerPath); }

void TSetForm1::BitBtn3Click()
{
    // A failure ends the saving where it happened, and the dialog closes all
    // the same; its fields keep what the user entered for the next opening.
    try {
        // Accepting in the handler rethrows, so the dialog closes on failure too and the error
        // still reaches whoever called the handler.
        saveSettings();
    } catch (...) {
        accept();
        throw;
    }
    accept();
}

void TSetForm1::saveSettings()
{
    // If no radio is checked, for example when no kit is installed, the saved kit stays as it was.
    int kitKind = m_settings.KitKind;
    for (std::size_t i = 0; i < kKits.size(); ++i)
        if (m_kitRadios[i]->isChecked())
            kitKind = kKits[i].tag;
    // One change of the file: a value it cannot hold leaves it as it was.
    SettingsFile(m_settings.SettingsFolder)
        .writeTexts(kSection, {
                                  {QStringLiteral("Next"), SettingsFile::boolText(CheckBox1->isChecked())},
                                  {QStringLiteral(".ADV"), SettingsFile::boolText(CheckBox2->isChecked())},
                                  {QStringLiteral("Flat"), SettingsFile::boolText(CheckBox3->isChecked())},
                                  {QStringLiteral("DIR.HED"), m_settings.DirHedPath},
                                  {QStringLiteral("Compile"), m_settings.CompilerPath},
                                  {QStringLiteral("Link"), m_settings.LinkerPath},
                                  {QStringLiteral("Decoad"), m_settings.DecoderPath},
                                  {QStringLiteral("Pmss"), Edit2->text()},
                                  {QStringLiteral("System"), QString::number(kitKind)},
                                  {QStringLiteral("DebugEngine"), Edit3->text().trimmed()},
                              });
    // The settings in memory change only after the write succeeds, so a failed write leaves the
    // kit, the debug engine and the ticks as they were.
    m_settings.DebugEnginePath = Edit3->text().trimmed();
    m_settings.KitKind = kitKind;

    m_settings.InsertNewline = CheckBox1->isChecked();
    m_settings.AssociateAdv = CheckBox2->isChecked();
    m_settings.FlatToolBar = CheckBox3->isChecked();

    // The association starts the program that is running now, wherever the
    // working folder happens to be.
    if (CheckBox2->isChecked())
        association::associateAdv(QCoreApplication::applicationFilePath());
    else
        association::removeAdvAssociation();

    // The signal comes last, after the file, the settings in memory and the association are all
    // updated.
    emit settingsSaved();
}

void TSetForm1::Button6Click()
{
    const auto path = ui::seam().openFile(this, {QStringLiteral("デバッグ用エンジン"), kDebugEngineFilter, Edit3->text(), {}});
    // Only the field changes here. The engine path is stored only when OK runs `saveSettings`.
    if (path)
        Edit3->setText(QFileInfo(*path).absoluteFilePath());
}

void TSetForm1::BitBtn4Click()
{
    // Nothing is written. Changes already made to the DIR.HED path and the tool paths in memory
    // stay.
    reject();
}
