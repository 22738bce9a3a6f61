/*
 * Runs the main window of the music add-in. The constructor builds the controls, loads the linker
 * path and archive names from the settings file, and creates the selection, history and about
 * dialogs. It then connects the handlers, lists the working folder and starts a one-second timer
 * that refreshes the preview time. Ticking a file appends its full path to TListForm1, whose
 * entries set the build order, and moving to another folder re-ticks the files already on that
 * list. The build button tidies both archive names and hands everything to onka::buildArchives;
 * closing the window saves the names through FormDestroy.
 */
#include "Unit1.h"

#include "AddInStart.h"
#include "DriveBox.h"
#include "Error.h"
#include "FileListBox.h"
#include "FolderBrowsing.h"
#include "FolderTree.h"
#include "Folders.h"
#include "HeaderFile.h"
#include "MusicBuild.h"
#include "PlayerPictures.h"
#include "Seam.h"
#include "SettingsFile.h"
#include "SettingsPlace.h"
#include "TimeDisplay.h"
#include "ToolWait.h"
#include "Unit2.h"
#include "Unit3.h"
#include "Unit4.h"

#include <QCloseEvent>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

namespace {

// Settings section for the two archive names; the linker path is read from the "VESK" section
// instead.
const QString kSection = QStringLiteral("ONKA");

// Extra arguments go before the parent, as in Qt constructors such as QLabel(text, parent), and
// the parent owns the widget.
template <typename T, typename... Args>
T *placed(QWidget *parent, const QRect &geometry, Args &&...args)
{
    auto *widget = new T(std::forward<Args>(args)..., parent);
    widget->setGeometry(geometry);
    return widget;
}

// A button with a picture only; name is what a screen reader says for it.
QToolButton *flatButton(QWidget *parent, const QRect &geometry, const QIcon &picture, const QString &name)
{
    auto *button = placed<QToolButton>(parent, geometry);
    // Auto-raise keeps the button flat until the pointer is over it.
    button->setAutoRaise(true);
    button->setIcon(picture);
    button->setAccessibleName(name);
    return button;
}

} // namespace

TForm1::TForm1(const QString &appDir, const QString &tempDir)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , TempDir(tempDir)
    , AppDir(appDir)
    , MediaPlayer1(audio::createPlayer())
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("ONKA"));
    QFont font(QStringLiteral("ＭＳ Ｐゴシック"));
    font.setPixelSize(12);
    setFont(font);
    setFixedSize(380, 354);
    // buildControls must come before FormCreate, which fills Edit2, Edit3 and BitBtn2. Both run
    // before connectHandlers, so loading the names does not fire Edit2Change.
    buildControls();
    FormCreate();
    // The dialogs exist before the handlers are connected, because DirectoryListBox1Change reads
    // ListForm1's entries.
    ListForm1 = std::make_unique<TListForm1>(this);
    Form3 = std::make_unique<TForm3>(this);
    Abort1 = std::make_unique<TAbort1>(this);
    connectHandlers();
    // The listing of the working folder at start; a folder we may not read is
    // reported and the lists stay empty.
    ui::guarded([this] { DirectoryListBox1->setFolder(QDir::currentPath()); });
    // The timer starts last, once MediaPlayer1 and Label2 both exist.
    Timer1->start();
}

TForm1::~TForm1() = default;

