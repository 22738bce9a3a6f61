/*
 * Implements the DIR.HED dialog: seven fields for a project's name, compiler header, source and
 * object folders, linker header, link input folder and archive. Each opening (a non-spontaneous
 * show) reloads the fields from HedFileName. The browse buttons each fill one field, the
 * new-header button proposes both header names from the two input folders, and OK checks that
 * every field is filled before writing the file. The browse buttons share two handlers and find
 * their field through a "tag" property set when they are built.
 */
#include "Hedlist.h"

#include "Codec.h"
#include "Etc.h"
#include "Folders.h"
#include "HeaderFile.h"
#include "Seam.h"

#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QShowEvent>
#include <QStandardPaths>

#include <optional>

namespace {

const QString kWarning = QStringLiteral("警告");

// The kit cares about bytes: "remove the extension" means its last four
// bytes in code page 932. A double-byte character is never cut in half.
QString withoutLastBytes(const QString &text, int count)
{
    // Works backwards one character at a time, a surrogate pair counting as one, and stops once at
    // least count bytes are gone, so a double-byte character at the boundary goes whole: "新規.HED"
    // loses ".HED" (4 bytes) and becomes "新規", while "ab.あ" loses "あ" (2), "." (3) and "b" (4),
    // leaving "a".
    int end = text.size();
    int dropped = 0;
    while (end > 0 && dropped < count) {
        int start = end - 1;
        if (start > 0 && text.at(start).isLowSurrogate() && text.at(start - 1).isHighSurrogate())
            --start;
        dropped += cp932::encode(text.mid(start, end - start)).size();
        end = start;
    }
    return text.left(end);
}

void assignIfPresent(QLineEdit *field, const std::optional<QString> &value)
{
    if (value)
        field->setText(*value);
}

QPushButton *tagged(QPushButton *button, int tag)
{
    button->setProperty("tag", tag);
    return button;
}

int tagOf(const QPushButton *button)
{
    // A button without the property reads 0, which headerFieldOf and folderFieldOf treat as their
    // last case.
    return button->property("tag").toInt();
}

} // namespace

TVeskHeaderList1::TVeskHeaderList1(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("VeskHeaderList1"));
    setWindowTitle(QStringLiteral("DIR.HED編集"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                   | Qt::WindowCloseButtonHint);
    setFixedSize(345, 260);
    buildControls();

    connect(Button1, &QPushButton::clicked, this, ui::handler(this, &TVeskHeaderList1::Button1Click));
    connect(Button2, &QPushButton::clicked, this, ui::handler(this, &TVeskHeaderList1::Button2Click));
    // Button3 (tag 1) and Button6 (tag 2) share the header handler; Button4, Button5 and Button7
    // (tags 1 to 3) share the folder handler.
    for (QPushButton *button : {Button3, Button6})
        connect(button, &QPushButton::clicked, this,
                [this, button] { ui::guarded([&] { Button3Click(button); }); });
    for (QPushButton *button : {Button4, Button5, Button7})
        connect(button, &QPushButton::clicked, this,
                [this, button] { ui::guarded([&] { Button4Click(button); }); });
    connect(Button8, &QPushButton::clicked, this, ui::handler(this, &TVeskHeaderList1::Button8Click));
    connect(Button9, &QPushButton::clicked, this, ui::handler(this, &TVeskHeaderList1::Button9Click));
}

