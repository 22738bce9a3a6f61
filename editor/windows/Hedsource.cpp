/*
 * Edits which scenario sources a compiler header lists and in what order, then writes that header
 * and the matching linker header. Each show asked for by the program runs FormShow. FormShow reads
 * the two header paths from the DIR.HED in HedFileName and lists the *.adv files of the compiler
 * header's folder. It fills ListBox1 with the header's entries and ListBox2 with the folder files
 * that no entry names. The buttons move names between the lists, insert empty lines and swap
 * neighbouring rows; OK writes ListBox1 as the compiler header and the same list with .sco
 * extensions as the linker header.
 */
#include "Hedsource.h"

#include "Error.h"
#include "Folders.h"
#include "HeaderFile.h"
#include "Seam.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScopeGuard>
#include <QShowEvent>

#include <cerrno>

namespace sourcelist {

QStringList entriesOf(const QStringList &compilerHeaderLines)
{
    return header::compilerHeaderEntries(compilerHeaderLines);
}

QStringList scenarioFilesIn(const QString &folder)
{
    // An empty folder name is checked and listed as the working folder "."; the errno handed to
    // Error tells which check failed.
    const QFileInfo info(folder.isEmpty() ? QStringLiteral(".") : folder);
    if (!info.exists())
        throw Error::cannotListFolder(folder, ENOENT);
    if (!info.isDir())
        throw Error::cannotListFolder(folder, ENOTDIR);
    // Listing a folder needs both read and search (execute) permission, so lacking either is
    // reported as EACCES.
    if (!info.isReadable() || !info.isExecutable())
        throw Error::cannotListFolder(folder, EACCES);
    // Name filters of QDir match without regard to case unless told otherwise.
    return QDir(info.filePath())
        .entryList({QStringLiteral("*.adv")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
}

QStringList unusedOf(const QStringList &files, const QStringList &entries)
{
    QStringList unused;
    // Keeps the order of files and any duplicates; e.g. files {"A.ADV", "b.adv"} with entries
    // {"a.adv"} give {"b.adv"}.
    for (const QString &file : files)
        if (!entries.contains(file, Qt::CaseInsensitive))
            unused.append(file);
    return unused;
}

QStringList objectsOf(const QStringList &entries)
{
    QStringList objects;
    // Yields one object per entry at the same index, so an empty line in the compiler header stays
    // an empty line at that place in the linker header.
    for (const QString &entry : entries)
        objects.append(entry.isEmpty() ? QString()
                                       : folders::changeExtension(entry, QStringLiteral(".sco")));
    return objects;
}

} // namespace sourcelist

namespace {

// The row of the selected entry, or -1 when none is selected.
int selectedRow(const QListWidget *list)
{
    const QListWidgetItem *current = list->currentItem();
    // A current item that is not selected counts as no selection, so the buttons act only on a
    // highlighted row.
    return current && current->isSelected() ? list->currentRow() : -1;
}

QStringList entriesOf(const QListWidget *list)
{
    QStringList entries;
    for (int row = 0; row < list->count(); ++row)
        entries.append(list->item(row)->text());
    return entries;
}

void writeHeader(const QString &path, const QStringList &lines)
{
    // A header path that DIR.HED did not give is no place to write to.
    if (path.isEmpty())
        throw Error::cannotWrite(path, ENOENT);
    header::writeLines(path, lines);
}

} // namespace

TVeskHeaderSource1::TVeskHeaderSource1(QWidget *parent)
    : QDialog(parent)
    , m_listedFolder(QDir::currentPath())
{
    setObjectName(QStringLiteral("VeskHeaderSource1"));
    setWindowTitle(QStringLiteral("ソースリスト"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                   | Qt::WindowCloseButtonHint);
    setFixedSize(376, 289);
    buildControls();

    // Pairs each button with its slot so the wiring is a single loop; each slot goes through
    // ui::handler before it is connected.
    const std::pair<QPushButton *, void (TVeskHeaderSource1::*)()> handlers[] = {
        {Button1, &TVeskHeaderSource1::Button1Click}, {Button2, &TVeskHeaderSource1::Button2Click},
        {Button3, &TVeskHeaderSource1::Button3Click}, {Button4, &TVeskHeaderSource1::Button4Click},
        {Button5, &TVeskHeaderSource1::Button5Click}, {Button6, &TVeskHeaderSource1::Button6Click},
        {Button7, &TVeskHeaderSource1::Button7Click},
    };
    for (const auto &[button, method] : handlers)
        connect(button, &QPushButton::clicked, this, ui::handler(this, method));
}

void TVeskHeaderSource1::buildControls()
{
    Label1 = new QLabel(QStringLiteral("使用中"), this);
    Label1->setGeometry(8, 6, 140, 15);
    ListBox1 = new QListWidget(this);
    ListBox1->setGeometry(8, 24, 140, 257);
    Label2 = new QLabel(QStringLiteral("未使用"), this);
    Label2->setGeometry(228, 6, 140, 15);
    ListBox2 = new QListWidget(this);
    ListBox2->setGeometry(228, 24, 140, 257);

    struct Place
    {
        // A reference to the member pointer, so assigning through place.button in the loop below
        // sets the members Button1 to Button7 themselves.
        QPushButton *&button;
        const char *caption;
        int y;
    };
    const Place buttons[] = {
        {Button1, "←空行", 24}, {Button2, "←追加", 56},  {Button3, "削除→", 88},
        {Button4, "↑", 128},     {Button5, "↓", 160},     {Button6, "OK", 224},
        {Button7, "Cancel", 256},
    };
    for (const Place &place : buttons) {
        place.button = new QPushButton(QString::fromUtf8(place.caption), this);
        place.button->setGeometry(156, place.y, 64, 25);
        // With autoDefault off, a focused button does not take over Enter, which stays with OK as
        // the dialog's default button.
        place.button->setAutoDefault(false);
    }
    Button6->setDefault(true);
}

void TVeskHeaderSource1::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, e.g. when a minimized dialog is
    // restored; only a show asked for by the program rebuilds the lists, so restoring keeps edits
    // not yet written.
    if (!event->spontaneous())
        ui::guarded([this] { FormShow(); });
}

void TVeskHeaderSource1::listFolder(const QString &folder)
{
    // Lists before storing anything: if scenarioFilesIn throws, m_listedFolder and m_folderFiles
    // keep their earlier values, which still belong together.
    const QStringList files = sourcelist::scenarioFilesIn(folder);
    m_listedFolder = folder;
    m_folderFiles = files;
}

void TVeskHeaderSource1::FormShow()
{
    ListBox1->clear();
    ListBox2->clear();
    if (HedFileName != m_headerPathsFrom || !QFileInfo::exists(HedFileName)) {
        CompilerHeaderPath.clear();
        LinkerHeaderPath.clear();
        m_headerPathsFrom = HedFileName;
    }
    // Without DIR.HED the last listed folder is shown again, every file as unused, and ListBox1
    // stays empty.
    if (!QFileInfo::exists(HedFileName)) {
        listFolder(m_listedFolder);
        ListBox2->addItems(m_folderFiles);
        return;
    }

    const header::BaseHeader base = header::parseBaseHeader(header::readLines(HedFileName));
    // DIR.HED without a block keeps what an earlier opening of it found.
    CompilerHeaderPath = base.compilerHeader.value_or(CompilerHeaderPath);
    LinkerHeaderPath = base.linkerHeader.value_or(LinkerHeaderPath);

    // The sources offered are those of the compiler header's own folder; if that folder cannot be
    // listed, the throw leaves both lists empty, as they were cleared above.
    listFolder(folders::folderOf(CompilerHeaderPath));
    const QStringList entries = sourcelist::entriesOf(header::readLines(CompilerHeaderPath));
    ListBox1->addItems(entries);
    ListBox2->addItems(sourcelist::unusedOf(m_folderFiles, entries));
}

void TVeskHeaderSource1::Button1Click()
{
    const int row = selectedRow(ListBox1);
    if (row < 0)
        return;
    // Inserts the empty line above the selected row, so the selected entry and those below it move
    // down by one.
    ListBox1->insertItem(row, QString());
}

void TVeskHeaderSource1::Button2Click()
{
    const int unusedRow = selectedRow(ListBox2);
    if (unusedRow < 0)
        return;
    const QString name = ListBox2->item(unusedRow)->text();
    const int row = selectedRow(ListBox1);
    // Example: with three rows and row 1 selected, the name becomes row 1 and the old rows 1 and 2
    // move to 2 and 3; with none selected it goes last.
    ListBox1->insertItem(row < 0 ? ListBox1->count() : row, name);
    delete ListBox2->takeItem(unusedRow);
    // With no current row, selectedRow returns -1 until the user picks again, so a second click
    // does not act on a neighbour of the removed row.
    ListBox2->setCurrentRow(-1);
}

void TVeskHeaderSource1::Button3Click()
{
    const int row = selectedRow(ListBox1);
    if (row < 0)
        return;
    const QString entry = ListBox1->item(row)->text();
    // Empty lines are only deleted; named entries go back to the unused list, appended at its end
    // rather than in name order.
    if (!entry.isEmpty())
        ListBox2->addItem(entry);
    delete ListBox1->takeItem(row);
    ListBox1->setCurrentRow(-1);
}

void TVeskHeaderSource1::exchange(int row, int otherRow)
{
    QListWidgetItem *a = ListBox1->item(row);
    QListWidgetItem *b = ListBox1->item(otherRow);
    // Only the texts trade places; the items, and with them the selection, stay at their rows.
    const QString text = a->text();
    a->setText(b->text());
    b->setText(text);
}

void TVeskHeaderSource1::Button4Click()
{
    const int row = selectedRow(ListBox1);
    // row > 0 rules out both the top row and no selection (-1).
    if (row > 0)
        exchange(row, row - 1);
}

void TVeskHeaderSource1::Button5Click()
{
    const int row = selectedRow(ListBox1);
    // Example: with five rows the last is row 4, and 4 < 4 fails, so the bottom row does not move
    // down.
    if (row >= 0 && row < ListBox1->count() - 1)
        exchange(row, row + 1);
}

void TVeskHeaderSource1::Button6Click()
{
    // OK closes the dialog whatever happens below, also when writing fails.
    auto close = qScopeGuard([this] { accept(); });
    const QStringList entries = entriesOf(ListBox1);
    // The compiler header is written first; if it throws, the linker header is not written, and
    // the scope guard still accepts the dialog.
    writeHeader(CompilerHeaderPath, header::compilerHeaderLines(entries));
    writeHeader(LinkerHeaderPath, header::linkerHeaderLines(sourcelist::objectsOf(entries)));
}

void TVeskHeaderSource1::Button7Click()
{
    // Cancel writes nothing; the lists are rebuilt from the headers on the next show.
    reject();
}