void TForm1::buildControls()
{
    GroupBox1 = placed<QGroupBox>(this, QRect(8, 4, 364, 212), QStringLiteral("入力元"));
    DriveComboBox1 = placed<DriveBox>(GroupBox1, QRect(8, 18, 168, 22));
    DirectoryListBox1 = placed<FolderTree>(GroupBox1, QRect(8, 44, 168, 160));
    // FileListBox1 and CheckListBox1 share one rectangle. CheckListBox1 is created later and lies
    // on top, so FileListBox1 only supplies the names through its changed signal.
    FileListBox1 = placed<FileListBox>(GroupBox1, QRect(184, 18, 172, 152));
    // Only .mid and .wav files are listed, so only those can be ticked onto the selection.
    FileListBox1->setMask(QStringLiteral("*.mid;*.wav"));
    CheckListBox1 = placed<QListWidget>(GroupBox1, QRect(184, 18, 172, 152));
    CheckListBox1->setAccessibleName(QStringLiteral("ファイル"));
    SpeedButton1 = flatButton(GroupBox1, QRect(184, 176, 24, 24), pictures::previous(), QStringLiteral("前へ"));
    SpeedButton2 = flatButton(GroupBox1, QRect(208, 176, 24, 24), pictures::playPause(), QStringLiteral("再生/一時停止"));
    SpeedButton3 = flatButton(GroupBox1, QRect(232, 176, 24, 24), pictures::stop(), QStringLiteral("停止"));
    SpeedButton4 = flatButton(GroupBox1, QRect(256, 176, 24, 24), pictures::next(), QStringLiteral("次へ"));
    // A black panel with silver text that holds the time label refreshed by Timer1Timer.
    Panel1 = placed<QWidget>(GroupBox1, QRect(284, 174, 72, 30));
    Panel1->setAutoFillBackground(true);
    QPalette black = Panel1->palette();
    black.setColor(QPalette::Window, Qt::black);
    black.setColor(QPalette::WindowText, QColor(0xC0, 0xC0, 0xC0)); // silver
    Panel1->setPalette(black);
    Label2 = placed<QLabel>(Panel1, QRect(0, 0, 72, 30));
    Label2->setAlignment(Qt::AlignCenter);
    QFont heavy(QStringLiteral("Arial Black"));
    heavy.setStyleHint(QFont::SansSerif);
    heavy.setWeight(QFont::Black);
    heavy.setPixelSize(21);
    Label2->setFont(heavy);

    GroupBox2 = placed<QGroupBox>(this, QRect(8, 220, 364, 92), QStringLiteral("出力先"));
    Label1 = placed<QLabel>(GroupBox2, QRect(8, 18, 200, 16), QStringLiteral("MIDI_ALDファイル"));
    Edit2 = placed<QLineEdit>(GroupBox2, QRect(8, 34, 316, 20));
    Button1 = placed<QPushButton>(GroupBox2, QRect(328, 34, 28, 20), QStringLiteral("..."));
    Label3 = placed<QLabel>(GroupBox2, QRect(8, 54, 200, 16), QStringLiteral("WAVE_ALDファイル"));
    Edit3 = placed<QLineEdit>(GroupBox2, QRect(8, 70, 316, 20));
    Button2 = placed<QPushButton>(GroupBox2, QRect(328, 70, 28, 20), QStringLiteral("..."));

    const QStringList captions{QStringLiteral("選択リスト"), QStringLiteral("History"),
                               QStringLiteral("ALD作成"), QStringLiteral("Abort"),
                               QStringLiteral("Exit")};
    // Pointers to the members let one loop place all five buttons 74 pixels apart: x = 8 + i * 74,
    // so the fifth, Exit, sits at x 304.
    QPushButton **row[] = {&BitBtn1, &Button3, &BitBtn2, &BitBtn4, &BitBtn3};
    for (int i = 0; i < 5; ++i)
        *row[i] = placed<QPushButton>(this, QRect(8 + i * 74, 320, 68, 26), captions[i]);

    Timer1 = new QTimer(this);
    // Each second Timer1Timer refreshes the shown time and closes a player that has no mode.
    Timer1->setInterval(1000);
}