void TVeskHeaderList1::buildControls()
{
    // Rows of a label, a field and a "..." button, in the form's
    // own pixel grid (the forms are laid out for a 12-pixel font).
    struct Row
    {
        // Label and field are references to the member pointers, so place() assigns the dialog's
        // members directly; the button already exists and is only reparented.
        QLabel *&label;
        QLineEdit *&edit;
        QPushButton *button;
        const char *caption;
        const char *hint;
    };
    auto place = [](QWidget *host, int y, const Row &row) {
        row.label = new QLabel(QString::fromUtf8(row.caption), host);
        row.label->setGeometry(10, y + 3, 42, 15);
        row.edit = new QLineEdit(host);
        row.edit->setGeometry(54, y, 235, 21);
        row.edit->setToolTip(QString::fromUtf8(row.hint));
        row.button->setParent(host);
        row.button->setText(QStringLiteral("..."));
        row.button->setGeometry(293, y, 23, 21);
        row.button->setAutoDefault(false);
    };

    Label1 = new QLabel(QStringLiteral("名前"), this);
    Label1->setGeometry(18, 11, 42, 15);
    Edit1 = new QLineEdit(this);
    Edit1->setGeometry(62, 8, 275, 21);

    GroupBox1 = new QGroupBox(QStringLiteral("ｺﾝﾊﾟｲﾗ"), this);
    GroupBox1->setGeometry(8, 32, 329, 96);
    Button3 = tagged(new QPushButton, 1);
    Button4 = tagged(new QPushButton, 1);
    Button5 = tagged(new QPushButton, 2);
    place(GroupBox1, 20, {Label2, Edit2, Button3, "ﾍｯﾀﾞ",
                          "コンパイラヘッダファイルを指定します。（主にソースフォルダにある）"});
    place(GroupBox1, 44, {Label3, Edit3, Button4, "入力元", "ソースフォルダのパス"});
    place(GroupBox1, 68, {Label4, Edit4, Button5, "出力先", "コンパイルしたオブジェクトファイルのパス"});

    GroupBox2 = new QGroupBox(QStringLiteral("ﾘﾝｶ"), this);
    GroupBox2->setGeometry(8, 130, 329, 96);
    Button6 = tagged(new QPushButton, 2);
    Button7 = tagged(new QPushButton, 3);
    Button8 = new QPushButton;
    place(GroupBox2, 20, {Label5, Edit5, Button6, "ヘッダ",
                          "オブジェクトをリンクするヘッダファイル（主にオブジェクトフォルダにある）"});
    place(GroupBox2, 44, {Label6, Edit6, Button7, "入力元", "オブジェクトファイルのあるフォルダ"});
    place(GroupBox2, 68, {Label7, Edit7, Button8, "出力先", "最終出力先（ALDを作成するフォルダ）"});

    Button9 = new QPushButton(QStringLiteral("新規ﾍｯﾀﾞ作成"), this);
    Button9->setGeometry(8, 231, 97, 25);
    Button9->setAutoDefault(false);
    Button1 = new QPushButton(QStringLiteral("OK"), this);
    Button1->setGeometry(181, 231, 75, 25);
    Button1->setDefault(true);
    Button2 = new QPushButton(QStringLiteral("Cancel"), this);
    Button2->setGeometry(262, 231, 75, 25);
    Button2->setAutoDefault(false);

    // Labels are left out; the 16 widgets are linked pairwise by 15 calls, top to bottom.
    const QList<QWidget *> order{Edit1, Edit2, Button3, Edit3, Button4, Edit4, Button5, Edit5,
                                 Button6, Edit6, Button7, Edit7, Button8, Button9, Button1, Button2};
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
}

void TVeskHeaderList1::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Only when the dialog is opened: reloading after the name prompt or a
    // message box closed would throw away what the user typed.
    if (!event->spontaneous())
        ui::guarded([this] { FormShow(); });
}

void TVeskHeaderList1::FormShow()
{
    const header::BaseHeader file = header::parseBaseHeader(header::readLines(HedFileName));
    assignIfPresent(Edit1, file.name);
    assignIfPresent(Edit2, file.compilerHeader);
    assignIfPresent(Edit3, file.sourceFolder);
    assignIfPresent(Edit4, file.objectFolder);
    assignIfPresent(Edit5, file.linkerHeader);
    assignIfPresent(Edit6, file.linkInputFolder);
    assignIfPresent(Edit7, file.archivePath);
}

QLineEdit *TVeskHeaderList1::headerFieldOf(int tag) const
{
    // Tag 1 is the compiler header field; any other tag selects the linker header field.
    return tag == 1 ? Edit2 : Edit5;
}

QLineEdit *TVeskHeaderList1::folderFieldOf(int tag) const
{
    // Tags 1 and 2 are the source and object folders; 3, like any other value, is the link input
    // folder.
    switch (tag) {
    case 1: return Edit3;
    case 2: return Edit4;
    default: return Edit6;
    }
}

void TVeskHeaderList1::Button3Click(QPushButton *sender)
{
    QLineEdit *field = headerFieldOf(tagOf(sender));
    ui::FileRequest request{QStringLiteral("ﾍｯﾀﾞﾌｧｲﾙを選択してください。"),
                            QStringLiteral("ﾍｯﾀﾞﾌｧｲﾙ(*.HED)"), field->text(), {}};
    // The header may be one that the source list editor creates later.
    request.mustExist = false;
    const std::optional<QString> chosen = ui::seam().openFile(this, request);
    if (!chosen)
        return;
    // The path is made absolute and cleared of the read-only flag, without asking, before it goes
    // into the field.
    const QString path = QFileInfo(*chosen).absoluteFilePath();
    ClearReadOnly(path);
    field->setText(path);
}

QString TVeskHeaderList1::chooserStart(const QString &field) const
{
    // A field may name its folder relative to DIR.HED's.
    if (!field.isEmpty()) {
        // With HedFileName "C:/proj/DIR.HED", for example, a field "SRC" is looked up as
        // "C:/proj/SRC"; a folder that does not exist falls through to the desktop.
        const QString folder =
            QFileInfo(field).isAbsolute() ? field : QFileInfo(HedFileName).dir().absoluteFilePath(field);
        if (QFileInfo(folder).isDir())
            return folder;
    }
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    return QFileInfo(desktop).isDir() ? desktop : QDir::homePath();
}

