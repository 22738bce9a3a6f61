/*
 * Builds PIXA's main window and runs its two jobs: choosing pictures and archive members into the
 * selection list, then building PMS files and an ALD archive from that list. Browsing a folder
 * fills the file page, and double-clicking an archive fills the Arc-File page from Susie.Arc.
 * Checking a row adds it to ListView3, whose hidden columns carry each row's data back out through
 * selection(). m_rowsByPath counts the ListView3 rows for each full path and must change with
 * every insertion and removal there. setForms must run before any handler that opens the other
 * windows.
 */
#include "Mainform.h"

#include "Abortform.h"
#include "AddInStart.h"
#include "DriveBox.h"
#include "Error.h"
#include "FileListBox.h"
#include "FolderBrowsing.h"
#include "FolderTree.h"
#include "Folders.h"
#include "HeaderFile.h"
#include "HeaderText.h"
#include "Historyform.h"
#include "HistoryFile.h"
#include "LinkerRun.h"
#include "Registry.h"
#include "Seam.h"
#include "SettingsFile.h"
#include "SettingsPlace.h"
#include "Susie.h"
#include "ToolWait.h"
#include "Viewform.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using conversion::Row;

namespace {

// Column indexes of ListView3. selection() and removeRows read the hidden columns by these
// numbers, so their order must match the header labels set in buildControls.
enum Column { FileName, Size, Position, ArcName, FullPathName };

// The settings section that holds PMS_DIR and ALD_FILE; readSettings reads them and leaving writes
// them back.
const QString kSection = QStringLiteral("PIXA");

QToolButton *flatButton(const QString &caption, const QString &hint, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setText(caption);
    button->setToolTip(hint);
    button->setAutoRaise(true);
    return button;
}

template <typename T> T *named(T *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// A row of a check list, made whole before it joins the list: thousands of
// rows then cost one insertion each and no change notices.
QListWidgetItem *checkItem(const QString &text, bool checked)
{
    auto *item = new QListWidgetItem(text);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    return item;
}

// Windows masks say "*.*" for every file; here that would need a dot.
QString linuxMask(QString patterns)
{
    // Each ';'-separated pattern is checked on its own: "*.bmp;*.*" becomes "*.bmp;*", while
    // "*.*x" stays as it is.
    QStringList pieces = patterns.split(u';');
    for (QString &piece : pieces)
        if (piece == QLatin1String("*.*"))
            piece = QStringLiteral("*");
    return pieces.join(u';');
}

} // namespace

// The order matters here. The controls must exist before settings fill Edit1 and Edit2. PmssPath
// and LinkerPath must be read before updateButtons judges the build buttons. The texts are set
// before connectHandlers, so Edit1Change and Edit2Change do not run for them.
TMainForm1::TMainForm1(CSusie &susie, const QString &appDir, QWidget *parent)
    : QMainWindow(parent), Susie(susie)
{
    buildControls();
    TempDir = addin::tempDir();
    ProgramDir = folders::withSeparator(appDir);
    AppDir = settingsplace::addInFolder(appDir);
    readSettings();
    Edit1->setText(PmsDir);
    Edit2->setText(AldFile);
    updateButtons();
    PageControl1->setCurrentIndex(0);
    // Plug-ins that fail here are reported, and PIXA goes on with bitmaps.
    ui::guarded([&] {
        Susie.LoadPlugins(pluginFolder());
        setFilter(Susie.BuildFilter());
    });
    // An empty filter list means loading threw before setFilter ran, or the filter held no caption
    // and mask pair. The plug-ins are then unloaded and the filter is rebuilt without them.
    if (FilterComboBox1->count() == 0) {
        Susie.UnloadPlugins();
        setFilter(Susie.BuildFilter());
    }
    if (!Susie.startFailures().isEmpty())
        ui::message(this, QStringLiteral("警告"),
                    QStringLiteral("次のプラグインは異常終了したか応答しなかったため、使いません。\n")
                        + Susie.startFailures().join(u'\n'),
                    ui::Buttons::Ok, ui::Icon::Warning);
    connectHandlers();
    // This is set only after the handlers are connected, so the folder change reaches the handlers
    // connected in connectHandlers.
    DirectoryListBox1->setFolder(QDir::currentPath());
}

TMainForm1::~TMainForm1() = default;

void TMainForm1::buildControls()
{
    setWindowTitle(QStringLiteral("PIXA"));
    // A title bar without buttons: "X" is the way out.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto *central = new QWidget(this);
    setCentralWidget(central);
    auto *layout = new QVBoxLayout(central);

    auto *bar = new QHBoxLayout;
    SpeedButton1 = named(flatButton(QStringLiteral("X"), QStringLiteral("終了"), central), "SpeedButton1");
    QFont bold = SpeedButton1->font();
    bold.setBold(true);
    SpeedButton1->setFont(bold);
    SpeedButton2 = named(flatButton(QStringLiteral("Abort"), QStringLiteral("Abort"), central), "SpeedButton2");
    SpeedButton4 = named(flatButton(QStringLiteral("履歴"), QStringLiteral("過去にPMS及びALDファイルを作成した履歴"), central), "SpeedButton4");
    bar->addWidget(SpeedButton1);
    bar->addWidget(SpeedButton2);
    bar->addWidget(SpeedButton4);
    bar->addStretch();
    layout->addLayout(bar);

    GroupBox1 = named(new QGroupBox(QStringLiteral("使用する画像"), central), "GroupBox1");
    auto *choice = new QHBoxLayout(GroupBox1);
    auto *browse = new QVBoxLayout;
    DriveComboBox1 = named(new DriveBox(GroupBox1), "DriveComboBox1");
    DirectoryListBox1 = named(new FolderTree(GroupBox1), "DirectoryListBox1");
    FilterComboBox1 = named(new QComboBox(GroupBox1), "FilterComboBox1");
    FileListBox1 = named(new FileListBox(GroupBox1), "FileListBox1");
    browse->addWidget(DriveComboBox1);
    browse->addWidget(DirectoryListBox1, 1);
    browse->addWidget(FilterComboBox1);
    choice->addLayout(browse, 2);

    PageControl1 = named(new QTabWidget(GroupBox1), "PageControl1");
    PageControl1->setUsesScrollButtons(false); // all three page names in sight
    // Created without a parent; addTab below makes the tab widget its parent.
    CheckListBox1 = named(new QListWidget, "CheckListBox1");
    CheckListBox1->setToolTip(QStringLiteral("チェックボックスOnでリストに追加。ダブルクリックで画像を閲覧　or アーカーブ展開"));
    CheckListBox2 = named(new QListWidget, "CheckListBox2");
    // Folders and archives of thousands of names: rows of one height need no
    // measuring one by one.
    for (QListWidget *list : {CheckListBox1, CheckListBox2})
        list->setUniformItemSizes(true);
    auto *checkPage = new QWidget;
    auto *checkLayout = new QVBoxLayout(checkPage);
    checkLayout->setContentsMargins(0, 0, 0, 0);
    ListView3 = named(new QTreeWidget(checkPage), "ListView3");
    ListView3->setToolTip(QStringLiteral("チェックされた項目"));
    ListView3->setColumnCount(5);
    ListView3->setHeaderLabels({QStringLiteral("FileName"), QStringLiteral("Size"), QStringLiteral("Position"),
                                QStringLiteral("ArcName"), QStringLiteral("FullPathName")});
    ListView3->setHeaderHidden(true);
    ListView3->setRootIsDecorated(false);
    ListView3->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView3->setUniformRowHeights(true);
    ListView3->setColumnWidth(FileName, 140);
    for (int column = Size; column <= FullPathName; ++column)
        ListView3->setColumnHidden(column, true); // width 0: the data rides along unseen
    SpeedButton3 = named(flatButton(QStringLiteral("すべての選択解除"), QStringLiteral("チェックされたものをすべて消します"), checkPage), "SpeedButton3");
    checkLayout->addWidget(ListView3, 1);
    checkLayout->addWidget(SpeedButton3, 0, Qt::AlignLeft);
    PageControl1->addTab(CheckListBox1, QStringLiteral("FileName"));
    PageControl1->addTab(CheckListBox2, QStringLiteral("Arc-File"));
    PageControl1->addTab(checkPage, QStringLiteral("CheckList"));
    choice->addWidget(PageControl1, 3);
    layout->addWidget(GroupBox1, 1);

    GroupBox2 = named(new QGroupBox(central), "GroupBox2");
    auto *output = new QGridLayout(GroupBox2);
    Label1 = named(new QLabel(QStringLiteral("PMS保存先"), GroupBox2), "Label1");
    Edit1 = named(new QLineEdit(GroupBox2), "Edit1");
    Edit1->setToolTip(QStringLiteral("PMSファイルを作成するフォルダ"));
    Button1 = named(new QPushButton(QStringLiteral("..."), GroupBox2), "Button1");
    BitBtn1 = named(new QPushButton(style()->standardIcon(QStyle::SP_DialogApplyButton), QStringLiteral("作成"), GroupBox2), "BitBtn1");
    BitBtn1->setToolTip(QStringLiteral("PMSを作成"));
    Label2 = named(new QLabel(QStringLiteral("ALD作成先"), GroupBox2), "Label2");
    Edit2 = named(new QLineEdit(GroupBox2), "Edit2");
    Edit2->setToolTip(QStringLiteral("ALDファイルを作成する場所"));
    Button2 = named(new QPushButton(QStringLiteral("..."), GroupBox2), "Button2");
    BitBtn2 = named(new QPushButton(style()->standardIcon(QStyle::SP_DriveHDIcon), QStringLiteral("作成"), GroupBox2), "BitBtn2");
    BitBtn2->setToolTip(QStringLiteral("ALDを作成"));
    for (QPushButton *dots : {Button1, Button2})
        dots->setFixedWidth(28);
    output->addWidget(Label1, 0, 0);
    output->addWidget(Edit1, 0, 1);
    output->addWidget(Button1, 0, 2);
    output->addWidget(BitBtn1, 0, 3);
    output->addWidget(Label2, 1, 0);
    output->addWidget(Edit2, 1, 1);
    output->addWidget(Button2, 1, 2);
    output->addWidget(BitBtn2, 1, 3);
    ProgressBar1 = named(new QProgressBar(GroupBox2), "ProgressBar1");
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    output->addWidget(ProgressBar1, 2, 0, 1, 4);
    layout->addWidget(GroupBox2);
    resize(600, 480);
}

// itemChanged passes the changed item, so those two connections use lambdas around ui::guarded.
// The other handlers are argument-free member functions and are wrapped by ui::handler.
void TMainForm1::connectHandlers()
{
    connectFolderBrowsing(DriveComboBox1, DirectoryListBox1, FileListBox1);
    connect(FileListBox1, &FileListBox::changed, this, ui::handler(this, &TMainForm1::FileListBox1Change));
    connect(FilterComboBox1, &QComboBox::currentIndexChanged, this, ui::handler(this, &TMainForm1::FilterComboBox1Change));
    connect(CheckListBox1, &QListWidget::itemChanged, this,
            [this](QListWidgetItem *item) { ui::guarded([&] { CheckListBox1ClickCheck(item); }); });
    connect(CheckListBox2, &QListWidget::itemChanged, this,
            [this](QListWidgetItem *item) { ui::guarded([&] { CheckListBox2ClickCheck(item); }); });
    connect(CheckListBox1, &QListWidget::itemDoubleClicked, this, ui::handler(this, &TMainForm1::CheckListBox1DblClick));
    connect(CheckListBox2, &QListWidget::itemDoubleClicked, this, ui::handler(this, &TMainForm1::CheckListBox2DblClick));
    connect(SpeedButton1, &QToolButton::clicked, this, ui::handler(this, &TMainForm1::SpeedButton1Click));
    connect(SpeedButton2, &QToolButton::clicked, this, ui::handler(this, &TMainForm1::SpeedButton2Click));
    connect(SpeedButton3, &QToolButton::clicked, this, ui::handler(this, &TMainForm1::SpeedButton3Click));
    connect(SpeedButton4, &QToolButton::clicked, this, ui::handler(this, &TMainForm1::SpeedButton4Click));
    connect(Edit1, &QLineEdit::textChanged, this, ui::handler(this, &TMainForm1::Edit1Change));
    connect(Edit2, &QLineEdit::textChanged, this, ui::handler(this, &TMainForm1::Edit2Change));
    connect(Button1, &QPushButton::clicked, this, ui::handler(this, &TMainForm1::Button1Click));
    connect(Button2, &QPushButton::clicked, this, ui::handler(this, &TMainForm1::Button2Click));
    connect(BitBtn1, &QPushButton::clicked, this, ui::handler(this, &TMainForm1::BitBtn1Click));
    connect(BitBtn2, &QPushButton::clicked, this, ui::handler(this, &TMainForm1::BitBtn2Click));
}

// The three pointers stay null until this runs. It must run before SpeedButton2Click,
// SpeedButton4Click or preview, which use the pointers as they are.
void TMainForm1::setForms(TAbortForm1 *about, TViewForm1 *view, THistoryForm1 *history)
{
    AbortForm1 = about;
    ViewForm1 = view;
    HistoryForm1 = history;
}

// Only the two kSection values are written back, in SpeedButton1Click; the two VESK paths are only
// read. PmsDir gets a trailing separator so file names can be appended to it directly.
void TMainForm1::readSettings()
{
    const SettingsFile settings(AppDir);
    PmssPath = settings.readText(QStringLiteral("VESK"), QStringLiteral("Pmss"));
    LinkerPath = settings.readText(QStringLiteral("VESK"), QStringLiteral("Link"));
    PmsDir = folders::withSeparator(settings.readText(kSection, QStringLiteral("PMS_DIR")));
    AldFile = settings.readText(kSection, QStringLiteral("ALD_FILE"));
}

// Reads the key's default value. A missing key, a missing value or an empty value each fall back
// to ProgramDir, which already ends in a separator.
QString TMainForm1::pluginFolder() const
{
    const auto key = registry::Key::open(registry::Root::CurrentUser,
                                         QStringLiteral("Software\\Kelvoran\\Susie\\InstallRoot"));
    const std::optional<QString> folder = key ? key->readString(QString()) : std::nullopt;
    return folder && !folder->isEmpty() ? *folder : ProgramDir;
}

// The filter alternates caption and mask, split on '|'. For example, "Bitmap|*.bmp;*.*|All|*"
// gives two items whose data are "*.bmp;*" and "*", and an odd last piece is dropped. Signals are
// blocked so that clearing and filling do not run FilterComboBox1Change; the mask is then handed
// to the file list directly.
void TMainForm1::setFilter(const QString &filter)
{
    const QStringList items = filter.split(u'|');
    QSignalBlocker quiet(FilterComboBox1);
    FilterComboBox1->clear();
    for (qsizetype i = 0; i + 1 < items.size(); i += 2)
        FilterComboBox1->addItem(items[i], linuxMask(items[i + 1]));
    FilterComboBox1->setCurrentIndex(0);
    FileListBox1->setMask(FilterComboBox1->currentData().toString());
}

void TMainForm1::FilterComboBox1Change()
{
    FileListBox1->setMask(FilterComboBox1->currentData().toString());
}

QString TMainForm1::currentFolder() const
{
    return folders::withSeparator(DirectoryListBox1->folder());
}

// Rebuilds the file page from the file list. A row starts checked when ListView3 holds any row
// with that full path. Signals are blocked so that setting each row's check does not run
// CheckListBox1ClickCheck.
void TMainForm1::FileListBox1Change()
{
    QSignalBlocker quiet(CheckListBox1);
    CheckListBox1->clear();
    const QString folder = currentFolder();
    for (const QString &name : FileListBox1->names())
        CheckListBox1->addItem(checkItem(name, m_rowsByPath.contains(folder + name)));
}

// Changes a check mark without running the itemChanged handler, which would otherwise open the
// picture again.
void TMainForm1::setCheckedQuietly(QListWidgetItem *item, bool checked)
{
    QSignalBlocker quiet(item->listWidget());
    item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

// Each row adds one to its path's count. The same path may be added more than once, for example
// two members with the same name from different archives.
void TMainForm1::addRow(const Row &row)
{
    auto *item = new QTreeWidgetItem(ListView3);
    item->setText(FileName, row.caption);
    item->setText(Size, QString::number(row.size));
    item->setText(Position, QString::number(row.position));
    item->setText(ArcName, row.arcName);
    item->setText(FullPathName, row.fullPath);
    ++m_rowsByPath[row.fullPath];
}

// A path absent from m_rowsByPath has no rows, so the list is not walked. The walk removes every
// row with that path and runs backwards, because takeTopLevelItem shifts the later rows down.
void TMainForm1::removeRows(const QString &fullPath)
{
    if (!m_rowsByPath.remove(fullPath))
        return;
    for (int i = ListView3->topLevelItemCount() - 1; i >= 0; --i)
        if (ListView3->topLevelItem(i)->text(FullPathName) == fullPath)
            delete ListView3->takeTopLevelItem(i);
}

// Size and Position are parsed back from their text; text that is not a number becomes 0.
QList<Row> TMainForm1::selection() const
{
    QList<Row> rows;
    for (int i = 0; i < ListView3->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = ListView3->topLevelItem(i);
        rows.append({item->text(FileName), item->text(Size).toInt(), item->text(Position).toInt(),
                     item->text(ArcName), item->text(FullPathName)});
    }
    return rows;
}

// The check state has already changed when this runs. The scope guard puts it back unless the code
// reaches dismiss, so checking an archive, an empty answer that refusedAsEmpty refuses, or an
// exception from OpenPicture all leave the mark as it was. A result of 1 stands for an archive, as
// in CheckListBox1DblClick. Unchecking goes on to removeRows whatever the result.
void TMainForm1::CheckListBox1ClickCheck(QListWidgetItem *item)
{
    CheckListBox1->setCurrentItem(item);
    const bool checked = item->checkState() == Qt::Checked;
    // A check that failed half-way does not stay on screen.
    auto undo = qScopeGuard([&] { setCheckedQuietly(item, !checked); });
    const QString path = currentFolder() + item->text();
    Bitmap scratch;
    const int result = Susie.OpenPicture(path, scratch);
    if (result == 1 && checked) // an archive: its members go onto the list, not the archive
        return;
    if (checked && scratch.isEmpty() && refusedAsEmpty(item->text()))
        return;
    undo.dismiss();
    if (checked)
        addRow({item->text(), 0, 0, QString(), path});
    else
        removeRows(path);
    warnOfDroppedPlugins();
}

// Result 0 shows the picture. Result 1 treats the file as an archive: Susie.ListArchive fills
// Susie.Arc, and the Arc-File page gets one row per member in the same order, because the Arc-File
// handlers use a row's index to find its member in Susie.Arc. ArcFile remembers the archive for
// those handlers.
void TMainForm1::CheckListBox1DblClick()
{
    QListWidgetItem *item = CheckListBox1->currentItem();
    if (!item)
        return;
    const QString path = currentFolder() + item->text();
    Bitmap scratch;
    switch (Susie.OpenPicture(path, scratch)) {
    case 0:
        preview(scratch, &path);
        break;
    case 1: {
        CheckListBox2->clear();
        const int count = Susie.ListArchive(path);
        QSignalBlocker quiet(CheckListBox2);
        for (int i = 0; i < count; ++i)
            CheckListBox2->addItem(checkItem(Susie.Arc[size_t(i)].FileName, false));
        PageControl1->setCurrentIndex(1);
        ArcFile = path;
        break;
    }
    default:
        break;
    }
    warnOfDroppedPlugins();
}

// A member's row uses its own name as FullPathName, so unchecking removes every row with that
// name, whichever archive it came from. ArcName keeps the archive for the build.
void TMainForm1::CheckListBox2ClickCheck(QListWidgetItem *item)
{
    CheckListBox2->setCurrentItem(item);
    const ARC &member = Susie.Arc[size_t(CheckListBox2->row(item))];
    if (item->checkState() == Qt::Checked)
        addRow({item->text(), member.Size, member.Position, ArcFile, item->text()});
    else
        removeRows(item->text());
}

bool TMainForm1::refusedAsEmpty(const QString &caption)
{
    // An empty name means no plug-in is known to have answered with nothing, so the row may be
    // added.
    const QString plugin = Susie.emptyAnswerFrom();
    if (plugin.isEmpty())
        return false;
    ui::message(this, QStringLiteral("警告"),
                QStringLiteral("プラグイン \"%1\" は \"%2\" を読めると答えましたが、画像を返しませんでした。リストに加えません。")
                    .arg(plugin, history::printable(caption)),
                ui::Buttons::Ok, ui::Icon::Warning);
    return true;
}

// The current row's index picks the member from Susie.Arc. No caption is passed, so the preview
// keeps its previous title.
void TMainForm1::CheckListBox2DblClick()
{
    const int i = CheckListBox2->currentRow();
    if (i < 0)
        return;
    const ARC &member = Susie.Arc[size_t(i)];
    Bitmap scratch;
    Susie.ExtractPicture(ArcFile, member.FileName, member.Position, member.Size, scratch);
    preview(scratch, nullptr);
    warnOfDroppedPlugins();
}

void TMainForm1::warnOfDroppedPlugins()
{
    if (const QStringList dropped = Susie.takeDropped(); !dropped.isEmpty())
        ui::message(this, QStringLiteral("警告"), conversion::droppedPluginsText(dropped), ui::Buttons::Ok,
                    ui::Icon::Warning);
}

void TMainForm1::preview(const Bitmap &bitmap, const QString *caption)
{
    if (caption)
        ViewForm1->setWindowTitle(*caption);
    ViewForm1->showPicture(bitmap.image);
}

// Settings are written before the plug-ins unload. m_leaving is set before close() so that
// closeEvent accepts the close instead of coming back here.
void TMainForm1::SpeedButton1Click()
{
    SettingsFile settings(AppDir);
    settings.writeText(kSection, QStringLiteral("PMS_DIR"), PmsDir);
    settings.writeText(kSection, QStringLiteral("ALD_FILE"), AldFile);
    Susie.UnloadPlugins();
    m_leaving = true;
    close();
}

void TMainForm1::closeEvent(QCloseEvent *event)
{
    if (m_leaving) {
        event->accept();
        return;
    }
    // A close from the desktop leaves the way "X" does, settings and all.
    event->ignore();
    ui::guarded([&] { SpeedButton1Click(); });
}

void TMainForm1::SpeedButton2Click()
{
    ui::seam().showModal(*AbortForm1);
}

// The list and the counts are cleared together, keeping m_rowsByPath in step with ListView3.
void TMainForm1::SpeedButton3Click()
{
    ListView3->clear();
    m_rowsByPath.clear();
}

void TMainForm1::SpeedButton4Click()
{
    HistoryForm1->showHistoryOf(AppDir);
}

// Each build button needs its target text and its tool's path from settings; if either is empty,
// the button is disabled.
void TMainForm1::updateButtons()
{
    BitBtn1->setEnabled(!Edit1->text().isEmpty() && !PmssPath.isEmpty());
    BitBtn2->setEnabled(!Edit2->text().isEmpty() && !LinkerPath.isEmpty());
}

void TMainForm1::Edit1Change()
{
    // Typed without its final separator, the text still names the folder.
    PmsDir = folders::withSeparator(Edit1->text());
    updateButtons();
}

void TMainForm1::Edit2Change()
{
    AldFile = Edit2->text();
    updateButtons();
}

// A cancelled dialog leaves Edit1 unchanged. A chosen folder gets its separator before it becomes
// the text, and setText then runs Edit1Change.
void TMainForm1::Button1Click()
{
    const std::optional<QString> folder = ui::seam().chooseFolder(this, QString(), Edit1->text());
    if (folder)
        Edit1->setText(folders::withSeparator(*folder));
}

// The chosen file name goes through header::archiveName with "_GA" before it becomes Edit2's text,
// which in turn runs Edit2Change.
void TMainForm1::Button2Click()
{
    const ui::FileRequest SaveDialog1{QString(), QStringLiteral("ALDファイル(*.ALD) (*.ALD)"), Edit2->text(),
                                      QStringLiteral("ALD")};
    const std::optional<QString> chosen = ui::seam().saveFile(this, SaveDialog1);
    if (!chosen)
        return;
    Edit2->setText(header::archiveName(*chosen, QStringLiteral("_GA")));
}

// Nothing is built from an empty list. The progress maximum is rows minus one, so a callback value
// of rows minus one fills the bar. The heading is made once before the run. The two lambdas report
// progress and wait for the saver, showing the row's caption. The closing message becomes a
// warning when any row was skipped or any plug-in was dropped.
void TMainForm1::BitBtn1Click()
{
    const QList<Row> rows = selection();
    if (rows.isEmpty()) {
        ui::message(this, QStringLiteral("警告"), QStringLiteral("ファイルが選択されていません。"),
                    ui::Buttons::Ok, ui::Icon::Warning);
        return;
    }
    // The archive build names this folder in its header.
    headertext::require(Label1->text(), PmsDir);
    ProgressBar1->setMaximum(int(rows.size()) - 1);
    const QString heading = history::heading(QStringLiteral(" 下記ﾌｧｲﾙを変換しました。"));
    const conversion::PmsRun run = conversion::convertToPms(
        Susie, rows, {TempDir, PmsDir, PmssPath}, [this](int i) { ProgressBar1->setValue(i); },
        [this](process::Running &saver, const QString &caption) {
            return waitForTool(saver, QStringLiteral("PMS保存プログラムの終了を待っています。\n%1").arg(caption), this);
        });
    // A run that made nothing leaves the linker header and the history of
    // the last one that did.
    if (!run.linkerHeader.isEmpty()) {
        header::writeLines(PmsDir + QStringLiteral("PIXA.hed"), run.linkerHeader);
        history::append(AppDir, QStringList{heading} + run.history);
    }
    if (run.skipped.isEmpty() && run.droppedPlugins.isEmpty())
        ui::message(this, QStringLiteral("情報"), conversion::pmsRunMessage(run), ui::Buttons::Ok,
                    ui::Icon::Information);
    else
        ui::message(this, QStringLiteral("警告"), conversion::pmsRunMessage(run), ui::Buttons::Ok,
                    ui::Icon::Warning);
}

// Building needs the linker header from an earlier PMS run; existingWithoutCase gives an empty
// name when no such file is found, and then nothing is built. The link list is read from that
// header before the linker runs. The scope guard removes the base header whether this returns
// normally or by an exception.
void TMainForm1::BitBtn2Click()
{
    const QString linkerHeader = conversion::existingWithoutCase(PmsDir + QStringLiteral("PIXA.HED"));
    if (linkerHeader.isEmpty()) {
        ui::message(this, QStringLiteral("警告"), QStringLiteral("PMSファイルが作成されていません。"),
                    ui::Buttons::Ok, ui::Icon::Warning);
        return;
    }
    headertext::require(Label1->text(), PmsDir);
    headertext::require(Label2->text(), AldFile);
    const QStringList cgLinkList = conversion::cgLinkList(header::readLines(linkerHeader));
    const QString baseHeader = AppDir + QStringLiteral("PIXA_DIR.HED");
    // The base header lives only while the linker runs, whatever becomes of it.
    auto removeBaseHeader = qScopeGuard([&] { QFile::remove(baseHeader); });
    // The linker gets the linker header's name as it is on disk: here names
    // differ by letter case.
    linker::run(LinkerPath, baseHeader, conversion::baseHeader(linkerHeader, PmsDir, AldFile), AldFile,
                [this](process::Running &linker, const QString &archive) {
                    return waitForLinker(linker, archive, this);
                });
    // Only an archive that was made gets its link list: the list of an
    // archive that was not would disagree with the one on disk.
    header::writeLines(folders::changeExtension(AldFile, QStringLiteral(".txt")), cgLinkList);
    history::append(AppDir, {history::heading(QStringLiteral(" 下記を作成しました。")), u'\t' + AldFile});
    ui::message(this, QStringLiteral("情報"), QStringLiteral("ALDファイルを作成しました。"), ui::Buttons::Ok,
                ui::Icon::Information);
}

// Each form gets main as its parent, so Qt deletes them together with the main window.
TMainForm1 *createForms(CSusie &susie, const QString &appDir)
{
    auto *main = new TMainForm1(susie, appDir);
    main->setForms(new TAbortForm1(main), new TViewForm1(main), new THistoryForm1(main));
    return main;
}