void TForm1::connectHandlers()
{
    connectFolderBrowsing(DriveComboBox1, DirectoryListBox1, FileListBox1);
    connect(FileListBox1, &FileListBox::changed, this, ui::handler(this, &TForm1::FileListBox1Change));
    connect(DirectoryListBox1, &FolderTree::folderChanged, this,
            ui::handler(this, &TForm1::DirectoryListBox1Change));
    connect(CheckListBox1, &QListWidget::itemChanged, this, [this](QListWidgetItem *item) {
        // Checks set through setCheckedQuietly are ignored here, so re-ticking a folder does not
        // append paths the list already holds.
        if (!m_settingChecks)
            ui::guarded([&] { CheckListBox1ClickCheck(item); });
    });
    connect(CheckListBox1, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0)
            ui::guarded([&] { FormDestroy(); });
    });
    connect(SpeedButton2, &QToolButton::clicked, this, ui::handler(this, &TForm1::SpeedButton2Click));
    connect(SpeedButton3, &QToolButton::clicked, this, ui::handler(this, &TForm1::SpeedButton3Click));
    connect(Timer1, &QTimer::timeout, this, ui::handler(this, &TForm1::Timer1Timer));
    connect(BitBtn1, &QPushButton::clicked, this, ui::handler(this, &TForm1::BitBtn1Click));
    connect(BitBtn2, &QPushButton::clicked, this, ui::handler(this, &TForm1::BitBtn2Click));
    connect(BitBtn3, &QPushButton::clicked, this, ui::handler(this, &TForm1::BitBtn3Click));
    connect(BitBtn4, &QPushButton::clicked, this, ui::handler(this, &TForm1::BitBtn4Click));
    connect(Button1, &QPushButton::clicked, this, ui::handler(this, &TForm1::Button1Click));
    connect(Button2, &QPushButton::clicked, this, ui::handler(this, &TForm1::Button2Click));
    connect(Button3, &QPushButton::clicked, this, ui::handler(this, &TForm1::Button3Click));
    connect(Edit2, &QLineEdit::textChanged, this, ui::handler(this, &TForm1::Edit2Change));
    connect(Edit3, &QLineEdit::textChanged, this, ui::handler(this, &TForm1::Edit3Change));
}

void TForm1::FormCreate()
{
    // An empty TempDir, as createForms leaves it, falls back to the add-ins' work folder.
    if (TempDir.isEmpty())
        TempDir = addin::tempDir();
    // Given the program's folder, AppDir becomes the folder of the add-in's
    // files: that folder, or the user's when ONKA runs installed.
    AppDir = settingsplace::addInFolder(AppDir.isEmpty() ? addin::appDir() : AppDir);
    // The settings file is read from the AppDir resolved on the line above, so the order matters.
    const SettingsFile settings(AppDir);
    LinkerPath = settings.readText(QStringLiteral("VESK"), QStringLiteral("Link"));
    MaFile = settings.readText(kSection, QStringLiteral("MA_FILE"));
    WaFile = settings.readText(kSection, QStringLiteral("WA_FILE"));
    Edit2->setText(MaFile);
    Edit3->setText(WaFile);
    BitBtn2->setEnabled(LinkerPath.isEmpty() || !Edit2->text().isEmpty() || !Edit3->text().isEmpty());
}

void TForm1::FormDestroy()
{
    // mode() has a value only while something is open; otherwise stop and close are skipped.
    if (MediaPlayer1->mode()) {
        MediaPlayer1->stop();
        MediaPlayer1->close();
    }
    // Saves MaFile and WaFile, which Edit2Change and Edit3Change keep equal to the fields.
    SettingsFile settings(AppDir);
    settings.writeText(kSection, QStringLiteral("MA_FILE"), MaFile);
    settings.writeText(kSection, QStringLiteral("WA_FILE"), WaFile);
}

void TForm1::closeEvent(QCloseEvent *event)
{
    // However the window is closed, the names are kept for the next start.
    ui::guarded([this] { FormDestroy(); });
    // Stopped after saving, so the player is no longer polled once the window closes.
    Timer1->stop();
    event->accept();
}

QString TForm1::shownFolder() const
{
    return folders::withSeparator(DirectoryListBox1->folder());
}