void TVeskHeaderList1::Button4Click(QPushButton *sender)
{
    // Indexed by tag - 1, so the three entries follow tags 1 to 3.
    static const char *const titles[] = {"ソースファイルがあるフォルダ",
                                         "コンパイルされたオブジェクト保存するフォルダ",
                                         "リンクするオブジェクトがあるフォルダ"};
    const int tag = tagOf(sender);
    const std::optional<QString> folder =
        ui::seam().chooseFolder(this, QString::fromUtf8(titles[tag - 1]), chooserStart(folderFieldOf(tag)->text()));
    if (!folder)
        return;
    // Button9Click appends file names straight to Edit3 and Edit6, so a chosen folder is stored
    // ending in a separator.
    folderFieldOf(tag)->setText(folders::withSeparator(*folder));
}

void TVeskHeaderList1::Button8Click()
{
    ui::FileRequest request{QStringLiteral("名前を付けて保存"),
                            QStringLiteral("ｼﾅﾘｵALDﾌｧｲﾙ(??_SA.ALD) (*.ALD)"), Edit7->text(),
                            QStringLiteral("ALD")};
    // Only a name is chosen here; the linker writes the archive later, so an
    // existing one (the usual case after a first link) is no reason to ask.
    request.confirmOverwrite = false;
    const std::optional<QString> chosen = ui::seam().saveFile(this, request);
    if (!chosen)
        return;
    Edit7->setText(header::archiveName(QFileInfo(*chosen).absoluteFilePath(), QStringLiteral("_SA")));
}

void TVeskHeaderList1::Button9Click()
{
    // Both input folders are needed because the proposed header names are built from them.
    if (Edit3->text().isEmpty() || Edit6->text().isEmpty()) {
        ui::message(this, kWarning, QStringLiteral("ｺﾝﾊﾟｲﾙ & ﾘﾝｶの入力元を先に設定してください。"),
                    ui::Buttons::Ok, ui::Icon::Warning);
        return;
    }
    QString name = ui::seam()
                       .prompt(this, QStringLiteral("新しく作るHEDﾌｧｲﾙ名を入力してください。"),
                               QStringLiteral("例:  新規.HED or 新規"), {})
                       .value_or(QString());
    // A cancelled prompt gives no value and becomes an empty name, which ends here like an empty
    // entry.
    if (name.isEmpty())
        return;
    // With an extension the last four bytes go: "新規.HED" becomes "新規", and "新規" is kept as it is,
    // so both give Edit3 + "新規COMP.HED" and Edit6 + "新規LINK.HED".
    if (!folders::extensionOf(name).isEmpty())
        name = withoutLastBytes(name, 4);
    // Only the two header fields change; nothing is written until OK.
    Edit2->setText(Edit3->text() + name + QStringLiteral("COMP.HED"));
    Edit5->setText(Edit6->text() + name + QStringLiteral("LINK.HED"));
    ui::message(this, QStringLiteral("注意"),
                QStringLiteral("ﾘﾝｶﾍｯﾀﾞまで変更されていますので、\n"
                               "変更されるといけない場合再度設定してください。"),
                ui::Buttons::Ok, ui::Icon::Information);
}

void TVeskHeaderList1::Button1Click()
{
    // OK closes the dialog whatever happens below, also when writing fails.
    auto close = qScopeGuard([this] { accept(); });

    // The fields are checked in order and only the first empty one is reported; the guard then
    // still closes the dialog, so nothing is written and the typed text stays in the fields.
    const std::pair<QLineEdit *, const char *> required[] = {
        {Edit1, "名前がありません"},
        {Edit2, "コンパイラヘッダ名がありません"},
        {Edit3, "コンパイル入力元フォルダ名がありません"},
        {Edit4, "コンパイル出力先フォルダ名がありません"},
        {Edit5, "リンカヘッダファイル名がありません"},
        {Edit6, "リンカ入力フォルダ名がありません"},
        {Edit7, "リンカ出力ファイル名がありません"},
    };
    for (const auto &[field, missing] : required) {
        if (field->text().isEmpty()) {
            ui::message(this, kWarning, QString::fromUtf8(missing), ui::Buttons::Ok,
                        ui::Icon::Warning);
            return;
        }
    }
    // Reached only when all seven are filled; the texts go to header::dirHedLines in field order 1
    // to 7, and if writing throws, the guard still closes the dialog.
    header::writeLines(HedFileName,
                       header::dirHedLines({Edit1->text(), Edit2->text(), Edit3->text(),
                                            Edit4->text(), Edit5->text(), Edit6->text(),
                                            Edit7->text()}));
}

void TVeskHeaderList1::Button2Click()
{
    // Cancel writes nothing; the typed text stays in the fields until the next opening reloads
    // what the file holds.
    reject();
}