// The flag is set only around this one setCheckState call, so the user's own clicks still reach
// CheckListBox1ClickCheck.
void TForm1::setCheckedQuietly(QListWidgetItem *item, bool checked)
{
    m_settingChecks = true;
    item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    m_settingChecks = false;
}

void TForm1::FileListBox1Change()
{
    // Blocking itemChanged keeps the new unchecked rows from removing their paths from the
    // selection list.
    const QSignalBlocker blocker(CheckListBox1);
    CheckListBox1->clear();
    for (const QString &name : FileListBox1->names()) {
        auto *item = new QListWidgetItem(name, CheckListBox1);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // Every row starts unchecked; DirectoryListBox1Change puts back the ticks of files that
        // are already on the list.
        item->setCheckState(Qt::Unchecked);
    }
}

void TForm1::DirectoryListBox1Change()
{
    // All ticks are cleared first, so a file deleted from the list in the dialog loses its tick.
    for (int i = 0; i < CheckListBox1->count(); ++i)
        setCheckedQuietly(CheckListBox1->item(i), false);
    const QString folder = shownFolder();
    for (const QString &entry : ListForm1->entries()) {
        // folderOf must give the same trailing-separator form as shownFolder for this to match.
        // Example: entry "/music/a.mid" with shown folder "/music/" ticks the row "a.mid". Names
        // are compared with case.
        if (folders::folderOf(entry) != folder)
            continue;
        for (int i = 0; i < CheckListBox1->count(); ++i)
            if (CheckListBox1->item(i)->text() == folders::fileNameOf(entry))
                setCheckedQuietly(CheckListBox1->item(i), true);
    }
}

void TForm1::CheckListBox1ClickCheck(QListWidgetItem *item)
{
    // The shown folder already ends in a separator, so it joins directly with the row's name.
    const QString path = shownFolder() + item->text();
    // Ticking appends at the end, so the list keeps the order in which files were ticked;
    // unticking removes every row with that path, duplicates included.
    if (item->checkState() == Qt::Checked)
        ListForm1->append(path);
    else
        ListForm1->removeAll(path);
}

void TForm1::SpeedButton2Click()
{
    const QListWidgetItem *selected = CheckListBox1->currentItem();
    // Without a current row the button does nothing, whatever state the player is in.
    if (!selected)
        return;
    // No mode, meaning nothing is open, is handled like Stopped: the current file is opened and
    // played.
    switch (MediaPlayer1->mode().value_or(audio::Mode::Stopped)) {
    case audio::Mode::Playing: MediaPlayer1->pause(); break;
    case audio::Mode::Paused: MediaPlayer1->resume(); break;
    case audio::Mode::Stopped:
        // The name as listed, not lower-cased as on Windows: here A.mid and
        // a.mid can be two files, and the lower-cased name would play the
        // other one.
        MediaPlayer1->open(DirectoryListBox1->folder() + u'/' + selected->text());
        MediaPlayer1->play();
        break;
    }
}

void TForm1::SpeedButton3Click()
{
    // This only stops the player and leaves the file open; Timer1Timer then shows 00:00.
    if (MediaPlayer1->mode())
        MediaPlayer1->stop();
}

void TForm1::Timer1Timer()
{
    const std::optional<audio::Mode> mode = MediaPlayer1->mode();
    // A player without a mode is closed on every tick, and timeText then shows 00:00.
    if (!mode)
        MediaPlayer1->close();
    Label2->setText(onka::timeText(mode, MediaPlayer1->position()));
}

void TForm1::BitBtn1Click()
{
    // The dialog may have deleted rows, so the ticks are rebuilt once it returns.
    ui::seam().showModal(*ListForm1);
    DirectoryListBox1Change();
}

void TForm1::BitBtn2Click()
{
    // Both names are tidied first. setText fires Edit2Change and Edit3Change, so MaFile and WaFile
    // already hold the tidied names when the request is built.
    applyArchiveName(Edit2, QStringLiteral("_MA"));
    applyArchiveName(Edit3, QStringLiteral("_WA"));
    const onka::BuildReport report =
        onka::buildArchives({ListForm1->entries(), TempDir, AppDir, LinkerPath, MaFile, WaFile,
                             [this](process::Running &linker, const QString &archive) {
                                 // The callback hands the running linker, its archive and this
                                 // window to waitForLinker.
                                 return waitForLinker(linker, archive, this);
                             }});
    // Any failure ends in an Error that carries the whole report text, left-out entries included.
    // The warning and information boxes appear only when there is no failure.
    if (!report.failures.isEmpty())
        throw Error(onka::reportText(report));
    // Left-out files bring a warning even when archives were made; an empty selection shows no
    // message.
    if (!report.leftOut.isEmpty())
        ui::message(this, QStringLiteral("警告"), onka::reportText(report), ui::Buttons::Ok, ui::Icon::Warning);
    else if (!report.made.isEmpty())
        ui::message(this, QStringLiteral("情報"), onka::madeText(report), ui::Buttons::Ok, ui::Icon::Information);
}

void TForm1::BitBtn3Click()
{
    close();
}

void TForm1::BitBtn4Click()
{
    // The Abort button opens the TAbort1 box modally.
    ui::seam().showModal(*Abort1);
}

void TForm1::chooseArchive(QLineEdit *edit, const QString &filter, const QString &marker)
{
    ui::FileRequest request;
    request.filter = filter;
    // The dialog opens at the field's current path and neither requires the file to exist nor asks
    // before overwriting.
    request.initialPath = edit->text();
    request.defaultSuffix = QStringLiteral("ALD");
    request.mustExist = false;
    request.confirmOverwrite = false;
    // A cancelled dialog leaves the field and the names unchanged.
    if (const std::optional<QString> chosen = ui::seam().saveFile(this, request)) {
        edit->setText(*chosen);
        applyArchiveName(edit, marker);
    }
}

void TForm1::applyArchiveName(QLineEdit *edit, const QString &marker)
{
    // An empty field stays empty, so an unused archive kind is left alone.
    if (edit->text().isEmpty())
        return;
    // As the save dialog does, a name without an extension gets ".ALD" first.
    QString typed = edit->text();
    if (folders::extensionOf(typed).isEmpty())
        typed += QStringLiteral(".ALD");
    // Example: "song" becomes "song.ALD" before header::archiveName applies the marker.
    const QString named = header::archiveName(typed, marker);
    // setText runs only on a real change, so textChanged and the name handlers fire only when the
    // name actually differs.
    if (named != edit->text())
        edit->setText(named);
}

void TForm1::Button1Click()
{
    // The filter lists files ending in both upper and lower-case .ALD.
    chooseArchive(Edit2, QStringLiteral("Music-ALD(??_MA.ALD) (*.ALD *.ald)"), QStringLiteral("_MA"));
}

void TForm1::Button2Click()
{
    chooseArchive(Edit3, QStringLiteral("WAVE-ALD(??_WA.ALD) (*.ALD *.ald)"), QStringLiteral("_WA"));
}

void TForm1::Button3Click()
{
    // Shows the history kept in AppDir, the same folder that buildArchives appends to.
    Form3->showHistoryOf(AppDir);
}

// The fields are what the author sees, so they are what the build uses and
// the settings keep.
void TForm1::Edit2Change()
{
    MaFile = Edit2->text();
    // The build button is enabled when either field holds a name.
    BitBtn2->setEnabled(!Edit2->text().isEmpty() || !Edit3->text().isEmpty());
}

void TForm1::Edit3Change()
{
    WaFile = Edit3->text();
}

TForm1 *createForms()
{
    // The default arguments leave both folders empty, so FormCreate chooses them.
    auto *form = new TForm1;
    form->show();
    return form;
}
